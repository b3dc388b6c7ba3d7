/*
 * Holds the one shared table of reward callbacks, built on first use.
 */
#include "economy/reward_actions.h"

namespace inkpaw {

RewardActions& RewardActions::Current() {
  static RewardActions table;
  return table;
}

void RewardActions::Reset() {
  Current() = RewardActions{};
}

}  // namespace inkpaw
