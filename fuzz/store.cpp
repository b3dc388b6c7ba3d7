// The store's values as a file from outside holds them: the input is SQL run against a store the
// game wrote (rows of any type, a changed schema, pragmas, damage), after which the store opens
// the file, every key is read as each type, and each text is read as the stored date-time form.
// Whatever the file held, a key written and saved afterwards reads back after a reopen.

#include <sqlite3.h>
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

#include "platform/core/date_time.h"
#include "platform/core/log.h"
#include "platform/data/prefs_store.h"

namespace fs = std::filesystem;

namespace {

// The SQL may change the file and only the file: nothing outside it is attached, written or read.
int Authorize(void*, int action, const char*, const char*, const char*, const char*) {
  return action == SQLITE_ATTACH || action == SQLITE_DETACH ? SQLITE_DENY : SQLITE_OK;
}

// Long-running statements (a recursive query) are stopped.
int Progress(void* steps) {
  return ++*static_cast<int*>(steps) > 200;
}

void RunSql(const fs::path& file, const std::string& sql) {
  sqlite3* db = nullptr;
  if (sqlite3_open_v2(file.c_str(), &db, SQLITE_OPEN_READWRITE, nullptr) == SQLITE_OK) {
    int steps = 0;
    sqlite3_set_authorizer(db, Authorize, nullptr);
    sqlite3_progress_handler(db, 1000, Progress, &steps);
    sqlite3_exec(db, sql.c_str(), nullptr, nullptr, nullptr);
  }
  sqlite3_close_v2(db);
}

void ReadStoredDate(std::string_view text) {
  const auto date = ink::DateTime::FromStoredString(text);
  if (!date) return;
  const auto again = ink::DateTime::FromStoredString(date->ToStoredString());
  if (!again) std::abort();  // what the store writes, it reads
  if (date->Kind() == ink::DateTimeKind::Utc && !(*again == *date)) std::abort();
}

void ReadKey(const ink::PrefsStore& store, const std::string& key) {
  (void)store.GetInt(key);
  (void)store.GetFloat(key);
  ReadStoredDate(store.GetString(key));
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static const fs::path dir = [] {
    ink::Log::SetStderrEnabled(false);
    return fs::path("/dev/shm").append("inkpaw-fuzz-store-" + std::to_string(::getpid()));
  }();
  const fs::path file = dir / "prefs.db";
  fs::remove_all(dir);
  const std::string sql(reinterpret_cast<const char*>(data), size);
  ReadStoredDate(sql);

  const std::vector<std::string> keys = {"coins", "ratio", "name", "when", ""};
  {
    ink::PrefsStore store;
    store.Open(file);
    store.SetInt("coins", 150);
    store.SetFloat("ratio", -0.0f);
    store.SetString("name", "кот");
    store.SetString("when",
                    ink::DateTime::FromUnixSeconds(1.8e9, ink::DateTimeKind::Utc).ToStoredString());
  }
  RunSql(file, sql);

  ink::PrefsStore store;
  store.Open(file);
  for (const std::string& key : keys) ReadKey(store, key);
  store.SetInt("after", 7);
  store.DeleteKey("name");
  const bool saved = store.Save();
  if (saved) {
    ink::PrefsStore again;
    again.Open(file);
    if (again.GetInt("after", 0) != 7 || again.HasKey("name")) std::abort();
  }
  fs::remove_all(dir);
  return 0;
}
