// Player skins: which of a model's objects show for a skin and which material its main model
// wears, a Chosen and a Selected model following the shop's two events, the material table's
// errors, and a skin that cannot be worn falling back to skin 0.

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "economy/player_skins.h"
#include "economy/shop.h"
#include "platform/core/log.h"
#include "platform/data/engine_data.h"
#include "platform/data/prefs_store.h"
#include "platform/render/shape_renderer.h"
#include "tests/economy/economy_fixture.h"

namespace inkpaw::test {
namespace {

using Type = QW_PlayerSkin_Type;

// Checks how a model's look follows the shop. The tests set the shop's indexes and raise its
// static events by hand; the models react by reading the index that fits their type and taking the
// material from the table, which the services object links with the shop. MakeWorld has to run
// before MakeModel, because a model applies its first skin as it wakes. The tests then read back
// the applied skin, the visible objects and the materials worn.
class PlayerSkinsTest : public EconomyTest {
 protected:
  // The services with a shop and a table of three materials (or the given skin names).
  void MakeWorld(std::vector<std::string> names = {}) {
    for (int i = 0; i < 3; ++i) {
      auto m = std::make_shared<ink::Material>();
      m->name = "Skin" + std::to_string(i);
      materials.push_back(m);
    }
    shop = &Make<QW_Shop>("Shop");
    skins = &Make<QW_PlayerSkins>("Skins", [&](QW_PlayerSkins& s) {
      // With names given, the materials are left empty and each has to load from "Nowhere/", where
      // the tests expect nothing to be found.
      s.skinNames = names.empty() ? std::vector<std::string>{"A", "B", "C"} : names;
      if (names.empty()) s.materials.assign(materials.begin(), materials.end());
      s.path = "Nowhere/";
    });
    services = &Make<QW_ShopServices>("Services", [&](QW_ShopServices& s) {
      s.shop = shop;
      s.playerSkins = skins;
    });
  }

  // A model: the main body with two part renderers, an alternative mesh for skin 2.
  QW_PlayerSkin& MakeModel(Type type) {
    ink::GameObject& root = engine->CreateObject("Model " + std::to_string(++models));
    ink::GameObject& body = engine->CreateObject("Body", &root);
    auto& torso = engine->CreateObject("Torso", &body).AddComponent<ink::ShapeRenderer>();
    // Not assigned to the renderer field, so its material shows whether a skin reaches the other
    // parts of the body.
    engine->CreateObject("Head", &body).AddComponent<ink::ShapeRenderer>();
    ink::GameObject& mesh2 = engine->CreateObject("Mesh2", &root);
    return Make<QW_PlayerSkin>(
        "Skin",
        [&](QW_PlayerSkin& s) {
          s.type = type;
          s.renderer = &torso;
          s.mainSkinObj = &body;
          // Both lists are indexed by skin: 0 and 1 show the main body and have no mesh of their
          // own, while 2 hides the body and shows Mesh2.
          s.meshSkins = {ink::Ref<ink::GameObject>(), ink::Ref<ink::GameObject>(), &mesh2};
          s.isUseMainSkinObj = {true, true, false};
        },
        &root);
  }
  static bool Shown(const ink::Ref<ink::GameObject>& o) { return o && o->activeSelf(); }
  static const ink::Material* Worn(const QW_PlayerSkin& s, const char* part) {
    return s.mainSkinObj->Find(part)->GetComponent<ink::ShapeRenderer>()->material();
  }

  // The event carries no index, so the chosen and the selected index are both set before it is
  // raised.
  void Choose(int index) {
    shop->curSelectedItemIndex = index;
    QW_Shop::SetCurChosenItem(*engine, index);
    QW_Shop::OnChosenItemChanged_Static.Invoke();
  }

  std::vector<std::shared_ptr<ink::Material>> materials;
  QW_Shop* shop = nullptr;
  QW_PlayerSkins* skins = nullptr;
  QW_ShopServices* services = nullptr;
  int models = 0;
};

TEST_F(PlayerSkinsTest, TheSkinShowsTheMainModelInItsMaterialOrItsOwnMesh) {
  MakeWorld();
  QW_PlayerSkin& model = MakeModel(Type::Chosen);
  EXPECT_EQ(model.appliedSkin(), 0) << "nothing stored: skin 0";
  // Skin 0 comes last so that the model also has to go back from its own mesh to the main body.
  const struct {
    int skin;
    bool main, mesh2;
  } cases[] = {{1, true, false}, {2, false, true}, {0, true, false}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.skin);
    Choose(c.skin);
    EXPECT_EQ(Shown(model.mainSkinObj), c.main);
    EXPECT_EQ(Shown(model.meshSkins[2]), c.mesh2);
    if (c.main) {
      EXPECT_EQ(Worn(model, "Torso"), materials[static_cast<size_t>(c.skin)].get());
      EXPECT_EQ(Worn(model, "Head"), materials[static_cast<size_t>(c.skin)].get())
          << "every part of the main model";
    }
  }
}

TEST_F(PlayerSkinsTest, ChosenModelsWearTheChoiceAndSelectedOnesTheSelection) {
  MakeWorld();
  QW_PlayerSkin& hero = MakeModel(Type::Chosen);
  QW_PlayerSkin& preview = MakeModel(Type::Selected);
  shop->curSelectedItemIndex = 1;
  QW_Shop::OnSelectedItemChanged_Static.Invoke();
  EXPECT_EQ(preview.appliedSkin(), 1);
  EXPECT_EQ(hero.appliedSkin(), 0) << "a selection is not a choice";
  // Choose raises just the chosen event, and the Selected model must follow that one too.
  Choose(2);
  EXPECT_EQ(preview.appliedSkin(), 2);
  EXPECT_EQ(hero.appliedSkin(), 2);

  // A model made later wears the chosen skin at once; a disabled one stops following.
  QW_PlayerSkin& next = MakeModel(Type::Chosen);
  EXPECT_EQ(next.appliedSkin(), 2);
  next.SetEnabled(false);
  Choose(1);
  EXPECT_EQ(next.appliedSkin(), 2);
  EXPECT_EQ(hero.appliedSkin(), 1);
}

TEST_F(PlayerSkinsTest, TheTableReportsAWrongIndexAndAWrongSizeAndLoadsEachMaterialOnce) {
  ink::LogCapture log;
  MakeWorld();
  // Valid indexes run from 0 to 2, so -1 and 3 are the nearest wrong ones on either side; both
  // give material 0.
  EXPECT_EQ(skins->GetMaterial(-1), materials[0]);
  EXPECT_TRUE(log.Contains(ink::LogLevel::Error, "Wrong Material Index"));
  EXPECT_EQ(skins->GetMaterial(3), materials[0]);

  auto& wrong = Make<QW_PlayerSkins>("Wrong", [&](QW_PlayerSkins& s) {
    s.skinNames = {"A", "B"};
    s.materials = {materials[0]};
  });
  EXPECT_TRUE(log.Contains(ink::LogLevel::Error, "Wrong Size Array With Player Skins Materials"));
  EXPECT_EQ(wrong.GetMaterial(0), materials[0]) << "the given table stays in use";

  // Shipped materials load by path on first use and stay.
  auto& shipped = Make<QW_PlayerSkins>("Shipped", [&](QW_PlayerSkins& s) {
    s.path = "Materials/";
    s.skinNames = {"Red"};
  });
  auto first = shipped.GetMaterial(0);
  ASSERT_NE(first, nullptr);
  EXPECT_EQ(shipped.GetMaterial(0), first);
}

TEST_F(PlayerSkinsTest, ASkinThatCannotBeWornIsReportedOnceAndSkinZeroIsWorn) {
  ink::LogCapture log;
  MakeWorld({"Missing0", "Missing1", "Missing2"});
  // Writing to slot 0 relies on the table having made its slots when it woke, since no materials
  // were given to it.
  skins->materials[0] = materials[0];  // skin 0 is there; 1 and 2 are not in the resources
  QW_PlayerSkin& hero = MakeModel(Type::Chosen);
  hero.isUseMainSkinObj = {true, true, true};
  Choose(1);
  EXPECT_EQ(hero.appliedSkin(), 0);
  EXPECT_EQ(Worn(hero, "Torso"), materials[0].get());
  // Choosing the same skin again meets the same missing material, but must not log it again, so
  // the count below stays at 1.
  Choose(1);
  int missing = 0;
  for (const ink::LogLine& line : log.lines())
    if (line.level == ink::LogLevel::Error &&
        line.text.find("Nowhere/Missing1") != std::string::npos)
      ++missing;
  EXPECT_EQ(missing, 1) << "the loader is asked once";

  QW_Shop::SetCurChosenItem(*engine, 7);  // outside the model's skins
  // The test raises no event for this index, so the model has to be updated by hand.
  hero.UpdateSkin();
  EXPECT_TRUE(log.ContainsPart("no skin 7"));
  EXPECT_EQ(hero.appliedSkin(), 0);
}

TEST_F(PlayerSkinsTest, AModelWithoutARendererSaysSoAndKeepsItsLook) {
  ink::LogCapture log;
  MakeWorld();
  auto& bare = Make<QW_PlayerSkin>("Bare", [](QW_PlayerSkin& s) { s.isUseMainSkinObj = {true}; });
  EXPECT_TRUE(log.Contains(ink::LogLevel::Error, "renderer == null"));
  // The value -1 shows that no skin was applied at all, which differs from falling back to skin 0.
  EXPECT_EQ(bare.appliedSkin(), -1);
}

}  // namespace
}  // namespace inkpaw::test
