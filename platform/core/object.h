#pragma once
// Base of everything that lives in a scene: scene objects and their components.
// An object carries a life token; handles (Ref<T>) hold it weakly and read as empty once the
// object is destroyed.

#include <cstdint>
#include <memory>
#include <string>

namespace ink {

struct LifeToken {
  bool alive = true;
};

class Object {
 public:
  Object();
  virtual ~Object();
  Object(const Object&) = delete;
  Object& operator=(const Object&) = delete;

  // Unique within the process, never reused.
  uint64_t instanceId() const { return id_; }
  bool alive() const { return token_->alive; }
  // True once Destroy was asked for, before the end of the frame actually destroys it.
  bool destroyPending() const { return destroyPending_; }

  const std::shared_ptr<LifeToken>& lifeToken() const { return token_; }

 protected:
  void MarkDead() { token_->alive = false; }
  void MarkDestroyPending() { destroyPending_ = true; }

 private:
  friend class Engine;
  std::shared_ptr<LifeToken> token_;
  uint64_t id_;
  bool destroyPending_ = false;
};

}  // namespace ink
