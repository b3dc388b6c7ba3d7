#pragma once

// Files replaced whole and files moved out of the way. A kill at any point leaves either the old
// or the new contents whole, and a file set aside is never overwritten or deleted.

#include <filesystem>
#include <span>
#include <string>
#include <string_view>

namespace ink {

// "<file><suffix>", else "<file><suffix>-2", "-3", ...: the first name under which neither the
// file nor any of its companions ("<name><companion>") exists yet.
std::filesystem::path FreeName(const std::filesystem::path& file, std::string_view suffix,
                               std::span<const std::string_view> companions = {});

struct MovedAside {
  std::filesystem::path to;
  std::string error;  // empty when the file and its companions moved
};

// Renames the file, then each companion that exists, to FreeName(file, suffix, companions).
// Stops at the first companion that cannot move (a stale journal must not meet a new file).
MovedAside MoveAside(const std::filesystem::path& file, std::string_view suffix,
                     std::span<const std::string_view> companions = {});

// Writes `contents` to "<file>.tmp", syncs it, renames it over `file` and syncs the folder. On
// failure the old file is untouched, the temporary file removed, and `error` says why.
bool ReplaceFile(const std::filesystem::path& file, std::string_view contents,
                 std::string* error = nullptr);

// Makes the folder's entries (a rename, a new file) durable.
void SyncFolder(const std::filesystem::path& folder);

}  // namespace ink
