// The 2D world through the engine: stepping, bodies, contacts and their calls.

#include "platform/physics/physics2d.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>

#include <box2d/box2d.h>

#include "platform/core/log.h"
#include "tests/platform/physics/physics_fixture.h"

namespace ink::physics_test {
namespace {

// Destroys whatever lands on its object, from inside the contact call.
class Crusher : public Component {
  INK_COMPONENT(Crusher, Component)

 public:
  void OnCollisionEnter2D(const Collision2D& hit) override {
    engine().DestroyImmediate(hit.collider->gameObject());
  }
};

TEST_F(PhysicsTest, FallingBoxComesToRestOnTheFloor) {
  Floor();
  GameObject& box = Box("Box", {0, 4}, {1, 1}, RigidbodyType2D::Dynamic);
  box.transform().SetPosition({0, 4, 3});  // z belongs to the game, not to the physics
  Frames(90);

  auto& rb = *box.GetComponent<Rigidbody2D>();
  // Half the box above the floor's top, plus the small contact skin the solver keeps.
  EXPECT_NEAR(box.transform().position().y, 0.5f, 0.03f);
  EXPECT_FLOAT_EQ(box.transform().position().z, 3);
  EXPECT_NEAR(box.transform().eulerAngles().z, 0, 0.01f);
  EXPECT_NEAR(glm::length(rb.velocity()), 0, 0.01f);
  EXPECT_EQ(rb.position(), Vector2(box.transform().position()));
}

TEST(Physics2DSystem, TakesInWhatWasEnabledBeforeIt) {
  Engine engine;
  GameObject& o = engine.CreateObject("Early");
  auto& rb = o.AddComponent<Rigidbody2D>();
  auto& circle = o.AddComponent<CircleCollider2D>();
  auto& physics = engine.AddSystem<Physics2D>(engine);
  EXPECT_EQ(circle.attachedRigidbody(), &rb);
  EXPECT_EQ(Rigidbody2D::FromBody(rb.body()), &rb);
  EXPECT_EQ(physics.OverlapPoint({0, 0}), &circle);
  engine.Step(kFrame);
  EXPECT_LT(o.transform().position().y, 0);
}

TEST_F(PhysicsTest, StepsAtTheFixedRateWhateverTheFrameRate) {
  // One second at 30 and at 60 frames a second is the same 50 steps of 0.02 s, and so the same
  // pose; a frame too long for 8 steps runs 8.
  auto run = [](double frame, int frames) {
    Engine engine;
    auto& physics = engine.AddSystem<Physics2D>(engine);
    GameObject& o = engine.CreateObject("Ball");
    o.transform().SetPosition({0, 10, 0});
    o.AddComponent<Rigidbody2D>();
    o.AddComponent<CircleCollider2D>();
    for (int i = 0; i < frames; ++i) engine.Step(frame);
    return std::make_pair(physics.stepCount(), o.transform().position().y);
  };
  auto at30 = run(1.0 / 30, 30);
  auto at60 = run(1.0 / 60, 60);
  EXPECT_EQ(at30.first, 50);
  EXPECT_EQ(at60.first, 50);
  EXPECT_EQ(at30.second, at60.second);

  engine.time().SetMaximumDeltaTime(1);
  engine.Step(0.5);
  EXPECT_EQ(physics.stepsLastFrame(), Physics2D::kMaxStepsPerFrame);
  engine.time().SetTimeScale(0);
  Frames(3);
  EXPECT_EQ(physics.stepsLastFrame(), 0);
}

TEST_F(PhysicsTest, SameInputGivesTheSamePosesBitForBit) {
  auto run = [] {
    Engine engine;
    engine.AddSystem<Physics2D>(engine);
    GameObject& floor = engine.CreateObject("Floor");
    floor.AddComponent<BoxCollider2D>().size = {10, 1};
    std::vector<GameObject*> boxes;
    for (int i = 0; i < 40; ++i) {
      GameObject& o = engine.CreateObject("Box" + std::to_string(i));
      o.transform().SetPosition({(i % 7) * 0.55f - 2, 1.5f + i * 0.6f, 0});
      o.transform().SetEulerAngles({0, 0, i * 13.0f});
      o.AddComponent<Rigidbody2D>();
      if (i % 3 == 0)
        o.AddComponent<CircleCollider2D>().radius = 0.3f;
      else
        o.AddComponent<BoxCollider2D>().size = {0.5f, 0.4f};
      boxes.push_back(&o);
    }
    for (int f = 0; f < 120; ++f) engine.Step(kFrame);
    std::vector<float> poses;
    for (GameObject* o : boxes) {
      Vector3 p = o->transform().position();
      Quaternion q = o->transform().rotation();
      poses.insert(poses.end(), {p.x, p.y, q.w, q.z});
    }
    return poses;
  };
  std::vector<float> a = run(), b = run();
  ASSERT_EQ(a.size(), b.size());
  EXPECT_EQ(std::memcmp(a.data(), b.data(), a.size() * sizeof(float)), 0);
}

TEST_F(PhysicsTest, MovingTheTransformTeleportsTheBody) {
  GameObject& box = Box("Box", {0, 0}, {1, 1}, RigidbodyType2D::Kinematic);
  auto& rb = *box.GetComponent<Rigidbody2D>();
  rb.SetVelocity({1, 0});
  Frames(1);
  box.transform().SetPosition({5, 7, 0});
  box.transform().SetEulerAngles({0, 0, 90});
  physics.SyncTransforms();
  EXPECT_EQ(rb.position(), Vector2(5, 7));
  EXPECT_NEAR(rb.rotation(), 90, 1e-4f);
  EXPECT_EQ(rb.velocity(), Vector2(1, 0));  // a teleport keeps the motion
  EXPECT_NE(physics.OverlapPoint({5, 7}), nullptr);
  EXPECT_EQ(physics.OverlapPoint({0.1f, 0}), nullptr);

  // A collider without a body moves with its object too.
  GameObject& wall = Box("Wall", {-10, 0});
  wall.transform().SetPosition({-20, 0, 0});
  Frames(1);
  EXPECT_NE(physics.OverlapPoint({-20, 0}), nullptr);
}

TEST_F(PhysicsTest, MassIsSetOrComesFromTheShapes) {
  struct Case {
    bool useAutoMass;
    Vector2 size;
    float density;
    float expected;
  } cases[] = {
      {false, {1, 1}, 1, 5},  // the set mass, whatever the shapes
      {false, {4, 3}, 7, 5},
      {true, {2, 3}, 1, 6},  // area times density
      {true, {2, 3}, 2.5f, 15},
  };
  for (const Case& c : cases) {
    GameObject& o = Box("Box", {0, 0}, c.size, RigidbodyType2D::Dynamic);
    auto& rb = *o.GetComponent<Rigidbody2D>();
    rb.mass = 5;
    rb.useAutoMass = c.useAutoMass;
    o.GetComponent<BoxCollider2D>()->density = c.density;
    o.GetComponent<BoxCollider2D>()->offset = {1, 0};
    Frames(1);
    EXPECT_NEAR(rb.currentMass(), c.expected, 1e-4f) << c.useAutoMass << " " << c.density;
    EXPECT_NEAR(rb.centerOfMass().x, 1, 1e-5f);  // the shapes' centre either way
    EXPECT_GT(rb.inertia(), 0);
    engine.DestroyImmediate(o);
  }
}

TEST_F(PhysicsTest, FreezeConstraintsHoldTheirAxis) {
  GameObject& spinner = Box("Spinner", {0, 0}, {1, 1}, RigidbodyType2D::Dynamic);
  auto& spin = *spinner.GetComponent<Rigidbody2D>();
  spin.constraints = RigidbodyConstraints2D::FreezeRotation;
  spin.gravityScale = 0;
  spin.AddTorque(50, ForceMode2D::Impulse);
  Frames(10);
  EXPECT_EQ(spin.rotation(), 0);

  GameObject& slider = Box("Slider", {3, 10}, {1, 1}, RigidbodyType2D::Dynamic);
  auto& slide = *slider.GetComponent<Rigidbody2D>();
  slide.constraints = RigidbodyConstraints2D::FreezePositionX;
  slide.SetVelocity({4, 0});
  Frames(10);
  EXPECT_EQ(slider.transform().position().x, 3);
  EXPECT_LT(slider.transform().position().y, 9.8f);  // still falls
  EXPECT_EQ(slide.velocity().x, 0);

  // Placing the body moves the held coordinate with it.
  slide.SetPosition({-2, 10});
  Frames(5);
  EXPECT_EQ(slider.transform().position().x, -2);
}

TEST_F(PhysicsTest, KinematicMoveReachesItsTargetInOneStep) {
  GameObject& lift = Box("Lift", {0, 0}, {2, 0.5f}, RigidbodyType2D::Kinematic);
  auto& rb = *lift.GetComponent<Rigidbody2D>();
  rb.MovePosition({0, 1});
  Frames(1);
  EXPECT_NEAR(rb.position().y, 1, 1e-5f);
  EXPECT_EQ(rb.velocity(), Vector2(0));  // the move's speed is gone after its step
  Frames(3);
  EXPECT_NEAR(rb.position().y, 1, 1e-5f);
}

TEST_F(PhysicsTest, ForceAndImpulse) {
  // A force acts over the steps of its frame; an impulse changes the velocity at once.
  GameObject& a = Box("A", {0, 0}, {1, 1}, RigidbodyType2D::Dynamic);
  GameObject& b = Box("B", {5, 0}, {1, 1}, RigidbodyType2D::Dynamic);
  auto& ra = *a.GetComponent<Rigidbody2D>();
  auto& rb = *b.GetComponent<Rigidbody2D>();
  ra.gravityScale = rb.gravityScale = 0;
  rb.AddForce({2, 0}, ForceMode2D::Impulse);
  EXPECT_FLOAT_EQ(rb.velocity().x, 2);  // mass 1
  engine.time().SetFixedDeltaTime(1.0f / 30);
  ra.AddForce({30, 0});
  Frames(1);
  EXPECT_NEAR(ra.velocity().x, 1, 1e-5f);  // 30 N on 1 kg for one 1/30 s step
  Frames(1);
  EXPECT_NEAR(ra.velocity().x, 1, 1e-5f);  // gone with its frame
}

// ---- contacts -------------------------------------------------------------------------------

TEST_F(PhysicsTest, ContactBeginsAndEndsOncePerPair) {
  GameObject& floor = Floor();
  GameObject& box = Box("Box", {0, 2}, {1, 1}, RigidbodyType2D::Dynamic);
  Record(floor);
  Record(box);
  Frames(60);
  ASSERT_EQ(Count("enter", "Box"), 1);
  ASSERT_EQ(Count("enter", "Floor"), 1);
  for (const ContactCall& c : calls) {
    EXPECT_EQ(c.other, c.self == "Box" ? "Floor" : "Box");
    EXPECT_EQ(c.points, 2);  // a face on a face
    // The normal points from the other collider towards the receiver.
    EXPECT_NEAR(c.normal.y, c.self == "Box" ? 1 : -1, 1e-5f);
  }
  box.transform().SetPosition({0, 5, 0});
  Frames(2);
  EXPECT_EQ(Count("exit", "Box"), 1);
  EXPECT_EQ(Count("exit", "Floor"), 1);
  EXPECT_EQ(calls.size(), 4u);
}

TEST_F(PhysicsTest, CallsReachTheColliderObjectAndItsBodyObject) {
  Floor();
  GameObject& cart = engine.CreateObject("Cart");
  cart.transform().SetPosition({0, 2, 0});
  cart.AddComponent<Rigidbody2D>();
  GameObject& wheel = Box("Wheel", {0, 0}, {1, 1}, std::nullopt, &cart);
  Record(cart);
  Record(wheel);
  EXPECT_EQ(wheel.GetComponent<BoxCollider2D>()->attachedRigidbody(),
            cart.GetComponent<Rigidbody2D>());
  Frames(60);
  EXPECT_EQ(Count("enter", "Cart"), 1);
  EXPECT_EQ(Count("enter", "Wheel"), 1);
}

TEST_F(PhysicsTest, CompositeTouchingThroughSeveralPiecesCountsOnce) {
  GameObject& floor = Floor();
  GameObject& plank = engine.CreateStaged("Plank");
  plank.transform().SetPosition({0, 1, 0});
  plank.AddComponent<Rigidbody2D>();
  auto& composite = plank.AddComponent<CompositeCollider2D>();
  plank.SetParent(nullptr);
  for (int i = 0; i < 3; ++i)
    Box("Piece" + std::to_string(i), {i - 1.0f, 0}, {1, 0.5f}, std::nullopt, &plank)
        .GetComponent<BoxCollider2D>()
        ->usedByComposite = true;
  Record(floor);
  Record(plank);
  Frames(60);
  EXPECT_EQ(composite.members().size(), 3u);
  EXPECT_EQ(composite.fixtures().size(), 3u);
  EXPECT_NEAR(plank.transform().position().y, 0.25f, 0.03f);
  EXPECT_EQ(Count("enter", "Floor"), 1);
  EXPECT_EQ(Count("enter", "Plank"), 1);
  for (const ContactCall& c : calls) EXPECT_EQ(c.other, c.self == "Floor" ? "Plank" : "Floor");

  plank.transform().SetPosition({0, 5, 0});
  Frames(2);
  EXPECT_EQ(Count("exit", "Floor"), 1);
  EXPECT_EQ(Count("exit", "Plank"), 1);
}

TEST_F(PhysicsTest, RebuildingTouchingShapesReportsNothing) {
  // Resizing, rescaling or regenerating a collider while it touches keeps the contact going.
  GameObject& floor = Floor();
  GameObject& box = Box("Box", {0, 0.5f}, {1, 1}, RigidbodyType2D::Dynamic);
  Record(floor);
  Frames(10);
  ASSERT_EQ(Count("enter", "Floor"), 1);
  box.GetComponent<BoxCollider2D>()->size = {1.2f, 1};
  Frames(3);
  box.transform().SetLocalScale({1.5f, 1, 1});
  Frames(3);
  floor.GetComponent<BoxCollider2D>()->sharedMaterial.friction = 0.9f;
  Frames(3);
  EXPECT_EQ(calls.size(), 1u);
  EXPECT_NEAR(box.GetComponent<BoxCollider2D>()->bounds().size().x, 1.8f, 0.03f);

  // Turning into a trigger is a change of kind: the collision ends and the trigger begins.
  box.GetComponent<BoxCollider2D>()->isTrigger = true;
  box.GetComponent<Rigidbody2D>()->gravityScale = 0;
  Frames(2);
  EXPECT_EQ(Count("exit", "Floor"), 1);
  EXPECT_EQ(Count("trigger-enter", "Floor"), 1);
}

TEST_F(PhysicsTest, TriggersReportWithoutStoppingAnything) {
  GameObject& lava = Box("Lava", {0, 0}, {4, 1});
  lava.GetComponent<BoxCollider2D>()->isTrigger = true;
  GameObject& cat = Box("Cat", {0, 3}, {0.5f, 0.5f}, RigidbodyType2D::Dynamic);
  Record(lava);
  Record(cat);
  Frames(45);
  EXPECT_LT(cat.transform().position().y, -2);  // fell straight through
  EXPECT_EQ(Count("trigger-enter", "Lava"), 1);
  EXPECT_EQ(Count("trigger-exit", "Lava"), 1);
  EXPECT_EQ(Count("trigger-enter", "Cat"), 1);
  EXPECT_EQ(Count("trigger-exit", "Cat"), 1);
  EXPECT_EQ(Count("enter", "Cat") + Count("enter", "Lava"), 0);
}

TEST_F(PhysicsTest, LayerMatrixDecidesWhatCollides) {
  const int ghosts = 8;
  engine.layers().SetName(ghosts, "Ghost");
  Floor();
  GameObject& ghost = Box("Ghost", {-2, 2}, {1, 1}, RigidbodyType2D::Dynamic);
  GameObject& box = Box("Box", {2, 2}, {1, 1}, RigidbodyType2D::Dynamic);
  ghost.SetLayer(ghosts);
  physics.IgnoreLayerCollision(ghosts, LayerTable::kDefault);
  EXPECT_TRUE(physics.GetIgnoreLayerCollision(LayerTable::kDefault, ghosts));
  EXPECT_EQ(physics.GetLayerCollisionMask(ghosts), ~1u);
  Frames(45);
  EXPECT_LT(ghost.transform().position().y, -2);
  EXPECT_NEAR(box.transform().position().y, 0.5f, 0.03f);

  // Allowed again, the next one to come lands.
  physics.IgnoreLayerCollision(ghosts, LayerTable::kDefault, false);
  GameObject& late = Box("Late", {-2, 2}, {1, 1}, RigidbodyType2D::Dynamic);
  late.SetLayer(ghosts);
  Frames(45);
  EXPECT_NEAR(late.transform().position().y, 0.5f, 0.03f);
}

TEST_F(PhysicsTest, DestroyingOrDisablingWhileTouchingIsSafe) {
  GameObject& floor = Floor();
  GameObject& a = Box("A", {-3, 0.5f}, {1, 1}, RigidbodyType2D::Dynamic);
  GameObject& b = Box("B", {0, 0.5f}, {1, 1}, RigidbodyType2D::Dynamic);
  GameObject& c = Box("C", {3, 0.5f}, {1, 1}, RigidbodyType2D::Dynamic);
  Record(floor);
  Record(a);
  Frames(5);
  ASSERT_EQ(Count("enter", "Floor"), 3);
  calls.clear();

  // Destroyed: no calls to it and none about it.
  engine.Destroy(a);
  Frames(1);
  engine.DestroyImmediate(b);
  Frames(2);
  EXPECT_TRUE(calls.empty());

  // Disabled: both sides hear the contact end; enabled again, it begins again.
  auto& collider = *c.GetComponent<BoxCollider2D>();
  collider.SetEnabled(false);
  Frames(1);
  EXPECT_EQ(Count("exit", "Floor"), 1);
  collider.SetEnabled(true);
  Frames(2);
  EXPECT_EQ(Count("enter", "Floor"), 1);
  EXPECT_TRUE(collider.IsTouching(*floor.GetComponent<BoxCollider2D>()));
  EXPECT_TRUE(c.GetComponent<Rigidbody2D>()->IsTouching(*floor.GetComponent<BoxCollider2D>()));

  // A call that destroys the other side mid-delivery.
  floor.AddComponent<Crusher>();
  Box("Victim", {6, 0.5f}, {1, 1}, RigidbodyType2D::Dynamic);
  Frames(3);
  EXPECT_EQ(engine.Find("Victim"), nullptr);
}

TEST_F(PhysicsTest, DisabledBodyHandsItsCollidersOnAndTakesThemBack) {
  GameObject& crate = engine.CreateObject("Crate");
  auto& outer = crate.AddComponent<Rigidbody2D>();
  outer.bodyType = RigidbodyType2D::Static;
  GameObject& lid = engine.CreateObject("Lid", &crate);
  auto& inner = lid.AddComponent<Rigidbody2D>();
  auto& box = *Box("Board", {0, 0}, {1, 1}, std::nullopt, &lid).GetComponent<BoxCollider2D>();
  EXPECT_EQ(box.attachedRigidbody(), &inner);
  inner.SetEnabled(false);
  EXPECT_EQ(box.attachedRigidbody(), &outer);
  EXPECT_EQ(inner.body(), nullptr);
  outer.SetEnabled(false);
  EXPECT_EQ(box.attachedRigidbody(), nullptr);  // on a static body of its own
  EXPECT_EQ(physics.OverlapPoint({0, 0}), &box);
  inner.SetEnabled(true);
  EXPECT_EQ(box.attachedRigidbody(), &inner);
  EXPECT_EQ(inner.attachedColliders().size(), 1u);
}

// A collider moved to another object goes with the body nearest above it there, at once: out
// of one composite and into another, or onto a static body of its own.
TEST_F(PhysicsTest, AColliderGivenANewParentJoinsTheBodyAboveIt) {
  auto plank = [&](const char* name, float x) -> GameObject& {
    GameObject& o = engine.CreateStaged(name);
    o.transform().SetPosition({x, 3, 0});
    o.AddComponent<Rigidbody2D>();
    o.AddComponent<CompositeCollider2D>();
    o.SetParent(nullptr);
    return o;
  };
  GameObject& left = plank("Left", -3);
  GameObject& right = plank("Right", 3);
  auto& piece = *Box("Piece", {0, 0}, {1, 0.5f}, std::nullopt, &left).GetComponent<BoxCollider2D>();
  piece.usedByComposite = true;
  Frames(1);
  auto& from = *left.GetComponent<CompositeCollider2D>();
  auto& to = *right.GetComponent<CompositeCollider2D>();
  ASSERT_EQ(from.members().size(), 1u);

  piece.gameObject().SetParent(&right, true);  // staying where it is, at (-3, 3)
  EXPECT_EQ(piece.attachedRigidbody(), right.GetComponent<Rigidbody2D>());
  EXPECT_EQ(left.GetComponent<Rigidbody2D>()->attachedColliders().size(), 1u);  // its composite
  Frames(1);
  EXPECT_TRUE(from.members().empty());
  EXPECT_EQ(to.members().size(), 1u);
  EXPECT_EQ(to.fixtures().size(), 1u);
  EXPECT_EQ(physics.OverlapPoint({-3, 3}), &to);

  piece.usedByComposite = false;
  piece.gameObject().SetParent(nullptr, true);
  Frames(1);
  EXPECT_EQ(piece.attachedRigidbody(), nullptr);
  EXPECT_TRUE(to.members().empty());
  EXPECT_EQ(physics.OverlapPoint(Vector2(piece.transform().position())), &piece);
}

// Bodies and lone colliders follow their transforms however these were moved: through a parent,
// or by a new parent that has seen fewer moves than the old one.
TEST_F(PhysicsTest, BodiesAndCollidersFollowMovesFromAbove) {
  GameObject& holder = engine.CreateObject("Holder");
  for (int i = 0; i < 5; ++i) holder.transform().SetLocalPosition({float(i), 0, 0});
  GameObject& body = Box("Body", {0, 10}, {1, 1}, RigidbodyType2D::Kinematic, &holder);
  GameObject& wall = Box("Wall", {0, 20}, {1, 1}, std::nullopt, &holder);
  Frames(1);
  EXPECT_EQ(physics.OverlapPoint({4, 10}), body.GetComponent<BoxCollider2D>());

  holder.transform().SetLocalPosition({-6, 0, 0});
  Frames(1);
  EXPECT_EQ(physics.OverlapPoint({-6, 10}), body.GetComponent<BoxCollider2D>());
  EXPECT_EQ(physics.OverlapPoint({-6, 20}), wall.GetComponent<BoxCollider2D>());

  GameObject& fresh = engine.CreateObject("Fresh");  // never moved: its stamps count little
  fresh.transform().SetLocalPosition({30, 0, 0});
  body.SetParent(&fresh, false);
  wall.SetParent(&fresh, false);
  Frames(1);
  EXPECT_EQ(physics.OverlapPoint({30, 10}), body.GetComponent<BoxCollider2D>());
  EXPECT_EQ(physics.OverlapPoint({30, 20}), wall.GetComponent<BoxCollider2D>());
  EXPECT_EQ(physics.OverlapPoint({-6, 10}), nullptr);

  fresh.transform().SetLocalScale({2, 2, 1});  // places and shapes grow with their parent
  Frames(1);
  EXPECT_EQ(physics.OverlapPoint({30.9f, 20}), body.GetComponent<BoxCollider2D>());
  EXPECT_EQ(physics.OverlapPoint({30.9f, 40}), wall.GetComponent<BoxCollider2D>());
}

TEST_F(PhysicsTest, BadShapesAndValuesAreReportedAndSkipped) {
  LogCapture log;
  GameObject& flat = Box("Flat", {0, 0}, {0, 1});
  EXPECT_TRUE(log.Contains(LogLevel::Error,
                           "BoxCollider2D on 'Flat': size (0.000000, 1.000000) must be positive; "
                           "the box has no shape"));
  EXPECT_EQ(flat.GetComponent<BoxCollider2D>()->shapeCount(), 0);

  GameObject& heavy = Box("Heavy", {3, 0}, {1, 1}, RigidbodyType2D::Dynamic);
  heavy.GetComponent<Rigidbody2D>()->mass = -2;
  Frames(1);
  EXPECT_TRUE(log.ContainsPart("Rigidbody2D on 'Heavy': mass must be a number of at least"));
  EXPECT_GT(heavy.GetComponent<Rigidbody2D>()->currentMass(), 0);

  heavy.GetComponent<Rigidbody2D>()->SetVelocity({NAN, 0});
  EXPECT_TRUE(log.ContainsPart("Rigidbody2D.SetVelocity on 'Heavy'"));
  heavy.transform().SetPosition({INFINITY, 0, 0});
  Frames(1);
  EXPECT_TRUE(log.ContainsPart("Rigidbody2D on 'Heavy': the transform is not finite"));
  EXPECT_TRUE(std::isfinite(heavy.GetComponent<Rigidbody2D>()->position().x));

  auto& poly = engine.CreateObject("Line").AddComponent<PolygonCollider2D>();
  poly.points = {{0, 0}, {1, 0}, {2, 0}};
  Frames(1);
  EXPECT_TRUE(log.ContainsPart("PolygonCollider2D on 'Line': the outline"));
  EXPECT_EQ(poly.shapeCount(), 0);
}

// Feet with a surface speed: friction carries the collider along what it stands on at that
// speed, instead of braking it; what it stands on is pushed back only as much as the feet slip.
TEST_F(PhysicsTest, ASurfaceSpeedCarriesAColliderOverWhatItStandsOn) {
  Floor(60);
  GameObject& walker = Box("Walker", {-20, 0.5f}, {0.4f, 1}, RigidbodyType2D::Dynamic);
  auto& rb = *walker.GetComponent<Rigidbody2D>();
  rb.constraints = RigidbodyConstraints2D::FreezeRotation;
  walker.GetComponent<BoxCollider2D>()->surfaceSpeed = 1.5f;
  Frames(30);
  const float from = rb.position().x;
  Frames(60);
  EXPECT_NEAR((rb.position().x - from) / 2, 1.5f, 0.01f);
  EXPECT_NEAR(rb.velocity().x, 1.5f, 1e-3);

  // Standing still again, the floor's friction holds it as before.
  walker.GetComponent<BoxCollider2D>()->surfaceSpeed = 0;
  Frames(30);
  EXPECT_NEAR(rb.velocity().x, 0, 1e-3);

  // A wall beside it is not a floor: pressed against one, it does not climb.
  Box("Wall", {rb.position().x + 1.2f, 2}, {1, 4});
  walker.GetComponent<BoxCollider2D>()->surfaceSpeed = 1.5f;
  Frames(60);
  EXPECT_LT(rb.position().y, 0.52f);
  EXPECT_NEAR(rb.velocity().x, 0, 0.05f);
}

}  // namespace
}  // namespace ink::physics_test
