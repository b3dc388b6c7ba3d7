#pragma once
// RewardActions: what the rewards of the economy do in the game. The levels, the hearts and the
// level-end screen sit above the economy, so the game fills this table when its scene starts and
// the bonus items run the entries; an empty entry means the scene has nothing that grants it.

#include <functional>

namespace inkpaw {

struct RewardActions {
  // Counts the current level as skipped; gives the number of the level current after the skip.
  std::function<int()> skipLevel;
  // Adds one heart.
  std::function<void()> addHeart;
  // The level-end screen's multiplied reward, and on to the next level.
  std::function<void()> multiplyMoney;
  // The ghost of the current level's first move, drawn over the level.
  std::function<void()> showHint;
  // Pays coins with the fly-in, the sound and the vibration (QW_MainController::AddMoney).
  std::function<void(int)> addMoney;

  // The table of the running game.
  static RewardActions& Current();
  // Empties the table (the scene that filled it is gone; tests start clean).
  static void Reset();
};

}  // namespace inkpaw
