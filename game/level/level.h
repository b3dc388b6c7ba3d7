#pragma once
// QW_Level: the base component on the root of every level template. Its first frame switches
// touch routing on; game over tells it when the level ends.

#include "platform/core/component.h"

namespace inkpaw {

class QW_Level : public ink::Component {
  INK_COMPONENT(QW_Level, ink::Component)

 public:
  // Called by game over when the level ends.
  virtual void OnGameOver() {}

 protected:
  virtual void Func_Start();

 private:
  void Start() final { Func_Start(); }
};

}  // namespace inkpaw
