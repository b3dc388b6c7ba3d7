#pragma once
// AnalyticsOutbox: the events that have not reached the collector yet, kept in one append-only
// file of JSON lines in the data folder.
//
//   {"id":"5f0c...-1","seq":1,"type":"event","name":"AD_Skip","time":"...","session":"..."}
//   {"sent":["5f0c...-1"]}
//
// Every event is one line, written with one write() before Append returns, so a kill of the
// program loses nothing that Append reported as kept, and at most cuts off the line being
// written; a cut-off last line is dropped when the file is opened again. Lines before it are
// never rewritten in place. An event leaves the outbox only through MarkSent (the collector has
// accepted it), which appends a "sent" record; the file is compacted through a temporary file
// and a rename (so a kill during compaction leaves either the old or the new file whole), and
// emptied once nothing is pending. A line that is not a record keeps the whole file: a copy is
// set aside as "<file>.damaged-<unix seconds>" before compaction.
//
// Not thread-safe: the owner serialises the calls.

#include <cstddef>
#include <deque>
#include <filesystem>
#include <span>
#include <string>
#include <string_view>
#include <unordered_set>
#include <vector>

#include "platform/core/log.h"

namespace ink {

class AnalyticsOutbox {
 public:
  struct Record {
    std::string id;
    std::string json;  // the whole line, without its line break
  };

  AnalyticsOutbox() = default;
  ~AnalyticsOutbox();
  AnalyticsOutbox(const AnalyticsOutbox&) = delete;
  AnalyticsOutbox& operator=(const AnalyticsOutbox&) = delete;

  // Opens (or creates) the file and reads the pending events. Lines worth telling (a cut-off
  // line, a damaged line, a failure) are added to `notes`; false when the file cannot be written,
  // in which case events are kept in memory only.
  bool Open(const std::filesystem::path& file, std::vector<LogLine>* notes);
  void Close();
  bool isOpen() const { return fd_ >= 0; }
  const std::filesystem::path& file() const { return file_; }

  // Keeps one event; `json` is its record (one line of JSON holding "id"). False when the file
  // could not be written: the event is still pending in memory.
  bool Append(std::string id, std::string json);
  bool Contains(std::string_view id) const { return ids_.contains(std::string(id)); }

  // The collector accepted these events: they leave the outbox. Unknown ids are ignored.
  bool MarkSent(std::span<const std::string> ids);
  // Drops the oldest pending events beyond `max`; the number dropped.
  size_t Trim(size_t max);

  // Oldest first.
  const std::deque<Record>& pending() const { return pending_; }
  size_t size() const { return pending_.size(); }

 private:
  bool WriteLine(const std::string& line);
  bool Retire(std::span<const std::string> ids, std::string_view kind);
  // Writes the pending events alone through a temporary file and a rename.
  bool Rewrite(std::vector<LogLine>* notes);
  void Compact();

  int fd_ = -1;
  std::filesystem::path file_;
  std::deque<Record> pending_;
  std::unordered_set<std::string> ids_;
  size_t retiredLines_ = 0;  // lines in the file that no longer stand for a pending event
  bool keepAsIs_ = false;    // a damaged file that could not be copied aside is not compacted
};

}  // namespace ink
