// inkpaw_artgen: draws the game's textures (level backgrounds, settings toggles, the laser beam)
// as PNG files.
// The output is the same on every run. Usage: inkpaw_artgen [TEXTURES_DIR]
// (default: assets/resources/Textures of the source tree).

#include <cstdio>
#include <filesystem>
#include <string>
#include <system_error>

#include "tools/artgen/art.h"

namespace {

namespace fs = std::filesystem;

constexpr int kBackgroundWidth = 360, kBackgroundHeight = 640;
constexpr int kToggleWidth = 160, kToggleHeight = 88;
constexpr int kTabWidth = 300, kTabHeight = 100;

// Puzzle: sunny skies. Draw: squared paper in soft tints. Three of each, one per level in turn.
constexpr artgen::BackgroundStyle kBackgrounds[] = {
    {"#FFE2CC", "#FFF6E8", "#F6C9A8", "#E8A98E", "#FFD36B", false, 11},
    {"#DCEBFF", "#F2F8FF", "#BFE3C8", "#9ACFA9", "#FFE08A", false, 23},
    {"#EADCFF", "#FFF0F6", "#E9C3E3", "#D2A3CF", "#FFC2A8", false, 37},
    {"#FFF4D6", "#FFFBEF", "#F3DCA0", "#E7C47E", "#F4A6A6", true, 41},
    {"#DDF6EE", "#F4FFFA", "#B7E4D2", "#93D0B9", "#8FC9F0", true, 53},
    {"#FFE4EC", "#FFF6F8", "#F4C3D0", "#E3A1B4", "#B9A6F0", true, 67},
};
// Paired with kBackgrounds by index: WriteBackgrounds loops over the styles and looks each name up
// here, so a new style needs a name at the same position, or the lookup runs past the end of this
// array.
constexpr const char* kBackgroundNames[] = {"Puzzle1", "Puzzle2", "Puzzle3",
                                            "Draw1",   "Draw2",   "Draw3"};

// Makes the parent folders first. `ec` keeps create_directories from throwing and is not looked
// at: if the folder is not there, the write fails and is reported below.
bool Save(const artgen::Canvas& canvas, const fs::path& file) {
  std::error_code ec;
  fs::create_directories(file.parent_path(), ec);
  std::string error;
  if (!canvas.SavePng(file.string(), error)) {
    std::fprintf(stderr, "artgen: cannot write %s: %s\n", file.string().c_str(), error.c_str());
    return false;
  }
  std::printf("artgen: wrote %s\n", file.string().c_str());
  return true;
}

bool WriteBackgrounds(const fs::path& dir) {
  bool ok = true;
  for (size_t i = 0; i < std::size(kBackgrounds); ++i) {
    artgen::Canvas canvas(kBackgroundWidth, kBackgroundHeight);
    artgen::DrawBackground(canvas, kBackgrounds[i]);
    // Save stands to the left of `&& ok` so that it runs even after an earlier failure; the other
    // way round, one failed file would skip the rest of the loop.
    ok = Save(canvas, dir / "Backgrounds" / (std::string(kBackgroundNames[i]) + ".png")) && ok;
  }
  return ok;
}

bool WriteToggles(const fs::path& dir) {
  bool ok = true;
  for (bool on : {true, false}) {
    artgen::Canvas canvas(kToggleWidth, kToggleHeight);
    artgen::DrawToggle(canvas, on);
    ok = Save(canvas, dir / "UI" / (on ? "ToggleOn.png" : "ToggleOff.png")) && ok;
  }
  for (bool on : {true, false}) {
    artgen::Canvas canvas(kTabWidth, kTabHeight);
    artgen::DrawTab(canvas, on);
    ok = Save(canvas, dir / "UI" / (on ? "TabOn.png" : "TabOff.png")) && ok;
  }
  return ok;
}

// The chalk drawing code works in a fixed 100-pixel tile, with noise that wraps and specks
// repeated 100 pixels to either side, so these canvases must stay 100 wide to join left to right.
bool WriteChalk(const fs::path& dir) {
  artgen::Canvas body(100, 100), grain(100, 100), stroke(100, 100);
  artgen::DrawChalkBody(body);
  artgen::DrawChalkGrain(grain);
  artgen::DrawChalkStroke(stroke);
  bool ok = Save(body, dir / "ChalkBody.png");
  ok = Save(grain, dir / "ChalkGrain.png") && ok;
  return Save(stroke, dir / "ChalkStroke.png") && ok;
}

bool WriteBeam(const fs::path& dir) {
  artgen::Canvas canvas(128, 32);
  artgen::DrawLaserBeam(canvas);
  return Save(canvas, dir / "Pieces" / "LaserBeam.png");
}

bool WriteBelt(const fs::path& dir) {
  artgen::Canvas canvas(64, 32);
  artgen::DrawBelt(canvas);
  return Save(canvas, dir / "Pieces" / "Belt.png");
}

}  // namespace

// Exits with 2 for bad usage, 1 when a file could not be written and 0 otherwise. The groups are
// joined with &&, so a failed group stops those after it, though the files within a group are all
// tried. An argument with a leading dash is refused, so a mistyped option does not become a folder
// name.
int main(int argc, char** argv) {
  if (argc > 2 || (argc == 2 && std::string(argv[1]).starts_with("-"))) {
    std::fprintf(stderr, "usage: inkpaw_artgen [TEXTURES_DIR]\n");
    return 2;
  }
  // With out/Textures as the argument, the chalk goes to out/Drawing, outside the given folder.
  const fs::path dir =
      argc == 2 ? fs::path(argv[1]) : fs::path(INK_SOURCE_DIR) / "assets/resources/Textures";
  // The chalk lives beside the stroke templates, in Drawing/ next to Textures/.
  const bool ok = WriteBackgrounds(dir) && WriteToggles(dir) && WriteBeam(dir) && WriteBelt(dir) &&
                  WriteChalk(dir.parent_path() / "Drawing");
  return ok ? 0 : 1;
}
