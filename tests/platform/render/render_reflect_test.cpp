// The cameras, lights and renderers as scene data builds them, writes them back and refuses
// bad values.

#include <gtest/gtest.h>

#include <iterator>
#include <memory>
#include <set>
#include <stdexcept>
#include <string>
#include <vector>

#include "platform/core/engine.h"
#include "platform/data/engine_data.h"
#include "platform/data/reflect.h"
#include "platform/data/resources.h"
#include "platform/data/scene_loader.h"
#include "platform/data/template.h"
#include "platform/render/render_codecs.h"
#include "platform/render/sprite_renderer.h"

namespace ink::test {
namespace {

// No render system or display is added: these tests look at component fields, not at pixels. Each
// test gets a new engine and an empty error list.
class RenderDataTest : public ::testing::Test {
 protected:
  RenderDataTest() {
    // INK_SOURCE_DIR has to be a string literal, as it is joined to the path at compile time.
    // Scene names and resource paths in the tests are looked up from this folder.
    engine.AddSystem<EngineData>(engine).SetResources(
        std::make_unique<Resources>(INK_SOURCE_DIR "/tests/data/render"));
  }

  // Loads Scene.json, which must load without errors.
  void LoadFixture() {
    // An ASSERT returns from this helper, not from the test that called it. If the scene did not
    // load, the test goes on until On throws for the object it misses.
    ASSERT_TRUE(LoadScene(engine, "Scene", &errors));
    // The message is built only when the check fails, so front() is not called on an empty list.
    ASSERT_TRUE(errors.empty()) << errors.Texts().front();
  }
  // The component of a scene root; a missing one fails the test.
  template <class T>
  T& On(std::string_view object) {
    GameObject* o = engine.Find(object);
    T* c = o ? o->GetComponent<T>() : nullptr;
    // Throwing avoids returning a reference to nothing. gtest reports the exception as a failure
    // of this test. A missing object and a missing component end up here alike.
    if (!c)
      throw std::runtime_error("no " + std::string(T::kTypeName) + " on " + std::string(object));
    return *c;
  }

  Engine engine;
  DataErrors errors;
};

TEST_F(RenderDataTest, ASceneWithACameraAndEveryRendererSetsTheirFields) {
  LoadFixture();

  auto& camera = On<Camera>("Main Camera");
  EXPECT_EQ(Camera::Main(engine), &camera);
  EXPECT_TRUE(camera.orthographic);
  EXPECT_EQ(camera.orthographicSize, 6.5f);
  EXPECT_EQ(camera.depth, -1);
  EXPECT_EQ(camera.backgroundColor, Color::FromHex(0xEAF4F4FF));
  EXPECT_EQ(camera.clearFlags, CameraClearFlags::DepthOnly);
  // 33 is binary 100001, so layers 0 and 5 are drawn.
  EXPECT_EQ(camera.cullingMask, 33u);
  EXPECT_EQ(camera.fieldOfView, 45);
  EXPECT_EQ(camera.nearClipPlane, 0.5f);
  EXPECT_EQ(camera.farClipPlane, 200);

  auto& lamp = On<Light>("Lamp");
  EXPECT_EQ(lamp.type, LightType::Point);
  EXPECT_EQ(lamp.color, Color(1, 0.9f, 0.8f, 1));
  EXPECT_EQ(lamp.intensity, 1.5f);
  EXPECT_EQ(lamp.range, 4);
  EXPECT_FALSE(lamp.shadows);

  auto& board = On<ShapeRenderer>("Board");
  EXPECT_EQ(board.sortingOrder, 3);
  EXPECT_FALSE(board.castShadows);
  ASSERT_NE(board.sharedMaterial(), nullptr);
  EXPECT_EQ(board.sharedMaterial()->path, "Materials/Ink");
  EXPECT_EQ(board.materialColor(), Color::FromHex(0x2B2D42FF));
  ASSERT_EQ(board.shapes.size(), 7u);
  const Shape& box = board.shapes[0];
  // The kind named in data and the type in memory differ: a "box" is a RoundedRect, and a "circle"
  // is an Ellipse of equal width and height.
  EXPECT_EQ(box.type, ShapeType::RoundedRect);
  EXPECT_EQ(box.size, Vector2(1, 0.5f));
  EXPECT_EQ(box.cornerRadius, 0.1f);
  EXPECT_EQ(box.fill, Color::FromHex(0xF4A261FF));
  EXPECT_EQ(box.outline, Color::FromHex(0x2B2D42FF));
  EXPECT_EQ(box.outlineWidth, 0.04f);
  const Shape& circle = board.shapes[1];
  EXPECT_EQ(circle.type, ShapeType::Ellipse);
  // Data gives a circle's radius, 0.25 here, and the shape holds the full width and height, 0.5
  // each.
  EXPECT_EQ(circle.size, Vector2(0.5f, 0.5f));
  EXPECT_EQ(circle.offset, Vector2(1, 2));
  EXPECT_FALSE(circle.castShadow);
  EXPECT_EQ(circle.fill, Color(1, 1, 1, 1)) << "a key left out keeps a new shape's value";
  EXPECT_EQ(board.shapes[2].size, Vector2(2, 1));
  EXPECT_EQ(board.shapes[2].rotation, 30);
  EXPECT_EQ(board.shapes[3].type, ShapeType::Capsule);
  EXPECT_EQ(board.shapes[4].type, ShapeType::Polygon);
  EXPECT_EQ(board.shapes[4].points.size(), 3u);
  const Shape& line = board.shapes[5];
  EXPECT_EQ(line.type, ShapeType::Polyline);
  EXPECT_EQ(line.lineWidth, 0.2f);
  EXPECT_TRUE(line.closed);
  EXPECT_FALSE(line.roundCaps);
  const Shape& arc = board.shapes[6];
  EXPECT_EQ(arc.type, ShapeType::Arc);
  EXPECT_EQ(arc.radius, 1.5f);
  EXPECT_EQ(arc.startAngle, -45);
  EXPECT_EQ(arc.endAngle, 225);
  EXPECT_EQ(arc.lineWidth, 0.3f);

  auto& hero = On<SpriteRenderer>("Hero");
  ASSERT_NE(hero.sprite, nullptr);
  EXPECT_EQ(hero.sprite->path, "Sprites/Dot");
  EXPECT_EQ(hero.size(), Vector2(0.04f, 0.04f));
  EXPECT_EQ(hero.color, Color(1, 1, 1, 0.5f));
  EXPECT_TRUE(hero.flipX);
  EXPECT_FALSE(hero.flipY);
  EXPECT_EQ(hero.sortingOrder, -2);

  auto& rope = On<LineRenderer>("Rope");
  EXPECT_EQ(rope.positions, (std::vector<Vector3>{{0, 0, 0}, {1, 2, 0}, {3, 2, 0}}));
  EXPECT_EQ(rope.startWidth, 0.2f);
  EXPECT_EQ(rope.endWidth, 0.05f);
  EXPECT_EQ(rope.endColor, Color(1, 1, 1, 0));
  EXPECT_FALSE(rope.useWorldSpace);
  EXPECT_TRUE(rope.loop);
  EXPECT_TRUE(rope.roundCaps);
  EXPECT_EQ(rope.textureMode, LineTextureMode::Tile);

  auto& confetti = On<ParticleSystem>("Confetti");
  EXPECT_EQ(confetti.startLifetime.min, 0.5f);
  EXPECT_EQ(confetti.startLifetime.max, 1.5f);
  EXPECT_EQ(confetti.startSpeed.min, 4);
  // A single number in data fills both ends of the range, so the speed is 4 without variation.
  EXPECT_EQ(confetti.startSpeed.max, 4);
  EXPECT_EQ(confetti.maxParticles, 120);
  EXPECT_EQ(confetti.randomSeed, 7u);
  EXPECT_TRUE(confetti.useUnscaledTime);
  EXPECT_FALSE(confetti.simulateInWorldSpace);
  EXPECT_EQ(confetti.shape, ParticleShape::Circle);
  ASSERT_EQ(confetti.bursts.size(), 2u);
  EXPECT_EQ(confetti.bursts[0].count, 40);
  EXPECT_EQ(confetti.bursts[0].cycles, 1) << "a key left out keeps its value";
  EXPECT_EQ(confetti.bursts[1].cycles, 3);
  EXPECT_EQ(confetti.bursts[1].interval, 0.2f);

  // Data may call the particle system.
  EXPECT_TRUE(CallMethod(confetti, "Emit", 5));
  // Exactly 5, because no frame has run since loading and the scene's own bursts have not fired.
  EXPECT_EQ(confetti.particleCount(), 5);
  EXPECT_TRUE(CallMethod(confetti, "Play", true));
  EXPECT_TRUE(confetti.isPlaying());
}

// Takes each root of the scene through a full round: written to Json, built anew from that Json as
// a template, and written again. A field that is written but not read back, or read differently,
// shows up as a difference between the two texts.
TEST_F(RenderDataTest, SerializedObjectsInstantiateToTheSameData) {
  LoadFixture();
  std::vector<GameObject*> roots;
  // The pointers are collected first because the copies are made without a parent and become roots
  // too. Looping over the engine's own list would change it while it is being walked.
  for (const auto& root : engine.roots()) roots.push_back(root.get());
  for (GameObject* root : roots) {
    const Json written = Serialize(*root);
    InstantiateOptions options;
    options.errors = &errors;
    GameObject* copy = Instantiate(engine, Template("Copy", written), nullptr, options);
    // Stops here if nothing was built, since the copy is dereferenced below.
    ASSERT_NE(copy, nullptr) << root->name();
    EXPECT_TRUE(errors.empty()) << errors.Texts().front();
    // Comparing the dumped text also catches a number that comes back spelled differently, such as
    // 0.1 turning into 0.10000000149.
    EXPECT_EQ(Serialize(*copy).dump(), written.dump()) << root->name();
  }
  auto copies = engine.FindObjectsOfType<ShapeRenderer>();
  // The scene's Board and its copy. Comparing the material pointers, not their contents, shows
  // that the copy looked the material up by path and got the same object, not a second one.
  ASSERT_EQ(copies.size(), 2u);
  EXPECT_EQ(copies[0]->sharedMaterial(), copies[1]->sharedMaterial()) << "the same cached asset";
}

TEST_F(RenderDataTest, ShapesWriteTheirKindWithItsOwnKeysOnly) {
  LoadFixture();
  const Json shapes = *GetField(On<ShapeRenderer>("Board"), "shapes");
  // "paint" is left out of this set because it is written only for a shape that has one, and none
  // of the scene's shapes do.
  const std::set<std::string> common = {"kind",   "fill",     "outline",   "outlineWidth",
                                        "offset", "rotation", "castShadow"};
  // The rows follow the order of the shapes in the scene, since the loop below pairs them by
  // index. A shape added to Board in Scene.json needs a row here at the same place, and new
  // expectations in the tests that index its shapes.
  const struct {
    const char* kind;
    std::set<std::string> own;
  } expected[] = {
      {"box", {"size", "radius"}},
      {"circle", {"radius"}},
      {"ellipse", {"size"}},
      {"capsule", {"size"}},
      {"polygon", {"points"}},
      {"line", {"points", "width", "closed", "roundCaps"}},
      {"arc", {"radius", "startAngle", "endAngle", "width", "roundCaps"}},
  };
  // Has to stop the test on a mismatch, or the loop could read past the end of the table.
  ASSERT_EQ(shapes.size(), std::size(expected));
  for (size_t i = 0; i < shapes.size(); ++i) {
    std::set<std::string> keys;
    for (const auto& [key, value] : shapes[i].items()) keys.insert(key);
    std::set<std::string> want = common;
    want.insert(expected[i].own.begin(), expected[i].own.end());
    EXPECT_EQ(shapes[i]["kind"], expected[i].kind);
    // Comparing whole sets fails on a key too many as well as on one missing. A circle must not
    // also write "size", for example, although its shape holds one.
    EXPECT_EQ(keys, want) << expected[i].kind;
  }
  // A float 0.1 widened to double would print as 0.10000000149011612, so the writer has to give
  // the short form. The circle's 0.25 is half its stored width of 0.5.
  EXPECT_EQ(shapes[0]["radius"].dump(), "0.1");
  EXPECT_EQ(shapes[1]["radius"].dump(), "0.25");

  // A round ellipse made in code goes out as a circle and comes back the same.
  auto& board = On<ShapeRenderer>("Board");
  // Its width and height are equal, so the writer picks "circle" with radius 0.3, and reading
  // doubles that to 0.6 again.
  board.shapes = {Shape::Ellipse({0.6f, 0.6f}, Color(1, 0, 0, 1))};
  const Json round = *GetField(board, "shapes");
  EXPECT_EQ(round[0]["kind"], "circle");
  // Emptied so that what is checked next can only have come from SetField.
  board.shapes.clear();
  ASSERT_TRUE(SetField(board, "shapes", round));
  ASSERT_EQ(board.shapes.size(), 1u);
  EXPECT_EQ(board.shapes[0].size, Vector2(0.6f, 0.6f));
  // A paint name goes out only when there is one, and comes back.
  board.shapes[0].paint = "_Fur";
  const Json painted = *GetField(board, "shapes");
  EXPECT_EQ(painted[0]["paint"], "_Fur");
  board.shapes.clear();
  ASSERT_TRUE(SetField(board, "shapes", painted));
  // at() throws if the list came back empty, where [] would read out of bounds.
  EXPECT_EQ(board.shapes.at(0).paint, "_Fur");

  // A range of one value is written as that value.
  EXPECT_EQ(*GetField(On<ParticleSystem>("Confetti"), "startSpeed"), Json(4));
  // Two different ends are written as an array [min, max], again with the short form of each
  // float.
  EXPECT_EQ(GetField(On<ParticleSystem>("Confetti"), "startSize")->dump(), "[0.1,0.3]");
}

// Sets one bad value at a time on a component of the loaded scene and checks three things:
// SetField returns false, exactly one error with the right path and text comes out, and the field
// still reads as before.
TEST_F(RenderDataTest, BadValuesAreReportedAtTheirPlaceAndLeaveTheFieldAsItWas) {
  LoadFixture();
  // These lists are part of the expected messages, in the order the messages give them. A new
  // shape kind or box key changes the text and has to be added here too.
  const std::string kinds = "(box, circle, ellipse, capsule, polygon, line, arc)";
  const std::string boxKeys =
      "(size, radius, fill, paint, outline, outlineWidth, offset, rotation, castShadow)";
  // The json text is parsed as it stands, so a string value carries its own quotes. The first row
  // expects "Board (ShapeRenderer): /shapes: expected an array, found 5".
  struct Case {
    const char* object;
    const char* type;
    const char* field;
    const char* json;
    std::string error;  // after "<object> (<type>): /<field>"
  };
  // An error starts with ":" when the field's value as a whole is wrong and with "/" when the
  // fault lies deeper. In the row with a circle and an arc, "/1/fill" is the fill of the second
  // shape, counted from 0.
  const Case cases[] = {
      {"Board", "ShapeRenderer", "shapes", "5", ": expected an array, found 5"},
      {"Board", "ShapeRenderer", "shapes", R"([{"kind": "star"}])",
       "/0/kind: expected a shape kind " + kinds + ", found \"star\""},
      {"Board", "ShapeRenderer", "shapes", R"([{"size": [1, 1]}])",
       "/0: a shape needs a \"kind\" " + kinds},
      {"Board", "ShapeRenderer", "shapes", R"([3])",
       "/0: expected a shape {\"kind\": ..., ...}, found 3"},
      {"Board", "ShapeRenderer", "shapes", R"([{"kind": "box", "points": [[0, 0]]}])",
       "/0/points: unknown key \"points\" in a box shape " + boxKeys},
      {"Board", "ShapeRenderer", "shapes", R"([{"kind": "polygon", "points": [[0, 0], [1, 1]]}])",
       "/0/points: expected at least 3 points [[x, y], ...], found an array of 2"},
      {"Board", "ShapeRenderer", "shapes", R"([{"kind": "line", "width": 1}])",
       "/0: a line shape needs \"points\" (at least 2)"},
      {"Board", "ShapeRenderer", "shapes", R"([{"kind": "box", "outlineWidth": -0.5}])",
       "/0/outlineWidth: expected a number of 0 or more, found -0.5"},
      {"Board", "ShapeRenderer", "shapes", R"([{"kind": "capsule", "size": [1, -1]}])",
       "/0/size: expected a size [width, height] of 0 or more, found an array of 2"},
      {"Board", "ShapeRenderer", "shapes",
       R"([{"kind": "circle"}, {"kind": "arc", "fill": "red"}])",
       "/1/fill: expected a colour [r, g, b, a] or \"#RRGGBBAA\", found \"red\""},
      {"Board", "ShapeRenderer", "material", R"("Materials/Nope")",
       ": material \"Materials/Nope\" not found"},
      {"Board", "ShapeRenderer", "sortingOrder", "1.5", ": expected an integer, found 1.5"},
      {"Hero", "SpriteRenderer", "sprite", "5", ": expected a resource path, found 5"},
      {"Hero", "SpriteRenderer", "sprite", R"("../Sprites/Dot")",
       ": bad resource path \"../Sprites/Dot\": \"..\" is not allowed"},
      {"Main Camera", "Camera", "clearFlags", R"("Sky")",
       ": expected a CameraClearFlags (SolidColor, DepthOnly, Nothing), found \"Sky\""},
      {"Main Camera", "Camera", "cullingMask", "-1",
       ": expected an integer from 0 to 4294967295, found -1"},
      {"Lamp", "Light", "lightType", R"("Spot")",
       ": expected a LightType (Directional, Point), found \"Spot\""},
      {"Rope", "LineRenderer", "textureMode", R"("Wrap")",
       ": expected a LineTextureMode (Stretch, Tile), found \"Wrap\""},
      {"Rope", "LineRenderer", "positions", R"([[0, 0, 0], [1, 2]])",
       "/1: expected [x, y, z], found an array of 2"},
      {"Confetti", "ParticleSystem", "startSize", R"("big")",
       ": expected a number or a range [min, max], found \"big\""},
      {"Confetti", "ParticleSystem", "startSize", "[2, 1]",
       ": range [2,1] has its min above its max"},
      {"Confetti", "ParticleSystem", "startLifetime", R"([1, "x"])",
       "/1: expected a number, found \"x\""},
      {"Confetti", "ParticleSystem", "bursts", R"([{"count": -1}])",
       "/0/count: expected an integer from 0 to 2147483647, found -1"},
      {"Confetti", "ParticleSystem", "bursts", R"([{"cycles": 5000}])",
       "/0/cycles: expected an integer from 1 to 1000, found 5000"},
      {"Confetti", "ParticleSystem", "bursts", R"([{"interval": -1}])",
       "/0/interval: expected a number of 0 or more, found -1"},
      {"Confetti", "ParticleSystem", "bursts", R"([{"when": 1}])",
       "/0/when: unknown key \"when\" in a burst (time, count, cycles, interval)"},
      {"Confetti", "ParticleSystem", "shape", R"("Star")",
       ": expected a ParticleShape (Cone, Circle), found \"Star\""},
  };
  for (const Case& c : cases) {
    // Find is dereferenced at once, so a row must name an object that the scene has. The type is
    // looked up by its name as text.
    Component* component = FindComponent(*engine.Find(c.object), c.type);
    ASSERT_NE(component, nullptr) << c.object;
    // Taken before the bad value is tried and compared at the end of the loop. Since all rows
    // share one scene, a value that slipped through would also be carried into later rows.
    const Json before = *GetField(*component, c.field);
    // A new list for each row, so that the comparison below sees this row's error alone.
    DataErrors bad;
    EXPECT_FALSE(SetField(*component, c.field, Json::parse(c.json), &bad)) << c.json;
    // Compares the whole list, so a second error for the same value fails the test as well.
    EXPECT_EQ(bad.Texts(), std::vector<std::string>{std::string(c.object) + " (" + c.type + "): /" +
                                                    c.field + c.error});
    // For a list this means all or nothing: a good first shape followed by a bad second one must
    // leave the old shapes in place, not half of the new ones.
    EXPECT_EQ(*GetField(*component, c.field), before) << c.field << " " << c.json;
  }
}

TEST_F(RenderDataTest, ABrokenSceneNamesFileAndPlaceAndLoadsTheRest) {
  // Loading succeeds although there are errors: true means the scene was built, and the list tells
  // what was left out of it.
  ASSERT_TRUE(LoadScene(engine, "Broken", &errors));
  // Errors come in the order of the scene's objects and components. In a scene file the place is a
  // path from the top of the file, so /objects/0/components/1 is the second component of the first
  // object, where SetField alone gives the object's name and type.
  EXPECT_EQ(errors.Texts(),
            (std::vector<std::string>{
                "Broken.json: /objects/0/components/0/shapes/1/kind: expected a shape kind (box, "
                "circle, ellipse, capsule, polygon, line, arc), found \"star\"",
                "Broken.json: /objects/0/components/1/clearFlags: expected a CameraClearFlags "
                "(SolidColor, DepthOnly, Nothing), found \"Sky\"",
                "Broken.json: /objects/1/components/0/sprite: sprite \"Sprites/Nope\" not found"}));
  auto& board = On<ShapeRenderer>("Board");
  // Set although the same component's shapes were refused: one bad field does not hold back the
  // others.
  EXPECT_EQ(board.sortingOrder, 2);
  EXPECT_TRUE(board.shapes.empty()) << "one bad shape leaves the whole list";
  EXPECT_EQ(On<Camera>("Board").depth, 4);
  // "Sky" was refused, so the camera keeps the value it was created with, while its depth from the
  // same data is set.
  EXPECT_EQ(On<Camera>("Board").clearFlags, CameraClearFlags::SolidColor);
  // On would have thrown without a SpriteRenderer, so the component is there and lacks just its
  // sprite.
  EXPECT_EQ(On<SpriteRenderer>("Hero").sprite, nullptr);
}

}  // namespace
}  // namespace ink::test
