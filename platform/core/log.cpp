/*
 * Stamps each message with its level and frame, prints it to stderr if the filter lets it through,
 * then hands it to the attached sinks in the order they were added. Sinks and settings sit in one
 * process-wide state. A LogCapture registers itself there for its lifetime and answers queries
 * from the lines it stored.
 */
#include "platform/core/log.h"

#include <algorithm>
#include <cstdio>

namespace ink {
namespace {

struct LogState {
  std::vector<LogSink*> sinks;
  bool stderrEnabled = true;
  LogLevel stderrMin = LogLevel::Info;
  std::function<int64_t()> frame;
};

LogState& State() {
  // Built on first use, so logging also works from static initializers of other source files.
  static LogState state;
  return state;
}

}  // namespace

std::string_view LogLevelName(LogLevel level) {
  switch (level) {
    case LogLevel::Info:
      return "info";
    case LogLevel::Warning:
      return "warning";
    case LogLevel::Error:
      return "error";
  }
  return "info";
}

void Log::Write(LogLevel level, std::string_view text) {
  LogState& s = State();
  LogLine line{level, std::string(text), s.frame ? s.frame() : -1};
  // Relies on the enum order Info < Warning < Error. The filter affects stderr alone; sinks get
  // lines of every level.
  if (s.stderrEnabled && level >= s.stderrMin) {
    // data() can go to %s because LogLevelName returns views of whole string literals, which end
    // in a null.
    std::fprintf(stderr, "[%s] %s\n", LogLevelName(level).data(), line.text.c_str());
  }
  // A sink may remove itself while writing; walk a copy.
  std::vector<LogSink*> sinks = s.sinks;
  for (LogSink* sink : sinks) sink->Write(line);
}

void Log::AddSink(LogSink* sink) {
  State().sinks.push_back(sink);
}

void Log::RemoveSink(LogSink* sink) {
  auto& sinks = State().sinks;
  // Drops every entry of this sink if it was added twice; an unknown sink changes nothing.
  sinks.erase(std::remove(sinks.begin(), sinks.end(), sink), sinks.end());
}

void Log::SetStderrEnabled(bool on) {
  State().stderrEnabled = on;
}
void Log::SetStderrMinLevel(LogLevel level) {
  State().stderrMin = level;
}
void Log::SetFrameSource(std::function<int64_t()> source) {
  // An empty function brings back the frame stamp of -1.
  State().frame = std::move(source);
}

LogCapture::LogCapture() {
  Log::AddSink(this);
}
LogCapture::~LogCapture() {
  Log::RemoveSink(this);
}

bool LogCapture::Contains(std::string_view text) const {
  return std::any_of(lines_.begin(), lines_.end(),
                     [&](const LogLine& l) { return l.text == text; });
}

bool LogCapture::Contains(LogLevel level, std::string_view text) const {
  return std::any_of(lines_.begin(), lines_.end(),
                     [&](const LogLine& l) { return l.level == level && l.text == text; });
}

bool LogCapture::ContainsPart(std::string_view fragment) const {
  // An empty fragment matches as soon as one line was captured.
  return std::any_of(lines_.begin(), lines_.end(),
                     [&](const LogLine& l) { return l.text.find(fragment) != std::string::npos; });
}

int LogCapture::Count(std::string_view text) const {
  return static_cast<int>(std::count_if(lines_.begin(), lines_.end(),
                                        [&](const LogLine& l) { return l.text == text; }));
}

std::vector<std::string> LogCapture::Texts() const {
  std::vector<std::string> out;
  out.reserve(lines_.size());
  for (const auto& l : lines_) out.push_back(l.text);
  return out;
}

}  // namespace ink
