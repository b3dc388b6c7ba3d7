#pragma once
// The run trace: one JSON object a line, each stamped with its frame number. Every log line goes
// in, and the game adds its own records (state changes, game-over reports, coin changes).
//
//   {"frame":12,"kind":"log","level":"info","text":"Pause"}
//   {"frame":40,"kind":"state","from":"Menu","to":"LoadLevel"}

#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <functional>
#include <initializer_list>
#include <string>
#include <string_view>
#include <utility>
#include <variant>

#include "platform/core/log.h"

namespace ink {

using TraceValue = std::variant<int64_t, double, bool, std::string>;
using TraceField = std::pair<std::string_view, TraceValue>;

class Trace : public LogSink {
 public:
  Trace() = default;
  ~Trace() override;
  Trace(const Trace&) = delete;
  Trace& operator=(const Trace&) = delete;

  // Starts writing to a file (replacing it); false when it cannot be opened.
  bool Open(const std::filesystem::path& file, std::function<int64_t()> frame);
  void Close();
  bool enabled() const { return file_ != nullptr; }

  // One record; nothing happens while no file is open.
  void Write(std::string_view kind, std::initializer_list<TraceField> fields);
  void Write(const LogLine& line) override;
  // Hands what was written to the system, so a killed process leaves it in the file.
  void Flush();

  // JSON string literal of any UTF-8 text.
  static std::string Quote(std::string_view text);

 private:
  std::FILE* file_ = nullptr;
  std::function<int64_t()> frame_;
};

}  // namespace ink
