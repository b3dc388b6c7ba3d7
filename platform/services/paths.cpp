/*
 * Locates two folders, one for the player's data through SDL and one for assets by trying
 * candidates in order; an empty path reports failure.
 */
#include "platform/services/paths.h"

#include <SDL.h>

#include <system_error>

namespace ink {

std::filesystem::path UserDataFolder() {
  char* path = SDL_GetPrefPath("Inkpaw", "inkpaw");
  if (!path) return {};
  std::filesystem::path out(path);
  // SDL allocated the string, so it is freed once the path holds a copy.
  SDL_free(path);
  return out;
}

std::filesystem::path FindAssetsFolder(const std::filesystem::path& preferred,
                                       const std::filesystem::path& programPath) {
  std::error_code ec;
  auto isDir = [&](const std::filesystem::path& p) { return std::filesystem::is_directory(p, ec); };
  // A given folder that does not exist yields empty, with no fallback.
  if (!preferred.empty()) return isDir(preferred) ? preferred : std::filesystem::path{};
  std::filesystem::path program = std::filesystem::absolute(programPath, ec);
  // Climbs from the program's folder: /opt/game/bin, /opt/game, /opt, then the root, whose parent
  // is itself, hence the break.
  for (auto dir = program.parent_path(); !dir.empty(); dir = dir.parent_path()) {
    if (isDir(dir / "assets")) return dir / "assets";
    if (dir == dir.root_path()) break;
  }
  if (isDir("assets")) return std::filesystem::absolute("assets", ec);
#ifdef INK_SOURCE_DIR
  if (isDir(std::filesystem::path(INK_SOURCE_DIR) / "assets"))
    return std::filesystem::path(INK_SOURCE_DIR) / "assets";
#endif
  return {};
}

}  // namespace ink
