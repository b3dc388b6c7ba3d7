// Level solutions as --verify-levels reads them: the input is a solution file, whose length is
// measured and whose last stroke is cut off, and it is read back as a run's trace too.

#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "src/verify_levels.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static const std::filesystem::path file =
      std::filesystem::path("/dev/shm") /
      ("inkpaw-fuzz-solution-" + std::to_string(::getpid()) + ".jsonl");
  const std::string text(reinterpret_cast<const char*>(data), size);
  std::vector<std::string> lines;
  std::istringstream in(text);
  for (std::string line; std::getline(in, line);)
    if (line.find_first_not_of(" \t\r") != std::string::npos) lines.push_back(line);

  (void)inkpaw::ScriptLength(lines);
  const std::vector<std::string> cut = inkpaw::CutLastStroke(lines);
  if (cut.size() > lines.size()) std::abort();

  std::ofstream(file, std::ios::binary) << text;
  (void)inkpaw::ReadLevelRun(file);
  return 0;
}
