#pragma once
// Player skins. A skin is an index of the skin shop:
// - QW_PlayerSkins (the main controller's `playerSkins`) is the table of skin materials, each
//   loaded from path + skinNames[i] the first time it is needed and kept for the scene.
// - QW_PlayerSkin sits on a model that wears a skin: type Chosen (the hero in the levels) wears
//   the skin the player chose, type Selected (the shop's preview) the one selected in the shop.
//   It applies the skin when enabled and whenever the shop reports a change: the main model
//   (mainSkinObj) shows for skins that use it and wears the skin's material, and of the
//   alternative meshes (meshSkins, by skin index: a hat, a scarf, glasses) only the skin's own
//   shows.
//
// The hero is drawn by several shape renderers, so the material goes to `renderer` and to every
// renderer under mainSkinObj; shapes take their colours from it by paint name (ShapeRenderer).
// A skin that cannot be worn (an index outside the tables, a material missing from the
// resources) is reported and skin 0 is worn instead.

#include <memory>
#include <string>
#include <vector>

#include "platform/core/component.h"
#include "platform/core/event.h"
#include "platform/core/game_object.h"
#include "platform/core/ref.h"
#include "platform/data/assets.h"
#include "platform/data/codecs.h"

namespace ink {
class Renderer;
}

namespace inkpaw {

enum class QW_PlayerSkin_Type : int32_t { Chosen = 0, Selected = 1 };
INK_ENUM(QW_PlayerSkin_Type, Chosen, Selected)

class QW_PlayerSkins : public ink::Component {
  INK_COMPONENT(QW_PlayerSkins, ink::Component)

 public:
  using MaterialPtr = std::shared_ptr<const ink::Material>;

  std::string path;                    // resource folder prefix of the materials
  std::vector<std::string> skinNames;  // by skin index
  // Empty in the scene (sized to skinNames when created) or given in full.
  std::vector<MaterialPtr> materials;

  // The skin's material, loaded on first use; material 0, with "Wrong Material Index", for an
  // index outside the table. Null when the material is missing from the resources.
  MaterialPtr GetMaterial(int index);
  // Loads path + skinNames[index] into its slot; null (reported once) when there is none.
  MaterialPtr LoadMaterial(int index);
  int count() const { return static_cast<int>(materials.size()); }

  void Awake() override;

 private:
  std::vector<bool> _missing;  // a load was tried and found nothing
};

class QW_PlayerSkin : public ink::Component {
  INK_COMPONENT(QW_PlayerSkin, ink::Component)

 public:
  using Type = QW_PlayerSkin_Type;

  Type type = Type::Chosen;
  ink::Ref<ink::Renderer> renderer;  // looked up on this object when empty
  ink::Ref<ink::GameObject> mainSkinObj;
  std::vector<ink::Ref<ink::GameObject>> meshSkins;  // by skin index; entries may be empty
  std::vector<bool> isUseMainSkinObj;                // by skin index; one for every skin

  // Applies the skin this model follows.
  void UpdateSkin();
  // The skin index applied last, or -1.
  int appliedSkin() const { return applied_; }

  void OnEnable() override;
  void OnDisable() override;

 private:
  void SetSkin(int _index);
  void WearMaterial(const std::shared_ptr<const ink::Material>& material);

  int applied_ = -1;
  ink::Subscription chosen_;
  ink::Subscription selected_;
};

}  // namespace inkpaw
