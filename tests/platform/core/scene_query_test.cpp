// Finding components and objects in the scene tree: by type, path, tag and layer.

#include <gtest/gtest.h>

#include <vector>

#include "platform/core/engine.h"
#include "platform/core/layers.h"
#include "tests/platform/core/engine_fixture.h"

namespace ink::test {
namespace {

class Marker : public Component {
  INK_COMPONENT(Marker, Component)
};
class Other : public Component {
  INK_COMPONENT(Other, Component)
};

// r [Marker m0]
//   c, inactive [Marker m1, Other o1]
//     g [Marker m2]             active itself, asleep under c
//   d [Other o2]
class SceneQueryTest : public EngineTest {
 protected:
  void SetUp() override {
    r = &engine.CreateObject("r");
    c = &engine.CreateObject("c", r);
    g = &engine.CreateObject("g", c);
    d = &engine.CreateObject("d", r);
    m0 = &r->AddComponent<Marker>();
    m1 = &c->AddComponent<Marker>();
    o1 = &c->AddComponent<Other>();
    m2 = &g->AddComponent<Marker>();
    o2 = &d->AddComponent<Other>();
    c->SetActive(false);
  }
  GameObject *r, *c, *g, *d;
  Marker *m0, *m1, *m2;
  Other *o1, *o2;
};

TEST_F(SceneQueryTest, ComponentSearchesSkipInactiveObjectsUnlessAsked) {
  EXPECT_EQ(g->GetComponentInParent<Marker>(), m0);
  EXPECT_EQ(g->GetComponentInParent<Marker>(true), m2);
  EXPECT_EQ(g->GetComponentInParent<Other>(), nullptr);
  EXPECT_EQ(g->GetComponentInParent<Other>(true), o1);

  EXPECT_EQ(r->GetComponentInChildren<Other>(), o2);
  EXPECT_EQ(r->GetComponentInChildren<Other>(true), o1);  // depth first: c before d
  EXPECT_EQ(c->GetComponentInChildren<Marker>(), nullptr);
  EXPECT_EQ(c->GetComponentInChildren<Marker>(true), m1);
  EXPECT_EQ(r->GetComponentsInChildren<Marker>(), (std::vector<Marker*>{m0}));
  EXPECT_EQ(r->GetComponentsInChildren<Marker>(true), (std::vector<Marker*>{m0, m1, m2}));

  // The same from a component.
  EXPECT_EQ(m2->GetComponentInParent<Other>(true), o1);
  EXPECT_EQ(m0->GetComponentInChildren<Other>(), o2);
  EXPECT_EQ(m0->GetComponentsInChildren<Marker>(true).size(), 3u);
  EXPECT_EQ(o1->GetComponents<Component>(), (std::vector<Component*>{m1, o1}));
  EXPECT_EQ(o1->GetComponent<Marker>(), m1);

  EXPECT_EQ(engine.FindObjectOfType<Other>(), o2);
  EXPECT_EQ(engine.FindObjectOfType<Other>(true), o1);
  EXPECT_EQ(engine.FindObjectsOfType<Marker>().size(), 1u);
  EXPECT_EQ(engine.FindObjectsOfType<Marker>(true).size(), 3u);
}

TEST_F(SceneQueryTest, DestroyedComponentsAreNotFound) {
  engine.DestroyImmediate(*m1);
  EXPECT_EQ(c->GetComponent<Marker>(), nullptr);
  EXPECT_EQ(c->GetComponents<Component>(), (std::vector<Component*>{o1}));
  EXPECT_EQ(r->GetComponentsInChildren<Marker>(true), (std::vector<Marker*>{m0, m2}));
}

TEST_F(SceneQueryTest, FindByPath) {
  EXPECT_EQ(r->Find("c/g"), g);  // inactive ones included below an object
  EXPECT_EQ(r->Find("d"), d);
  EXPECT_EQ(r->Find("c/x"), nullptr);
  EXPECT_EQ(r->Find("g"), nullptr);  // children only, not any descendant
  EXPECT_EQ(r->Find(""), nullptr);
  EXPECT_EQ(g->Path(), "r/c/g");

  EXPECT_EQ(engine.Find("r"), r);
  EXPECT_EQ(engine.Find("r/d"), d);
  EXPECT_EQ(engine.Find("r/c"), nullptr);  // the scene-wide search sees active objects only
  EXPECT_EQ(engine.Find("r/c/g"), nullptr);
  EXPECT_EQ(engine.Find("nothing"), nullptr);
  EXPECT_EQ(engine.Find(""), nullptr);
  c->SetActive(true);
  EXPECT_EQ(engine.Find("r/c/g"), g);

  // Two roots of one name: the one that has the path wins.
  engine.CreateObject("twin");
  GameObject& twin = engine.CreateObject("twin");
  GameObject& leaf = engine.CreateObject("leaf", &twin);
  EXPECT_EQ(engine.Find("twin/leaf"), &leaf);
}

TEST_F(SceneQueryTest, FindByTag) {
  EXPECT_EQ(r->tag(), "Untagged");
  d->SetTag("Enemy");
  g->SetTag("Enemy");
  EXPECT_TRUE(d->CompareTag("Enemy"));
  EXPECT_FALSE(r->CompareTag("Enemy"));

  EXPECT_EQ(engine.FindWithTag("Enemy"), d);  // g is asleep
  EXPECT_EQ(engine.FindGameObjectsWithTag("Enemy"), (std::vector<GameObject*>{d}));
  c->SetActive(true);
  EXPECT_EQ(engine.FindWithTag("Enemy"), g);
  EXPECT_EQ(engine.FindGameObjectsWithTag("Enemy"), (std::vector<GameObject*>{g, d}));
  EXPECT_EQ(engine.FindWithTag("Missing"), nullptr);
}

TEST(LayerTableTest, NamesAndMasks) {
  LayerTable layers;
  EXPECT_EQ(layers.NameToLayer("Default"), 0);
  EXPECT_EQ(layers.NameToLayer("Ignore Raycast"), LayerTable::kIgnoreRaycast);
  EXPECT_EQ(layers.NameToLayer("UI"), 5);
  EXPECT_EQ(layers.NameToLayer("Curve"), -1);
  EXPECT_EQ(layers.NameToLayer(""), -1);  // unnamed layers are not found by an empty name

  EXPECT_TRUE(layers.SetName(8, "Curve"));
  EXPECT_EQ(layers.NameToLayer("Curve"), 8);
  EXPECT_EQ(layers.LayerToName(8), "Curve");
  EXPECT_FALSE(layers.SetName(32, "Nope"));
  EXPECT_FALSE(layers.SetName(-1, "Nope"));
  EXPECT_EQ(layers.LayerToName(32), "");

  EXPECT_EQ(layers.GetMask({"Default", "UI", "Curve"}), (1u << 0) | (1u << 5) | (1u << 8));
  EXPECT_EQ(layers.GetMask({"Unknown"}), 0u);
  EXPECT_TRUE(layers.SetName(31, "Top"));
  EXPECT_EQ(layers.GetMask({"Top"}), 1u << 31);
}

}  // namespace
}  // namespace ink::test
