#pragma once
// Resources: the game's data files by resource path ("Levels/Draw/3", "Sounds/Click"), relative
// to one root folder and written without extension. Paths come from data, so each is checked:
// absolute paths, "..", ".", backslashes and empty segments are refused with an error line, and
// no path can name a file outside the root.
//
// Templates are <root>/<path>.json. Other assets load through AssetTraits<T> (below): a type
// names its file extensions and a loader, and Load<T> / LoadAll<T> work for it. Everything is
// loaded once and cached per path; a missing or broken file is remembered as such until
// ClearCache().

#include <array>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <set>
#include <span>
#include <string>
#include <string_view>
#include <typeindex>
#include <utility>
#include <vector>

#include "platform/data/codecs.h"
#include "platform/data/json_util.h"

namespace ink {

class Resources;
class Template;

// What a loader is given: the file found for a resource path.
struct AssetSource {
  const Resources& resources;
  std::string path;            // "Sounds/Click"
  std::string extension;       // the extension that matched, ".wav"
  std::filesystem::path file;  // <root>/Sounds/Click.wav
  std::string display;         // "Sounds/Click.wav", for messages
};

// Specialise for each asset type:
//   template <> struct AssetTraits<AudioClip> {
//     static constexpr std::string_view kKind = "audio clip";                // for messages
//     static constexpr std::array<std::string_view, 1> kExtensions = {".wav"};  // first found wins
//     // nullptr and `error` (what is wrong, without the file name) when the file is bad.
//     static std::shared_ptr<AudioClip> Load(const AssetSource& source, std::string& error);
//   };
// A type with a `std::string path` member gets its resource path set after loading.
template <class T>
struct AssetTraits;

template <class T>
concept Asset = requires(const AssetSource& source, std::string& error) {
  { AssetTraits<T>::kKind } -> std::convertible_to<std::string_view>;
  std::span<const std::string_view>(AssetTraits<T>::kExtensions);
  { AssetTraits<T>::Load(source, error) } -> std::convertible_to<std::shared_ptr<T>>;
};

class Resources {
 public:
  // No root: nothing is found.
  Resources();
  explicit Resources(std::filesystem::path root);
  ~Resources();
  Resources(const Resources&) = delete;
  Resources& operator=(const Resources&) = delete;

  // Changing a root empties the cache.
  void SetRoot(std::filesystem::path root);
  const std::filesystem::path& root() const { return root_; }
  // Where LoadScene looks for <name>.json; the resource root unless set.
  void SetScenesRoot(std::filesystem::path root);
  const std::filesystem::path& scenesRoot() const {
    return scenesRoot_.empty() ? root_ : scenesRoot_;
  }

  // What is wrong with a resource path from data, or "" when it is fine.
  static std::string CheckPath(std::string_view path);
  // <root>/<path><extension>, or an empty path when there is no root or the path is bad.
  std::filesystem::path FileFor(std::string_view path, std::string_view extension) const;

  // A template, parsed once. nullptr, with the error reported, when the path is bad or the
  // file is missing or does not parse.
  std::shared_ptr<const Template> LoadTemplate(std::string_view path, DataErrors* errors = nullptr);
  bool Exists(std::string_view templatePath) const;

  // Why a template is not there, for callers that report it at their own place.
  enum class Status { Ok, BadPath, Missing, Broken };
  struct TemplateLookup {
    std::shared_ptr<const Template> tmpl;
    Status status = Status::Ok;
    DataError error;  // what is wrong when there is no template
  };
  TemplateLookup FindTemplate(std::string_view path);

  // An asset, loaded once. nullptr when the path is bad, no file is there or the file is
  // broken: the reason goes to `error` when given, else to the log.
  template <Asset T>
  std::shared_ptr<const T> Load(std::string_view path, std::string* error = nullptr) {
    const AssetEntry& e =
        LoadAsset(typeid(T), path, AssetTraits<T>::kKind, AssetTraits<T>::kExtensions, &LoadAs<T>);
    if (!e.asset) {
      ReportLoadError(e.error, error);
      return nullptr;
    }
    return std::static_pointer_cast<const T>(e.asset);
  }
  // Every asset of the type under `folder` ("" for all), recursively, sorted by path. Files
  // that fail to load are reported and left out.
  template <Asset T>
  std::vector<std::shared_ptr<const T>> LoadAll(std::string_view folder = "") {
    std::vector<std::shared_ptr<const T>> out;
    for (const std::string& path : ListAssets(folder, AssetTraits<T>::kExtensions))
      if (auto asset = Load<T>(path)) out.push_back(std::move(asset));
    return out;
  }
  template <Asset T>
  bool Exists(std::string_view path) const {
    return !FileOf<T>(path).empty();
  }
  // The file an asset path names, or an empty path when there is none.
  template <Asset T>
  std::filesystem::path FileOf(std::string_view path) const {
    return FindAssetFile(path, AssetTraits<T>::kExtensions).first;
  }

  void ClearCache();

 private:
  struct AssetEntry {
    std::shared_ptr<const void> asset;
    std::string error;
  };
  using ErasedLoader = std::shared_ptr<const void> (*)(const AssetSource&, std::string&);

  template <Asset T>
  static std::shared_ptr<const void> LoadAs(const AssetSource& source, std::string& error) {
    std::shared_ptr<T> asset = AssetTraits<T>::Load(source, error);
    if constexpr (requires { asset->path = source.path; })
      if (asset) asset->path = source.path;
    return asset;
  }

  const AssetEntry& LoadAsset(std::type_index type, std::string_view path, std::string_view kind,
                              std::span<const std::string_view> extensions, ErasedLoader loader);
  // The first existing file of the path with one of the extensions, and that extension.
  std::pair<std::filesystem::path, std::string_view> FindAssetFile(
      std::string_view path, std::span<const std::string_view> extensions) const;
  std::vector<std::string> ListAssets(std::string_view folder,
                                      std::span<const std::string_view> extensions) const;
  static void ReportLoadError(const std::string& message, std::string* out);

  std::filesystem::path root_;
  std::filesystem::path scenesRoot_;
  std::map<std::string, TemplateLookup, std::less<>> templates_;
  std::map<std::pair<std::type_index, std::string>, AssetEntry> assets_;
  AssetEntry badPath_;  // returned for refused paths, which are not cached
};

// Assets named by data, gathered to be loaded ahead of building it (a scene loaded over several
// frames): each once, with the size of its file. A path that is bad or names no file is left
// out (building the data reports it).
class AssetList {
 public:
  struct Item {
    std::string path;     // "Sounds/click"
    uintmax_t bytes = 0;  // the size of its file
    // Loads it into the resources' cache; a broken file is cached as broken and reported by
    // whoever reads it.
    std::function<void(Resources&)> load;
  };

  explicit AssetList(const Resources& resources) : resources_(resources) {}

  template <Asset T>
  void Add(std::string_view path) {
    if (!Resources::CheckPath(path).empty()) return;
    if (!seen_.emplace(typeid(T), std::string(path)).second) return;
    std::filesystem::path file = resources_.FileOf<T>(path);
    if (file.empty()) return;
    items_.push_back(Item{std::string(path), SizeOf(file), [p = std::string(path)](Resources& r) {
                            std::string ignored;
                            r.Load<T>(p, &ignored);
                          }});
  }

  const std::vector<Item>& items() const { return items_; }
  uintmax_t bytes() const;

 private:
  static uintmax_t SizeOf(const std::filesystem::path& file);

  const Resources& resources_;
  std::set<std::pair<std::type_index, std::string>> seen_;
  std::vector<Item> items_;
};

// Asset handles in component fields, as the resource path; loaded through the Resources of the
// engine being loaded into.
template <Asset T>
struct FieldCodec<std::shared_ptr<const T>> {
  static bool Read(const Json& j, std::shared_ptr<const T>& out, ReadContext& ctx) {
    if (j.is_null() || (j.is_string() && j.get_ref<const std::string&>().empty())) {
      out.reset();
      return true;
    }
    if (!j.is_string()) {
      ctx.Expected("a resource path", j);
      return false;
    }
    Resources* resources = ctx.resources();
    if (!resources) {
      ctx.Error("no resources to load " + DescribeJson(j) + " from");
      return false;
    }
    std::string error;
    auto asset = resources->Load<T>(j.get_ref<const std::string&>(), &error);
    if (!asset) {
      ctx.Error(error);
      return false;
    }
    out = std::move(asset);
    return true;
  }
  static Json Write(const std::shared_ptr<const T>& v, WriteContext&) {
    if constexpr (requires { v->path; }) {
      if (v && !v->path.empty()) return v->path;
    }
    return nullptr;
  }
  static void Gather(const Json& j, AssetList& out) {
    if (j.is_string()) out.Add<T>(j.get_ref<const std::string&>());
  }
};

}  // namespace ink
