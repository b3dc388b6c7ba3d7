// SimpleObjectLoader: creating an object from a template under a parent, its custom transform,
// anchoring its widget, loading on the first frame, and a missing template.

#include "shell/object_loader.h"

#include <gtest/gtest.h>

#include "platform/core/transform.h"
#include "platform/ui/widget.h"
#include "tests/shell/shell_fixture.h"

namespace inkpaw::test {
namespace {

// Loads templates through SimpleObjectLoader and checks where the created object ends up, how it
// is placed and whether its widget is anchored. MakeLoader builds a parent with a sized widget and
// a loader that points at it. Tests then change the loader's fields and either call Load() or let
// the first frame do it. The result is judged by the returned object, the parent's children and
// the log.
class ObjectLoaderTest : public ShellTest {
 protected:
  SimpleObjectLoader& MakeLoader(const std::string& path) {
    // Each call makes a new parent, and the member follows the latest, so child counts start from
    // 0 again.
    parent = &engine->CreateObject("Parent");
    parent->AddComponent<ink::Widget>().SetSize(720, 1280);
    auto& loader = engine->CreateObject("Loader").AddComponent<SimpleObjectLoader>();
    loader.path = path;
    loader.objectParent = parent;
    return loader;
  }
  static bool AnchoredFlat(const ink::Widget& w) {
    // One side that differs from At(0) is enough to fail.
    for (const ink::SideAnchor* a : {&w.leftAnchor, &w.rightAnchor, &w.bottomAnchor, &w.topAnchor})
      if (*a != ink::SideAnchor::At(0)) return false;
    return true;
  }

  ink::GameObject* parent = nullptr;
};

TEST_F(ObjectLoaderTest, AMissingTemplateCreatesNothing) {
  for (std::string path : {"Windows/Missing", "../Windows/Panel", ""}) {
    SCOPED_TRACE(path);
    SimpleObjectLoader& loader = MakeLoader(path);
    // Counted after MakeLoader, which adds root objects of its own. The log is cleared next for
    // the same reason: the message must come from this load.
    const size_t roots = engine->roots().size();
    log.Clear();
    EXPECT_EQ(loader.Load(), nullptr);
    EXPECT_EQ(engine->roots().size(), roots);
    EXPECT_EQ(parent->childCount(), 0u);
    EXPECT_TRUE(log.ContainsPart("\"" + path + "\"")) << ::testing::PrintToString(log.Texts());
  }
}

TEST_F(ObjectLoaderTest, EveryLoadMakesAnAnchoredChild) {
  SimpleObjectLoader& loader = MakeLoader("Windows/Panel");
  ink::GameObject* first = loader.Load();
  ink::GameObject* second = loader.Load();
  ASSERT_TRUE(first && second);
  EXPECT_NE(first, second);
  EXPECT_EQ(first->transform().parent(), &parent->transform());
  EXPECT_EQ(first->transform().localPosition(), ink::Vector3(5, 6, 0)) << "the template's own";
  EXPECT_TRUE(AnchoredFlat(*first->GetComponent<ink::Widget>()));
  EXPECT_FALSE(engine->Find("Parent/Panel/Body")->GetComponent<ink::Widget>()->anchored())
      << "only the root is anchored";
}

TEST_F(ObjectLoaderTest, AnchoringCanBeOffAndNeedsARootWidget) {
  SimpleObjectLoader& loader = MakeLoader("Windows/Panel");
  // Anchoring is on unless switched off; the test above relies on that.
  loader.isTryAnchor = false;
  EXPECT_FALSE(loader.Load()->GetComponent<ink::Widget>()->anchored());
  // The path is read at each Load(), so one loader can serve several templates.
  loader.path = "Windows/NoWidget";
  loader.isTryAnchor = true;
  ink::GameObject* plain = loader.Load();
  ASSERT_NE(plain, nullptr);
  // The root has no widget, and the one on its child must not be anchored in its place.
  EXPECT_FALSE(engine->Find("Parent/NoWidget/Inner")->GetComponent<ink::Widget>()->anchored());
}

TEST_F(ObjectLoaderTest, CustomTransformSettingsReplaceTheTemplates) {
  SimpleObjectLoader& loader = MakeLoader("Windows/Panel");
  loader.isUseCustomTransformSettings = true;
  loader.localPos = {10, -20, 1};
  loader.localRot = ink::EulerToQuaternion({0, 0, 90});
  loader.localScale = {2, 2, 1};
  ink::GameObject* created = loader.Load();
  ASSERT_NE(created, nullptr);
  const ink::Transform& t = created->transform();
  EXPECT_EQ(t.localPosition(), ink::Vector3(10, -20, 1));
  // The angle has been through a quaternion and back, so it is compared with a tolerance.
  EXPECT_NEAR(t.localEulerAngles().z, 90, 1e-3);
  EXPECT_EQ(t.localScale(), ink::Vector3(2, 2, 1));
}

TEST_F(ObjectLoaderTest, LoadsOnItsFirstFrameWhenAsked) {
  SimpleObjectLoader& loader = MakeLoader("Windows/Panel");
  // The flag is set after the component was added but before its first frame, which is early
  // enough.
  loader.isLoadOnStart = true;
  EXPECT_FALSE(engine->Find("Parent/Panel"));
  Frame();
  EXPECT_TRUE(engine->Find("Parent/Panel"));
  Frame();
  // A second frame must not load a second copy.
  EXPECT_EQ(parent->childCount(), 1u);
}

}  // namespace
}  // namespace inkpaw::test
