/*
 * Records a run as JSON, one object per line, from two sources: lines that Log passes to this
 * sink, and records that other code writes directly. The sink is registered exactly as long as the
 * file is open, and a null file handle turns both kinds of write into no-ops. Names and text go
 * through the same quoting, so a line break inside a value can't split a record.
 */
#include "platform/core/trace.h"

#include <cmath>

namespace ink {

Trace::~Trace() {
  Close();
}

bool Trace::Open(const std::filesystem::path& file, std::function<int64_t()> frame) {
  Close();
  // Mode "w" empties an existing file. If this fails, the previous trace is already closed and the
  // sink stays unregistered.
  file_ = std::fopen(file.c_str(), "w");
  if (!file_) return false;
  frame_ = std::move(frame);
  Log::AddSink(this);
  return true;
}

void Trace::Close() {
  if (!file_) return;
  Log::RemoveSink(this);
  std::fclose(file_);
  file_ = nullptr;
}

std::string Trace::Quote(std::string_view text) {
  std::string out = "\"";
  // Unsigned, so UTF-8 bytes from 0x80 up don't count as control characters and pass through
  // unchanged.
  for (unsigned char c : text) {
    switch (c) {
      case '"':
        out += "\\\"";
        break;
      case '\\':
        out += "\\\\";
        break;
      case '\n':
        out += "\\n";
        break;
      case '\r':
        out += "\\r";
        break;
      case '\t':
        out += "\\t";
        break;
      default:
        if (c < 0x20) {
          char buf[8];
          std::snprintf(buf, sizeof buf, "\\u%04x", c);
          out += buf;
        } else {
          out += static_cast<char>(c);
        }
    }
  }
  return out + "\"";
}

namespace {
std::string Format(const TraceValue& v) {
  if (auto* i = std::get_if<int64_t>(&v)) return std::to_string(*i);
  if (auto* b = std::get_if<bool>(&v)) return *b ? "true" : "false";
  if (auto* d = std::get_if<double>(&v)) {
    // JSON has no literal for infinity or NaN.
    if (!std::isfinite(*d)) return "null";
    char buf[32];
    std::snprintf(buf, sizeof buf, "%.9g", *d);
    return buf;
  }
  return Trace::Quote(std::get<std::string>(v));
}
}  // namespace

void Trace::Flush() {
  if (file_) std::fflush(file_);
}

void Trace::Write(std::string_view kind, std::initializer_list<TraceField> fields) {
  if (!file_) return;
  std::string line =
      "{\"frame\":" + std::to_string(frame_ ? frame_() : -1) + ",\"kind\":" + Quote(kind);
  for (const auto& [name, value] : fields) line += "," + Quote(name) + ":" + Format(value);
  line += "}\n";
  std::fputs(line.c_str(), file_);
}

void Trace::Write(const LogLine& line) {
  if (!file_) return;
  std::string out = "{\"frame\":" + std::to_string(line.frame) +
                    ",\"kind\":\"log\",\"level\":" + Quote(LogLevelName(line.level)) +
                    ",\"text\":" + Quote(line.text) + "}\n";
  std::fputs(out.c_str(), file_);
}

}  // namespace ink
