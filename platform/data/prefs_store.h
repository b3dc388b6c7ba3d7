#pragma once
// The player's preferences: ints, floats and strings by key. This is the game's only saved state.
//
// Reads and writes go to an in-memory map; changes are collected and written to a small SQLite
// file in one transaction per flush (on Save(), or from Tick() once per flush interval), so a key
// written every frame costs a hash-map update. The file is in WAL mode: a killed process leaves the
// last saved batch whole and loses at most the batch that was still pending. Save() also syncs
// the file to the disk, so what it saved outlives a power cut; Tick()'s batches are committed
// without that sync (a cut may take back the batches since the last Save()).
//
// A file that cannot be read as a store is never deleted: Open() moves it aside
// ("<name>.broken-<YYYYmmdd-HHMMSS>") and starts an empty store. A row that holds no value of its
// type (a text where a number belongs, a NULL) costs only that key: it is reported, a copy of the
// file as it was is kept ("<name>.before-repair-<YYYYmmdd-HHMMSS>") and the row is taken out; the
// other keys load. A file that can be read but not written (a read-only folder) is read, and
// changes then stay in memory. Errors are logged, never thrown.
// Not thread-safe: the engine owns the store and uses it from the main thread.

#include <cstddef>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <unordered_map>
#include <variant>
#include <vector>

namespace ink {

class PrefsStore {
 public:
  // An in-memory store: nothing touches the disk until Open().
  PrefsStore();
  // Saves whatever is pending.
  ~PrefsStore();
  PrefsStore(const PrefsStore&) = delete;
  PrefsStore& operator=(const PrefsStore&) = delete;

  // Opens or creates the store at `file` (creating its folder) and reads every key into memory,
  // replacing what the store held before (a previously opened file is saved and closed first).
  // Returns true when the file opened cleanly. Returns false, with one error line, when the file
  // was unreadable and moved aside (an empty store takes its place), when it can be read but not
  // written (its keys load, changes stay in memory), or when no file could be opened at all (the
  // store then keeps working in memory only); also false, with one error line per key, when rows
  // were left out.
  bool Open(const std::filesystem::path& file);

  // A key holding another type, or no value, reads as the default.
  int GetInt(std::string_view key, int def = 0) const;
  float GetFloat(std::string_view key, float def = 0) const;
  std::string GetString(std::string_view key, std::string_view def = "") const;

  // Writes take effect in memory at once and reach the file on the next flush. A key may change
  // type. Writing the value a key already holds is not a change.
  void SetInt(std::string_view key, int value);
  void SetFloat(std::string_view key, float value);
  void SetString(std::string_view key, std::string_view value);

  bool HasKey(std::string_view key) const;
  void DeleteKey(std::string_view key);
  void DeleteAll();

  // Writes every pending change to the file now, in one transaction, and syncs the file so that
  // a power cut after it returns cannot take back anything saved before (the batches Tick() wrote
  // included). True when everything is on the disk; false when the store is in memory only or
  // the write failed (logged; the changes stay pending for the next flush).
  bool Save();
  // Whether saving waits for the disk (true, the default). A throwaway store (one in a temporary
  // folder that nobody keeps) turns it off: then Save() only writes the file and nothing the
  // store does syncs it, so a power cut may take back what it saved. Applies to the open file and
  // to every file opened later.
  void SetSynced(bool synced);
  bool synced() const { return synced_; }
  // Called once per frame with the real time since start; flushes when changes are pending and at
  // least flushInterval() seconds have passed since the last flush.
  void Tick(double realSeconds);
  void SetFlushInterval(double seconds) { flushInterval_ = seconds; }
  double flushInterval() const { return flushInterval_; }

  // Keys changed (set or deleted) since the last successful flush; always 0 in memory only.
  size_t PendingCount() const { return dirty_.size(); }
  // The opened file; empty for an in-memory store.
  const std::filesystem::path& path() const { return path_; }

 private:
  class Database;
  struct Connection;

  // std::monostate marks a deleted key whose delete has not reached the file yet.
  using Value = std::variant<std::monostate, int, float, std::string>;
  struct Entry {
    Value value;
    bool dirty = false;
  };
  struct KeyHash {
    using is_transparent = void;
    size_t operator()(std::string_view key) const noexcept {
      return std::hash<std::string_view>{}(key);
    }
  };
  using Entries = std::unordered_map<std::string, Entry, KeyHash, std::equal_to<>>;
  using Slot = Entries::value_type;

  static Connection Connect(const std::filesystem::path& file, bool synced);

  const Value* Find(std::string_view key) const;
  Slot& SlotFor(std::string_view key);
  void MarkDirty(Slot& slot);
  // Writes the pending changes; `durable` also syncs them (and any earlier batch) to the disk.
  bool Flush(bool durable);
  bool SyncCommitted();
  bool EnsureFile();
  bool WriteBatch(bool durable);
  bool WriteChanges();
  void FinishBatch();
  void ReportFailure(const std::string& reason);
  void Close();

  Entries entries_;
  // Slots changed since the last flush. Map nodes never move, so the pointers hold until the
  // flush that clears this list (the only place that erases a pending slot).
  std::vector<Slot*> dirty_;
  std::unique_ptr<Database> db_;
  std::filesystem::path path_;
  bool persistent_ = false;  // changes are tracked for a file (false in memory only)
  bool rewriteAll_ = false;  // the next flush rewrites every key (the file was recreated)
  bool unsynced_ = false;    // a batch was committed since the last sync to the disk
  bool synced_ = true;       // saving waits for the disk
  double flushInterval_ = 1.0;
  double now_ = 0;  // the last time given to Tick()
  double lastFlush_ = 0;
  std::string lastFailure_;  // reason of the last failed flush, to log a repeated one only once
  int failedFlushes_ = 0;
};

}  // namespace ink
