// Placement in the scene tree and the game's angle conventions.

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <string>

#include <glm/gtc/matrix_transform.hpp>

#include "platform/core/engine.h"
#include "platform/core/log.h"
#include "platform/core/math.h"
#include "tests/platform/core/engine_fixture.h"

namespace ink::test {
namespace {

constexpr float kEps = 1e-4f;

::testing::AssertionResult Near(const Vector3& actual, const Vector3& expected, float eps = kEps) {
  // The distance between the two points is compared, not each coordinate, and nothing wraps:
  // 359.99 and 0 are far apart here, so the Euler checks also pin down which end of the range
  // comes back.
  if (glm::length(actual - expected) <= eps) return ::testing::AssertionSuccess();
  return ::testing::AssertionFailure()
         << "(" << actual.x << ", " << actual.y << ", " << actual.z << ") is not (" << expected.x
         << ", " << expected.y << ", " << expected.z << ")";
}

// q and -q are the same rotation.
::testing::AssertionResult SameRotation(const Quaternion& a, const Quaternion& b) {
  // The dot product of two unit quaternions is the cosine of half the angle between the rotations.
  // Normalizing first keeps a length slightly off 1 from passing as an angle, and abs folds q and
  // -q together.
  float d = std::abs(glm::dot(glm::normalize(a), glm::normalize(b)));
  // 1 - 1e-5 allows a half angle of about 0.0045 radians, so rotations up to roughly half a degree
  // apart count as the same.
  if (d >= 1 - 1e-5f) return ::testing::AssertionSuccess();
  return ::testing::AssertionFailure() << "rotations differ, |dot| = " << d;
}

// With w at 0 a translation in m has no effect; v is treated as a direction.
Vector3 Rotated(const glm::mat4& m, const Vector3& v) {
  return Vector3(m * glm::vec4(v, 0));
}

class TransformTest : public EngineTest {
 protected:
  // p at (10, 0, 0), turned 90 degrees about z, scale 2; c at local (1, 0, 0), turned 90 about z
  // as well; g at local (0, 1, 0) under c.
  void BuildChain() {
    p = &engine.CreateObject("p");
    c = &engine.CreateObject("c", p);
    g = &engine.CreateObject("g", c);
    p->transform().SetLocalPosition({10, 0, 0});
    p->transform().SetLocalEulerAngles({0, 0, 90});
    p->transform().SetLocalScale(Vector3(2));
    c->transform().SetLocalPosition({1, 0, 0});
    c->transform().SetLocalEulerAngles({0, 0, 90});
    g->transform().SetLocalPosition({0, 1, 0});
  }
  // Null until BuildChain runs. It is called by the test, not by SetUp, so tests that place their
  // own objects start without the chain.
  GameObject* p = nullptr;
  GameObject* c = nullptr;
  GameObject* g = nullptr;
};

using HierarchyTest = EngineTest;

TEST_F(TransformTest, WorldPlacementFollowsNestedParents) {
  BuildChain();
  // p doubles c's (1, 0, 0) and turns it to (0, 2, 0), which gives (10, 2, 0). For g the turns add
  // up to 180, so (0, 1, 0) becomes (0, -2, 0) from c and lands on (10, 0, 0).
  EXPECT_TRUE(Near(c->transform().position(), {10, 2, 0}));
  EXPECT_TRUE(Near(g->transform().position(), {10, 0, 0}));
  EXPECT_TRUE(SameRotation(g->transform().rotation(), EulerToQuaternion({0, 0, 180})));
  EXPECT_TRUE(Near(g->transform().lossyScale(), Vector3(2)));
  EXPECT_TRUE(Near(g->transform().right(), {-1, 0, 0}));
  EXPECT_TRUE(Near(g->transform().up(), {0, -1, 0}));

  Transform& pt = p->transform();
  // A point is scaled, turned, then moved: (1, 0, 0) to (2, 0, 0) to (0, 2, 0) to (10, 2, 0). The
  // inverse undoes this backwards: subtract the position, turn back, halve.
  EXPECT_TRUE(Near(pt.TransformPoint({1, 0, 0}), {10, 2, 0}));
  EXPECT_TRUE(Near(pt.InverseTransformPoint({10, 2, 0}), {1, 0, 0}));
  EXPECT_TRUE(Near(pt.TransformDirection({1, 0, 0}), {0, 1, 0}));  // no scale
  EXPECT_TRUE(Near(pt.InverseTransformDirection({0, 1, 0}), {1, 0, 0}));
  EXPECT_TRUE(Near(pt.TransformVector({1, 0, 0}), {0, 2, 0}));  // with scale
  EXPECT_TRUE(Near(pt.InverseTransformVector({0, 2, 0}), {1, 0, 0}));
  EXPECT_TRUE(
      Near(Vector3(g->transform().localToWorldMatrix() * glm::vec4(0, 0, 0, 1)), {10, 0, 0}));
}

TEST_F(TransformTest, WorldSettersWorkThroughParents) {
  BuildChain();
  Transform& gt = g->transform();
  gt.SetPosition({0, 0, 0});
  EXPECT_TRUE(Near(gt.position(), {0, 0, 0}));
  EXPECT_TRUE(Near(gt.localPosition(), {5, 1, 0}));  // (-10, -2) turned back 180 and halved

  // The parents already turn g by 180 about z, so the setter must store a local rotation that
  // differs from `want` for the world rotation to come out as `want`.
  Quaternion want = EulerToQuaternion({10, 20, 30});
  gt.SetRotation(want);
  EXPECT_TRUE(SameRotation(gt.rotation(), want));
  EXPECT_TRUE(Near(gt.eulerAngles(), {10, 20, 30}, 1e-2f));

  // `true` means world axes. g is turned by (10, 20, 30) here, so a step along its own axes would
  // miss (1, 0, 0).
  gt.Translate({1, 0, 0}, true);
  EXPECT_TRUE(Near(gt.position(), {1, 0, 0}));
  gt.SetRotation(EulerToQuaternion({0, 0, 90}));
  // The step is one world unit long even though g's world scale is 2.
  gt.Translate({1, 0, 0});  // along its own right, which is world up
  EXPECT_TRUE(Near(gt.position(), {1, 1, 0}));
}

TEST_F(TransformTest, SetParentKeepsWorldPlacementOrLocalValues) {
  GameObject& q = engine.CreateObject("q");
  q.transform().SetPosition({-2, 1, 0});
  q.transform().SetEulerAngles({0, 30, 45});
  // The scale is uniform on purpose of the checks below: under a turned parent with unequal scale,
  // a child's world placement can contain shear, which position, rotation and scale cannot
  // express.
  q.transform().SetLocalScale(Vector3(2));

  GameObject& x = engine.CreateObject("x");
  Transform& xt = x.transform();
  xt.SetPosition({3, 4, 5});
  xt.SetEulerAngles({10, 20, 30});
  xt.SetLocalScale({1, 2, 3});
  const Quaternion rot = xt.rotation();

  // Without a second argument the world placement is kept and the local values are recomputed:
  // world scale (1, 2, 3) under a parent scaled by 2 becomes local (0.5, 1, 1.5).
  x.SetParent(&q);
  EXPECT_EQ(x.parent(), &q);
  EXPECT_TRUE(Near(xt.position(), {3, 4, 5}));
  EXPECT_TRUE(SameRotation(xt.rotation(), rot));
  EXPECT_TRUE(Near(xt.lossyScale(), {1, 2, 3}));
  EXPECT_TRUE(Near(xt.localScale(), {0.5f, 1, 1.5f}));

  x.SetParent(nullptr);
  EXPECT_EQ(x.parent(), nullptr);
  EXPECT_TRUE(Near(xt.localPosition(), {3, 4, 5}));
  EXPECT_TRUE(SameRotation(xt.localRotation(), rot));
  EXPECT_TRUE(Near(xt.localScale(), {1, 2, 3}));

  // With `false` the local values stay and the world placement changes, so (3, 4, 5) is now read
  // in q's space.
  x.SetParent(&q, false);
  EXPECT_TRUE(Near(xt.localPosition(), {3, 4, 5}));
  EXPECT_TRUE(SameRotation(xt.localRotation(), rot));
  EXPECT_TRUE(Near(xt.localScale(), {1, 2, 3}));
  EXPECT_TRUE(Near(xt.position(), q.transform().TransformPoint({3, 4, 5})));
}

TEST_F(HierarchyTest, SetParentIntoOwnDescendantIsRefused) {
  GameObject& a = engine.CreateObject("a");
  GameObject& b = engine.CreateObject("b", &a);
  GameObject& c = engine.CreateObject("c", &b);
  LogCapture log;
  a.SetParent(&c);
  a.SetParent(&a);
  // A refused call logs once and changes nothing in the tree. The object itself counts as its own
  // descendant, so a.SetParent(&a) gets the same message as the call with c.
  EXPECT_EQ(log.Count("SetParent: \"a\" cannot become a child of its own descendant \"c\""), 1);
  EXPECT_EQ(log.Count("SetParent: \"a\" cannot become a child of its own descendant \"a\""), 1);
  EXPECT_EQ(a.parent(), nullptr);
  EXPECT_EQ(c.Path(), "a/b/c");
}

TEST_F(HierarchyTest, SiblingIndexOrdersChildren) {
  GameObject& root = engine.CreateObject("root");
  GameObject& a = engine.CreateObject("a", &root);
  GameObject& b = engine.CreateObject("b", &root);
  GameObject& c = engine.CreateObject("c", &root);
  auto order = [&] {
    std::string s;
    for (auto& child : root.children()) s += child->name();
    return s;
  };
  EXPECT_EQ(b.siblingIndex(), 1);
  c.SetAsFirstSibling();
  EXPECT_EQ(order(), "cab");
  c.SetAsLastSibling();
  EXPECT_EQ(order(), "abc");
  // The index is the place the object ends up in, counted after it has been taken out: "abc"
  // without a is "bc", and a at 1 gives "bac".
  a.SetSiblingIndex(1);
  EXPECT_EQ(order(), "bac");
  EXPECT_EQ(a.siblingIndex(), 1);
  EXPECT_EQ(root.child(2), &c);
  EXPECT_EQ(root.child(3), nullptr);

  GameObject& other = engine.CreateObject("other");
  EXPECT_EQ(other.siblingIndex(), 1);  // roots are ordered too
  other.SetAsFirstSibling();
  EXPECT_EQ(engine.roots().front().get(), &other);
}

// ---- angles -------------------------------------------------------------------------------

TEST(AngleTest, EulerAnglesReadBackEachInZeroTo360) {
  Engine engine;
  Transform& t = engine.CreateObject("t").transform();
  t.SetLocalEulerAngles({0, -89, 0});  // facing right
  EXPECT_TRUE(Near(t.localEulerAngles(), {0, 271, 0}, 1e-3f));
  // Both negative angles must come back from the top of the range, near 350 and just below 360, or
  // at 0 for the tiny one.
  t.SetLocalEulerAngles({-10, 0, -0.0001f});
  Vector3 e = t.localEulerAngles();
  EXPECT_NEAR(e.x, 350, 1e-3);
  for (float a : {e.x, e.y, e.z}) {
    EXPECT_GE(a, 0);
    EXPECT_LT(a, 360);
  }
  EXPECT_FLOAT_EQ(WrapDegrees(-360), 0);
  EXPECT_FLOAT_EQ(WrapDegrees(720 + 15), 15);
  // Floats near 360 are about 3e-5 apart, so 360 - 1e-6 rounds to exactly 360. A plain "add 360
  // when negative" would therefore leave the half-open range.
  EXPECT_LT(WrapDegrees(-1e-6f), 360);
}

TEST(AngleTest, EulerRoundTripAwayFromGimbalLock) {
  // Pitches keep to 0 to 89 and 271 to 359, where a rotation reads back as the angles that made
  // it. 89 and 271 sit close to the lock at 90 and 270, where float error grows, hence the wide
  // tolerance below.
  const Vector3 table[] = {{0, 0, 0},      {10, 20, 30},  {350, 10, 5},   {45, 300, 200},
                           {80, 170, 359}, {275, 90, 10}, {0, 271, 0},    {300, 0, 180},
                           {1, 359, 1},    {89, 45, 45},  {271, 200, 300}};
  for (const Vector3& e : table) {
    SCOPED_TRACE(::testing::Message() << e.x << ", " << e.y << ", " << e.z);
    EXPECT_TRUE(Near(QuaternionToEuler(EulerToQuaternion(e)), e, 2e-2f));
  }
}

TEST(AngleTest, AnglesOutsideTheReadRangeGiveTheSameRotation) {
  // These cannot be compared angle by angle. A pitch of 100 is the same rotation as (80, 180,
  // 180), and at a pitch of 90 yaw and roll share an axis, so (90, 30, 20) equals (90, 10, 0).
  const Vector3 table[] = {
      {100, 0, 0}, {180, 30, 60}, {-30, 400, -720}, {90, 30, 20}, {-90, 10, 50}};
  for (const Vector3& e : table) {
    SCOPED_TRACE(::testing::Message() << e.x << ", " << e.y << ", " << e.z);
    Quaternion q = EulerToQuaternion(e);
    Vector3 back = QuaternionToEuler(q);
    for (float a : {back.x, back.y, back.z}) {
      EXPECT_GE(a, 0);
      EXPECT_LT(a, 360);
    }
    EXPECT_TRUE(SameRotation(EulerToQuaternion(back), q));
  }
}

TEST(AngleTest, RotationsApplyAboutZThenXThenY) {
  const Vector3 right{1, 0, 0}, up{0, 1, 0}, forward{0, 0, 1};
  EXPECT_TRUE(Near(EulerToQuaternion({0, 90, 0}) * forward, right));
  EXPECT_TRUE(Near(EulerToQuaternion({0, 0, 90}) * right, up));
  EXPECT_TRUE(Near(EulerToQuaternion({90, 0, 0}) * up, forward));

  // Built independently from matrices: Ry(40) * Rx(30) * Rz(50).
  glm::mat4 m = glm::rotate(glm::mat4(1), glm::radians(40.0f), up) *
                glm::rotate(glm::mat4(1), glm::radians(30.0f), right) *
                glm::rotate(glm::mat4(1), glm::radians(50.0f), forward);
  // The rightmost matrix acts first, so the product turns about z, then x, then y. Three different
  // angles make a swapped order show up.
  Quaternion q = EulerToQuaternion({30, 40, 50});
  for (const Vector3& v : {right, up, forward, Vector3(1, 2, 3)})
    EXPECT_TRUE(Near(q * v, Rotated(m, v)));
}

TEST(AngleTest, LookRotationPointsForwardAndKeepsUpInItsPlane) {
  // The last two pairs have forward along up, one with it and one against it, where up gives no
  // hint for the roll. Some forwards are not unit length, so LookRotation has to normalize.
  const Vector3 cases[][2] = {{{1, 1, 0}, {0, 1, 0}},  {{0, 0, -1}, {0, 1, 0}},
                              {{3, -2, 5}, {0, 1, 0}}, {{1, 0, 0}, {0, 0, 1}},
                              {{0, 1, 0}, {0, 1, 0}},  {{0, -2, 0}, {0, 1, 0}}};
  for (const auto& [forward, up] : cases) {
    SCOPED_TRACE(::testing::Message() << forward.x << ", " << forward.y << ", " << forward.z);
    Quaternion q = LookRotation(forward, up);
    EXPECT_NEAR(glm::length(q), 1, 1e-5);
    Vector3 f = glm::normalize(forward);
    EXPECT_TRUE(Near(q * Vector3(0, 0, 1), f));
    Vector3 newUp = q * Vector3(0, 1, 0);
    EXPECT_NEAR(glm::dot(newUp, f), 0, 1e-5);
    Vector3 side = glm::cross(f, up);
    if (glm::length(side) > 1e-3f) {  // up not along forward: it stays in their plane, upwards
      EXPECT_NEAR(glm::dot(newUp, glm::normalize(side)), 0, 1e-5);
      // The checks so far would also accept an upside-down result. For forward (1, 1, 0) the new
      // up is (-0.71, 0.71, 0), whose dot product with up is 0.71.
      EXPECT_GT(glm::dot(newUp, up), 0);
    }
  }
  // A zero direction has nothing to look along and gives the identity.
  EXPECT_TRUE(SameRotation(LookRotation({0, 0, 0}), kIdentity));
}

TEST_F(TransformTest, LookAtAndRotateInSelfOrWorldSpace) {
  Transform& t = engine.CreateObject("t").transform();
  // Away from the origin a target differs from a direction: (1, 0, 5) seen from here is straight
  // along z, while taken as a direction it would lean towards x.
  t.SetPosition({1, 0, 0});
  t.LookAt({1, 0, 5});
  EXPECT_TRUE(Near(t.forward(), {0, 0, 1}));
  t.LookAt({4, 0, 0});
  EXPECT_TRUE(Near(t.forward(), {1, 0, 0}));
  EXPECT_TRUE(Near(t.up(), {0, 1, 0}));

  t.SetRotation(EulerToQuaternion({0, 90, 0}));
  t.Rotate({0, 0, 90});  // about its own forward, which is world right
  EXPECT_TRUE(Near(t.forward(), {1, 0, 0}));
  EXPECT_TRUE(Near(t.up(), {0, 0, 1}));

  t.SetRotation(EulerToQuaternion({0, 90, 0}));
  // The same angles now turn about world z, which swings forward from (1, 0, 0) to (0, 1, 0);
  // about its own axis forward stayed put.
  t.Rotate({0, 0, 90}, true);  // about world forward
  EXPECT_TRUE(Near(t.forward(), {0, 1, 0}));
}

// The stamps tell a system whether what it derived from a placement still holds: they must move
// with every write on the way up, parent changes included, and stay put otherwise.
TEST_F(TransformTest, StampsMoveWithEveryWriteHereOrAboveAndOnlyThen) {
  BuildChain();
  GameObject& other = engine.CreateObject("other");
  Transform& gt = g->transform();
  struct Case {
    const char* what;
    std::function<void()> write;
    bool scale;  // the world scale stamp moves too
  };
  // The cases run in order on one tree, and each starts from what the previous one left. The last
  // two depend on it: c moves under `other` and then back to p.
  const Case cases[] = {
      {"its own position",
       [&] {
         // This is the value g already has from BuildChain, so a write moves the stamp even when
         // it changes nothing.
         gt.SetLocalPosition({0, 1, 0});
       },
       false},
      {"its world rotation", [&] { gt.SetRotation(kIdentity); }, false},
      {"a grandparent's turn",
       [&] {
         p->transform().Rotate({0, 0, 5});
       },
       false},
      {"a parent's scale", [&] { c->transform().SetLocalScale(Vector3(1)); }, true},
      // The new parent has seen fewer writes than the old line: the sums must still grow.
      {"its parent moved under a fresh object", [&] { c->SetParent(&other, false); }, true},
      {"its parent moved back", [&] { c->SetParent(p, true); }, true},
  };
  for (const Case& k : cases) {
    const Transform::Stamps before = gt.stamps();
    k.write();
    const Transform::Stamps after = gt.stamps();
    EXPECT_GT(after.placement, before.placement) << k.what;
    // Compares two bools, so a scale stamp that grows after a mere move or turn fails as well as
    // one that stays put after a scale change.
    EXPECT_EQ(after.scale > before.scale, k.scale) << k.what;
  }
  // Taken after the last case, when g is under c and p again. Reads, writes to an object off that
  // line and a new component must leave both stamps equal.
  const Transform::Stamps still = gt.stamps();
  (void)gt.position(), (void)gt.rotation(), (void)gt.lossyScale();
  other.transform().SetLocalPosition({5, 5, 0});  // not on g's way up any more
  g->AddComponent<Component>();
  EXPECT_EQ(gt.stamps(), still);
}

}  // namespace
}  // namespace ink::test
