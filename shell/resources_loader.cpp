/*
 * Passes each request to the resources of the given engine and returns the answer unchanged. The
 * class has no state, so the engine argument alone decides where a path is looked up.
 */
#include "shell/resources_loader.h"

#include "platform/core/engine.h"
#include "platform/data/engine_data.h"
#include "platform/data/template.h"

namespace inkpaw {

std::shared_ptr<const ink::Template> ResourcesLoader::LoadTemplate(ink::Engine& engine,
                                                                   std::string_view path) {
  return ink::ResourcesOf(engine).LoadTemplate(path);
}

std::shared_ptr<const ink::Material> ResourcesLoader::LoadMaterial(ink::Engine& engine,
                                                                   std::string_view path) {
  return ink::ResourcesOf(engine).Load<ink::Material>(path);
}

std::shared_ptr<const ink::Sprite> ResourcesLoader::LoadSprite(ink::Engine& engine,
                                                               std::string_view path) {
  return ink::ResourcesOf(engine).Load<ink::Sprite>(path);
}

// Returns the lookup itself, whose tmpl is tested before use. SimpleObjectLoader also prints its
// error text, while SimpleAnimationAdder writes its own message.
ink::Resources::TemplateLookup ResourcesLoader::FindTemplate(ink::Engine& engine,
                                                             std::string_view path) {
  return ink::ResourcesOf(engine).FindTemplate(path);
}

}  // namespace inkpaw
