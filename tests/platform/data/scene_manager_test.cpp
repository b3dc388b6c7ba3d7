// Scenes opened, loaded over several frames and unloaded through the SceneManager, and what a
// tree of data needs gathered ahead of building it.

#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "platform/core/engine.h"
#include "platform/core/log.h"
#include "platform/data/assets.h"
#include "platform/data/engine_data.h"
#include "platform/data/reflect.h"
#include "platform/data/resources.h"
#include "platform/data/scene_loader.h"
#include "platform/data/template.h"

namespace ink {
namespace {

namespace fs = std::filesystem;

// What a scene object holds: assets by field, a reference, and whether it stays across scenes.
class SM_Probe : public Component {
  INK_COMPONENT(SM_Probe, Component)

 public:
  std::shared_ptr<const AudioClip> clip;
  std::vector<std::shared_ptr<const Sprite>> pictures;
  Ref<GameObject> other;
  bool keep = false;

  void Awake() override {
    if (keep) gameObject().SetDontDestroyOnLoad(true);
  }
};

INK_REFLECT(SM_Probe) {
  type.Field("clip", &SM_Probe::clip);
  type.Field("pictures", &SM_Probe::pictures);
  type.Field("other", &SM_Probe::other);
  type.Field("keep", &SM_Probe::keep);
}

const fs::path kRoot = INK_SOURCE_DIR "/tests/data/SceneLoading";

uintmax_t Bytes(const fs::path& relative) {
  return fs::file_size(kRoot / relative);
}

class SceneManagerTest : public ::testing::Test {
 protected:
  SceneManagerTest() {
    auto resources = std::make_unique<Resources>(kRoot);
    resources->SetScenesRoot(kRoot / "Scenes");
    engine.AddSystem<EngineData>(engine).SetResources(std::move(resources));
    scenes = &engine.AddSystem<SceneManager>(engine);
  }

  void Frame() { engine.Step(1.0 / 30); }
  std::vector<std::string> RootNames() const {
    std::vector<std::string> out;
    for (const auto& r : engine.roots()) out.push_back(r->name());
    return out;
  }

  LogCapture log;
  Engine engine;
  SceneManager* scenes = nullptr;
};

// The assets load a budget of bytes a frame, the objects are built once they are all loaded and
// have their first frame before the load is done; progress follows the bytes and never goes back.
TEST_F(SceneManagerTest, ALoadRunsOverFramesWithProgressThatFollowsTheBytes) {
  ASSERT_TRUE(scenes->Load("Menu"));
  scenes->SetBytesPerFrame(8100);  // the short sound alone, then one asset a frame
  auto op = scenes->LoadAsync("Level");
  EXPECT_TRUE(scenes->isLoading());

  const double files =
      double(Bytes("Scenes/Level.json") + Bytes("Parts/Crate.json") + Bytes("Parts/Lid.json"));
  const double tone = double(Bytes("Sounds/tone.wav")), dot = double(Bytes("Sprites/Dot.png"));
  const double total = files + tone + dot + double(Bytes("Sounds/long.wav"));
  struct Step {
    float progress;
    bool built;  // the level's objects exist (and the menu's are gone)
    bool done;
  };
  const Step steps[] = {
      {float(0.9 * files / total), false, false},                 // read: the scene, 2 templates
      {float(0.9 * (files + tone) / total), false, false},        // Sounds/tone
      {float(0.9 * (files + tone + dot) / total), false, false},  // Sprites/Dot
      {0.9f, false, false},                                       // Sounds/long
      {0.9f, true, false},                                        // built, first frame
      {1.0f, true, true},
  };
  float last = 0;
  for (size_t i = 0; i < std::size(steps); ++i) {
    SCOPED_TRACE("frame " + std::to_string(i + 1));
    Frame();
    EXPECT_NEAR(op->progress(), steps[i].progress, 1e-6f);
    EXPECT_GE(op->progress(), last);
    last = op->progress();
    EXPECT_EQ(engine.Find("Board") != nullptr, steps[i].built);
    EXPECT_EQ(engine.Find("Menu") == nullptr, steps[i].built);
    EXPECT_EQ(op->isDone(), steps[i].done);
    EXPECT_EQ(scenes->isLoading(), !steps[i].done);
  }
  EXPECT_FALSE(op->failed());
  EXPECT_EQ(RootNames(), (std::vector<std::string>{"Kept", "Board", "Hud"}));
  EXPECT_EQ(scenes->sceneNames(), std::vector<std::string>{"Level"});

  // Built from what was loaded ahead, references across roots and overrides included; the one
  // missing asset is reported by the build, naming it.
  auto* crate2 = engine.Find("Board/Crate2")->GetComponent<SM_Probe>();
  ASSERT_TRUE(crate2->clip);
  EXPECT_EQ(crate2->clip->path, "Sounds/long");
  EXPECT_EQ(engine.Find("Hud")->GetComponent<SM_Probe>()->other.get(), &crate2->gameObject());
  EXPECT_TRUE(log.ContainsPart("pictures/1: sprite \"Sprites/Missing\" not found"));
}

TEST_F(SceneManagerTest, ModesReplaceOrAddScenesAndKeptObjectsStay) {
  ASSERT_TRUE(scenes->Load("Menu"));
  EXPECT_EQ(scenes->activeScene(), "Menu");
  auto add = scenes->LoadAsync("Level", LoadSceneMode::Additive);
  auto again = scenes->LoadAsync("Menu");  // waits for the first
  for (int i = 0; i < 4 && !add->isDone(); ++i) Frame();
  EXPECT_TRUE(add->isDone());
  EXPECT_EQ(scenes->sceneNames(), (std::vector<std::string>{"Menu", "Level"}));
  EXPECT_EQ(RootNames(), (std::vector<std::string>{"Menu", "Kept", "Board", "Hud"}));
  EXPECT_FALSE(again->isDone());

  for (int i = 0; i < 4 && !again->isDone(); ++i) Frame();
  ASSERT_TRUE(again->isDone());
  EXPECT_EQ(scenes->sceneNames(), std::vector<std::string>{"Menu"});
  // The kept object of the first Menu stays beside the new one's, which keeps itself too.
  EXPECT_EQ(RootNames(), (std::vector<std::string>{"Kept", "Menu", "Kept"}));
}

// A scene that cannot be read fails the load and leaves the open scene as it was.
TEST_F(SceneManagerTest, AFailedLoadLeavesTheOpenSceneAlone) {
  ASSERT_TRUE(scenes->Load("Menu"));
  for (const char* name : {"Broken", "Nope", "../Scenes/Menu"}) {
    SCOPED_TRACE(name);
    auto op = scenes->LoadAsync(name);
    Frame();
    EXPECT_TRUE(op->isDone());
    EXPECT_TRUE(op->failed());
    EXPECT_FALSE(scenes->isLoading());
    EXPECT_EQ(RootNames(), (std::vector<std::string>{"Menu", "Kept"}));
    EXPECT_EQ(scenes->sceneNames(), std::vector<std::string>{"Menu"});
  }
  EXPECT_TRUE(log.ContainsPart("Broken.json: line 1"));
  EXPECT_TRUE(log.Contains(LogLevel::Error, "scene \"Nope\" not found"));
  EXPECT_FALSE(scenes->Load("Nope"));
  EXPECT_EQ(scenes->sceneNames(), std::vector<std::string>{"Menu"});
}

// The last open scene cannot be unloaded; with an empty scene beside it, it can, and objects made
// while it was active go with it.
TEST_F(SceneManagerTest, UnloadingNeedsAnotherOpenScene) {
  ASSERT_TRUE(scenes->Load("Menu"));
  engine.CreateObject("Made While Playing");
  auto only = scenes->UnloadAsync("Menu");
  auto absent = scenes->UnloadAsync("Level");
  Frame();
  EXPECT_TRUE(only->failed());
  EXPECT_TRUE(log.Contains(LogLevel::Error,
                           "Cannot unload the scene \"Menu\": it is the only open scene (create an "
                           "empty scene first)"));
  Frame();
  EXPECT_TRUE(absent->failed());
  EXPECT_TRUE(log.Contains(LogLevel::Error, "Cannot unload the scene \"Level\": it is not open"));

  scenes->CreateScene("Empty");
  auto unload = scenes->UnloadAsync("Menu");
  EXPECT_FALSE(scenes->isLoading());  // an unload is not a load
  Frame();
  EXPECT_TRUE(unload->isDone());
  EXPECT_FALSE(unload->failed());
  EXPECT_EQ(unload->progress(), 1.0f);
  EXPECT_EQ(scenes->sceneNames(), std::vector<std::string>{"Empty"});
  EXPECT_EQ(scenes->activeScene(), "Empty");
  EXPECT_EQ(RootNames(), std::vector<std::string>{"Kept"});
}

TEST_F(SceneManagerTest, NeedsAreTheNestedTemplatesAndTheAssetsOfFieldsOnce) {
  Json scene;
  std::string error;
  ASSERT_TRUE(ReadJsonObjectFile(kRoot / "Scenes/Level.json", scene, error)) << error;
  AssetList assets(ResourcesOf(engine));
  EXPECT_EQ(GatherNeeds(ResourcesOf(engine), scene, assets),
            (std::vector<std::string>{"Parts/Crate", "Parts/Lid"}));
  std::vector<std::string> paths;
  for (const AssetList::Item& item : assets.items()) paths.push_back(item.path);
  // In the order met; Sprites/Missing has no file and is left for the build to report.
  EXPECT_EQ(paths, (std::vector<std::string>{"Sounds/tone", "Sprites/Dot", "Sounds/long"}));
  EXPECT_EQ(assets.bytes(),
            Bytes("Sounds/tone.wav") + Bytes("Sprites/Dot.png") + Bytes("Sounds/long.wav"));
}

}  // namespace
}  // namespace ink
