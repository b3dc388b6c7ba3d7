/*
 * Numbers objects from 1 and marks their life token dead on destruction, emptying Refs.
 */
#include "platform/core/object.h"

namespace ink {
namespace {
uint64_t NextId() {
  static uint64_t next = 0;
  return ++next;
}
}  // namespace

Object::Object() : token_(std::make_shared<LifeToken>()), id_(NextId()) {}

Object::~Object() {
  token_->alive = false;
}

}  // namespace ink
