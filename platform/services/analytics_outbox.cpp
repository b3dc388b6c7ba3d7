/*
 * Holds a queue of JSON records in memory and mirrors it in a file of lines, so that replaying the
 * lines rebuilds the queue. Open does that replay into pending_ and ids_ and compacts the file if
 * it holds retired lines. After that Append adds one line per record, while MarkSent and Trim both
 * go through Retire, which updates memory, writes one line naming the ids and lets Compact decide
 * whether to shrink the file. A closed or failing file does not stop the queue: WriteLine returns
 * false and the memory state carries on. pending_ and ids_ have to change together.
 */
#include "platform/services/analytics_outbox.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <ctime>
#include <system_error>
#include <unordered_map>

#include <nlohmann/json.hpp>

#include "platform/data/file_replace.h"

namespace ink {
namespace {

// Compaction waits until the file holds this many retired lines and more of them than pending.
constexpr size_t kCompactAfter = 256;

std::string ErrnoText() {
  return std::strerror(errno);
}

// write() may take fewer bytes than asked: if 60 of 100 go out, the loop goes on with the other
// 40. On false a part may already be in the file; WriteLine takes it back.
bool WriteAll(int fd, const char* data, size_t size) {
  while (size > 0) {
    ssize_t n = ::write(fd, data, size);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return false;
    data += n;
    size -= static_cast<size_t>(n);
  }
  return true;
}

bool ReadAll(int fd, std::string& out) {
  char buffer[64 * 1024];
  for (;;) {
    ssize_t n = ::read(fd, buffer, sizeof buffer);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) return false;
    if (n == 0) return true;
    out.append(buffer, static_cast<size_t>(n));
  }
}

// A null `notes` discards the text; Compact relies on this when it calls Rewrite.
void Note(std::vector<LogLine>* notes, LogLevel level, std::string text) {
  if (notes) notes->push_back(LogLine{level, std::move(text), -1});
}

}  // namespace

AnalyticsOutbox::~AnalyticsOutbox() {
  Close();
}

void AnalyticsOutbox::Close() {
  if (fd_ >= 0) ::close(fd_);
  fd_ = -1;
}

bool AnalyticsOutbox::Open(const std::filesystem::path& file, std::vector<LogLine>* notes) {
  Close();
  file_ = file;
  keepAsIs_ = false;
  const std::string where = "analytics outbox " + file.string();
  fd_ = ::open(file.c_str(), O_RDWR | O_CREAT | O_APPEND | O_CLOEXEC, 0644);
  if (fd_ < 0) {
    Note(notes, LogLevel::Error,
         where + ": cannot open (" + ErrnoText() + "); events are kept in memory only");
    return false;
  }
  std::string text;
  if (!ReadAll(fd_, text)) {
    Note(notes, LogLevel::Error,
         where + ": cannot read (" + ErrnoText() + "); events are kept in memory only");
    Close();
    return false;
  }

  // A kill while a line was written leaves it without its line break: drop that tail.
  size_t complete = text.rfind('\n');
  // For "a\nbc" the last break is at 1, so 2 bytes are complete and 2 are dropped. Without any
  // break the whole content is the tail.
  complete = complete == std::string::npos ? 0 : complete + 1;
  if (complete < text.size()) {
    Note(notes, LogLevel::Warning,
         where + ": the last line was cut off (" + std::to_string(text.size() - complete) +
             " bytes) and is dropped");
    if (::ftruncate(fd_, static_cast<off_t>(complete)) != 0) {
      Note(notes, LogLevel::Error, where + ": cannot drop the cut-off line (" + ErrnoText() + ")");
      Close();
      return false;
    }
    // From here every line in `text` ends with a break, so the find in the replay loop cannot
    // miss.
    text.resize(complete);
  }

  // Replay: events in order, minus those a later "sent" or "dropped" record retires.
  std::vector<Record> read;
  // Maps a live id to its index in `read`. Nothing is removed from `read` during the replay, so
  // the indices stay valid.
  std::unordered_map<std::string, size_t> at;
  size_t lines = 0, damaged = 0, firstDamaged = 0;
  for (size_t start = 0; start < text.size();) {
    size_t end = text.find('\n', start);
    std::string_view line(text.data() + start, end - start);
    start = end + 1;
    ++lines;
    // With exceptions off, a line that is not JSON gives a discarded value, for which is_object()
    // is false.
    nlohmann::json record = nlohmann::json::parse(line, nullptr, false);
    bool ok = record.is_object();
    if (ok && record.contains("id") && record["id"].is_string()) {
      std::string id = record["id"].get<std::string>();
      // A repeated id keeps its first line; the later one only counts as a line of the file and so
      // ends up among the retired.
      if (!at.contains(id)) {
        at[id] = read.size();
        read.push_back(Record{id, std::string(line)});
      }
    } else if (ok && (record.contains("sent") || record.contains("dropped"))) {
      const auto& ids = record.contains("sent") ? record["sent"] : record["dropped"];
      ok = ids.is_array();
      for (const auto& id : ok ? ids : nlohmann::json::array()) {
        auto found = id.is_string() ? at.find(id.get<std::string>()) : at.end();
        if (found != at.end()) {
          // The empty id marks the record as retired for the loop below. Erasing it from `at` lets
          // a later line with the same id count as a new event.
          read[found->second].id.clear();
          at.erase(found);
        }
      }
    } else {
      ok = false;
    }
    if (!ok && damaged++ == 0) firstDamaged = lines;
  }

  pending_.clear();
  ids_.clear();
  for (Record& r : read) {
    if (r.id.empty()) continue;
    ids_.insert(r.id);
    pending_.push_back(std::move(r));
  }
  // Five events and one "sent" record naming three of them make 6 lines and 2 pending events, so 4
  // lines are retired. Damaged lines count as well.
  retiredLines_ = lines - pending_.size();

  if (damaged > 0) {
    const std::filesystem::path aside =
        FreeName(file, ".damaged-" + std::to_string(static_cast<long long>(std::time(nullptr))));
    std::error_code ec;
    std::filesystem::copy_file(file, aside, ec);
    Note(notes, LogLevel::Error,
         where + " line " + std::to_string(firstDamaged) + ": not an outbox record (" +
             std::to_string(damaged) + " such lines); " +
             (ec ? "the file could not be copied aside (" + ec.message() +
                       "), so it is kept as it is"
                 : "a copy of the file is kept as " + aside.string()));
    keepAsIs_ = bool(ec);  // never compact away what could not be kept
    if (keepAsIs_) return true;
  }
  if (retiredLines_ > 0) Rewrite(notes);
  return true;
}

bool AnalyticsOutbox::WriteLine(const std::string& line) {
  if (fd_ < 0) return false;
  // The size before the write is the point to cut back to if only a part of the line gets out.
  struct stat st {};
  if (::fstat(fd_, &st) != 0) return false;
  std::string text = line + '\n';
  if (WriteAll(fd_, text.data(), text.size())) return true;
  // A part of a line would glue the next record to it: take it back.
  if (::ftruncate(fd_, st.st_size) != 0) Close();
  return false;
}

bool AnalyticsOutbox::Append(std::string id, std::string json) {
  // Written first, because `json` is moved into pending_ below. The event is queued whatever the
  // result.
  bool written = WriteLine(json);
  ids_.insert(id);
  pending_.push_back(Record{std::move(id), std::move(json)});
  return written;
}

// Common path for sent and dropped events. Erasing from ids_ filters out unknown and repeated ids,
// so `list` names each retired event once.
bool AnalyticsOutbox::Retire(std::span<const std::string> ids, std::string_view kind) {
  nlohmann::json list = nlohmann::json::array();
  for (const std::string& id : ids)
    if (ids_.erase(id)) list.push_back(id);
  if (list.empty()) return true;
  std::unordered_set<std::string> gone;
  for (const auto& id : list) gone.insert(id.get<std::string>());
  std::erase_if(pending_, [&](const Record& r) { return gone.contains(r.id); });
  bool written = WriteLine(nlohmann::json{{std::string(kind), list}}.dump());
  // The lines of the events themselves, plus the record just written about them.
  retiredLines_ += list.size() + 1;
  Compact();
  return written;
}

bool AnalyticsOutbox::MarkSent(std::span<const std::string> ids) {
  return Retire(ids, "sent");
}

size_t AnalyticsOutbox::Trim(size_t max) {
  if (pending_.size() <= max) return 0;
  std::vector<std::string> oldest;
  // With 10005 pending and a max of 10000, i runs from 0 to 4 and the five oldest go. Adding max
  // to i avoids an unsigned subtraction.
  for (size_t i = 0; i + max < pending_.size(); ++i) oldest.push_back(pending_[i].id);
  Retire(oldest, "dropped");
  return oldest.size();
}

void AnalyticsOutbox::Compact() {
  if (fd_ < 0 || keepAsIs_) return;
  if (pending_.empty()) {
    // Everything was sent: the file starts over (appends go to the new end).
    if (::ftruncate(fd_, 0) == 0) retiredLines_ = 0;
    return;
  }
  // 300 retired lines with 299 pending trigger a rewrite, with 300 pending they do not: the cost
  // of copying the pending events stays below the number of lines removed.
  if (retiredLines_ >= kCompactAfter && retiredLines_ > pending_.size()) Rewrite(nullptr);
}

bool AnalyticsOutbox::Rewrite(std::vector<LogLine>* notes) {
  const std::string where = "analytics outbox " + file_.string();
  std::string text;
  for (const Record& r : pending_) {
    text += r.json;
    text += '\n';
  }
  std::string error;
  if (!ReplaceFile(file_, text, &error)) {
    Note(notes, LogLevel::Warning,
         where + ": cannot compact (" + error + "); the file is kept as it is");
    return false;
  }
  // The old descriptor still refers to the replaced file, and lines written through it would not
  // reach the one now under this name.
  int fresh = ::open(file_.c_str(), O_RDWR | O_APPEND | O_CLOEXEC);
  Close();
  fd_ = fresh;
  retiredLines_ = 0;
  if (fd_ < 0)
    Note(notes, LogLevel::Error, where + ": cannot reopen after compaction (" + ErrnoText() + ")");
  return fd_ >= 0;
}

}  // namespace ink
