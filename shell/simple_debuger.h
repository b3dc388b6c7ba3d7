#pragma once
// SimpleDebuger: the small prefixing logger that list generators, the levels list and other UI
// lists write their problems through. While `isDebugLog` is set, each line goes to the log as
// debugPrefix + text at its level; otherwise nothing is written.

#include <string>
#include <string_view>

#include "platform/core/component.h"

namespace inkpaw {

class SimpleDebuger : public ink::Component {
  INK_COMPONENT(SimpleDebuger, ink::Component)

 public:
  bool isDebugLog = false;
  std::string debugPrefix = "SD: ";

  void Log(std::string_view log);
  void LogWarning(std::string_view log);
  void LogError(std::string_view log);
};

}  // namespace inkpaw
