// Ray, circle and point queries of the 2D world, and the collider shapes they see.

#include <gtest/gtest.h>

#include "platform/core/log.h"
#include "tests/platform/physics/physics_fixture.h"

namespace ink::physics_test {
namespace {

// Aims rays, circles and points at small scenes and checks which collider answers, where and in
// what order. RayTest lines up three boxes and syncs the world before a test body starts; the
// other tests build their own scenes with the PhysicsTest helpers. After moving an object or
// changing a collider's fields, a test usually calls SyncTransforms, runs a frame or calls
// GenerateGeometry before it queries. Many expected numbers follow from shapes half a unit from
// centre to face.
constexpr int kPickups = 8;

// Three boxes on the x axis: A (Default) at 2, B (Ignore Raycast) at 4, C (layer 8) at 6.
class RayTest : public PhysicsTest {
 protected:
  // Box places its object in the scene at once, so layers are given afterwards. The boxes are 1
  // wide, which puts the faces towards the origin at x = 1.5, 3.5 and 5.5.
  RayTest() {
    engine.layers().SetName(kPickups, "Pickups");
    a = Box("A", {2, 0}).GetComponent<BoxCollider2D>();
    GameObject& bo = Box("B", {4, 0});
    bo.SetLayer(LayerTable::kIgnoreRaycast);
    b = bo.GetComponent<BoxCollider2D>();
    GameObject& co = Box("C", {6, 0});
    co.SetLayer(kPickups);
    c = co.GetComponent<BoxCollider2D>();
    // Lets a test body query straight away, without running a frame first.
    physics.SyncTransforms();
  }

 public:
  // Public because the case table forms &RayTest::a, which C++ refuses for a protected member
  // named through the base class. The pointers are borrowed and stay valid only while their boxes
  // exist.
  Collider2D *a, *b, *c;
};

TEST_F(RayTest, LayerMasksChooseWhatARaySees) {
  struct Case {
    uint32_t mask;
    Collider2D* RayTest::*expected;  // null: nothing
    float distance;
  } cases[] = {
      {Physics2D::kDefaultRaycastLayers, &RayTest::a, 1.5f},
      {1u << LayerTable::kIgnoreRaycast, &RayTest::b, 3.5f},
      {1u << kPickups, &RayTest::c, 5.5f},
      {0, nullptr, 0},
  };
  // The ray starts at x = 0 and runs along +x, so the distance and the hit point's x are the same
  // number. A mask of 0 allows no layer and must give an empty hit.
  for (const Case& k : cases) {
    RaycastHit2D hit = physics.Raycast({0, 0}, {1, 0}, Physics2D::kInfinity, k.mask);
    if (!k.expected) {
      EXPECT_FALSE(hit) << k.mask;
      continue;
    }
    ASSERT_TRUE(hit) << k.mask;
    EXPECT_EQ(hit.collider, this->*k.expected);
    EXPECT_NEAR(hit.distance, k.distance, 1e-4f);
    EXPECT_NEAR(hit.point.x, k.distance, 1e-4f);
    EXPECT_NEAR(hit.normal.x, -1, 1e-5f);
  }
  EXPECT_FALSE(physics.Raycast({0, 0}, {1, 0}, 1.4f));     // stops short of A
  // The length of 3 counts in world units whatever the direction's length: A's face at 1.5 gives
  // fraction 1.5 / 3 = 0.5. Scaled by the direction, the reach would be 6 and the fraction 0.25.
  RaycastHit2D near = physics.Raycast({0, 0}, {2, 0}, 3);  // the direction need not be unit
  ASSERT_TRUE(near);
  EXPECT_NEAR(near.fraction, 0.5f, 1e-5f);
}

TEST_F(RayTest, RaycastAllGivesEachColliderOnceNearestFirst) {
  // Cast from the far side, so the order is reversed: C's face at 6.5 is 3.5 away, A's at 2.5 is
  // 7.5 away.
  std::vector<RaycastHit2D> hits = physics.RaycastAll({10, 0}, {-1, 0});
  ASSERT_EQ(hits.size(), 2u);  // B is on Ignore Raycast
  EXPECT_EQ(hits[0].collider, c);
  EXPECT_EQ(hits[1].collider, a);

  hits = physics.RaycastAll({0, 0}, {1, 0}, 100, Physics2D::kAllLayers);
  ASSERT_EQ(hits.size(), 3u);
  EXPECT_EQ(hits[0].collider, a);
  EXPECT_EQ(hits[1].collider, b);
  EXPECT_EQ(hits[2].collider, c);
  EXPECT_LT(hits[0].distance, hits[1].distance);
  EXPECT_LT(hits[1].distance, hits[2].distance);
}

TEST_F(RayTest, RaysStartingInsideAColliderHitItOrPassItOver) {
  // The start at x = 2.1 lies inside A, which spans 1.5 to 2.5. Such a hit has no surface point,
  // so it reports distance 0, the origin itself and a normal against the ray.
  physics.queriesStartInColliders = true;
  RaycastHit2D hit = physics.Raycast({2.1f, 0}, {1, 0});
  ASSERT_TRUE(hit);
  EXPECT_EQ(hit.collider, a);
  EXPECT_EQ(hit.distance, 0);
  EXPECT_EQ(hit.point, Vector2(2.1f, 0));
  EXPECT_EQ(hit.normal, Vector2(-1, 0));
  EXPECT_EQ(physics.RaycastAll({2.1f, 0}, {1, 0}).front().collider, a);

  physics.queriesStartInColliders = false;
  // A is passed over and B's layer is outside the default mask, which leaves C.
  hit = physics.Raycast({2.1f, 0}, {1, 0});
  ASSERT_TRUE(hit);
  EXPECT_EQ(hit.collider, c);
  EXPECT_EQ(physics.RaycastAll({2.1f, 0}, {1, 0}).size(), 1u);
  EXPECT_EQ(physics.OverlapPoint({2.1f, 0}), a);  // points are not rays
}

TEST_F(RayTest, TriggersAreSeenUnlessTurnedOff) {
  a->isTrigger = true;
  physics.SyncTransforms();
  EXPECT_EQ(physics.Raycast({0, 0}, {1, 0}).collider, a);
  // Takes effect on the next query without a sync, and applies to point queries as well as rays.
  physics.queriesHitTriggers = false;
  EXPECT_EQ(physics.Raycast({0, 0}, {1, 0}).collider, c);
  EXPECT_EQ(physics.OverlapPoint({2, 0}), nullptr);
}

TEST_F(RayTest, BadQueryArgumentsAreReported) {
  // Must exist before the bad calls to catch their messages. The final count of 3 matches one line
  // for each of the three calls.
  LogCapture log;
  EXPECT_FALSE(physics.Raycast({0, 0}, {0, 0}));
  EXPECT_TRUE(log.ContainsPart("Physics2D.Raycast: needs a finite origin, a non-zero direction"));
  EXPECT_TRUE(physics.RaycastAll({NAN, 0}, {1, 0}).empty());
  EXPECT_TRUE(physics.OverlapCircleAll({0, 0}, -1).empty());
  EXPECT_EQ(log.lines().size(), 3u);
}

TEST_F(PhysicsTest, OverlapQueriesFindCirclesPointsAndMasks) {
  GameObject& left = Box("Left", {-2, 0});
  GameObject& right = Box("Right", {2, 0});
  auto& ball = engine.CreateObject("Ball").AddComponent<CircleCollider2D>();
  ball.transform().SetPosition({0, 3, 0});
  right.SetLayer(LayerTable::kIgnoreRaycast);
  physics.SyncTransforms();

  auto* l = left.GetComponent<BoxCollider2D>();
  auto* r = right.GetComponent<BoxCollider2D>();
  // Left's near face is at x = -1.5, so radius 1.6 reaches it and 1.4 does not. Right is just as
  // close but sits on a layer the default mask leaves out.
  EXPECT_EQ(physics.OverlapCircleAll({0, 0}, 1.6f), std::vector<Collider2D*>{l});
  EXPECT_EQ(physics.OverlapCircleAll({0, 0}, 1.6f, Physics2D::kAllLayers),
            (std::vector<Collider2D*>{l, r}));
  EXPECT_TRUE(physics.OverlapCircleAll({0, 0}, 1.4f).empty());
  std::vector<Collider2D*> found = {&ball};  // cleared, then filled again
  EXPECT_EQ(physics.OverlapCircleNonAlloc({0, 0}, 1.6f, found, Physics2D::kAllLayers), 2);
  EXPECT_EQ(found, (std::vector<Collider2D*>{l, r}));
  // The circle's top is at y = 2.6, just past the ball's lowest point at 2.5.
  EXPECT_EQ(physics.OverlapCircle({0, 2}, 0.6f), &ball);
  EXPECT_EQ(physics.OverlapPoint({-2.4f, 0.4f}), l);
  EXPECT_EQ(physics.OverlapPoint({2, 0}), nullptr);
  EXPECT_EQ(physics.OverlapPoint({2, 0}, Physics2D::kAllLayers), r);
  // This point is about 0.42 from the centre, within the radius of 0.5; the next is about 0.57
  // away.
  EXPECT_TRUE(ball.OverlapPoint({0.3f, 3.3f}));
  EXPECT_FALSE(ball.OverlapPoint({0.4f, 3.4f}));  // outside the round, inside its box

  ColliderDistance2D gap = l->Distance(*r);
  ASSERT_TRUE(gap.isValid);
  EXPECT_NEAR(gap.distance, 3, 0.03f);  // less the two contact skins
  EXPECT_NEAR(gap.normal.x, 1, 1e-5f);
  Bounds2D bounds = l->bounds();
  EXPECT_NEAR(bounds.center().x, -2, 1e-5f);
  EXPECT_NEAR(bounds.size().x, 1, 0.03f);
}

// A collider lies in the plane of its object's z: Front covers x from -1 to 1 at z = 0, Back from
// -0.5 to 1.5 at z = 5. The slanted ray crosses z = 0 at x = -1.5, missing Front, and z = 5 at x =
// 1, inside Back.
TEST_F(PhysicsTest, RayIntersectionAlongZTakesTheNearestPlane) {
  GameObject& front = Box("Front", {0, 0}, {2, 2});
  GameObject& back = Box("Back", {0.5f, 0}, {2, 2});
  back.transform().SetPosition({0.5f, 0, 5});
  physics.SyncTransforms();
  auto* f = front.GetComponent<BoxCollider2D>();
  auto* b = back.GetComponent<BoxCollider2D>();

  RaycastHit2D hit = physics.GetRayIntersection({0, 0, -10}, {0, 0, 1});
  EXPECT_EQ(hit.collider, f);
  EXPECT_FLOAT_EQ(hit.distance, 10);
  EXPECT_EQ(physics.GetRayIntersection({0, 0, 2}, {0, 0, 1}).collider, b);       // past the front
  EXPECT_EQ(physics.GetRayIntersection({1.2f, 0, -10}, {0, 0, 1}).collider, b);  // beside it
  EXPECT_FALSE(physics.GetRayIntersection({0, 0, -10}, {0, 0, -1}));             // looking away
  EXPECT_FALSE(physics.GetRayIntersection({0, 0, -10}, {0, 0, 1}, 5));           // too short
  // A slanted ray meets each plane at its own point.
  EXPECT_EQ(physics.GetRayIntersection({-2.5f, 0, -2}, {0.5f, 0, 1}).collider, b);
}

TEST_F(PhysicsTest, CompositeFollowsItsMembers) {
  // Staged, so the body, the composite and the first brick are set up before SetParent brings them
  // into the scene together.
  GameObject& wall = engine.CreateStaged("Wall");
  wall.AddComponent<Rigidbody2D>().bodyType = RigidbodyType2D::Static;
  auto& composite = wall.AddComponent<CompositeCollider2D>();
  GameObject& brick = Box("Brick", {0, 0}, {1, 1}, std::nullopt, &wall);
  brick.GetComponent<BoxCollider2D>()->usedByComposite = true;
  wall.SetParent(nullptr);
  // This member is flagged only after its box has joined the scene, so the composite has to take
  // it in later, at the sync.
  Box("Other", {0, 2}, {1, 1}, std::nullopt, &wall).GetComponent<BoxCollider2D>()->usedByComposite =
      true;
  physics.SyncTransforms();
  ASSERT_EQ(composite.members().size(), 2u);
  EXPECT_EQ(physics.OverlapPoint({0, 0}), &composite);
  EXPECT_EQ(physics.OverlapPoint({0, 2}), &composite);
  // One hit shows that the brick is not reported beside the composite that holds its shape.
  EXPECT_EQ(physics.RaycastAll({-5, 0}, {1, 0}).size(), 1u);

  // Moved, the member's piece moves with it at the next step.
  brick.transform().SetLocalPosition({3, 0, 0});
  Frames(1);
  EXPECT_EQ(physics.OverlapPoint({0, 0}), nullptr);
  EXPECT_EQ(physics.OverlapPoint({3, 0}), &composite);
  // World queries name the composite, yet the member still answers for its own piece and not for
  // its neighbour's.
  EXPECT_TRUE(brick.GetComponent<BoxCollider2D>()->OverlapPoint({3, 0}));
  EXPECT_FALSE(brick.GetComponent<BoxCollider2D>()->OverlapPoint({0, 2}));  // the other's piece

  // GenerateGeometry rebuilds at once.
  brick.transform().SetLocalPosition({-3, 0, 0});
  composite.GenerateGeometry();
  EXPECT_EQ(physics.OverlapPoint({-3, 0}), &composite);

  // A member that leaves has a shape of its own again.
  brick.GetComponent<BoxCollider2D>()->usedByComposite = false;
  physics.SyncTransforms();
  EXPECT_EQ(physics.OverlapPoint({-3, 0}), brick.GetComponent<BoxCollider2D>());
  EXPECT_EQ(composite.members().size(), 1u);
}

TEST_F(PhysicsTest, CollidersAddedDuringAFrameJoinAtOnce) {
  GameObject& late = engine.CreateObject("Late");
  late.transform().SetPosition({0, 5, 0});
  auto& circle = late.AddComponent<CircleCollider2D>();
  // No sync or frame comes before this query: adding the collider is enough. The object was moved
  // first, so the circle's underside is at 5 - 0.5 = 4.5.
  EXPECT_EQ(physics.Raycast({0, 0}, {0, 1}).collider, &circle);
  EXPECT_NEAR(physics.Raycast({0, 0}, {0, 1}).distance, 4.5f, 1e-4f);
  late.AddComponent<Rigidbody2D>();
  EXPECT_EQ(circle.attachedRigidbody(), late.GetComponent<Rigidbody2D>());
}

TEST_F(PhysicsTest, ConcavePolygonAndEdgeShapes) {
  // An L: the notch at the top right is empty.
  auto& ell = engine.CreateObject("Ell").AddComponent<PolygonCollider2D>();
  ell.points = {{0, 0}, {2, 0}, {2, 1}, {1, 1}, {1, 2}, {0, 2}};
  GameObject& ramp = engine.CreateObject("Ramp");
  ramp.transform().SetPosition({10, 0, 0});
  auto& edge = ramp.AddComponent<EdgeCollider2D>();
  edge.points = {{-3, 1}, {0, 0}, {3, 1}};
  physics.SyncTransforms();
  // Box2D polygons are convex, so the L needs at least two pieces; the exact split is left open.
  EXPECT_GE(ell.shapeCount(), 2);
  EXPECT_EQ(physics.OverlapPoint({0.5f, 1.5f}), &ell);
  EXPECT_EQ(physics.OverlapPoint({1.5f, 0.5f}), &ell);
  EXPECT_EQ(physics.OverlapPoint({1.5f, 1.5f}), nullptr);
  // Three points make two segments.
  EXPECT_EQ(edge.shapeCount(), 2);

  // Edges are solid from both sides: a ball rests in the valley, rays from below hit it.
  GameObject& ball = engine.CreateObject("Ball");
  ball.transform().SetPosition({10, 3, 0});
  ball.AddComponent<Rigidbody2D>();
  ball.AddComponent<CircleCollider2D>().radius = 0.25f;
  Frames(120);
  EXPECT_NEAR(ball.transform().position().x, 10, 0.05f);
  // With slopes of 1 in 3, a ball of radius 0.25 rests with its centre near 0.26 above the valley.
  // A ball that fell through would be far below 0.
  EXPECT_GT(ball.transform().position().y, 0.2f);
  RaycastHit2D under = physics.Raycast({10, -2}, {0, 1});
  EXPECT_EQ(under.collider, &edge);
  EXPECT_NEAR(under.point.y, 0, 0.02f);

  // Scale stretches the shapes.
  GameObject& wide = Box("Wide", {0, -10}, {1, 1});
  wide.transform().SetLocalScale({4, 1, 1});
  Frames(1);
  // Scaled by 4, the box reaches 2 from its centre, so 1.9 is inside; unscaled it would end at
  // 0.5.
  EXPECT_NE(physics.OverlapPoint({1.9f, -10}), nullptr);
}

}  // namespace
}  // namespace ink::physics_test
