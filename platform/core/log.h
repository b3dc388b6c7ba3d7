#pragma once
// The engine's log: info, warning and error lines, sent to every attached sink.
// The default sink writes to stderr; a LogCapture collects lines so tests can assert exact texts.

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace ink {

enum class LogLevel { Info, Warning, Error };

std::string_view LogLevelName(LogLevel level);  // "info", "warning", "error"

struct LogLine {
  LogLevel level;
  std::string text;
  int64_t frame;  // frame counter of the running engine when the line was written, -1 outside one
};

class LogSink {
 public:
  virtual ~LogSink() = default;
  virtual void Write(const LogLine& line) = 0;
};

class Log {
 public:
  static void Info(std::string_view text) { Write(LogLevel::Info, text); }
  static void Warning(std::string_view text) { Write(LogLevel::Warning, text); }
  static void Error(std::string_view text) { Write(LogLevel::Error, text); }
  static void Write(LogLevel level, std::string_view text);

  // Sinks are not owned; a sink removes itself before it dies.
  static void AddSink(LogSink* sink);
  static void RemoveSink(LogSink* sink);
  // The stderr sink is on by default; tests and the headless program may quiet it.
  static void SetStderrEnabled(bool on);
  static void SetStderrMinLevel(LogLevel level);
  // The frame counter stamped onto lines (set by the engine while it runs).
  static void SetFrameSource(std::function<int64_t()> source);
};

// Collects every line written while it lives.
class LogCapture : public LogSink {
 public:
  LogCapture();
  ~LogCapture() override;
  LogCapture(const LogCapture&) = delete;
  LogCapture& operator=(const LogCapture&) = delete;

  void Write(const LogLine& line) override { lines_.push_back(line); }
  const std::vector<LogLine>& lines() const { return lines_; }
  bool Contains(std::string_view text) const;                  // a line with exactly this text
  bool Contains(LogLevel level, std::string_view text) const;  // ... at this level
  bool ContainsPart(std::string_view fragment) const;          // a line containing the fragment
  int Count(std::string_view text) const;
  std::vector<std::string> Texts() const;
  void Clear() { lines_.clear(); }

 private:
  std::vector<LogLine> lines_;
};

}  // namespace ink
