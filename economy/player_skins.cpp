/*
 * Loads skin materials on demand and dresses a model in the skin the shop reports as chosen or
 * selected. Enabling the model, or a shop event, leads to UpdateSkin(), which picks the index and
 * gives it to SetSkin(). That asks the QW_PlayerSkins table for the material, and WearMaterial()
 * hands it to the renderers. The table's Awake() has to run before GetMaterial(), since it sizes
 * the arrays that are read there with one slot number.
 */
#include "economy/player_skins.h"

#include <string>

#include "economy/shop.h"
#include "platform/core/log.h"
#include "platform/data/reflect.h"
#include "platform/render/renderer.h"
#include "shell/resources_loader.h"

namespace inkpaw {

// ---- QW_PlayerSkins ------------------------------------------------------------------------

void QW_PlayerSkins::Awake() {
  if (materials.empty()) {
    // Null slots, one for each name; GetMaterial() fills a slot when its skin is first asked for.
    materials.resize(skinNames.size());
  } else if (materials.size() != skinNames.size()) {
    ink::Log::Error("Wrong Size Array With Player Skins Materials");
  }
  // Must stay as long as `materials`: both are indexed with the same slot after a check against
  // count() alone.
  _missing.assign(materials.size(), false);
}

QW_PlayerSkins::MaterialPtr QW_PlayerSkins::GetMaterial(int index) {
  if (index < 0 || index >= count()) {
    ink::Log::Error("Wrong Material Index");
    if (materials.empty()) return nullptr;
    // A bad index goes on as 0, so material 0 is still loaded here if this is its first use.
    index = 0;
  }
  const auto slot = static_cast<size_t>(index);
  // A load that failed once is not tried again, so repeated calls return null without a new search
  // or error.
  if (!materials[slot] && !_missing[slot]) return LoadMaterial(index);
  return materials[slot];
}

QW_PlayerSkins::MaterialPtr QW_PlayerSkins::LoadMaterial(int index) {
  if (index < 0 || index >= count()) return nullptr;
  const auto slot = static_cast<size_t>(index);
  // Possible when `materials` was given longer than `skinNames`: with 3 names and 5 materials, an
  // empty slot 4 ends here.
  if (slot >= skinNames.size()) {
    _missing[slot] = true;
    ink::Log::Error("QW_PlayerSkins on \"" + gameObject().Path() + "\": skin " +
                    std::to_string(index) + " has no name");
    return nullptr;
  }
  // The loader names the path when nothing is found there.
  materials[slot] = ResourcesLoader::LoadMaterial(engine(), path + skinNames[slot]);
  _missing[slot] = !materials[slot];
  return materials[slot];
}

// ---- QW_PlayerSkin -------------------------------------------------------------------------

void QW_PlayerSkin::OnEnable() {
  // Dropping the old subscriptions first keeps one per event, however often the object is enabled.
  QW_Shop::OnChosenItemChanged_Static.Unsubscribe(chosen_);
  QW_Shop::OnSelectedItemChanged_Static.Unsubscribe(selected_);
  chosen_ = QW_Shop::OnChosenItemChanged_Static.Subscribe(*this, [this] { UpdateSkin(); });
  selected_ = QW_Shop::OnSelectedItemChanged_Static.Subscribe(*this, [this] { UpdateSkin(); });
  // Shop changes made while this object was disabled were not heard, so the current skin is
  // applied now.
  UpdateSkin();
}

void QW_PlayerSkin::OnDisable() {
  QW_Shop::OnChosenItemChanged_Static.Unsubscribe(chosen_);
  QW_Shop::OnSelectedItemChanged_Static.Unsubscribe(selected_);
}

void QW_PlayerSkin::UpdateSkin() {
  if (!renderer) renderer.Reset(gameObject().GetComponent<ink::Renderer>());
  if (!renderer) {
    ink::Log::Error("renderer == null");
    return;
  }
  QW_ShopServices* services = QW_ShopServices::Instance();
  if (!services) return;
  if (type == Type::Selected) {
    const QW_Shop* shop = services->shop.get();
    if (!shop) return;
    SetSkin(shop->curSelectedItemIndex);
  } else {
    SetSkin(QW_Shop::curChosenItem(engine()));
  }
}

// Relies on UpdateSkin() having checked that the shop services exist.
void QW_PlayerSkin::SetSkin(int _index) {
  QW_PlayerSkins* skins = QW_ShopServices::Instance()->playerSkins.get();
  const int count = static_cast<int>(isUseMainSkinObj.size());
  if (_index < 0 || _index >= count) {
    ink::Log::Error("QW_PlayerSkin on \"" + gameObject().Path() + "\": no skin " +
                    std::to_string(_index) + " (it has " + std::to_string(count) +
                    "); skin 0 is worn");
    // An index of 0 is out of range only when there are no skins, so nothing is left to fall back
    // on. Otherwise, with 4 skins, both -1 and 7 become 0.
    if (_index == 0 || count == 0) return;
    _index = 0;
  }
  const bool useMain = isUseMainSkinObj[static_cast<size_t>(_index)];
  std::shared_ptr<const ink::Material> material;
  if (useMain) {
    if (!skins) {
      ink::Log::Error("playerSkins == null");
    } else {
      material = skins->GetMaterial(_index);
      // Recurses once at most, because index 0 fails this test. If material 0 is missing too, the
      // models are still switched and the renderers keep what they wear.
      if (!material && _index != 0) return SetSkin(0);  // the table has named what is missing
    }
  }
  applied_ = _index;
  if (ink::GameObject* main = mainSkinObj.get()) main->SetActive(useMain);
  if (useMain && material) WearMaterial(material);
  // Runs for skins on the main model as well, so an accessory mesh can show together with it.
  for (size_t i = 0; i < meshSkins.size(); ++i)
    if (ink::GameObject* mesh = meshSkins[i].get()) mesh->SetActive(static_cast<int>(i) == _index);
}

void QW_PlayerSkin::WearMaterial(const std::shared_ptr<const ink::Material>& material) {
  // `renderer` may lie outside mainSkinObj, so it is set separately from the parts below.
  if (ink::Renderer* main = renderer.get()) main->SetSharedMaterial(material);
  ink::GameObject* model = mainSkinObj.get();
  if (!model) return;
  for (ink::Renderer* part : model->GetComponentsInChildren<ink::Renderer>(true))
    part->SetSharedMaterial(material);
}

INK_REFLECT(QW_PlayerSkins) {
  type.Field("path", &QW_PlayerSkins::path)
      .Field("skinNames", &QW_PlayerSkins::skinNames)
      .Field("materials", &QW_PlayerSkins::materials);
}

INK_REFLECT(QW_PlayerSkin) {
  // The data key is "skinType" because a component node's "type" key names the component itself.
  type.Field("skinType", &QW_PlayerSkin::type)
      .Field("renderer", &QW_PlayerSkin::renderer)
      .Field("mainSkinObj", &QW_PlayerSkin::mainSkinObj)
      .Field("meshSkins", &QW_PlayerSkin::meshSkins)
      .Field("isUseMainSkinObj", &QW_PlayerSkin::isUseMainSkinObj);
  type.Method("UpdateSkin", &QW_PlayerSkin::UpdateSkin);
}

}  // namespace inkpaw
