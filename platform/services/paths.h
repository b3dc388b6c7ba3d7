#pragma once
// Where the platform keeps the player's data and where the game's packaged assets are.

#include <filesystem>

namespace ink {

// The per-user data folder of the game (created if missing); empty when the platform has none.
std::filesystem::path UserDataFolder();

// The assets folder: `preferred` when given, else "assets" beside the program's folder, in the
// working folder, or in the source tree the program was built from. Empty when none exists.
std::filesystem::path FindAssetsFolder(const std::filesystem::path& preferred,
                                       const std::filesystem::path& programPath);

}  // namespace ink
