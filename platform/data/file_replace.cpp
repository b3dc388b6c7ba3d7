/*
 * Replaces files by writing a sibling and renaming it, and sets files aside under names not in
 * use. MoveAside takes its target from FreeName, which also checks the companion names, so a moved
 * group keeps matching names. ReplaceFile makes the data durable before the rename and the folder
 * entry after it.
 */
#include "platform/data/file_replace.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <system_error>

namespace ink {

namespace fs = std::filesystem;

namespace {

fs::path WithSuffix(fs::path file, std::string_view suffix) {
  file += suffix;
  return file;
}

bool Exists(const fs::path& file) {
  std::error_code ec;
  // The link itself is examined, so a dangling symlink still counts as a taken name.
  return fs::exists(fs::symlink_status(file, ec));
}

bool WriteAll(int fd, std::string_view data) {
  while (!data.empty()) {
    const ssize_t n = ::write(fd, data.data(), data.size());
    // An interrupted write is repeated; a short one continues with the bytes left.
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return false;
    data.remove_prefix(static_cast<size_t>(n));
  }
  return true;
}

}  // namespace

fs::path FreeName(const fs::path& file, std::string_view suffix,
                  std::span<const std::string_view> companions) {
  const fs::path base = WithSuffix(file, suffix);
  auto taken = [&](const fs::path& name) {
    if (Exists(name)) return true;
    for (std::string_view companion : companions)
      if (Exists(WithSuffix(name, companion))) return true;
    return false;
  };
  fs::path name = base;
  // Each try starts from `base`, so numbers don't pile up: "a.old", "a.old-2", "a.old-3".
  for (int n = 2; taken(name); ++n) name = WithSuffix(base, "-" + std::to_string(n));
  return name;
}

MovedAside MoveAside(const fs::path& file, std::string_view suffix,
                     std::span<const std::string_view> companions) {
  MovedAside moved{FreeName(file, suffix, companions), {}};
  std::error_code ec;
  // The main file goes first: if this fails, no companion has moved. After a later failure `to`
  // still names where the file went.
  fs::rename(file, moved.to, ec);
  if (ec) {
    moved.error = ec.message();
    return moved;
  }
  for (std::string_view companion : companions) {
    const fs::path from = WithSuffix(file, companion);
    if (!Exists(from)) continue;
    fs::rename(from, WithSuffix(moved.to, companion), ec);
    if (ec) {
      moved.error =
          "moved the file but not its " + std::string(companion) + " file (" + ec.message() + ")";
      return moved;
    }
  }
  return moved;
}

bool ReplaceFile(const fs::path& file, std::string_view contents, std::string* error) {
  const fs::path temp = WithSuffix(file, ".tmp");
  const int fd = ::open(temp.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
  // Synced before the rename, or a power cut could leave the new name on incomplete data.
  bool ok = fd >= 0 && WriteAll(fd, contents) && ::fsync(fd) == 0;
  // Taken before close, which may change errno.
  int failure = ok ? 0 : errno;
  if (fd >= 0 && ::close(fd) != 0 && ok) {
    ok = false;
    failure = errno;
  }
  if (ok && ::rename(temp.c_str(), file.c_str()) != 0) {
    ok = false;
    failure = errno;
  }
  if (!ok) {
    if (error) *error = std::strerror(failure);
    ::unlink(temp.c_str());
    return false;
  }
  // Does not affect the result: by now the new contents are already in place.
  SyncFolder(file.parent_path());
  return true;
}

void SyncFolder(const fs::path& folder) {
  // A bare file name has an empty parent path, which means the current folder.
  const int fd = ::open(folder.empty() ? "." : folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (fd < 0) return;
  ::fsync(fd);
  ::close(fd);
}

}  // namespace ink
