/*
 * Turns resource paths into files under the root and caches what was loaded from them. Templates
 * and other assets follow the same course: CheckPath refuses a bad path, the cache is consulted,
 * then the file is found and read, and success or failure is stored. Refused paths stay out of
 * both caches. The typed wrappers in the header call LoadAsset and ListAssets, which work on
 * type-erased loaders and extension lists.
 */
#include "platform/data/resources.h"

#include <algorithm>
#include <system_error>

#include "platform/core/log.h"
#include "platform/data/template.h"

namespace ink {

namespace fs = std::filesystem;

Resources::Resources() = default;
Resources::Resources(fs::path root) : root_(std::move(root)) {}
Resources::~Resources() = default;

// Cache keys are paths relative to the root, so entries from the old root would otherwise answer
// for files under the new one.
void Resources::SetRoot(fs::path root) {
  root_ = std::move(root);
  ClearCache();
}

void Resources::SetScenesRoot(fs::path root) {
  scenesRoot_ = std::move(root);
}

// Assets already handed out live on through their shared_ptr, but references returned by LoadAsset
// into assets_ become invalid.
void Resources::ClearCache() {
  templates_.clear();
  assets_.clear();
}

std::string Resources::CheckPath(std::string_view path) {
  if (path.empty()) return "the path is empty";
  if (path.find('\\') != std::string_view::npos) return "backslashes are not allowed";
  if (path.find('\0') != std::string_view::npos) return "NUL characters are not allowed";
  // The segment loop would refuse a leading slash too, as an empty segment; testing it here gives
  // a clearer message.
  if (path.front() == '/') return "absolute paths are not allowed";
  size_t start = 0;
  while (true) {
    size_t slash = path.find('/', start);
    // With no further slash, npos as the length takes the rest of the path. For "a/" the second
    // pass sees an empty segment, so a trailing slash is refused.
    std::string_view segment =
        path.substr(start, slash == std::string_view::npos ? slash : slash - start);
    if (segment.empty()) return "empty segments are not allowed";
    if (segment == "..") return "\"..\" is not allowed";
    if (segment == ".") return "\".\" is not allowed";
    if (slash == std::string_view::npos) break;
    start = slash + 1;
  }
  return {};
}

namespace {

std::string BadPathMessage(std::string_view path, const std::string& why) {
  return "bad resource path " + Quote(path) + ": " + why;
}

}  // namespace

fs::path Resources::FileFor(std::string_view path, std::string_view extension) const {
  if (root_.empty() || !CheckPath(path).empty()) return {};
  return root_ / (std::string(path) + std::string(extension));
}

// ---- templates ----------------------------------------------------------------------------

Resources::TemplateLookup Resources::FindTemplate(std::string_view path) {
  if (std::string why = CheckPath(path); !why.empty())
    return TemplateLookup{nullptr, Status::BadPath, DataError{"", "", BadPathMessage(path, why)}};
  if (auto it = templates_.find(path); it != templates_.end()) return it->second;

  TemplateLookup lookup;
  std::string file = std::string(path) + ".json";
  std::string text;
  // A file that exists but cannot be read also counts as Missing; Broken is kept for text that
  // does not parse.
  if (root_.empty() || !ReadFile(root_ / file, text)) {
    lookup.status = Status::Missing;
    lookup.error = DataError{"", "", "template " + Quote(path) + " not found"};
  } else {
    Json json;
    if (ParseJson(text, file, json, lookup.error)) {
      lookup.tmpl = std::make_shared<const Template>(std::string(path), std::move(json));
    } else {
      lookup.status = Status::Broken;
    }
  }
  templates_.emplace(std::string(path), lookup);
  return lookup;
}

std::shared_ptr<const Template> Resources::LoadTemplate(std::string_view path, DataErrors* errors) {
  TemplateLookup lookup = FindTemplate(path);
  // The stored error is reported on each call, including when the failure comes from the cache.
  if (!lookup.tmpl) ReportDataError(errors, lookup.error);
  return lookup.tmpl;
}

// Asks the disk and not the cache, so the answer can differ from a remembered lookup.
bool Resources::Exists(std::string_view templatePath) const {
  fs::path file = FileFor(templatePath, ".json");
  std::error_code ec;
  return !file.empty() && fs::is_regular_file(file, ec);
}

// ---- assets -------------------------------------------------------------------------------

std::pair<fs::path, std::string_view> Resources::FindAssetFile(
    std::string_view path, std::span<const std::string_view> extensions) const {
  for (std::string_view ext : extensions) {
    fs::path file = FileFor(path, ext);
    std::error_code ec;
    if (!file.empty() && fs::is_regular_file(file, ec)) return {file, ext};
  }
  return {};
}

// The returned reference lasts until ClearCache, or for a refused path until the next refused one
// overwrites badPath_. Load copies what it needs at once.
const Resources::AssetEntry& Resources::LoadAsset(std::type_index type, std::string_view path,
                                                  std::string_view kind,
                                                  std::span<const std::string_view> extensions,
                                                  ErasedLoader loader) {
  if (std::string why = CheckPath(path); !why.empty()) {
    badPath_ = AssetEntry{nullptr, BadPathMessage(path, why)};
    return badPath_;
  }
  // The type is part of the key, so one path can name assets of different types without a clash.
  auto key = std::make_pair(type, std::string(path));
  if (auto it = assets_.find(key); it != assets_.end()) return it->second;

  AssetEntry entry;
  auto [file, ext] = FindAssetFile(path, extensions);
  if (file.empty()) {
    entry.error = std::string(kind) + " " + Quote(path) + " not found";
  } else {
    AssetSource source{*this, std::string(path), std::string(ext), file,
                       std::string(path) + std::string(ext)};
    std::string why;
    // A standard exception from the loader becomes this entry's error and is cached like any other
    // failed load.
    try {
      entry.asset = loader(source, why);
    } catch (const std::exception& e) {
      entry.asset = nullptr;
      why = e.what();
    }
    if (!entry.asset)
      entry.error = source.display + ": " + (why.empty() ? "could not be read" : why);
  }
  return assets_.emplace(std::move(key), std::move(entry)).first->second;
}

std::vector<std::string> Resources::ListAssets(std::string_view folder,
                                               std::span<const std::string_view> extensions) const {
  std::vector<std::string> out;
  if (root_.empty()) return out;
  if (!folder.empty()) {
    if (std::string why = CheckPath(folder); !why.empty()) {
      Log::Error(BadPathMessage(folder, why));
      return out;
    }
  }
  fs::path dir = folder.empty() ? root_ : root_ / std::string(folder);
  std::error_code ec;
  if (!fs::is_directory(dir, ec)) return out;
  // An error on one entry skips only that entry, since a successful increment clears ec; an error
  // from increment itself ends the walk.
  for (fs::recursive_directory_iterator it(dir, ec), end; !ec && it != end; it.increment(ec)) {
    if (!it->is_regular_file(ec)) continue;
    // Taken relative to the root, not to dir, so that results can go straight to Load.
    // generic_string gives forward slashes, which CheckPath requires.
    std::string rel = fs::relative(it->path(), root_, ec).generic_string();
    if (ec) continue;
    for (std::string_view ext : extensions) {
      // "Sounds/Click.wav" gives "Sounds/Click". A file named just ".wav" at the root has no path
      // left and is skipped; "Sounds/.wav" leaves "Sounds/", which CheckPath refuses.
      if (rel.size() <= ext.size() || !rel.ends_with(ext)) continue;
      std::string path = rel.substr(0, rel.size() - ext.size());
      if (CheckPath(path).empty()) out.push_back(std::move(path));
      break;
    }
  }
  std::sort(out.begin(), out.end());
  // One path found with two extensions is listed twice until here; unique removes only neighbours,
  // so the sort must come first.
  out.erase(std::unique(out.begin(), out.end()), out.end());
  return out;
}

// ---- gathered assets ----------------------------------------------------------------------

uintmax_t AssetList::bytes() const {
  uintmax_t total = 0;
  for (const Item& item : items_) total += item.bytes;
  return total;
}

// A file whose size cannot be read counts as 0, so the total in bytes() may be low but gathering
// goes on.
uintmax_t AssetList::SizeOf(const fs::path& file) {
  std::error_code ec;
  uintmax_t size = fs::file_size(file, ec);
  return ec ? 0 : size;
}

void Resources::ReportLoadError(const std::string& message, std::string* out) {
  if (out) {
    *out = message;
  } else {
    Log::Error(message);
  }
}

}  // namespace ink
