/*
 * Checks a store of typed preferences in memory, on disk, and against files that are damaged,
 * foreign, read-only or left by a killed process. A test usually writes through one PrefsStore,
 * closes or saves it, and reads the result through a second store, so that what is compared came
 * from the file and not from memory. Plain SQLite calls make the files the store could not write
 * itself and inspect what it leaves behind. Log lines are captured as well, since what is
 * reported, and how often, is part of the expected behaviour.
 */
#include "platform/data/prefs_store.h"

#include <gtest/gtest.h>
#include <signal.h>
#include <sqlite3.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <bit>
#include <cerrno>
#include <chrono>
#include <climits>
#include <cstdint>
#include <cstring>
#include <fstream>
#include <functional>
#include <iterator>
#include <limits>
#include <random>
#include <regex>
#include <string>
#include <thread>
#include <variant>
#include <vector>

#include "platform/core/log.h"

namespace ink {
namespace {

namespace fs = std::filesystem;

// ---- helpers --------------------------------------------------------------------------------

std::string ReadBytes(const fs::path& file) {
  // Binary mode keeps the bytes exact for comparison. A file that cannot be opened reads as an
  // empty string, so callers that need content check for it.
  std::ifstream in(file, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

void WriteBytes(const fs::path& file, const std::string& bytes) {
  fs::create_directories(file.parent_path());
  // Replaces the old content. The temporary stream closes at the end of the statement, so the
  // bytes are in the file when the function returns.
  std::ofstream(file, std::ios::binary | std::ios::trunc) << bytes;
}

std::string RandomBytes(size_t size, unsigned seed) {
  // The same size and seed give the same bytes, which lets a test regenerate the expected content
  // instead of keeping it.
  std::mt19937 rng(seed);
  std::string bytes(size, '\0');
  for (char& c : bytes) c = static_cast<char>(rng());
  return bytes;
}

// Runs SQL on the file through a plain SQLite connection, for making files and checking them.
void RawExec(const fs::path& file, const std::string& sql) {
  fs::create_directories(file.parent_path());
  sqlite3* db = nullptr;
  // A fatal assertion leaves only this helper, not the test that called it.
  ASSERT_EQ(sqlite3_open(file.c_str(), &db), SQLITE_OK);
  char* error = nullptr;
  const int rc = sqlite3_exec(db, sql.c_str(), nullptr, nullptr, &error);
  EXPECT_EQ(rc, SQLITE_OK) << (error ? error : "");
  sqlite3_free(error);
  sqlite3_close(db);
}

std::string RawIntegrityCheck(const fs::path& file) {
  sqlite3* db = nullptr;
  std::string verdict = "cannot open";
  // Opened read-only, so that checking a missing file does not create it. The verdict is "ok" for
  // a sound database, otherwise the first problem found or SQLite's error message.
  if (sqlite3_open_v2(file.c_str(), &db, SQLITE_OPEN_READONLY, nullptr) == SQLITE_OK) {
    sqlite3_stmt* statement = nullptr;
    sqlite3_prepare_v2(db, "PRAGMA integrity_check", -1, &statement, nullptr);
    if (statement && sqlite3_step(statement) == SQLITE_ROW) {
      verdict = reinterpret_cast<const char*>(sqlite3_column_text(statement, 0));
    } else {
      verdict = sqlite3_errmsg(db);
    }
    sqlite3_finalize(statement);
  }
  // Reached after a failed open too: SQLite usually hands back a handle even then, and closing a
  // null one does nothing.
  sqlite3_close(db);
  return verdict;
}

// Makes every write to a regular file fail, as a full disk does.
class FileSizeLimit {
 public:
  explicit FileSizeLimit(rlim_t bytes) {
    getrlimit(RLIMIT_FSIZE, &old_);
    // Writing past the limit raises SIGXFSZ, which by default ends the process. With the signal
    // ignored the write returns an error instead, so this has to come before the limit is lowered.
    oldHandler_ = signal(SIGXFSZ, SIG_IGN);
    rlimit limit = old_;
    // Only the soft limit changes. An unprivileged process may raise that again up to the hard
    // limit, which the destructor relies on.
    limit.rlim_cur = bytes;
    setrlimit(RLIMIT_FSIZE, &limit);
  }
  ~FileSizeLimit() {
    // Undone in reverse order: the limit goes first, so no write can hit it once the signal has
    // its old handler back.
    setrlimit(RLIMIT_FSIZE, &old_);
    signal(SIGXFSZ, oldHandler_);
  }
  FileSizeLimit(const FileSizeLimit&) = delete;
  FileSizeLimit& operator=(const FileSizeLimit&) = delete;

 private:
  rlimit old_{};
  sighandler_t oldHandler_ = SIG_DFL;
};

// ---- values of every type ---------------------------------------------------------------------

struct Sample {
  std::string key;
  std::variant<int, float, std::string> value;
};

// Values chosen for where a conversion could lose something: the ends of the int range, negative
// zero, the smallest denormal, a NaN with payload bits, and text with a NUL inside, which needs
// its explicit length of 3 to survive construction. The keys include an empty one and one that
// would break SQL built by pasting. Keys are distinct, so the number of samples is also the number
// of pending changes after writing them all.
const std::vector<Sample>& Samples() {
  static const std::vector<Sample> samples = {
      {"int.zero", 0},
      {"int.negative", -17},
      {"int.min", INT_MIN},
      {"int.max", INT_MAX},
      {"float.tenth", 0.1f},
      {"float.negative_zero", -0.0f},
      {"float.smallest", std::numeric_limits<float>::denorm_min()},
      {"float.max", std::numeric_limits<float>::max()},
      {"float.lowest", std::numeric_limits<float>::lowest()},
      {"float.infinity", std::numeric_limits<float>::infinity()},
      {"float.nan_with_payload", std::bit_cast<float>(0x7fc01234u)},
      {"string.empty", std::string()},
      {"string.cyrillic", std::string("Привет, мир! Ёжик")},
      {"string.embedded_nul", std::string("a\0b", 3)},
      {"string.long", std::string(20000, 'x')},
      {"string.sql", std::string("'); DROP TABLE prefs; --")},
      {"", 42},
      {"ключ.игрока", std::string("значение")},
      {"it's; DELETE FROM prefs; --", 7},
  };
  return samples;
}

void Put(PrefsStore& store, const Sample& sample) {
  // A variant holds one alternative at a time, so exactly one of these three setters runs.
  if (const int* i = std::get_if<int>(&sample.value)) store.SetInt(sample.key, *i);
  if (const float* f = std::get_if<float>(&sample.value)) store.SetFloat(sample.key, *f);
  if (const auto* s = std::get_if<std::string>(&sample.value)) store.SetString(sample.key, *s);
}

// The key reads back exactly (floats by bits) through its own getter and as the default
// through the other two.
void ExpectHolds(const PrefsStore& store, const Sample& sample) {
  SCOPED_TRACE("key '" + sample.key + "'");
  EXPECT_TRUE(store.HasKey(sample.key));
  if (const int* i = std::get_if<int>(&sample.value)) {
    EXPECT_EQ(store.GetInt(sample.key, -5), *i);
  } else {
    EXPECT_EQ(store.GetInt(sample.key, -5), -5);
  }
  if (const float* f = std::get_if<float>(&sample.value)) {
    // Compared as bits because a NaN is unequal even to itself, and negative zero equals positive
    // zero, so a float comparison would reject the first and miss a lost sign in the second.
    EXPECT_EQ(std::bit_cast<uint32_t>(store.GetFloat(sample.key, 2.5f)),
              std::bit_cast<uint32_t>(*f));
  } else {
    EXPECT_EQ(store.GetFloat(sample.key, 2.5f), 2.5f);
  }
  if (const auto* s = std::get_if<std::string>(&sample.value)) {
    EXPECT_EQ(store.GetString(sample.key, "def"), *s);
  } else {
    EXPECT_EQ(store.GetString(sample.key, "def"), "def");
  }
}

// ---- in memory --------------------------------------------------------------------------------

TEST(PrefsStoreMemory, MissingKeysReadAsTheGivenDefault) {
  PrefsStore store;
  EXPECT_FALSE(store.HasKey("hearts"));
  EXPECT_EQ(store.GetInt("hearts"), 0);
  EXPECT_EQ(store.GetInt("hearts", 5), 5);
  EXPECT_EQ(store.GetFloat("volume"), 0.0f);
  EXPECT_EQ(store.GetFloat("volume", 0.8f), 0.8f);
  EXPECT_EQ(store.GetString("name"), "");
  EXPECT_EQ(store.GetString("name", "Paw"), "Paw");
  EXPECT_TRUE(store.path().empty());
}

TEST(PrefsStoreMemory, HoldsEveryTypeAndKeyChangesType) {
  PrefsStore store;
  for (const Sample& sample : Samples()) Put(store, sample);
  // Checked in a second pass, after all writes, so a key that overwrote another one shows up.
  for (const Sample& sample : Samples()) ExpectHolds(store, sample);

  store.SetInt("level", 3);
  // The last write decides the type. ExpectHolds also asks the getters of the other types, so a
  // leftover int under the same key would be noticed.
  store.SetString("level", "three");
  ExpectHolds(store, {"level", std::string("three")});
  store.SetFloat("level", 3.5f);
  ExpectHolds(store, {"level", 3.5f});
  EXPECT_EQ(store.PendingCount(), 0u);  // nothing to save in memory
}

TEST(PrefsStoreMemory, DeleteKeyAndDeleteAll) {
  PrefsStore store;
  store.SetInt("a", 1);
  store.SetString("b", "x");
  store.DeleteKey("a");
  // Deleting a key that was never set must do nothing, and must leave the other keys alone.
  store.DeleteKey("never-set");
  EXPECT_FALSE(store.HasKey("a"));
  EXPECT_EQ(store.GetInt("a", 9), 9);
  EXPECT_TRUE(store.HasKey("b"));
  store.DeleteAll();
  EXPECT_FALSE(store.HasKey("b"));
  store.SetInt("a", 2);
  EXPECT_EQ(store.GetInt("a"), 2);
}

// ---- on disk ----------------------------------------------------------------------------------

class PrefsStoreFileTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // The folder name joins the process id, suite and test name, so tests running at the same time
    // do not share files.
    const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
    std::string name = std::string(info->test_suite_name()) + "-" + info->name();
    for (char& c : name) {
      // Parameterized tests have slashes in their names, which would otherwise be taken as nested
      // folders.
      if (c == '/') c = '_';
    }
    dir_ = fs::temp_directory_path() / ("inkpaw-prefs-" + std::to_string(getpid()) + "-" + name);
    // Process ids are reused, so an earlier run that died may have left a folder of this name.
    fs::remove_all(dir_);
    fs::create_directories(dir_);
    file_ = dir_ / "save" / "prefs.db";  // the store creates the folder
  }
  void TearDown() override {
    std::error_code ec;
    // The error code overload keeps a failed cleanup from throwing out of the teardown.
    fs::remove_all(dir_, ec);
  }

  // Lists the stores that were moved aside, sorted by name. Their -wal and -shm companions are
  // left out, so the size of the result is the number of broken stores. If the folder does not
  // exist, the error code overload yields an empty list.
  std::vector<fs::path> BrokenFiles() const {
    std::vector<fs::path> found;
    std::error_code ec;
    for (const auto& entry : fs::directory_iterator(file_.parent_path(), ec)) {
      const std::string name = entry.path().filename().string();
      if (name.rfind("prefs.db.broken-", 0) == 0 && name.find("-wal") == std::string::npos &&
          name.find("-shm") == std::string::npos) {
        found.push_back(entry.path());
      }
    }
    std::sort(found.begin(), found.end());
    return found;
  }

  fs::path dir_;
  fs::path file_;

 public:
  // A store as the game leaves it: saved and closed.
  void MakeStore(int keys) {
    PrefsStore store;
    ASSERT_TRUE(store.Open(file_));
    for (int i = 0; i < keys; ++i) {
      // 300 keys of 100 characters make at least 30000 bytes, which spreads the table over several
      // 4096-byte pages. The damaged-file cases need that room. The letter repeats after 26 keys,
      // so key26 holds the same text as key0.
      store.SetString("key" + std::to_string(i), std::string(100, static_cast<char>('a' + i % 26)));
    }
  }
};

TEST_F(PrefsStoreFileTest, EveryTypeRoundTripsThroughTheFile) {
  PrefsStore writer;
  ASSERT_TRUE(writer.Open(file_));
  EXPECT_EQ(writer.path(), file_);
  for (const Sample& sample : Samples()) Put(writer, sample);
  // Still unsaved here, so these reads show that pending values are visible at once.
  for (const Sample& sample : Samples()) ExpectHolds(writer, sample);
  EXPECT_EQ(writer.PendingCount(), Samples().size());
  writer.Save();
  EXPECT_EQ(writer.PendingCount(), 0u);

  // The writer is still open, so this also covers a second connection reading the same file.
  PrefsStore reader;
  ASSERT_TRUE(reader.Open(file_));
  for (const Sample& sample : Samples()) ExpectHolds(reader, sample);
}

// A store that does not wait for the disk still writes everything it saves, before and after
// the switch, and through a file written again from memory.
TEST_F(PrefsStoreFileTest, AnUnsyncedStoreStillSavesToTheFile) {
  {
    PrefsStore store;
    store.SetSynced(false);
    ASSERT_TRUE(store.Open(file_));
    store.SetInt("coins", 5);
    EXPECT_TRUE(store.Save());
    // Takes away the file that held coins. The next save has only level pending, so coins can
    // reach the final reader only if the whole content is written again.
    fs::remove(file_);
    store.SetInt("level", 2);
    EXPECT_TRUE(store.Save());  // written again from memory, still unsynced
    store.SetSynced(true);
    store.SetString("name", "paw");
    EXPECT_TRUE(store.Save());
    store.SetSynced(false);
    store.SetFloat("volume", 0.5f);
  }  // closing saves the rest
  PrefsStore reader;
  ASSERT_TRUE(reader.Open(file_));
  EXPECT_EQ(reader.GetInt("coins"), 5);
  EXPECT_EQ(reader.GetInt("level"), 2);
  EXPECT_EQ(reader.GetString("name"), "paw");
  EXPECT_FLOAT_EQ(reader.GetFloat("volume"), 0.5f);
}

TEST_F(PrefsStoreFileTest, TheDestructorSavesAndOpenSavesThePreviousFile) {
  {
    PrefsStore store;
    ASSERT_TRUE(store.Open(file_));
    store.SetInt("coins", 120);
    store.SetString("coins.type", "int");
    const fs::path other = dir_ / "other" / "prefs.db";
    store.SetInt("coins", 130);
    ASSERT_TRUE(store.Open(other));  // saves coins=130 to the first file
    // Opening another file replaces the content in memory, so nothing carries over from the first.
    EXPECT_FALSE(store.HasKey("coins"));
    store.SetInt("only.in.other", 1);
  }
  PrefsStore first;
  ASSERT_TRUE(first.Open(file_));
  EXPECT_EQ(first.GetInt("coins"), 130);
  EXPECT_FALSE(first.HasKey("only.in.other"));
  PrefsStore other;
  ASSERT_TRUE(other.Open(dir_ / "other" / "prefs.db"));
  EXPECT_EQ(other.GetInt("only.in.other"), 1);
}

TEST_F(PrefsStoreFileTest, DeletesAndTypeChangesReachTheFile) {
  {
    PrefsStore store;
    ASSERT_TRUE(store.Open(file_));
    for (const char* key : {"a", "b", "c", "d"}) store.SetInt(key, 1);
    store.Save();
    store.DeleteKey("a");
    store.SetString("b", "now a string");
    store.DeleteKey("c");
    store.SetFloat("c", 2.5f);  // deleted, then set again in the same batch
    // Pending changes are counted by key and not by call: four calls touched a, b and c, and d was
    // left alone.
    EXPECT_EQ(store.PendingCount(), 3u);
  }
  {
    PrefsStore store;
    ASSERT_TRUE(store.Open(file_));
    EXPECT_FALSE(store.HasKey("a"));
    ExpectHolds(store, {"b", std::string("now a string")});
    ExpectHolds(store, {"c", 2.5f});
    ExpectHolds(store, {"d", 1});
    // The file holds b, c and d at this point, since a went in the previous block. Each needs its
    // own delete, which with the new key makes the four changes expected below.
    store.DeleteAll();
    store.SetInt("after.reset", 1);
    EXPECT_EQ(store.PendingCount(), 4u);  // three deletes and one write
  }
  PrefsStore store;
  ASSERT_TRUE(store.Open(file_));
  EXPECT_FALSE(store.HasKey("b"));
  EXPECT_FALSE(store.HasKey("c"));
  EXPECT_FALSE(store.HasKey("d"));
  EXPECT_EQ(store.GetInt("after.reset"), 1);
}

TEST_F(PrefsStoreFileTest, TickFlushesOncePerInterval) {
  PrefsStore store;
  ASSERT_TRUE(store.Open(file_));
  store.SetInt("hearts", 1);
  store.Save();
  // Reads through a new store each time, so it sees what was committed to the file and not what
  // the writer holds in memory.
  auto onDisk = [&] {
    PrefsStore reader;
    EXPECT_TRUE(reader.Open(file_));
    return reader.GetInt("hearts");
  };

  for (int frame = 1; frame <= 50; ++frame) {  // the hearts timer writes every frame
    store.SetInt("hearts", 1 + frame);
    // Tick takes the current time, not the time since the last call. The last frame is at 50/60,
    // about 0.83 seconds, still short of the one-second interval, so the 50 writes collapse into
    // one pending key and the file keeps 1.
    store.Tick(frame / 60.0);
  }
  EXPECT_EQ(store.PendingCount(), 1u);
  EXPECT_EQ(onDisk(), 1);

  store.Tick(1.0);
  EXPECT_EQ(store.PendingCount(), 0u);
  EXPECT_EQ(onDisk(), 51);

  store.SetInt("hearts", 51);  // the value it has: nothing to write
  EXPECT_EQ(store.PendingCount(), 0u);

  // The interval now counts from the flush at 1.0. At 1.2 only 0.2 seconds have passed and nothing
  // is written; at 1.25 exactly 0.25 have, and reaching the interval is enough. Both numbers are
  // exact in binary, so rounding cannot blur the edge.
  store.SetFlushInterval(0.25);
  store.SetInt("hearts", 60);
  store.Tick(1.2);
  EXPECT_EQ(onDisk(), 51);
  store.Tick(1.25);
  EXPECT_EQ(onDisk(), 60);
}

TEST_F(PrefsStoreFileTest, AFailedFlushKeepsTheBatchAndRetries) {
  PrefsStore store;
  ASSERT_TRUE(store.Open(file_));
  store.SetInt("stars", 1);
  store.Save();

  // Capturing starts after the first save, so the lines counted below belong to the failures.
  LogCapture log;
  store.SetInt("stars", 2);
  store.SetString("note", std::string(10000, 'n'));
  {
    // A limit of 0 bytes makes any write to a regular file fail. It is lifted at the end of the
    // block, before the save that has to succeed.
    FileSizeLimit diskFull(0);
    store.Save();
    store.Tick(5.0);  // a second failure with the same cause is not logged again
  }
  // Both changes are still queued, and the new value is still the one read back.
  EXPECT_EQ(store.PendingCount(), 2u);
  EXPECT_EQ(store.GetInt("stars"), 2);
  ASSERT_EQ(log.lines().size(), 1u) << testing::PrintToString(log.Texts());
  EXPECT_EQ(log.lines()[0].level, LogLevel::Error);
  const std::string& line = log.lines()[0].text;
  EXPECT_EQ(line.rfind("prefs store '" + file_.string() + "': saving 2 changes failed (", 0), 0u)
      << line;
  EXPECT_TRUE(line.find("(disk I/O error)") != std::string::npos ||  // SQLite's own message
              line.find("(database or disk is full)") != std::string::npos)
      << line;
  EXPECT_NE(line.find("they stay pending"), std::string::npos) << line;

  store.Save();
  EXPECT_EQ(store.PendingCount(), 0u);
  // The two attempts are the Save and the Tick above. The second one was counted although it was
  // not logged.
  EXPECT_TRUE(log.ContainsPart("saved again after 2 failed attempts"));
  PrefsStore reader;
  ASSERT_TRUE(reader.Open(file_));
  EXPECT_EQ(reader.GetInt("stars"), 2);
  EXPECT_EQ(reader.GetString("note").size(), 10000u);
}

TEST_F(PrefsStoreFileTest, AFileRemovedWhileOpenIsWrittenAgainFromMemory) {
  PrefsStore store;
  ASSERT_TRUE(store.Open(file_));
  store.SetInt("saved.earlier", 1);
  store.SetString("also.earlier", "yes");
  store.Save();
  // Removes the folder as well, so the store has to create it again. On a POSIX system an open
  // file stays writable after it is unlinked, so without a check the save would succeed into a
  // file nobody can open.
  fs::remove_all(file_.parent_path());

  LogCapture log;
  store.SetInt("saved.now", 2);
  store.Save();
  EXPECT_EQ(store.PendingCount(), 0u);
  EXPECT_TRUE(log.ContainsPart("the file was removed while open"))
      << testing::PrintToString(log.Texts());

  PrefsStore reader;
  ASSERT_TRUE(reader.Open(file_));
  // The first two keys were not pending any more. They are here only because the new file received
  // everything in memory and not just the last change.
  EXPECT_EQ(reader.GetInt("saved.earlier"), 1);
  EXPECT_EQ(reader.GetString("also.earlier"), "yes");
  EXPECT_EQ(reader.GetInt("saved.now"), 2);
}

TEST_F(PrefsStoreFileTest, AnUncreatableFileLeavesAWorkingMemoryStore) {
  // A regular file in place of the folder makes creating the path fail even for root, which
  // removing write permission would not.
  WriteBytes(dir_ / "blocker", "a file where a folder should be");
  const fs::path file = dir_ / "blocker" / "prefs.db";
  LogCapture log;
  PrefsStore store;
  EXPECT_FALSE(store.Open(file));
  ASSERT_EQ(log.lines().size(), 1u);
  EXPECT_EQ(log.lines()[0].level, LogLevel::Error);
  EXPECT_NE(log.lines()[0].text.find(file.string()), std::string::npos) << log.lines()[0].text;
  EXPECT_NE(log.lines()[0].text.find("keeping preferences in memory only"), std::string::npos);

  store.SetInt("hearts", 4);
  store.Save();
  store.Tick(100);
  EXPECT_EQ(store.GetInt("hearts"), 4);
  EXPECT_EQ(store.PendingCount(), 0u);
  // The failed open was reported once. Later saves and ticks have no file to write to and must not
  // add to the log.
  EXPECT_EQ(log.lines().size(), 1u);
}

// ---- unreadable files ---------------------------------------------------------------------------

struct BrokenCase {
  const char* name;
  // Puts the file in place before the store opens it. It receives the fixture because some cases
  // start from a real store made by MakeStore, which is public for that reason.
  std::function<void(PrefsStoreFileTest&, const fs::path&)> make;
  const char* reason;  // part of the logged reason
};

class PrefsStoreBrokenFileTest : public PrefsStoreFileTest,
                                 public ::testing::WithParamInterface<BrokenCase> {};

const BrokenCase kBrokenCases[] = {
    {"Garbage", [](auto&, const fs::path& f) { WriteBytes(f, RandomBytes(8192, 1)); },
     "file is not a database"},
    {"ShortText", [](auto&, const fs::path& f) { WriteBytes(f, "not a save file\n"); },
     "file is not a database"},
    {"HeaderThenGarbage",
     [](auto&, const fs::path& f) {
       // A valid 16-byte signature, its closing NUL included, followed by noise. The explicit
       // length keeps that NUL, and 16 + 8176 gives the same 8192 bytes as the first case, so only
       // the header differs in kind.
       WriteBytes(f, std::string("SQLite format 3\0", 16) + RandomBytes(8176, 2));
     },
     "file is not a database"},
    {"DamagedPage",
     [](PrefsStoreFileTest& test, const fs::path& f) {
       test.MakeStore(300);
       std::string bytes = ReadBytes(f);
       // Makes sure that the table takes up several pages, so the overwritten bytes fall well
       // inside the file.
       ASSERT_GT(bytes.size(), 3 * 4096u);
       // Offset 4096 is where page 2 starts when pages are 4096 bytes. As many bytes go in as come
       // out, so the length stays right and only the content is wrong.
       bytes.replace(4096, 200, std::string(200, '\xff'));  // the table's root page
       WriteBytes(f, bytes);
     },
     "integrity check failed: Page 2: "},
    {"Truncated",
     [](PrefsStoreFileTest& test, const fs::path& f) {
       test.MakeStore(300);
       std::string bytes = ReadBytes(f);
       // The first page survives with its header, but pages it accounts for are gone.
       WriteBytes(f, bytes.substr(0, bytes.size() / 2));
     },
     "database disk image is malformed"},
    {"OtherProgramsDatabase",
     [](auto&, const fs::path& f) {
       // A sound database that is simply not ours. SQLite's user_version is 0 unless set, which is
       // how the store tells it apart.
       RawExec(f,
               "CREATE TABLE scores(name TEXT, points INTEGER); INSERT INTO scores "
               "VALUES('paw', 10);");
     },
     "schema version 0, expected 1"},
    {"WrongColumns",
     [](auto&, const fs::path& f) {
       // The version is the expected one here, so only a look at the columns can reject the file.
       RawExec(f, "CREATE TABLE prefs(key TEXT PRIMARY KEY, value TEXT); PRAGMA user_version = 1;");
     },
     "table 'prefs' has unexpected columns"},
    {"NewerVersion",
     [](auto&, const fs::path& f) {
       // The columns are right and only the version is higher. A store from a later version is
       // moved aside, not read on the chance that it fits.
       RawExec(f,
               "CREATE TABLE prefs(key TEXT PRIMARY KEY NOT NULL, type INTEGER NOT NULL, "
               "ival INTEGER, fval REAL, sval TEXT); PRAGMA user_version = 2;");
     },
     "schema version 2, expected 1"},
};

TEST_P(PrefsStoreBrokenFileTest, IsMovedAsideAndTheGameStartsEmpty) {
  // An assertion that fails inside the case's function only returns from that function, so the
  // wrapper is needed to stop the test here.
  ASSERT_NO_FATAL_FAILURE(GetParam().make(*this, file_));
  // With a leftover journal the main file alone would not be the whole store, and comparing its
  // bytes below would prove too little.
  ASSERT_FALSE(fs::exists(file_.string() + "-wal"));
  const std::string before = ReadBytes(file_);

  LogCapture log;
  PrefsStore store;
  EXPECT_FALSE(store.Open(file_));

  const std::vector<fs::path> broken = BrokenFiles();
  ASSERT_EQ(broken.size(), 1u);
  // The whole name has to match: eight digits of date and six of time, with nothing after them.
  EXPECT_TRUE(std::regex_match(broken[0].filename().string(),
                               std::regex(R"(prefs\.db\.broken-\d{8}-\d{6})")))
      << broken[0];
  EXPECT_EQ(ReadBytes(broken[0]), before);

  ASSERT_EQ(log.lines().size(), 1u) << testing::PrintToString(log.Texts());
  EXPECT_EQ(log.lines()[0].level, LogLevel::Error);
  const std::string& line = log.lines()[0].text;
  // A failed integrity check can run over several lines, and the log entry must still be a single
  // one.
  EXPECT_EQ(line.find('\n'), std::string::npos) << line;
  EXPECT_EQ(line.rfind("prefs store '" + file_.string() + "': cannot be read as a store (", 0), 0u)
      << line;
  EXPECT_NE(line.find(GetParam().reason), std::string::npos) << line;
  EXPECT_NE(line.find("moved it to '" + broken[0].string() + "' and started an empty store"),
            std::string::npos)
      << line;

  // key0 is in the stores that MakeStore wrote, so finding it would mean that something was read
  // from the broken file.
  EXPECT_FALSE(store.HasKey("key0"));
  store.SetInt("fresh", 1);
  store.Save();
  PrefsStore again;
  // True this time: the replacement is an ordinary store and the next start finds nothing wrong.
  EXPECT_TRUE(again.Open(file_));
  EXPECT_EQ(again.GetInt("fresh"), 1);
}

INSTANTIATE_TEST_SUITE_P(Files, PrefsStoreBrokenFileTest, ::testing::ValuesIn(kBrokenCases),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(PrefsStoreFileTest, ABrokenFilesJournalMovesWithIt) {
  // A foreign database left with its journal unmerged, as a crash leaves it.
  fs::create_directories(file_.parent_path());
  sqlite3* db = nullptr;
  ASSERT_EQ(sqlite3_open(file_.c_str(), &db), SQLITE_OK);
  sqlite3_exec(db,
               "PRAGMA journal_mode = WAL; CREATE TABLE scores(points INTEGER);"
               "INSERT INTO scores VALUES(77);",
               nullptr, nullptr, nullptr);
  // Closing the last connection normally merges the journal into the database and deletes it.
  // Turning that off leaves the -wal file behind, as a crash would.
  sqlite3_db_config(db, SQLITE_DBCONFIG_NO_CKPT_ON_CLOSE, 1, nullptr);
  sqlite3_close(db);
  const std::string wal = ReadBytes(file_.string() + "-wal");
  ASSERT_FALSE(wal.empty());

  PrefsStore store;
  EXPECT_FALSE(store.Open(file_));
  const std::vector<fs::path> broken = BrokenFiles();
  ASSERT_EQ(broken.size(), 1u);
  // SQLite finds a journal by the database's name plus -wal, so the journal must be renamed along
  // with it. Left behind, it would cost the moved copy its rows and lie next to the new store.
  EXPECT_EQ(ReadBytes(broken[0].string() + "-wal"), wal);
  EXPECT_TRUE(fs::exists(broken[0].string() + "-shm"));

  // The moved pair is still a readable database holding the row that was only in the journal.
  ASSERT_EQ(sqlite3_open_v2(broken[0].c_str(), &db, SQLITE_OPEN_READONLY, nullptr), SQLITE_OK);
  sqlite3_stmt* select = nullptr;
  ASSERT_EQ(sqlite3_prepare_v2(db, "SELECT points FROM scores", -1, &select, nullptr), SQLITE_OK);
  ASSERT_EQ(sqlite3_step(select), SQLITE_ROW);
  EXPECT_EQ(sqlite3_column_int(select, 0), 77);
  sqlite3_finalize(select);
  sqlite3_close(db);
}

TEST_F(PrefsStoreFileTest, BreakingTwiceInOneSecondKeepsBothCopies) {
  // The round number is the seed, so the two files differ and each copy can be recognised. Names
  // are stamped to the second, so two quick rounds can ask for the same name, and the second must
  // not replace the first.
  for (unsigned round = 1; round <= 2; ++round) {
    WriteBytes(file_, RandomBytes(4096, round));
    PrefsStore store;
    EXPECT_FALSE(store.Open(file_));
  }
  const std::vector<fs::path> broken = BrokenFiles();
  ASSERT_EQ(broken.size(), 2u);
  std::vector<std::string> contents = {ReadBytes(broken[0]), ReadBytes(broken[1])};
  // Sorted on both sides because the order of the file names need not be the order in which the
  // files broke.
  std::sort(contents.begin(), contents.end());
  std::vector<std::string> expected = {RandomBytes(4096, 1), RandomBytes(4096, 2)};
  std::sort(expected.begin(), expected.end());
  EXPECT_EQ(contents, expected);
}

// ---- rows that hold no value of their type
// -------------------------------------------------------

// Each bad row costs only its own key: it is reported once with what is wrong, a copy of the file
// as it was is kept, the row is taken out, and every readable key loads.
TEST_F(PrefsStoreFileTest, ABadRowCostsOnlyItsKey) {
  struct Bad {
    const char* insert;  // the values of the row
    const char* key;
    const char* problem;
  };
  // Each row gives key, type, ival, fval and sval in that order. SQLite does not enforce declared
  // column types, so 'lots' and 'int' stay text in INTEGER columns. 5000000000 is a proper SQLite
  // integer but exceeds the int maximum of 2147483647.
  const Bad bad[] = {
      {"'coins', 1, 'lots', NULL, NULL", "coins", "an int whose value is the text 'lots'"},
      {"'hearts', 1, NULL, NULL, NULL", "hearts", "an int whose value is NULL"},
      {"'big', 1, 5000000000, NULL, NULL", "big", "its int is out of range"},
      {"'speed', 2, NULL, NULL, NULL", "speed", "a float whose value is NULL"},
      {"'name', 3, NULL, NULL, x'00ff'", "name", "a string whose value is a blob"},
      {"'odd', 9, 1, NULL, NULL", "odd",
       "its type is the integer 9, not 1 (int), 2 (float) or 3 "
       "(string)"},
      {"'typo', 'int', 1, NULL, NULL", "typo",
       "its type is the text 'int', not 1 (int), 2 (float) or 3 (string)"},
  };
  {
    PrefsStore store;
    ASSERT_TRUE(store.Open(file_));
    store.SetInt("level", 7);
    store.SetFloat("timer", 12.5f);
    store.SetString("left", "-8584033608410736202");
  }
  std::string sql;
  // Inserted through plain SQL, after the store above has closed, because the typed setters cannot
  // produce such rows.
  for (const Bad& b : bad) sql += std::string("INSERT INTO prefs VALUES(") + b.insert + ");";
  RawExec(file_, sql);

  LogCapture log;
  PrefsStore store;
  EXPECT_FALSE(store.Open(file_));
  EXPECT_EQ(store.GetInt("level"), 7);
  EXPECT_EQ(store.GetFloat("timer"), 12.5f);
  EXPECT_EQ(store.GetString("left"), "-8584033608410736202");
  // Only errors are counted, one for each bad row. The notice about the copy is in the same log
  // and is checked separately below.
  std::vector<std::string> errors;
  for (const LogLine& line : log.lines())
    if (line.level == LogLevel::Error) errors.push_back(line.text);
  ASSERT_EQ(errors.size(), std::size(bad)) << testing::PrintToString(log.Texts());
  for (const Bad& b : bad) {
    SCOPED_TRACE(b.key);
    EXPECT_FALSE(store.HasKey(b.key));
    const std::string line = "prefs store '" + file_.string() + "': key '" + b.key +
                             "' cannot be read (" + b.problem +
                             "); it is left out and the other keys are kept";
    EXPECT_EQ(std::count(errors.begin(), errors.end(), line), 1) << testing::PrintToString(errors);
  }
  EXPECT_TRUE(BrokenFiles().empty()) << "the store itself is not moved aside";

  // The copy holds the file as it was, bad rows and all.
  std::vector<fs::path> copies;
  for (const auto& entry : fs::directory_iterator(file_.parent_path())) {
    const std::string name = entry.path().filename().string();
    if (std::regex_match(name, std::regex(R"(prefs\.db\.before-repair-\d{8}-\d{6})")))
      copies.push_back(entry.path());
  }
  ASSERT_EQ(copies.size(), 1u);
  EXPECT_TRUE(log.ContainsPart("kept a copy of the file as '" + copies[0].string() + "'"));
  // The copy must be a complete database by itself, not one that needs the original's journal.
  EXPECT_EQ(RawIntegrityCheck(copies[0]), "ok");
  sqlite3* db = nullptr;
  ASSERT_EQ(sqlite3_open_v2(copies[0].c_str(), &db, SQLITE_OPEN_READONLY, nullptr), SQLITE_OK);
  sqlite3_stmt* count = nullptr;
  sqlite3_prepare_v2(db, "SELECT count(*) FROM prefs", -1, &count, nullptr);
  ASSERT_EQ(sqlite3_step(count), SQLITE_ROW);
  // Seven bad rows and the three good keys make ten, so the copy was taken before any row was
  // removed.
  EXPECT_EQ(sqlite3_column_int(count, 0), static_cast<int>(std::size(bad)) + 3);
  sqlite3_finalize(count);
  sqlite3_close(db);

  // The game goes on, and the next start meets no bad row.
  store.SetInt("coins", 50);
  // coins was one of the bad keys. Setting it again shows that the key is usable once its row is
  // gone.
  store.Save();
  LogCapture next;
  PrefsStore again;
  EXPECT_TRUE(again.Open(file_));
  EXPECT_TRUE(next.lines().empty()) << testing::PrintToString(next.Texts());
  EXPECT_EQ(again.GetInt("coins"), 50);
  EXPECT_EQ(again.GetInt("level"), 7);
}

// A store that can be read but not written (a read-only data folder): its keys load, changes
// stay in memory, and it says so once. Run as an unprivileged user, for whom the modes hold.
TEST_F(PrefsStoreFileTest, AReadOnlyFolderStillLoadsTheStore) {
  {
    PrefsStore store;
    ASSERT_TRUE(store.Open(file_));
    store.SetInt("shopcurrency", 350);
    store.SetInt("QW_LevelsController_currentLevel_Draw", 4);
    store.SetString("note", "kept");
  }
  // A remaining journal would have to be merged or read in a folder that no longer allows writing,
  // which is a different case from the one tested.
  ASSERT_FALSE(fs::exists(file_.string() + "-wal"));
  const std::string before = ReadBytes(file_);
  fs::permissions(file_, fs::perms::owner_read | fs::perms::group_read | fs::perms::others_read);
  fs::permissions(file_.parent_path(), fs::perms::owner_read | fs::perms::owner_exec |
                                           fs::perms::group_read | fs::perms::group_exec |
                                           fs::perms::others_read | fs::perms::others_exec);
  int fds[2];
  ASSERT_EQ(pipe(fds), 0);
  // Privileges are dropped in a child process, since the test process could not get them back
  // afterwards.
  const pid_t child = fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    close(fds[0]);
    // The group has to change first, because after setuid the process may no longer be allowed to.
    // Exit code 77 tells the parent to skip the test. A process that is not root goes on as it is.
    if (geteuid() == 0 && (setgid(65534) != 0 || setuid(65534) != 0)) _exit(77);
    Log::SetStderrEnabled(false);
    LogCapture log;
    // Failures are gathered as text and sent through the pipe, because expectations that fail in
    // the child would not be seen by the parent's test run.
    std::string failures;
    {
      PrefsStore store;
      if (store.Open(file_)) failures += "Open() said the file opened cleanly. ";
      if (store.GetInt("shopcurrency") != 350) failures += "The coins did not load. ";
      if (store.GetInt("QW_LevelsController_currentLevel_Draw") != 4) failures += "No level. ";
      if (store.GetString("note") != "kept") failures += "No note. ";
      store.SetInt("shopcurrency", 400);
      store.Save();
      store.Tick(100);
      if (store.GetInt("shopcurrency") != 400) failures += "A change did not stay in memory. ";
    }
    // Looked at after the store is destroyed, so a complaint from its last save would count as a
    // second line. The 3 keys are the two ints and the note written above.
    const bool said = log.lines().size() == 1 &&
                      log.lines()[0].text.find("cannot be written (") != std::string::npos &&
                      log.lines()[0].text.find(
                          "read its 3 keys, changes are kept in memory "
                          "only") != std::string::npos;
    if (!said) {
      failures += "Not said once: ";
      for (const LogLine& line : log.lines()) failures += "[" + line.text + "] ";
    }
    if (!failures.empty() && write(fds[1], failures.data(), failures.size()) < 0) _exit(3);
    // _exit skips destructors and exit handlers, so the child does not run the test framework's
    // own shutdown or remove the folder the parent still needs.
    _exit(failures.empty() ? 0 : 1);
  }
  // The parent must give up its write end, or the loop below would never see the end of the pipe.
  close(fds[1]);
  std::string report;
  char buffer[512];
  // Read to the end before waiting for the child: a long report could fill the pipe, and the child
  // would then block while the parent waits for it.
  for (ssize_t n; (n = read(fds[0], buffer, sizeof buffer)) > 0;) report.append(buffer, n);
  close(fds[0]);
  int status = 0;
  waitpid(child, &status, 0);
  // Gives the owner write access back before any skip or failed check, so the teardown can delete
  // the folder.
  fs::permissions(file_.parent_path(), fs::perms::owner_all, fs::perm_options::add);
  if (WIFEXITED(status) && WEXITSTATUS(status) == 77) GTEST_SKIP() << "cannot drop privileges";
  EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << report;
  EXPECT_EQ(ReadBytes(file_), before) << "the file is left as it was";
}

// ---- a killed process ------------------------------------------------------------------------

constexpr int kBatchKeys = 40;

// BatchKey(7) is "k7". The writer and the check after the kill both use it, so they agree on the
// names.
std::string BatchKey(int k) {
  std::string key = "k";
  key += std::to_string(k);
  return key;
}

// The child: saves batches in which every key carries the batch's number, and reports each saved
// number through the pipe, until it is killed.
[[noreturn]] void WriteBatchesUntilKilled(const fs::path& file, int reportFd) {
  Log::SetStderrEnabled(false);
  PrefsStore store;
  if (!store.Open(file)) _exit(2);
  // Goes on from the last number saved, or from 0 in a new file, so numbers keep rising from round
  // to round.
  int seq = store.GetInt("seq");
  // Ends a child that nobody kills, for example when the parent died. It then exits normally,
  // which the parent reports as a failure.
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(30);
  while (std::chrono::steady_clock::now() < deadline) {
    ++seq;
    // Every key gets the same number, so a batch that was saved only in part shows up as keys that
    // disagree.
    for (int k = 0; k < kBatchKeys; ++k) store.SetInt(BatchKey(k), seq);
    store.SetString("tag", "batch " + std::to_string(seq));
    store.SetFloat("half", seq * 0.5f);
    store.SetInt("seq", seq);
    store.Save();
    if (store.PendingCount() != 0) _exit(3);
    // Sent only after the save, so a number in the pipe stands for a batch that is already in the
    // file.
    if (write(reportFd, &seq, sizeof seq) != sizeof seq) _exit(4);
  }
  _exit(0);
}

TEST_F(PrefsStoreFileTest, AKilledWriterLeavesTheLastSavedBatchWhole) {
  const unsigned seed = std::random_device{}();
  // The seed is new on each run and appears in a failure's trace, so the same delays can be drawn
  // again.
  SCOPED_TRACE("seed " + std::to_string(seed));
  std::mt19937 rng(seed);
  std::uniform_int_distribution<int> killAfterUs(0, 40000);
  int previous = 0;
  for (int round = 0; round < 8; ++round) {
    SCOPED_TRACE("round " + std::to_string(round));
    int fds[2];
    ASSERT_EQ(pipe(fds), 0);
    const pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
      close(fds[0]);
      WriteBatchesUntilKilled(file_, fds[1]);
    }
    close(fds[1]);
    // Kill at a random moment once the child is saving batches.
    int reported = 0;
    int seq = 0;
    // Blocks until the first batch is saved, so the kill lands while the child is writing and not
    // while it is starting. If the child ended early the read returns nothing and reported stays
    // 0.
    if (read(fds[0], &seq, sizeof seq) == sizeof seq) reported = seq;
    std::this_thread::sleep_for(std::chrono::microseconds(killAfterUs(rng)));
    kill(child, SIGKILL);
    int status = 0;
    // The child is gone after this, and with it the last write end, so the loop that drains the
    // remaining numbers comes to an end.
    waitpid(child, &status, 0);
    while (read(fds[0], &seq, sizeof seq) == sizeof seq) reported = seq;
    close(fds[0]);
    // An exit code here means an error in the child or its deadline, and nothing was learned about
    // being killed.
    ASSERT_TRUE(WIFSIGNALED(status)) << "the writer stopped by itself with " << status;

    LogCapture log;
    PrefsStore store;
    // The leftover journal is recovered as part of a normal open: the result is true, nothing is
    // logged and nothing is moved aside.
    EXPECT_TRUE(store.Open(file_));
    EXPECT_TRUE(log.lines().empty()) << testing::PrintToString(log.Texts());
    EXPECT_TRUE(BrokenFiles().empty());
    EXPECT_EQ(RawIntegrityCheck(file_), "ok");

    const int saved = store.GetInt("seq");
    // Holds only if the child resumed from the previous round's number and saved at least one more
    // batch.
    ASSERT_GT(reported, previous);
    // If 12 was the last number reported, the file may hold 12, or 13 when the kill came between
    // the save and the report. A smaller number would be a lost batch.
    EXPECT_GE(saved, reported);
    EXPECT_LE(saved, reported + 1);  // the batch being saved may have landed unreported
    for (int k = 0; k < kBatchKeys; ++k) {
      // The default of -1 is never a batch number, so a missing key fails here as surely as an old
      // one.
      ASSERT_EQ(store.GetInt(BatchKey(k), -1), saved) << "key k" << k;
    }
    EXPECT_EQ(store.GetString("tag"), "batch " + std::to_string(saved));
    EXPECT_EQ(store.GetFloat("half"), saved * 0.5f);
    // The saved number and not the reported one, because that is where the next child starts
    // counting.
    previous = saved;
  }
}

}  // namespace
}  // namespace ink
