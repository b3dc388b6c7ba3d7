#pragma once
// How a level ended, and who reports each type (delay in seconds):
//   Win_Home 3 (the hero enters a home), Win_Love 2 (the hero meets the loved one),
//   Win_Skip 2, not waited for (the skip-level bonus), Lose_Death 2 (the hero dies, or a drawing
//   level's time runs out without a hero), Lose_Love 2 (the loved one meets the bad cat),
//   Lose_GirlCatDeath 2, Lose_KeyDestroyed 1.5 (a liquid destroys a key),
//   Lose_CollideWithBadCat 1 (the bad cat touches the hero). Win_PipeLevel is not reported.

#include <cstdint>

#include "platform/data/codecs.h"

namespace inkpaw {

enum class QW_GameOver_GameOverType : int32_t {
  None = 0,
  Win_Home = 1,
  Win_Love = 2,
  Win_Skip = 3,
  Lose_Death = 4,
  Lose_Love = 5,
  Lose_GirlCatDeath = 6,
  Lose_KeyDestroyed = 7,
  Lose_CollideWithBadCat = 8,
  Win_PipeLevel = 9,
};
INK_ENUM(QW_GameOver_GameOverType, None, Win_Home, Win_Love, Win_Skip, Lose_Death, Lose_Love,
         Lose_GirlCatDeath, Lose_KeyDestroyed, Lose_CollideWithBadCat, Win_PipeLevel)

}  // namespace inkpaw
