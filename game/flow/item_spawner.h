#pragma once
// QW_ItemSpawnerHelper, a level-authoring aid: named groups of piece templates and the template
// of an empty level, all by resource path.

#include <string>
#include <vector>

#include "platform/core/component.h"
#include "platform/core/game_object.h"

namespace inkpaw {

struct QW_ItemSpawnerGroup {
  std::string arrayName;
  std::vector<std::string> items;
};

class QW_ItemSpawnerHelper : public ink::Component {
  INK_COMPONENT(QW_ItemSpawnerHelper, ink::Component)

 public:
  std::vector<QW_ItemSpawnerGroup> arrays;
  std::string emptySceneTemplate;

  // Creates an object from emptySceneTemplate named "Level_"; nullptr without a template.
  ink::GameObject* SpawnScene();
  void BtnSpawnScene() { SpawnScene(); }
};

}  // namespace inkpaw
