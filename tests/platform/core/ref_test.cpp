// Ref<T>: handles that read as empty once their target is destroyed.

#include "platform/core/ref.h"

#include <gtest/gtest.h>

#include "platform/core/engine.h"
#include "tests/platform/core/engine_fixture.h"

namespace ink::test {
namespace {

class Shape : public Component {
  INK_COMPONENT(Shape, Component)
};
class Circle : public Shape {
  INK_COMPONENT(Circle, Shape)
};

using RefTest = EngineTest;

TEST_F(RefTest, EmptyOnceTheTargetIsDestroyed) {
  GameObject& a = engine.CreateObject("a");
  Circle& d = a.AddComponent<Circle>();
  Ref<GameObject> obj(&a);
  Ref<Circle> comp(&d);
  // A Ref converts to a Ref of a base type and still compares equal to the one it came from.
  Ref<Object> any(obj);
  EXPECT_TRUE(obj);
  EXPECT_EQ(obj.get(), &a);
  EXPECT_EQ(obj, &a);
  EXPECT_NE(obj, nullptr);
  EXPECT_EQ(any, obj);

  engine.Destroy(a);
  EXPECT_TRUE(obj);  // until the end of the frame
  Step();
  // Destroying the object takes its component along, so the handles to both must read as null,
  // with nullptr on either side.
  for (bool empty : {obj == nullptr, comp == nullptr, any == nullptr, nullptr == obj})
    EXPECT_TRUE(empty);
  EXPECT_FALSE(obj);
  EXPECT_EQ(obj.get(), nullptr);
  EXPECT_EQ(comp.operator->(), nullptr);
  EXPECT_TRUE(obj.assigned());  // it was set once
  // Two empty handles are equal even though just one of them was ever assigned.
  EXPECT_EQ(obj, Ref<GameObject>());
}

TEST_F(RefTest, DefaultAndNullAreEmptyAndUnassigned) {
  Ref<GameObject> none;
  Ref<GameObject> null(nullptr);
  EXPECT_FALSE(none);
  EXPECT_FALSE(null.assigned());
  EXPECT_EQ(none, null);
  EXPECT_EQ(none, nullptr);

  GameObject& a = engine.CreateObject("a");
  none = &a;
  EXPECT_EQ(none, &a);
  // Reset also clears assigned(), unlike the destruction of a target.
  none.Reset();
  EXPECT_FALSE(none.assigned());
}

TEST_F(RefTest, RefCastChecksTheDynamicType) {
  GameObject& a = engine.CreateObject("a");
  Ref<Component> base(&a.AddComponent<Shape>());
  Ref<Component> derived(&a.AddComponent<Circle>());

  // The handle's static type is Component in both cases; the target here is a plain Shape, so the
  // cast gives an empty handle.
  EXPECT_FALSE(RefCast<Circle>(base));
  Ref<Circle> down = RefCast<Circle>(derived);
  ASSERT_TRUE(down);
  EXPECT_EQ(down, derived);
  Ref<Shape> up = down;  // upcasts are implicit
  EXPECT_EQ(up.get(), down.get());

  // All handles to the same component empty together, and casting an emptied one gives an empty
  // result.
  engine.DestroyImmediate(*down);
  EXPECT_FALSE(RefCast<Circle>(derived));
  EXPECT_FALSE(up);
}

}  // namespace
}  // namespace ink::test
