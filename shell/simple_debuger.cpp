/*
 * Sends prefixed text to the engine's log at three levels, with one helper deciding whether a line
 * is written.
 */
#include "shell/simple_debuger.h"

#include "platform/core/log.h"
#include "platform/data/reflect.h"

namespace inkpaw {
namespace {

// The flag is read on each call, so switching it takes effect with the next line. With the default
// prefix, "no items" is logged as "SD: no items".
void Write(const SimpleDebuger& debuger, ink::LogLevel level, std::string_view log) {
  if (!debuger.isDebugLog) return;
  ink::Log::Write(level, debuger.debugPrefix + std::string(log));
}

}  // namespace

void SimpleDebuger::Log(std::string_view log) {
  Write(*this, ink::LogLevel::Info, log);
}

void SimpleDebuger::LogWarning(std::string_view log) {
  Write(*this, ink::LogLevel::Warning, log);
}

void SimpleDebuger::LogError(std::string_view log) {
  Write(*this, ink::LogLevel::Error, log);
}

INK_REFLECT(SimpleDebuger) {
  type.Field("isDebugLog", &SimpleDebuger::isDebugLog)
      .Field("debugPrefix", &SimpleDebuger::debugPrefix);
  type.Method("Log", &SimpleDebuger::Log)
      .Method("LogWarning", &SimpleDebuger::LogWarning)
      .Method("LogError", &SimpleDebuger::LogError);
}

}  // namespace inkpaw
