#pragma once
// A world for the physics tests: an engine with Physics2D stepped in 1/30 s frames, builders
// that make bodies and colliders the way level data does (staged, then placed in the scene),
// and a component that records the contact calls its object receives.

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "platform/core/engine.h"
#include "platform/physics/physics.h"

namespace ink::physics_test {

constexpr double kFrame = 1.0 / 30.0;

struct ContactCall {
  std::string kind;   // "enter", "exit", "trigger-enter", "trigger-exit"
  std::string self;   // the receiving object
  std::string other;  // the other collider's object
  Vector2 normal{0, 0};
  int points = 0;
};

class ContactLog : public Component {
  INK_COMPONENT(ContactLog, Component)

 public:
  std::vector<ContactCall>* calls = nullptr;

  void OnCollisionEnter2D(const Collision2D& c) override { Add("enter", c); }
  void OnCollisionExit2D(const Collision2D& c) override { Add("exit", c); }
  void OnTriggerEnter2D(Collider2D& other) override { Add("trigger-enter", other); }
  void OnTriggerExit2D(Collider2D& other) override { Add("trigger-exit", other); }

 private:
  void Add(const char* kind, const Collision2D& c) {
    EXPECT_EQ(&c.otherCollider->gameObject().root(), &gameObject().root());
    calls->push_back({kind, name(), c.collider->name(),
                      c.contactCount > 0 ? c.contacts[0].normal : Vector2(0), c.contactCount});
  }
  void Add(const char* kind, Collider2D& other) {
    calls->push_back({kind, name(), other.name(), Vector2(0), 0});
  }
};

class PhysicsTest : public ::testing::Test {
 protected:
  PhysicsTest() : physics(engine.AddSystem<Physics2D>(engine)) {}

  void Frames(int n, double seconds = kFrame) {
    for (int i = 0; i < n; ++i) engine.Step(seconds);
  }

  // A box at a local position; with a body type it has a Rigidbody2D of that type.
  GameObject& Box(std::string name, Vector2 at, Vector2 size = {1, 1},
                  std::optional<RigidbodyType2D> body = std::nullopt,
                  GameObject* parent = nullptr) {
    GameObject& o = engine.CreateStaged(std::move(name));
    o.transform().SetLocalPosition(Vector3(at, 0));
    if (body) o.AddComponent<Rigidbody2D>().bodyType = *body;
    o.AddComponent<BoxCollider2D>().size = size;
    o.SetParent(parent, false);  // into the scene: the components wake and join the world
    return o;
  }

  // A static floor whose top is at y = 0.
  GameObject& Floor(float width = 20) { return Box("Floor", {0, -0.5f}, {width, 1}); }

  ContactLog& Record(GameObject& o) {
    auto& log = o.AddComponent<ContactLog>();
    log.calls = &calls;
    return log;
  }
  int Count(const std::string& kind, const std::string& self) const {
    int n = 0;
    for (const ContactCall& c : calls) n += c.kind == kind && c.self == self;
    return n;
  }

  Engine engine;
  Physics2D& physics;
  std::vector<ContactCall> calls;
};

}  // namespace ink::physics_test
