#pragma once
// ResourcesLoader: the game's one way to load templates, materials and sprites by resource path
// from the engine's packaged resources. Each call is one lookup; the resources keep what they
// loaded.

#include <memory>
#include <string_view>

#include "platform/data/assets.h"
#include "platform/data/resources.h"

namespace ink {
class Engine;
class Template;
}  // namespace ink

namespace inkpaw {

class ResourcesLoader {
 public:
  // nullptr, with the resources' error line, when there is none.
  static std::shared_ptr<const ink::Template> LoadTemplate(ink::Engine& engine,
                                                           std::string_view path);
  static std::shared_ptr<const ink::Material> LoadMaterial(ink::Engine& engine,
                                                           std::string_view path);
  static std::shared_ptr<const ink::Sprite> LoadSprite(ink::Engine& engine, std::string_view path);
  // The template with the reason when it is missing, for callers that report it themselves.
  static ink::Resources::TemplateLookup FindTemplate(ink::Engine& engine, std::string_view path);
};

}  // namespace inkpaw
