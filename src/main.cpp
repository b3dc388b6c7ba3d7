// inkpaw: the game program.

#include <cstdio>
#include <iostream>

#include "src/app.h"
#include "src/options.h"
#include "src/verify_levels.h"

int main(int argc, char** argv) {
  std::string error;
  auto options = inkpaw::ParseOptions(argc, argv, &error);
  if (!options) {
    std::fprintf(stderr, "inkpaw: %s\n", error.c_str());
    return 2;
  }
  if (options->help) {
    std::fputs(inkpaw::UsageText().c_str(), stdout);
    return 0;
  }
  if (options->verifyLevels) return inkpaw::VerifyLevels(*options, argv[0], std::cout);
  return inkpaw::App(argv[0]).Run(*options);
}
