#pragma once
// An engine's trace written to a temporary file of the test process's own (ctest runs the cases
// side by side), read back between steps: each read closes the file and starts a new one.

#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "platform/core/engine.h"
#include "platform/core/trace.h"

namespace inkpaw::test {

class TraceFile {
 public:
  // Starts the trace of `engine` in a file named after `stem`, every record at frame 0.
  bool Open(ink::Engine& engine, const std::string& stem) {
    engine_ = &engine;
    path_ = std::filesystem::path(::testing::TempDir()) /
            (stem + "-" + std::to_string(::getpid()) + ".jsonl");
    return Reopen();
  }
  void Close() {
    if (engine_) engine_->trace().Close();
  }

  // The records since the last read, one a line.
  std::vector<std::string> Lines() {
    Close();
    std::vector<std::string> lines;
    std::ifstream in(path_);
    for (std::string line; std::getline(in, line);) lines.push_back(line);
    EXPECT_TRUE(Reopen());
    return lines;
  }
  // The names of the analytics events since the last read, in order.
  std::vector<std::string> AnalyticsEvents() {
    const std::string mark = R"("kind":"analytics","event":")";
    std::vector<std::string> out;
    for (const std::string& line : Lines()) {
      const size_t at = line.find(mark);
      if (at == std::string::npos) continue;
      const size_t from = at + mark.size();
      out.push_back(line.substr(from, line.find('"', from) - from));
    }
    return out;
  }

 private:
  bool Reopen() {
    return engine_->trace().Open(path_, [] { return 0; });
  }

  ink::Engine* engine_ = nullptr;
  std::filesystem::path path_;
};

}  // namespace inkpaw::test
