// The physics components through reflection, as level data builds them.

#include <gtest/gtest.h>

#include "platform/data/reflect.h"
#include "platform/physics/physics_codecs.h"
#include "tests/platform/physics/physics_fixture.h"

namespace ink::physics_test {
namespace {

// The fields are written while the object is still staged, and physics is queried only after it
// has left the staging. The writes share one error list, so a single check covers all four.
TEST_F(PhysicsTest, DataBuildsBodiesAndCollidersByName) {
  GameObject& o = engine.CreateStaged("Crate");
  Component* body = AddComponent(o, "Rigidbody2D");
  Component* box = AddComponent(o, "BoxCollider2D");
  ASSERT_NE(body, nullptr);
  ASSERT_NE(box, nullptr);
  DataErrors errors;
  EXPECT_TRUE(SetField(*body, "bodyType", "Kinematic", &errors));
  EXPECT_TRUE(SetField(*body, "constraints", "FreezeRotation", &errors));
  EXPECT_TRUE(SetField(*box, "size", Json::parse("[2, 0.5]"), &errors));
  EXPECT_TRUE(SetField(*box, "sharedMaterial", Json::parse(R"({"friction": 0.9})"), &errors));
  EXPECT_TRUE(errors.empty());
  o.SetParent(nullptr);

  auto& rb = *o.GetComponent<Rigidbody2D>();
  EXPECT_TRUE(rb.isKinematic());
  EXPECT_EQ(rb.attachedColliders().size(), 1u);
  // A size of 2 by 0.5 reaches 1 across and 0.25 up from the centre, so this point lies inside. A
  // box of 1 by 1 would end at x 0.5 and miss it.
  EXPECT_NE(physics.OverlapPoint({0.9f, 0.2f}), nullptr);
  // Reading back gives the whole material: bounciness was not in the data and comes out as 0.
  EXPECT_EQ(*GetField(*box, "sharedMaterial"),
            Json::parse(R"({"friction": 0.9, "bounciness": 0})"));
  EXPECT_EQ(*GetField(*box, "isTrigger"), false);  // a base field
  EXPECT_TRUE(CallMethod(rb, "WakeUp"));

  // A combination of flags without a name goes by its number.
  rb.constraints = RigidbodyConstraints2D::FreezePositionX | RigidbodyConstraints2D::FreezeRotation;
  EXPECT_EQ(*GetField(rb, "constraints"), 5);
}

TEST_F(PhysicsTest, BadMaterialDataIsRefusedWhole) {
  auto& box = engine.CreateObject("Box").AddComponent<BoxCollider2D>();
  // Three kinds of bad data: a value of the wrong type, an unknown key, and a number in place of
  // an object. The box is shared by the passes, so a partial write would show up here.
  for (const char* json : {R"({"friction": "high"})", R"({"grip": 1})", "0.5"}) {
    DataErrors errors;
    EXPECT_FALSE(SetField(box, "sharedMaterial", Json::parse(json), &errors)) << json;
    EXPECT_FALSE(errors.empty()) << json;
    EXPECT_EQ(box.sharedMaterial, PhysicsMaterial2D{}) << json;
  }
}

}  // namespace
}  // namespace ink::physics_test
