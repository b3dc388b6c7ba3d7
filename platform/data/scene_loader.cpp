#include "platform/data/scene_loader.h"

#include <string>

#include "platform/core/engine.h"
#include "platform/data/engine_data.h"
#include "platform/data/resources.h"
#include "platform/data/template.h"

namespace ink {

bool LoadScene(Engine& engine, std::string_view sceneName, DataErrors* errors) {
  std::string file = std::string(sceneName) + ".json";
  if (std::string why = Resources::CheckPath(sceneName); !why.empty()) {
    ReportDataError(errors, DataError{"", "", "bad scene name " + Quote(sceneName) + ": " + why});
    return false;
  }
  const std::filesystem::path& root = ResourcesOf(engine).scenesRoot();
  std::string text;
  if (root.empty() || !ReadFile(root / file, text)) {
    ReportDataError(errors, DataError{"", "", "scene " + Quote(sceneName) + " not found"});
    return false;
  }
  Json scene;
  DataError parseError;
  if (!ParseJson(text, file, scene, parseError)) {
    ReportDataError(errors, std::move(parseError));
    return false;
  }
  InstantiateScene(engine, scene, file, errors);
  return true;
}

}  // namespace ink
