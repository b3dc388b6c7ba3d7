// A power cut right after a save point. A cut keeps only what reached the disk: SQLite's files are
// watched through a VFS that forwards to the real one and remembers each file's content at its
// last sync, and the cut leaves a copy of the store and its log with exactly that content (the
// shared-memory index is lost with the power), which the store then opens.

#include <gtest/gtest.h>
#include <sqlite3.h>
#include <unistd.h>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <map>
#include <string>

#include "platform/data/prefs_store.h"

namespace ink {
namespace {

namespace fs = std::filesystem;

// ---- the power-cut VFS ----------------------------------------------------------------------

class SyncedContent {
 public:
  static SyncedContent& Get() {
    static SyncedContent content;
    return content;
  }
  std::map<std::string, std::string> files;  // full path -> content at its last sync
};

struct CutFile {
  sqlite3_file base;
  std::string* path;
  sqlite3_file* real() { return reinterpret_cast<sqlite3_file*>(this + 1); }
};

sqlite3_vfs* RealVfs() {
  static sqlite3_vfs* real = sqlite3_vfs_find(nullptr);
  return real;
}

CutFile* Cut(sqlite3_file* file) {
  return reinterpret_cast<CutFile*>(file);
}
sqlite3_file* Real(sqlite3_file* file) {
  return Cut(file)->real();
}

std::string ReadWhole(sqlite3_file* real) {
  sqlite3_int64 size = 0;
  real->pMethods->xFileSize(real, &size);
  std::string content(static_cast<size_t>(size), '\0');
  if (size > 0) real->pMethods->xRead(real, content.data(), static_cast<int>(size), 0);
  return content;
}

int CutClose(sqlite3_file* f) {
  const int rc = Real(f)->pMethods->xClose(Real(f));
  delete Cut(f)->path;
  return rc;
}
int CutRead(sqlite3_file* f, void* out, int n, sqlite3_int64 at) {
  return Real(f)->pMethods->xRead(Real(f), out, n, at);
}
int CutWrite(sqlite3_file* f, const void* in, int n, sqlite3_int64 at) {
  return Real(f)->pMethods->xWrite(Real(f), in, n, at);
}
int CutTruncate(sqlite3_file* f, sqlite3_int64 size) {
  return Real(f)->pMethods->xTruncate(Real(f), size);
}
int CutSync(sqlite3_file* f, int flags) {
  const int rc = Real(f)->pMethods->xSync(Real(f), flags);
  if (rc == SQLITE_OK && Cut(f)->path) {
    SyncedContent::Get().files[*Cut(f)->path] = ReadWhole(Real(f));
  }
  return rc;
}
int CutFileSize(sqlite3_file* f, sqlite3_int64* size) {
  return Real(f)->pMethods->xFileSize(Real(f), size);
}
int CutLock(sqlite3_file* f, int level) {
  return Real(f)->pMethods->xLock(Real(f), level);
}
int CutUnlock(sqlite3_file* f, int level) {
  return Real(f)->pMethods->xUnlock(Real(f), level);
}
int CutCheckReservedLock(sqlite3_file* f, int* out) {
  return Real(f)->pMethods->xCheckReservedLock(Real(f), out);
}
int CutFileControl(sqlite3_file* f, int op, void* arg) {
  return Real(f)->pMethods->xFileControl(Real(f), op, arg);
}
int CutSectorSize(sqlite3_file* f) {
  return Real(f)->pMethods->xSectorSize(Real(f));
}
int CutDeviceCharacteristics(sqlite3_file* f) {
  return Real(f)->pMethods->xDeviceCharacteristics(Real(f));
}
int CutShmMap(sqlite3_file* f, int page, int size, int extend, void volatile** out) {
  return Real(f)->pMethods->xShmMap(Real(f), page, size, extend, out);
}
int CutShmLock(sqlite3_file* f, int offset, int n, int flags) {
  return Real(f)->pMethods->xShmLock(Real(f), offset, n, flags);
}
void CutShmBarrier(sqlite3_file* f) {
  Real(f)->pMethods->xShmBarrier(Real(f));
}
int CutShmUnmap(sqlite3_file* f, int deleteFlag) {
  return Real(f)->pMethods->xShmUnmap(Real(f), deleteFlag);
}

const sqlite3_io_methods kCutMethods = {2,
                                        CutClose,
                                        CutRead,
                                        CutWrite,
                                        CutTruncate,
                                        CutSync,
                                        CutFileSize,
                                        CutLock,
                                        CutUnlock,
                                        CutCheckReservedLock,
                                        CutFileControl,
                                        CutSectorSize,
                                        CutDeviceCharacteristics,
                                        CutShmMap,
                                        CutShmLock,
                                        CutShmBarrier,
                                        CutShmUnmap,
                                        nullptr,
                                        nullptr};

int CutOpen(sqlite3_vfs*, const char* name, sqlite3_file* file, int flags, int* outFlags) {
  CutFile* cut = Cut(file);
  cut->base.pMethods = nullptr;
  cut->path = nullptr;
  const int rc = RealVfs()->xOpen(RealVfs(), name, cut->real(), flags, outFlags);
  if (rc != SQLITE_OK) return rc;
  // A file SQLite opens on its own (a temporary one) has no name.
  if (name) cut->path = new std::string(name);
  cut->base.pMethods = &kCutMethods;
  return SQLITE_OK;
}
int CutDelete(sqlite3_vfs*, const char* name, int syncDir) {
  SyncedContent::Get().files.erase(name);
  return RealVfs()->xDelete(RealVfs(), name, syncDir);
}
int CutAccess(sqlite3_vfs*, const char* name, int flags, int* out) {
  return RealVfs()->xAccess(RealVfs(), name, flags, out);
}
int CutFullPathname(sqlite3_vfs*, const char* name, int n, char* out) {
  return RealVfs()->xFullPathname(RealVfs(), name, n, out);
}
int CutRandomness(sqlite3_vfs*, int n, char* out) {
  return RealVfs()->xRandomness(RealVfs(), n, out);
}
int CutSleep(sqlite3_vfs*, int us) {
  return RealVfs()->xSleep(RealVfs(), us);
}
int CutCurrentTime(sqlite3_vfs*, double* out) {
  return RealVfs()->xCurrentTime(RealVfs(), out);
}
int CutGetLastError(sqlite3_vfs*, int n, char* out) {
  return RealVfs()->xGetLastError(RealVfs(), n, out);
}
int CutCurrentTimeInt64(sqlite3_vfs*, sqlite3_int64* out) {
  return RealVfs()->xCurrentTimeInt64(RealVfs(), out);
}

sqlite3_vfs MakeCutVfs() {
  sqlite3_vfs vfs{};
  vfs.iVersion = 2;
  vfs.szOsFile = static_cast<int>(sizeof(CutFile)) + RealVfs()->szOsFile;
  vfs.mxPathname = RealVfs()->mxPathname;
  vfs.zName = "power-cut";
  vfs.xOpen = CutOpen;
  vfs.xDelete = CutDelete;
  vfs.xAccess = CutAccess;
  vfs.xFullPathname = CutFullPathname;
  vfs.xRandomness = CutRandomness;
  vfs.xSleep = CutSleep;
  vfs.xCurrentTime = CutCurrentTime;
  vfs.xGetLastError = CutGetLastError;
  vfs.xCurrentTimeInt64 = CutCurrentTimeInt64;
  return vfs;
}

// ---- the tests ------------------------------------------------------------------------------

class PrefsStorePowerCutTest : public ::testing::Test {
 protected:
  void SetUp() override {
    dir_ = fs::temp_directory_path() /
           ("inkpaw-power-" + std::to_string(::getpid()) + "-" +
            ::testing::UnitTest::GetInstance()->current_test_info()->name());
    fs::remove_all(dir_);
    fs::create_directories(dir_ / "store");
    file_ = dir_ / "store" / "prefs.db";
    RealVfs();
    SyncedContent::Get() = {};
    ASSERT_EQ(sqlite3_vfs_register(&vfs_, 1), SQLITE_OK);
  }
  void TearDown() override {
    sqlite3_vfs_register(RealVfs(), 1);
    sqlite3_vfs_unregister(&vfs_);
    fs::remove_all(dir_);
  }

  // The store's files as a power cut at this moment leaves them: each holds what it held at its
  // last sync, one never synced is empty, and the shared-memory index is gone.
  fs::path CutPower() {
    const fs::path copy = dir_ / "after-cut" / "prefs.db";
    fs::create_directories(copy.parent_path());
    for (const char* suffix : {"", "-wal"}) {
      const std::string from = file_.string() + suffix;
      if (!fs::exists(from)) continue;
      const auto& synced = SyncedContent::Get().files;
      const auto it = synced.find(from);
      std::ofstream(copy.string() + suffix, std::ios::binary)
          << (it == synced.end() ? std::string() : it->second);
    }
    return copy;
  }

  sqlite3_vfs vfs_ = MakeCutVfs();
  fs::path dir_;
  fs::path file_;
};

TEST_F(PrefsStorePowerCutTest, WhatASavePointSavedOutlivesACut) {
  PrefsStore store;
  ASSERT_TRUE(store.Open(file_));
  store.SetInt("QW_Currency", 150);
  store.SetString("GameSettings_name", "кот");
  ASSERT_TRUE(store.Save());
  const fs::path copy = CutPower();
  store.SetInt("QW_Currency", 200);  // after the cut: not in the copy

  PrefsStore after;
  ASSERT_TRUE(after.Open(copy));
  EXPECT_EQ(after.GetInt("QW_Currency"), 150);
  EXPECT_EQ(after.GetString("GameSettings_name"), "кот");
}

TEST_F(PrefsStorePowerCutTest, ASavePointWithNothingPendingSyncsTheBatchesBeforeIt) {
  PrefsStore store;
  ASSERT_TRUE(store.Open(file_));
  store.SetInt("QW_Currency", 150);
  store.Tick(5);  // the per-second batch
  ASSERT_EQ(store.PendingCount(), 0u);
  ASSERT_TRUE(store.Save());
  PrefsStore after;
  ASSERT_TRUE(after.Open(CutPower()));
  EXPECT_EQ(after.GetInt("QW_Currency"), 150);
}

// The check of the harness itself: the batch is committed without a sync, and a cut right after
// it leaves a store that opens cleanly without it. Were the cut to keep unsynced writes, the
// tests above could not fail.
TEST_F(PrefsStorePowerCutTest, ACutAfterABatchLeavesTheStoreAsItWasSynced) {
  PrefsStore store;
  ASSERT_TRUE(store.Open(file_));
  store.SetInt("QW_Currency", 50);
  ASSERT_TRUE(store.Save());
  store.SetInt("QW_Currency", 100);
  store.Tick(5);
  ASSERT_EQ(store.PendingCount(), 0u);

  PrefsStore after;
  ASSERT_TRUE(after.Open(CutPower()));
  EXPECT_EQ(after.GetInt("QW_Currency"), 50);
}

}  // namespace
}  // namespace ink
