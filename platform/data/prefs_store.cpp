#include "platform/data/prefs_store.h"

#include <sqlite3.h>
#include <sys/stat.h>

#include <bit>
#include <cctype>
#include <cerrno>
#include <climits>
#include <cstdint>
#include <ctime>
#include <optional>
#include <system_error>

#include "platform/core/log.h"
#include "platform/data/file_replace.h"

namespace fs = std::filesystem;

namespace ink {
namespace {

// Version 1: prefs(key, type, ival, fval, sval). Floats keep their exact bits in ival (REAL drops
// the sign of -0 and stores NaN as NULL); fval holds the same value for anyone reading the file.
constexpr int kSchemaVersion = 1;
constexpr int kBusyTimeoutMs = 2000;
enum ValueType : int { kIntType = 1, kFloatType = 2, kStringType = 3 };

// Sets user_version to kSchemaVersion.
constexpr const char* kCreateSchema =
    "BEGIN;"
    "CREATE TABLE prefs(key TEXT PRIMARY KEY NOT NULL, type INTEGER NOT NULL, ival INTEGER,"
    " fval REAL, sval TEXT) WITHOUT ROWID;"
    "PRAGMA user_version = 1;"
    "COMMIT;";

struct Column {
  const char* name;
  const char* type;
};
constexpr Column kColumns[] = {
    {"key", "TEXT"}, {"type", "INTEGER"}, {"ival", "INTEGER"}, {"fval", "REAL"}, {"sval", "TEXT"}};

struct SqliteCloser {
  void operator()(sqlite3* db) const { sqlite3_close_v2(db); }
};
struct StatementFinalizer {
  void operator()(sqlite3_stmt* statement) const { sqlite3_finalize(statement); }
};
using DbHandle = std::unique_ptr<sqlite3, SqliteCloser>;
using Statement = std::unique_ptr<sqlite3_stmt, StatementFinalizer>;

enum class OpenStatus { Ok, Broken, Failed };

// Why a file could not be used: Broken files are moved aside, Failed ones are left alone.
struct Problem {
  OpenStatus status;
  std::string reason;
};

// Only a file that SQLite itself finds damaged counts as broken; a busy, locked or unreachable
// file is left as it is.
Problem SqliteProblem(sqlite3* db, int rc) {
  const int primary = rc & 0xff;
  const bool broken = primary == SQLITE_NOTADB || primary == SQLITE_CORRUPT;
  return {broken ? OpenStatus::Broken : OpenStatus::Failed, sqlite3_errmsg(db)};
}

Problem BrokenBecause(std::string reason) {
  return {OpenStatus::Broken, std::move(reason)};
}

Statement Prepare(sqlite3* db, const char* sql, int* rc) {
  sqlite3_stmt* raw = nullptr;
  *rc = sqlite3_prepare_v3(db, sql, -1, SQLITE_PREPARE_PERSISTENT, &raw, nullptr);
  return Statement(raw);
}

std::string ColumnText(sqlite3_stmt* statement, int column) {
  const auto* text = reinterpret_cast<const char*>(sqlite3_column_text(statement, column));
  return text ? std::string(text, sqlite3_column_bytes(statement, column)) : std::string();
}

// Runs a pragma that answers with one value.
std::optional<Problem> QueryPragma(sqlite3* db, const char* sql, std::string* value) {
  int rc = 0;
  Statement statement = Prepare(db, sql, &rc);
  if (rc == SQLITE_OK) rc = sqlite3_step(statement.get());
  if (rc == SQLITE_ROW) {
    *value = ColumnText(statement.get(), 0);
    return std::nullopt;
  }
  return SqliteProblem(db, rc);
}

std::optional<Problem> Exec(sqlite3* db, const char* sql) {
  const int rc = sqlite3_exec(db, sql, nullptr, nullptr, nullptr);
  if (rc == SQLITE_OK) return std::nullopt;
  return SqliteProblem(db, rc);
}

// The check reports one finding per line; the log gets the first and a count of the rest.
std::string FirstFinding(const std::string& verdict) {
  std::string first;
  int more = 0;
  size_t start = 0;
  while (start < verdict.size()) {
    size_t end = verdict.find('\n', start);
    if (end == std::string::npos) end = verdict.size();
    const std::string line = verdict.substr(start, end - start);
    start = end + 1;
    if (line.empty() || line.rfind("***", 0) == 0) continue;  // "*** in database main ***"
    if (first.empty()) {
      first = line;
    } else {
      ++more;
    }
  }
  if (more > 0) first += " (and " + std::to_string(more) + " more findings)";
  return first;
}

std::optional<Problem> CheckIntegrity(sqlite3* db) {
  std::string verdict;
  if (auto problem = QueryPragma(db, "PRAGMA integrity_check", &verdict)) return problem;
  if (verdict != "ok") return BrokenBecause("integrity check failed: " + FirstFinding(verdict));
  return std::nullopt;
}

std::optional<Problem> CheckColumns(sqlite3* db) {
  int rc = 0;
  Statement info = Prepare(db, "SELECT name, upper(type) FROM pragma_table_info('prefs')", &rc);
  if (rc != SQLITE_OK) return SqliteProblem(db, rc);
  size_t count = 0;
  while ((rc = sqlite3_step(info.get())) == SQLITE_ROW) {
    const bool matches = count < std::size(kColumns) &&
                         ColumnText(info.get(), 0) == kColumns[count].name &&
                         ColumnText(info.get(), 1) == kColumns[count].type;
    if (!matches) return BrokenBecause("table 'prefs' has unexpected columns");
    ++count;
  }
  if (rc != SQLITE_DONE) return SqliteProblem(db, rc);
  if (count == 0) return BrokenBecause("no 'prefs' table");
  if (count != std::size(kColumns)) return BrokenBecause("table 'prefs' has unexpected columns");
  return std::nullopt;
}

// Sets *fresh when the file holds no database yet (new or empty).
std::optional<Problem> CheckSchema(sqlite3* db, bool* fresh) {
  std::string version;
  std::string objects;
  if (auto problem = QueryPragma(db, "PRAGMA user_version", &version)) return problem;
  if (auto problem = QueryPragma(db, "SELECT count(*) FROM sqlite_schema", &objects)) {
    return problem;
  }
  *fresh = version == "0" && objects == "0";
  if (*fresh) return std::nullopt;
  if (version != std::to_string(kSchemaVersion)) {
    return BrokenBecause("schema version " + version + ", expected " +
                         std::to_string(kSchemaVersion));
  }
  return CheckColumns(db);
}

std::string Timestamp() {
  const std::time_t now = std::time(nullptr);
  std::tm local{};
  localtime_r(&now, &local);
  char text[32];
  std::strftime(text, sizeof text, "%Y%m%d-%H%M%S", &local);
  return text;
}

constexpr std::string_view kCompanions[] = {"-wal", "-shm", "-journal"};

bool Exists(const fs::path& file) {
  std::error_code ec;
  return fs::exists(fs::symlink_status(file, ec));
}

std::string Quoted(const fs::path& file) {
  std::string quoted = "'";
  quoted += file.string();
  quoted += '\'';
  return quoted;
}

// What a column of a row holds, for the report of a row that cannot be read.
std::string DescribeColumn(sqlite3_stmt* row, int column) {
  switch (sqlite3_column_type(row, column)) {
    case SQLITE_NULL:
      return "NULL";
    case SQLITE_INTEGER:
      return "the integer " + std::to_string(sqlite3_column_int64(row, column));
    case SQLITE_FLOAT:
      return "the real number " + std::to_string(sqlite3_column_double(row, column));
    case SQLITE_TEXT: {
      std::string text = ColumnText(row, column);
      if (text.size() > 40) text = text.substr(0, 40) + "...";
      return "the text '" + text + "'";
    }
    default:
      return "a blob";
  }
}

// Why a row holds no value of its type; empty when it holds one.
std::string RowProblem(sqlite3_stmt* row) {
  if (sqlite3_column_type(row, 1) != SQLITE_INTEGER) {
    return "its type is " + DescribeColumn(row, 1) + ", not 1 (int), 2 (float) or 3 (string)";
  }
  switch (sqlite3_column_int64(row, 1)) {
    case kIntType:
      if (sqlite3_column_type(row, 2) == SQLITE_INTEGER) return "its int is out of range";
      return "an int whose value is " + DescribeColumn(row, 2);
    case kFloatType:
      return "a float whose value is " + DescribeColumn(row, 3);
    case kStringType:
      return "a string whose value is " + DescribeColumn(row, 4);
    default:
      return "its type is " + DescribeColumn(row, 1) + ", not 1 (int), 2 (float) or 3 (string)";
  }
}

// "file:" URI of a path, every byte outside the unreserved set escaped.
std::string FileUri(const fs::path& file) {
  static constexpr char kHex[] = "0123456789ABCDEF";
  std::string uri = "file:";
  for (unsigned char c : file.string()) {
    if (std::isalnum(c) || c == '/' || c == '-' || c == '.' || c == '_' || c == '~') {
      uri += static_cast<char>(c);
    } else {
      uri += '%';
      uri += kHex[c >> 4];
      uri += kHex[c & 15];
    }
  }
  return uri;
}

}  // namespace

// The SQLite side of the store: one connection, its prepared statements, and the identity of the
// file it has open.
class PrefsStore::Database {
 public:
  struct Opened {
    std::unique_ptr<Database> db;
    Problem problem;  // status Ok when db is set
    Entries rows;
  };
  enum class FileState { Present, Removed, Replaced };

  // `synced`: commits wait for the disk where the store asks for durability (false: never).
  static Opened Open(const fs::path& file, bool synced);
  // Reads a store that cannot be written (a read-only file or folder), changing nothing.
  static Opened OpenReadOnly(const fs::path& file);

  // A durable commit is synced to the disk with the write-ahead log; a batch is only committed.
  // (A pragma like this one acts when it is compiled, so it is run from its text each time.)
  bool SetDurable(bool durable);
  // A store that is not synced never waits for the disk: SQLite is told not to sync at all.
  bool SetSynced(bool synced);
  // Syncs what earlier batches committed, by moving the log into the file (which syncs both).
  bool Checkpoint();
  bool Begin() { return Run(begin_.get()); }
  bool Commit() { return Run(commit_.get()); }
  // Ends a failed batch; error() keeps the reason it failed.
  void Rollback() {
    if (sqlite3_get_autocommit(db_.get())) return;  // SQLite already rolled it back
    const std::string reason = error_;
    Run(rollback_.get());
    error_ = reason;
  }
  bool RemoveAll() { return Run(removeAll_.get()); }
  bool Remove(std::string_view key) {
    BindText(remove_.get(), 1, key);
    return Run(remove_.get());
  }
  bool Put(std::string_view key, const Value& value);

  // The text of the last failed statement.
  const std::string& error() const { return error_; }
  // Rows left out when the file was opened because they hold no value of their type.
  size_t badRows() const { return badRows_; }
  // SQLite keeps writing to a file that was deleted under it; this notices.
  FileState CheckFile() const;

 private:
  // A row that holds no value of its type, and why.
  struct BadRow {
    std::string key;
    std::string problem;
  };

  Database(DbHandle db, const fs::path& file) : db_(std::move(db)), file_(file) {}
  std::optional<Problem> Start(Entries* rows, bool synced);
  // Reads every row that holds a value; the others go to `bad`.
  std::optional<Problem> Load(Entries* rows, std::vector<BadRow>* bad);
  // Reports each bad row, keeps a copy of the file as it was and takes the rows out of it.
  void Repair(const std::vector<BadRow>& bad);
  void ReportBadRows(const std::vector<BadRow>& bad) const;
  bool CopyTo(const fs::path& copy);
  std::optional<Problem> Prepare();
  void RememberFile();
  bool Run(sqlite3_stmt* statement);
  static void BindText(sqlite3_stmt* statement, int index, std::string_view text) {
    // A null pointer would bind NULL; an empty key or string must stay an empty text.
    sqlite3_bind_text(statement, index, text.data() ? text.data() : "",
                      static_cast<int>(text.size()), SQLITE_TRANSIENT);
  }

  DbHandle db_;  // declared first: statements are finalized before the connection closes
  Statement begin_, commit_, rollback_, put_, remove_, removeAll_;
  fs::path file_;
  dev_t device_ = 0;
  ino_t inode_ = 0;
  std::string error_;
  size_t badRows_ = 0;
};

PrefsStore::Database::Opened PrefsStore::Database::Open(const fs::path& file, bool synced) {
  Opened opened{nullptr, {OpenStatus::Failed, {}}, {}};
  std::error_code ec;
  if (file.has_parent_path()) fs::create_directories(file.parent_path(), ec);
  if (ec) {
    opened.problem.reason =
        "cannot create folder " + Quoted(file.parent_path()) + " (" + ec.message() + ")";
    return opened;
  }
  sqlite3* raw = nullptr;
  const int rc =
      sqlite3_open_v2(file.c_str(), &raw, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, nullptr);
  DbHandle handle(raw);
  if (rc != SQLITE_OK) {
    opened.problem.reason = "cannot open (" + std::string(sqlite3_errmsg(raw)) + ")";
    return opened;
  }
  sqlite3_extended_result_codes(raw, 1);
  sqlite3_busy_timeout(raw, kBusyTimeoutMs);
  std::unique_ptr<Database> db(new Database(std::move(handle), file));
  if (std::optional<Problem> problem = db->Start(&opened.rows, synced)) {
    // Leave a file that is going to be moved aside exactly as it was found.
    sqlite3_db_config(raw, SQLITE_DBCONFIG_NO_CKPT_ON_CLOSE, 1, nullptr);
    opened.problem = std::move(*problem);
    opened.rows.clear();
    return opened;
  }
  opened.problem.status = OpenStatus::Ok;
  opened.db = std::move(db);
  return opened;
}

// Checks the file before anything is written to it, reads its rows, then readies it for writing.
std::optional<Problem> PrefsStore::Database::Start(Entries* rows, bool synced) {
  sqlite3* db = db_.get();
  bool fresh = false;
  std::vector<BadRow> bad;
  if (auto problem = CheckIntegrity(db)) return problem;
  if (auto problem = CheckSchema(db, &fresh)) return problem;
  if (!fresh) {
    if (auto problem = Load(rows, &bad)) return problem;
  }
  std::string mode;
  // Unsynced, the switch to the log is not synced either.
  if (!synced) {
    if (auto problem = Exec(db, "PRAGMA synchronous = OFF")) return problem;
  }
  if (auto problem = QueryPragma(db, "PRAGMA journal_mode = WAL", &mode)) return problem;
  if (mode != "wal") {
    Log::Warning("prefs store " + Quoted(file_) + ": WAL journal unavailable, using " + mode);
  }
  if (auto problem = Exec(db, synced ? "PRAGMA synchronous = NORMAL" : "PRAGMA synchronous = OFF"))
    return problem;
  if (fresh) {
    if (auto problem = Exec(db, kCreateSchema)) return problem;
    // Until a checkpoint writes it, a new store's file is empty, and SQLite drops the log of an
    // empty file: what a durable commit synced to the log would not outlive a power cut.
    if (auto problem = Exec(db, "PRAGMA wal_checkpoint(TRUNCATE)")) return problem;
  }
  if (auto problem = Prepare()) return problem;
  RememberFile();
  badRows_ = bad.size();
  if (!bad.empty()) Repair(bad);
  return std::nullopt;
}

PrefsStore::Database::Opened PrefsStore::Database::OpenReadOnly(const fs::path& file) {
  Opened opened{nullptr, {OpenStatus::Failed, "cannot be opened for reading"}, {}};
  // A store in WAL mode needs its shared-memory file to be read; where none exists and none can
  // be made, the file is read as it stands (immutable).
  for (const char* mode : {"?mode=ro", "?immutable=1"}) {
    sqlite3* raw = nullptr;
    const std::string uri = FileUri(file) + mode;
    const int rc =
        sqlite3_open_v2(uri.c_str(), &raw, SQLITE_OPEN_READONLY | SQLITE_OPEN_URI, nullptr);
    DbHandle handle(raw);
    if (rc != SQLITE_OK) {
      opened.problem.reason = sqlite3_errmsg(raw);
      continue;
    }
    sqlite3_extended_result_codes(raw, 1);
    Database db(std::move(handle), file);
    bool fresh = false;
    std::vector<BadRow> bad;
    std::optional<Problem> problem = CheckIntegrity(raw);
    if (!problem) problem = CheckSchema(raw, &fresh);
    if (!problem && !fresh) problem = db.Load(&opened.rows, &bad);
    if (!problem) {
      db.ReportBadRows(bad);
      opened.problem = {OpenStatus::Ok, {}};
      return opened;
    }
    opened.rows.clear();
    opened.problem = std::move(*problem);
    if (opened.problem.status == OpenStatus::Broken) return opened;
  }
  return opened;
}

void PrefsStore::Database::ReportBadRows(const std::vector<BadRow>& bad) const {
  for (const BadRow& row : bad) {
    Log::Error("prefs store " + Quoted(file_) + ": key '" + row.key + "' cannot be read (" +
               row.problem + "); it is left out and the other keys are kept");
  }
}

// The copy keeps the unreadable rows for whoever wants to look at them; only once it is made are
// they taken out of the store, so the next start does not meet them again.
void PrefsStore::Database::Repair(const std::vector<BadRow>& bad) {
  ReportBadRows(bad);
  const fs::path copy = FreeName(file_, ".before-repair-" + Timestamp());
  if (!CopyTo(copy)) {
    Log::Error("prefs store " + Quoted(file_) + ": cannot keep a copy as " + Quoted(copy) + " (" +
               error_ + "); the unreadable keys stay in the file");
    return;
  }
  bool ok = Begin();
  for (auto it = bad.begin(); ok && it != bad.end(); ++it) ok = Remove(it->key);
  ok = ok && Commit();
  if (!ok) Rollback();
  Log::Warning("prefs store " + Quoted(file_) + ": kept a copy of the file as " + Quoted(copy) +
               (ok ? " and took the unreadable keys out of the store"
                   : "; taking the unreadable keys out failed (" + error_ + ")"));
}

bool PrefsStore::Database::CopyTo(const fs::path& copy) {
  sqlite3* raw = nullptr;
  int rc = sqlite3_open_v2(copy.c_str(), &raw, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, nullptr);
  DbHandle target(raw);
  if (rc == SQLITE_OK) {
    sqlite3_backup* backup = sqlite3_backup_init(raw, "main", db_.get(), "main");
    if (backup) {
      rc = sqlite3_backup_step(backup, -1);
      sqlite3_backup_finish(backup);
    }
    rc = backup && rc == SQLITE_DONE ? SQLITE_OK : sqlite3_errcode(raw);
  }
  if (rc == SQLITE_OK) return true;
  error_ = raw ? sqlite3_errmsg(raw) : "out of memory";
  target.reset();
  std::error_code ec;
  fs::remove(copy, ec);
  return false;
}

std::optional<Problem> PrefsStore::Database::Load(Entries* rows, std::vector<BadRow>* bad) {
  int rc = 0;
  Statement select =
      ::ink::Prepare(db_.get(), "SELECT key, type, ival, fval, sval FROM prefs", &rc);
  if (rc != SQLITE_OK) return SqliteProblem(db_.get(), rc);
  sqlite3_stmt* row = select.get();
  while ((rc = sqlite3_step(row)) == SQLITE_ROW) {
    std::string key = ColumnText(row, 0);
    const bool typed = sqlite3_column_type(row, 1) == SQLITE_INTEGER;
    const int64_t type = sqlite3_column_int64(row, 1);
    const bool hasInt = sqlite3_column_type(row, 2) == SQLITE_INTEGER;
    const int64_t ival = sqlite3_column_int64(row, 2);
    Value value;
    if (typed && type == kIntType && hasInt && ival >= INT_MIN && ival <= INT_MAX) {
      value = static_cast<int>(ival);
    } else if (typed && type == kFloatType && hasInt && ival >= 0 && ival <= UINT32_MAX) {
      value = std::bit_cast<float>(static_cast<uint32_t>(ival));
    } else if (typed && type == kFloatType && sqlite3_column_type(row, 3) == SQLITE_FLOAT) {
      value = static_cast<float>(sqlite3_column_double(row, 3));
    } else if (typed && type == kStringType && sqlite3_column_type(row, 4) == SQLITE_TEXT) {
      value = ColumnText(row, 4);
    } else {
      bad->push_back({std::move(key), RowProblem(row)});
      continue;
    }
    rows->insert_or_assign(std::move(key), Entry{std::move(value)});
  }
  if (rc != SQLITE_DONE) return SqliteProblem(db_.get(), rc);
  return std::nullopt;
}

std::optional<Problem> PrefsStore::Database::Prepare() {
  struct Wanted {
    Statement* statement;
    const char* sql;
  };
  const Wanted wanted[] = {
      {&begin_, "BEGIN IMMEDIATE"},
      {&commit_, "COMMIT"},
      {&rollback_, "ROLLBACK"},
      {&put_,
       "INSERT INTO prefs(key, type, ival, fval, sval) VALUES(?1, ?2, ?3, ?4, ?5) "
       "ON CONFLICT(key) DO UPDATE SET type = excluded.type, ival = excluded.ival, "
       "fval = excluded.fval, sval = excluded.sval"},
      {&remove_, "DELETE FROM prefs WHERE key = ?1"},
      {&removeAll_, "DELETE FROM prefs"},
  };
  for (const Wanted& w : wanted) {
    int rc = 0;
    *w.statement = ::ink::Prepare(db_.get(), w.sql, &rc);
    if (rc != SQLITE_OK) return SqliteProblem(db_.get(), rc);
  }
  return std::nullopt;
}

void PrefsStore::Database::RememberFile() {
  struct stat info {};
  if (::stat(file_.c_str(), &info) == 0) {
    device_ = info.st_dev;
    inode_ = info.st_ino;
  }
}

PrefsStore::Database::FileState PrefsStore::Database::CheckFile() const {
  struct stat info {};
  if (::stat(file_.c_str(), &info) != 0) {
    return errno == ENOENT ? FileState::Removed : FileState::Present;
  }
  if (info.st_dev != device_ || info.st_ino != inode_) return FileState::Replaced;
  return FileState::Present;
}

bool PrefsStore::Database::Put(std::string_view key, const Value& value) {
  sqlite3_stmt* put = put_.get();
  BindText(put, 1, key);
  if (const int* i = std::get_if<int>(&value)) {
    sqlite3_bind_int(put, 2, kIntType);
    sqlite3_bind_int64(put, 3, *i);
  } else if (const float* f = std::get_if<float>(&value)) {
    sqlite3_bind_int(put, 2, kFloatType);
    sqlite3_bind_int64(put, 3, std::bit_cast<uint32_t>(*f));
    sqlite3_bind_double(put, 4, *f);
  } else if (const std::string* s = std::get_if<std::string>(&value)) {
    sqlite3_bind_int(put, 2, kStringType);
    BindText(put, 5, *s);
  }
  return Run(put);
}

bool PrefsStore::Database::SetDurable(bool durable) {
  const char* sql = durable ? "PRAGMA synchronous = FULL" : "PRAGMA synchronous = NORMAL";
  if (sqlite3_exec(db_.get(), sql, nullptr, nullptr, nullptr) == SQLITE_OK) return true;
  error_ = sqlite3_errmsg(db_.get());
  return false;
}

bool PrefsStore::Database::SetSynced(bool synced) {
  const char* sql = synced ? "PRAGMA synchronous = NORMAL" : "PRAGMA synchronous = OFF";
  if (sqlite3_exec(db_.get(), sql, nullptr, nullptr, nullptr) == SQLITE_OK) return true;
  error_ = sqlite3_errmsg(db_.get());
  return false;
}

bool PrefsStore::Database::Checkpoint() {
  const int rc =
      sqlite3_wal_checkpoint_v2(db_.get(), nullptr, SQLITE_CHECKPOINT_PASSIVE, nullptr, nullptr);
  if (rc != SQLITE_OK) error_ = sqlite3_errmsg(db_.get());
  return rc == SQLITE_OK;
}

bool PrefsStore::Database::Run(sqlite3_stmt* statement) {
  const int rc = sqlite3_step(statement);
  const bool ok = rc == SQLITE_DONE || rc == SQLITE_ROW;
  if (!ok) error_ = sqlite3_errmsg(db_.get());
  sqlite3_reset(statement);
  sqlite3_clear_bindings(statement);
  return ok;
}

// ---------------------------------------------------------------------------------------------

// A store file ready to use, or why there is none. `problem` tells what went wrong (logged after
// "prefs store '<file>': "), empty when the file opened cleanly.
struct PrefsStore::Connection {
  std::unique_ptr<Database> db;
  Entries rows;
  std::string problem;
  bool clean = true;  // false when rows were left out (each reported on its own)
};

PrefsStore::Connection PrefsStore::Connect(const fs::path& file, bool synced) {
  Database::Opened first = Database::Open(file, synced);
  if (first.db) {
    const bool clean = first.db->badRows() == 0;
    return {std::move(first.db), std::move(first.rows), {}, clean};
  }
  if (first.problem.status == OpenStatus::Failed) {
    // A store that cannot be written (a read-only folder or file) is still read.
    if (!Exists(file)) return {nullptr, {}, first.problem.reason};
    Database::Opened read = Database::OpenReadOnly(file);
    if (read.problem.status != OpenStatus::Ok) {
      return {nullptr,
              {},
              first.problem.reason + ", and reading it failed too (" + read.problem.reason + ")"};
    }
    const size_t count = read.rows.size();
    return {nullptr, std::move(read.rows),
            "cannot be written (" + first.problem.reason + "); read its " + std::to_string(count) +
                (count == 1 ? " key" : " keys") + ", changes are kept in memory only"};
  }
  const std::string unreadable = "cannot be read as a store (" + first.problem.reason + ")";
  // Renamed with its SQLite companions, never deleted.
  const MovedAside moved = MoveAside(file, ".broken-" + Timestamp(), kCompanions);
  if (!moved.error.empty()) {
    return {nullptr, {}, unreadable + " and could not be moved aside (" + moved.error + ")"};
  }
  Database::Opened fresh = Database::Open(file, synced);
  if (!fresh.db) {
    return {nullptr,
            {},
            unreadable + "; moved it to " + Quoted(moved.to) + " but cannot create a new store (" +
                fresh.problem.reason + ")"};
  }
  return {std::move(fresh.db),
          {},
          unreadable + "; moved it to " + Quoted(moved.to) + " and started an empty store"};
}

PrefsStore::PrefsStore() = default;

PrefsStore::~PrefsStore() {
  Close();
}

bool PrefsStore::Open(const fs::path& file) {
  Close();
  path_ = file;
  Connection connection = Connect(file, synced_);
  if (!connection.problem.empty()) {
    const bool said = connection.problem.ends_with("in memory only");
    const char* after = connection.db || said ? "" : "; keeping preferences in memory only";
    Log::Error("prefs store " + Quoted(file) + ": " + connection.problem + after);
  }
  db_ = std::move(connection.db);
  entries_ = std::move(connection.rows);
  persistent_ = db_ != nullptr;
  return db_ && connection.problem.empty() && connection.clean;
}

void PrefsStore::Close() {
  Flush(true);
  if (!dirty_.empty()) {
    Log::Error("prefs store " + Quoted(path_) + ": closing with " + std::to_string(dirty_.size()) +
               " unsaved changes");
  }
  db_.reset();
  entries_.clear();
  dirty_.clear();
  persistent_ = false;
  rewriteAll_ = false;
  unsynced_ = false;
  lastFailure_.clear();
  failedFlushes_ = 0;
}

const PrefsStore::Value* PrefsStore::Find(std::string_view key) const {
  auto it = entries_.find(key);
  return it == entries_.end() ? nullptr : &it->second.value;
}

int PrefsStore::GetInt(std::string_view key, int def) const {
  const Value* value = Find(key);
  const int* i = value ? std::get_if<int>(value) : nullptr;
  return i ? *i : def;
}

float PrefsStore::GetFloat(std::string_view key, float def) const {
  const Value* value = Find(key);
  const float* f = value ? std::get_if<float>(value) : nullptr;
  return f ? *f : def;
}

std::string PrefsStore::GetString(std::string_view key, std::string_view def) const {
  const Value* value = Find(key);
  const std::string* s = value ? std::get_if<std::string>(value) : nullptr;
  return s ? *s : std::string(def);
}

bool PrefsStore::HasKey(std::string_view key) const {
  const Value* value = Find(key);
  return value && !std::holds_alternative<std::monostate>(*value);
}

PrefsStore::Slot& PrefsStore::SlotFor(std::string_view key) {
  auto it = entries_.find(key);
  if (it == entries_.end()) it = entries_.emplace(std::string(key), Entry{}).first;
  return *it;
}

void PrefsStore::MarkDirty(Slot& slot) {
  if (!persistent_ || slot.second.dirty) return;
  slot.second.dirty = true;
  dirty_.push_back(&slot);
}

void PrefsStore::SetInt(std::string_view key, int value) {
  Slot& slot = SlotFor(key);
  const int* old = std::get_if<int>(&slot.second.value);
  if (old && *old == value) return;
  slot.second.value = value;
  MarkDirty(slot);
}

void PrefsStore::SetFloat(std::string_view key, float value) {
  Slot& slot = SlotFor(key);
  // Compared by bits, so -0 replaces 0 and a NaN is a value like any other.
  const float* old = std::get_if<float>(&slot.second.value);
  if (old && std::bit_cast<uint32_t>(*old) == std::bit_cast<uint32_t>(value)) return;
  slot.second.value = value;
  MarkDirty(slot);
}

void PrefsStore::SetString(std::string_view key, std::string_view value) {
  Slot& slot = SlotFor(key);
  if (std::string* old = std::get_if<std::string>(&slot.second.value)) {
    if (*old == value) return;
    old->assign(value);
  } else {
    slot.second.value = std::string(value);
  }
  MarkDirty(slot);
}

void PrefsStore::DeleteKey(std::string_view key) {
  auto it = entries_.find(key);
  if (it == entries_.end() || std::holds_alternative<std::monostate>(it->second.value)) return;
  if (!persistent_) {
    entries_.erase(it);
    return;
  }
  it->second.value = std::monostate{};
  MarkDirty(*it);
}

void PrefsStore::DeleteAll() {
  if (!persistent_) {
    entries_.clear();
    return;
  }
  for (Slot& slot : entries_) {
    if (std::holds_alternative<std::monostate>(slot.second.value)) continue;
    slot.second.value = std::monostate{};
    MarkDirty(slot);
  }
}

bool PrefsStore::Save() {
  return Flush(true);
}

void PrefsStore::SetSynced(bool synced) {
  synced_ = synced;
  if (db_ && !db_->SetSynced(synced)) {
    Log::Error("prefs store " + Quoted(path_) + ": cannot change how it syncs (" + db_->error() +
               ")");
  }
}

void PrefsStore::Tick(double realSeconds) {
  now_ = realSeconds;
  if (realSeconds < lastFlush_) lastFlush_ = realSeconds;  // the clock started over
  if (dirty_.empty() || realSeconds - lastFlush_ < flushInterval_) return;
  Flush(false);
}

bool PrefsStore::Flush(bool durable) {
  lastFlush_ = now_;
  if (!persistent_) return false;
  if (dirty_.empty()) return !durable || !unsynced_ || SyncCommitted();
  if (!EnsureFile()) return false;
  if (!WriteBatch(durable)) {
    ReportFailure(db_->error());
    return false;
  }
  FinishBatch();
  unsynced_ = !durable;
  if (failedFlushes_ > 0) {
    Log::Info("prefs store " + Quoted(path_) + ": saved again after " +
              std::to_string(failedFlushes_) + " failed attempts");
  }
  lastFailure_.clear();
  failedFlushes_ = 0;
  return true;
}

// Nothing is pending, but batches were committed without a sync.
bool PrefsStore::SyncCommitted() {
  if (!synced_) return true;
  if (!db_ || db_->CheckFile() != Database::FileState::Present) return false;
  if (!db_->Checkpoint()) {
    Log::Error("prefs store " + Quoted(path_) + ": syncing the saved batches to the disk failed (" +
               db_->error() + ")");
    return false;
  }
  unsynced_ = false;
  return true;
}

// Makes sure the batch goes to the file at path_: reconnects when there is no connection or the
// file was deleted under it, in which case the next batch writes every key again.
bool PrefsStore::EnsureFile() {
  if (db_) {
    switch (db_->CheckFile()) {
      case Database::FileState::Present:
        return true;
      case Database::FileState::Replaced:
        ReportFailure("the file was replaced by another one, not writing over it");
        return false;
      case Database::FileState::Removed:
        Log::Error("prefs store " + Quoted(path_) + ": the file was removed while open; " +
                   "writing it again from memory");
        db_.reset();
        break;
    }
  }
  Connection connection = Connect(path_, synced_);
  if (!connection.db) {
    ReportFailure(connection.problem);
    return false;
  }
  if (!connection.problem.empty()) {
    Log::Error("prefs store " + Quoted(path_) + ": " + connection.problem);
  }
  db_ = std::move(connection.db);
  rewriteAll_ = true;
  return true;
}

bool PrefsStore::WriteBatch(bool durable) {
  durable = durable && synced_;
  if (durable && !db_->SetDurable(true)) return false;
  const bool ok = WriteChanges();
  if (durable) db_->SetDurable(false);
  return ok;
}

bool PrefsStore::WriteChanges() {
  if (!db_->Begin()) return false;
  bool ok = !rewriteAll_ || db_->RemoveAll();
  if (rewriteAll_) {
    for (auto it = entries_.begin(); ok && it != entries_.end(); ++it) {
      if (!std::holds_alternative<std::monostate>(it->second.value)) {
        ok = db_->Put(it->first, it->second.value);
      }
    }
  } else {
    for (auto it = dirty_.begin(); ok && it != dirty_.end(); ++it) {
      const Slot& slot = **it;
      ok = std::holds_alternative<std::monostate>(slot.second.value)
               ? db_->Remove(slot.first)
               : db_->Put(slot.first, slot.second.value);
    }
  }
  ok = ok && db_->Commit();
  if (!ok) db_->Rollback();
  return ok;
}

void PrefsStore::FinishBatch() {
  for (Slot* slot : dirty_) {
    slot->second.dirty = false;
    if (std::holds_alternative<std::monostate>(slot->second.value)) {
      entries_.erase(entries_.find(slot->first));
    }
  }
  dirty_.clear();
  rewriteAll_ = false;
}

void PrefsStore::ReportFailure(const std::string& reason) {
  ++failedFlushes_;
  if (reason == lastFailure_) return;  // already said; keep retrying quietly
  lastFailure_ = reason;
  Log::Error("prefs store " + Quoted(path_) + ": saving " + std::to_string(dirty_.size()) +
             " changes failed (" + reason + "); they stay pending and are retried");
}

}  // namespace ink
