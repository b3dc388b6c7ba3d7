// Pipe boards on the shipped pipe templates: how pieces connect as they turn, the flow through
// loops and dead ends, the ends' outcomes, the substitute hero's button, the tutorial hint, the
// water shown running along the pipes, bad board data, and the shipped boards' layout.

#include "game/mechanisms/pipes.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <map>
#include <string>
#include <vector>

#include "game/characters/character.h"
#include "game/level/level_delta_time.h"
#include "game/level/level_services.h"
#include "game/level/touch_input.h"
#include "platform/anim/tweens.h"
#include "platform/core/log.h"
#include "platform/data/engine_data.h"
#include "platform/data/prefs_store.h"
#include "platform/data/resources.h"
#include "platform/data/template.h"
#include "platform/physics/collider2d.h"
#include "platform/render/renderer.h"
#include "shell/sounds.h"
#include "tests/game/mechanisms/piece_fixture.h"

namespace inkpaw::test {
namespace {

// A board is built by hand on the opened level. Pipe places pieces in cells and links them both
// ways, Start and End attach sources and outcomes to pipes, and Cast and Sounds add what the
// outcomes act on. A test sets all this up and then runs a frame before it looks. The flow itself
// (isHaveStuff) is read straight after a tap or UpdatePipes, while the spouts and the water shown
// need further frames.
class PipesTest : public PieceTest {
 protected:
  void SetUp() override {
    board = &OpenLevel<QW_LevelWithPipes>("Board Level");
    ink::Resources& resources = ink::ResourcesOf(*engine);
    // The tests compare the pipes' and tank walls' shared materials with these fields by identity,
    // so they are set before a frame can show anything.
    board->emptyPipeMaterial = resources.Load<ink::Material>("Materials/PipeEmpty");
    board->fullPipeMaterial = resources.Load<ink::Material>("Materials/PipeFull");
    board->wallMaterial = resources.Load<ink::Material>("Materials/PipeTankWet");
  }

  // A pipe of `kind` (Straight, Corner, Tee, Cross, Cap) at cell (x, y) at `direction`,
  // joined to the pipes already placed beside it.
  QW_Pipe& Pipe(const char* kind, int x, int y, int direction = 0) {
    // One cell is one world unit, so the cell's coordinates serve as the position too.
    QW_Pipe& pipe =
        *Piece(std::string("Pieces/Pipes/") + kind, {static_cast<float>(x), static_cast<float>(y)})
             .GetComponent<QW_Pipe>();
    pipe.direction = direction;
    pipe.level = board;
    // Sides count 0 up, 1 right, 2 down, 3 left. A side with no pipe beside it keeps its empty
    // reference, which stands for the edge of the board.
    pipe.neighbors.assign(4, {});
    // Each link is made from both ends, as the pipe placed first could not know this one yet. With
    // a pipe at (1, 2), placing one at (1, 1) finds it on side 0 and enters itself there on side
    // (0 + 2) % 4 = 2. Pieces can therefore be placed in any order.
    for (int side = 0; side < 4; ++side) {
      const auto [dx, dy] = QW_LevelWithPipes::_directionsForNeighbors[side];
      if (auto it = cells.find({x + dx, y + dy}); it != cells.end()) {
        pipe.neighbors[side] = it->second;
        it->second->neighbors[(side + 2) % 4] = &pipe;
      }
    }
    // A second pipe in the same cell would replace the first here and in the neighbours' links,
    // yet both would stay in board->pipes, so a test gives each pipe a cell of its own.
    cells[{x, y}] = &pipe;
    board->pipes.push_back(&pipe);
    return pipe;
  }
  // A source is a bare object with links to its pipe and board. One added after the board has run
  // needs a call to UpdatePipes, or a tap, before its water counts.
  QW_PipeStuff_Start& Start(QW_Pipe& pipe) {
    auto& start = engine->CreateObject("Source", levelRoot).AddComponent<QW_PipeStuff_Start>();
    start.pipe = &pipe;
    start.level = board;
    board->pipeStuffStarts.push_back(&start);
    return start;
  }
  // The tank comes from the template that fits the type, because the wall collider, wall
  // renderers, opening tweens and big particle that the tests check are wired there. Only the
  // links to this board are filled in here.
  QW_PipeStuff_End& End(QW_Pipe& pipe, QW_PipeStuff_End::Type type) {
    const char* path =
        type == QW_PipeStuff_End::Type::Dog ? "Pieces/Pipes/TankDog" : "Pieces/Pipes/TankGirlCat";
    ink::GameObject* o = ink::Instantiate(*engine, path, levelRoot);
    auto& end = *o->GetComponent<QW_PipeStuff_End>();
    end.type = type;
    end.pipe = &pipe;
    end.level = board;
    board->pipeStuffEnds.push_back(&end);
    return end;
  }
  // The characters, the substitute hero at its button and the hidden hero.
  void Cast() {
    // Needed before the first frame of a test that reads the dog, the girl cat, either hero or the
    // button. Both heroes stand at (0, -3), so the swap happens on the spot.
    board->dog = Piece("Characters/Dog", {-1.5f, -3}).GetComponent<QW_Dog>();
    board->girlCat = Piece("Characters/GirlCat", {1.5f, -3}).GetComponent<QW_GirlCat>();
    ink::GameObject& hero = Piece("Characters/Player", {0, -3});
    board->player = hero.GetComponent<QW_Player>();
    board->fakePlayer =
        Piece("Pieces/Pipes/HeroAtButton", {0, -3}).GetComponent<QW_PlayerInPipeLevel>();
    board->buttonRotatePipe =
        Piece("Pieces/Pipes/Button", {-0.5f, -3}).GetComponent<QW_ButtonRotatePipe>();
  }
  // A sound controller whose trube and fireGun sources can be watched.
  QW_SoundController& Sounds() {
    auto& sounds = engine->CreateObject("Sounds").AddComponent<QW_SoundController>();
    for (auto [field, name] : {std::pair{&QW_SoundController::trube, "trube"},
                               std::pair{&QW_SoundController::fireGun, "fireGun"}}) {
      auto& source = engine->CreateObject(name).AddComponent<ink::AudioSource>();
      // With no start of its own, a source found playing must have been played by the code under
      // test.
      source.playOnAwake = false;
      auto clip = std::make_shared<ink::AudioClip>();
      clip->name = name;
      clip->channels = 1;
      clip->frequency = 8000;
      // 16000 silent samples at 8000 a second last two seconds, long enough for isPlaying to still
      // hold when a test asks.
      clip->samples = 16000;
      clip->data.assign(16000, 0.0f);
      source.clip = clip;
      // The pair holds a pointer to a member, so this one line fills trube on the first pass and
      // fireGun on the second.
      sounds.*field = &source;
    }
    return sounds;
  }
  // The spout's own switch is read, not whether its parents are active. A side without a particle
  // object counts as not spouting, but the list itself must have an entry for that side.
  static bool Spouts(const QW_Pipe& pipe, int side) {
    const ink::GameObject* spout = pipe.particles[side].get();
    return spout && spout->activeSelf();
  }
  // Writes the open sides as letters in board order with a dash for each closed one, so a corner
  // open up and right gives "UR--" and a failed check can be read at once.
  static std::string Sides(const QW_Pipe& pipe) {
    std::string open;
    for (int side = 0; side < 4; ++side) open += pipe.IsOpenTowards(side) ? "URDL"[side] : '-';
    return open;
  }

  QW_LevelWithPipes* board = nullptr;
  // Only Pipe uses this, to find the neighbours of a new piece. It starts empty in each test,
  // since the test framework builds a new fixture object every time.
  std::map<std::pair<int, int>, QW_Pipe*> cells;
};

// ---- how pieces connect --------------------------------------------------------------------

TEST_F(PipesTest, EachPieceOpensTheSidesItsDirectionTurnsTowardsTheBoard) {
  struct Case {
    const char* kind;
    // Hole h of the template shows on board side (h - direction) modulo 4. A corner has holes 0
    // and 1: at direction 1 they land on sides 3 and 0, left and up, and at direction 3 on sides 1
    // and 2, right and down.
    int direction;
    const char* open;  // board sides up, right, down, left
  } cases[] = {
      {"Straight", 0, "U-D-"}, {"Straight", 3, "-R-L"}, {"Corner", 0, "UR--"},
      {"Corner", 1, "U--L"},   {"Corner", 3, "-RD-"},   {"Tee", 0, "URD-"},
      {"Tee", 1, "UR-L"},      {"Cross", 2, "URDL"},    {"Cap", 1, "---L"},
      {"Cap", -1, "-R--"},  // a direction out of range reads modulo 4
  };
  int x = 0;
  for (const Case& c : cases) {
    QW_Pipe& pipe = Pipe(c.kind, x, 10, c.direction);
    // Three columns apart, no two pieces become neighbours.
    x += 3;
    Frame();
    EXPECT_EQ(Sides(pipe), c.open) << c.kind << " at " << c.direction;
  }
}

// One tap takes the middle piece from direction 0 to 3, which moves its holes 0 and 2 from up and
// down to right and left. The same piece is then fed from the side to show that the new links
// carry water as well.
TEST_F(PipesTest, AStraightPieceTurnedOnceJoinsItsSideNeighboursInsteadOfThoseAboveAndBelow) {
  QW_Pipe& top = Pipe("Straight", 1, 2);
  QW_Pipe& middle = Pipe("Straight", 1, 1);
  QW_Pipe& bottom = Pipe("Straight", 1, 0);
  QW_Pipe& left = Pipe("Corner", 0, 1, 0);  // open up and right: faces the middle
  QW_Pipe& right = Pipe("Straight", 2, 1, 1);
  Start(top);
  Frame(10);  // the water shown has run down
  EXPECT_TRUE(middle.isHaveStuff && bottom.isHaveStuff);
  EXPECT_FALSE(left.isHaveStuff || right.isHaveStuff);
  EXPECT_TRUE(Spouts(bottom, 2)) << "its open bottom leads nowhere";

  middle.Tap();  // direction 3: left and right
  EXPECT_EQ(middle.direction, 3);
  // No frame has run since the tap, so this also shows that the flow is worked out inside the tap.
  // The spouts below are checked only after a frame.
  EXPECT_FALSE(middle.isHaveStuff) << "the top's open bottom now faces a closed side";
  Frame();
  EXPECT_TRUE(Spouts(top, 2));
  EXPECT_FALSE(Spouts(bottom, 2)) << "an empty pipe spouts nothing";

  // Fed through the corner, whose right side now meets the straight piece's left.
  Start(left);
  // No tap follows the new source, so the flow is worked out by an explicit call.
  board->UpdatePipes();
  EXPECT_TRUE(middle.isHaveStuff && right.isHaveStuff);
  Frame(10);
  EXPECT_TRUE(Spouts(right, 1)) << "the right end faces an empty cell";
  EXPECT_TRUE(Spouts(left, 0)) << "the corner's top faces the edge";
}

// A side needs an open side opposite to pass water on. Being neighbours is not enough, so the feed
// spouts against the closed pipe just as it does against the empty cell on its left.
TEST_F(PipesTest, AnOpenSideFacingAClosedOneSpoutsUnlessItNeverShowsItsParticle) {
  QW_Pipe& feed = Pipe("Straight", 0, 0, 1);    // left and right
  QW_Pipe& closed = Pipe("Straight", 1, 0, 0);  // up and down: closed towards the feed
  Start(feed);
  Frame(10);
  EXPECT_TRUE(feed.isHaveStuff);
  EXPECT_FALSE(closed.isHaveStuff);
  EXPECT_TRUE(Spouts(feed, 1));
  EXPECT_TRUE(Spouts(feed, 3)) << "the left end faces no pipe at all";

  // The flag uses the same side number as the particle, here 3 for the left. Nothing is turned, so
  // UpdatePipes is called by hand to make it count, and the right spout must stay on.
  feed.isAlwaysDisableParticle[3] = true;
  board->UpdatePipes();
  Frame();
  EXPECT_TRUE(Spouts(feed, 1));
  EXPECT_FALSE(Spouts(feed, 3));
}

// The water reaches corner c both by way of the cross and by way of corner d. A walk that entered
// full pipes again would circle for ever, so returning at all is part of what is tested.
TEST_F(PipesTest, ALoopOfJoinedPipesFillsOnceAndTheFlowEnds) {
  // Four corners around a square, fed through a cross in the loop.
  QW_Pipe& a = Pipe("Corner", 0, 0, 0);  // up, right
  QW_Pipe& b = Pipe("Cross", 1, 0);
  QW_Pipe& c = Pipe("Corner", 1, 1, 2);  // down, left
  QW_Pipe& d = Pipe("Corner", 0, 1, 3);  // right, down
  Start(a);
  Frame(10);
  for (QW_Pipe* p : {&a, &b, &c, &d}) EXPECT_TRUE(p->isHaveStuff) << p->gameObject().name();
  EXPECT_TRUE(Spouts(b, 1) && Spouts(b, 2)) << "the cross's outer sides lead nowhere";
  EXPECT_FALSE(Spouts(a, 0) || Spouts(c, 3) || Spouts(d, 1)) << "joined sides never spout";
}

// ---- taps ----------------------------------------------------------------------------------

TEST_F(PipesTest, AFrozenPipeIgnoresTapsButItsHintIsStillDismissed) {
  // The sound sources and the button exist only so that their silence can be checked: a tap on a
  // frozen pipe must start neither.
  QW_SoundController& sounds = Sounds();
  Cast();
  QW_Pipe& pipe = Pipe("Straight", 0, 0);
  pipe.isFreezeDirection = true;
  ink::GameObject& hint = engine->CreateObject("Hint", &pipe.gameObject());
  pipe.tutorialObj = &hint;
  pipe.tutorialPrefsKey = "QW_Pipe_tutorial_test";
  // This reference reads as empty once the object is destroyed, so the hint's removal can be
  // checked without touching a dead pointer.
  ink::Ref<ink::GameObject> hintRef(&hint);
  Frame();

  // The tap goes in through the touch handler rather than Tap, which covers the wiring between
  // them.
  pipe.touchHandler->Touch({0, 0, 0});
  Frame();
  EXPECT_EQ(pipe.direction, 0);
  EXPECT_FALSE(sounds.trube->isPlaying());
  EXPECT_FALSE(board->buttonRotatePipe->isTweenActive());
  EXPECT_FALSE(hintRef);
  // The stored value is what keeps the hint away later, and it is written although the pipe did
  // not turn.
  EXPECT_EQ(ink::PrefsOf(*engine).GetInt("QW_Pipe_tutorial_test"), 1);
}

TEST_F(PipesTest, TheHintGoesOnTheFirstTapAndStaysAwayInLaterRuns) {
  // Both passes share one engine and its prefs, so the second pipe stands for a later run. It is
  // never tapped: its hint must go in the first frame because the key is already set. The offset
  // of three cells keeps the two pipes apart.
  for (int run = 0; run < 2; ++run) {
    QW_Pipe& pipe = Pipe("Corner", run * 3, 5);
    ink::GameObject& hint = engine->CreateObject("Hint", &pipe.gameObject());
    pipe.tutorialObj = &hint;
    pipe.tutorialPrefsKey = "QW_Pipe_tutorial_again";
    ink::Ref<ink::GameObject> hintRef(&hint);
    Frame();
    if (run == 0) {
      EXPECT_TRUE(hintRef);
      pipe.Tap();
      EXPECT_EQ(pipe.direction, 3);
      Frame();
    }
    EXPECT_FALSE(hintRef) << "run " << run;
  }
}

TEST_F(PipesTest, ATapWhileTheButtonIsDownStillTurnsAndSoundsButPressesOnce) {
  QW_SoundController& sounds = Sounds();
  Cast();
  QW_Pipe& pipe = Pipe("Corner", 0, 0);
  Frame();
  ink::TweenPosition& press = *board->buttonRotatePipe->tweenButton;

  pipe.Tap();
  EXPECT_TRUE(sounds.trube->isPlaying());
  EXPECT_TRUE(board->buttonRotatePipe->isTweenActive());
  // Two frames move the press past its start, which gives the later comparison a factor above
  // zero. A restart would drop it back below that value.
  Frame(2);
  const float pressed = press.tweenFactor();
  EXPECT_GT(pressed, 0);
  // Stopped by hand, so that isPlaying after the second tap can only come from that tap.
  sounds.trube->Stop();

  pipe.Tap();
  EXPECT_EQ(pipe.direction, 2);
  EXPECT_TRUE(sounds.trube->isPlaying());
  EXPECT_GE(press.tweenFactor(), pressed) << "the press was not restarted";
  // Thirty steps are one second, in which the press has to run to its end.
  Frame(30);
  EXPECT_FALSE(board->buttonRotatePipe->isTweenActive());
}

TEST_F(PipesTest, ATapTurnsTheModelAQuarterClockwiseTheShortWayRound) {
  QW_Pipe& pipe = Pipe("Corner", 0, 0, 0);
  Frame();
  pipe.Tap();  // 0 -> 3: 0 degrees to 270, a quarter clockwise
  // Direction 3 stands for 270 degrees. A plain tween from 0 to 270 would turn three quarters the
  // other way, so the difference between the ends is checked and not the end value alone.
  EXPECT_FLOAT_EQ(pipe.tweenRot->to.z - pipe.tweenRot->from.z, -90);
  Frame(15);
  // Angles are read back within a full circle, so a quarter clockwise from 0 reads as 270.
  EXPECT_NEAR(pipe.model->transform().localEulerAngles().z, 270, 0.5);
  pipe.Tap();
  // From direction 3 to 2, 270 degrees to 180, where no wrap is involved.
  EXPECT_FLOAT_EQ(pipe.tweenRot->to.z - pipe.tweenRot->from.z, -90);
}

// ---- the ends ------------------------------------------------------------------------------

TEST_F(PipesTest, TheDogsEndKillsTheDogOpensTheCageAndSwapsInTheRealHero) {
  QW_SoundController& sounds = Sounds();
  Cast();
  QW_Pipe& source = Pipe("Straight", 0, 1);
  QW_Pipe& turn = Pipe("Straight", 0, 0, 1);  // across: the water stops above it
  QW_PipeStuff_End& dogEnd = End(turn, QW_PipeStuff_End::Type::Dog);
  // This pipe stands apart and stays dry, so the cage can only be opened by the dog's death, not
  // by water at its own end.
  QW_Pipe& other = Pipe("Straight", 3, 0);
  QW_PipeStuff_End& cage = End(other, QW_PipeStuff_End::Type::GirlCat);
  Start(source);
  Frame();
  EXPECT_TRUE(board->fakePlayer->gameObject().activeSelf());
  EXPECT_FALSE(board->player->gameObject().activeSelf()) << "the real hero waits, hidden";

  // Direction 1 becomes 0, open up and down, and meets the source's open bottom. Everything below
  // is checked without another frame, so the whole outcome has to happen within the tap.
  turn.Tap();
  EXPECT_TRUE(board->dog->isDeath);
  EXPECT_FALSE(board->girlCat->isDeath);
  EXPECT_FALSE(cage.wallCollider->enabled());
  EXPECT_TRUE(cage.openTweens[0]->enabled());
  EXPECT_FALSE(board->fakePlayer->gameObject().activeSelf());
  EXPECT_TRUE(board->player->gameObject().activeSelf());
  EXPECT_TRUE(sounds.fireGun->isPlaying());
  EXPECT_EQ(dogEnd.wallRenderers[0]->sharedMaterial(), board->wallMaterial);
  EXPECT_TRUE(dogEnd.bigParticle->activeSelf());
  EXPECT_TRUE(services->reports.empty()) << "the hero still has to reach the girl cat";
}

TEST_F(PipesTest, TheGirlCatsEndLosesTheLevel) {
  Cast();
  QW_Pipe& source = Pipe("Straight", 0, 1);
  QW_Pipe& turn = Pipe("Straight", 0, 0, 1);
  End(turn, QW_PipeStuff_End::Type::GirlCat);
  Start(source);
  Frame();
  turn.Tap();
  EXPECT_TRUE(board->girlCat->isDeath);
  EXPECT_FALSE(board->dog->isDeath);
  // Exactly one report, and a fatal check, because the next line reads the first entry.
  ASSERT_EQ(services->reports.size(), 1u);
  EXPECT_EQ(services->reports[0].type, QW_GameOver_GameOverType::Lose_GirlCatDeath);
  EXPECT_TRUE(board->fakePlayer->gameObject().activeSelf());
}

TEST_F(PipesTest, ABoardWhoseWaterReachesAnEndAtLoadSaysSo) {
  // Capturing starts before the frame, since the message comes while the board starts up. The
  // source and the end share one pipe, so the water arrives without a tap.
  ink::LogCapture log;
  Cast();
  QW_Pipe& pipe = Pipe("Straight", 0, 0);
  End(pipe, QW_PipeStuff_End::Type::Dog);
  Start(pipe);
  Frame();
  EXPECT_TRUE(log.ContainsPart("before any tap; the board is decided at load"))
      << ::testing::PrintToString(log.Texts());
  EXPECT_TRUE(board->player->gameObject().activeSelf()) << "the hero is let in, as the dog died";
}

// ---- the level -----------------------------------------------------------------------------

TEST_F(PipesTest, TheBoardsFirstFrameSwitchesTouchRoutingOn) {
  // A drawing level left before its physics started leaves routing off.
  auto& raycaster = engine->CreateObject("Raycaster").AddComponent<QW_Raycaster>();
  raycaster.SetEnabled(false);
  // The board finds the raycaster through the services, so it has to be there before the first
  // frame.
  services->raycaster = &raycaster;
  Pipe("Corner", 0, 0);
  Frame();
  EXPECT_TRUE(raycaster.enabled());
}

// isHaveStuff is the computed flow and changes at once, while isShownFull and the material follow
// as the water runs. Filling takes frames, pipe after pipe, but emptying shows on the next frame.
TEST_F(PipesTest, TheFlowIsComputedAtOnceAndTheWaterShownRunsAlongThePipes) {
  QW_Pipe& a = Pipe("Straight", 0, 3);
  QW_Pipe& b = Pipe("Straight", 0, 2, 1);  // across: the water stops above it
  QW_Pipe& c = Pipe("Straight", 0, 1);
  QW_Pipe& d = Pipe("Straight", 0, 0);
  Start(a);
  Frame(10);
  EXPECT_TRUE(a.isShownFull());
  EXPECT_EQ(a.renderer->sharedMaterial(), board->fullPipeMaterial);
  EXPECT_EQ(b.renderer->sharedMaterial(), board->emptyPipeMaterial);

  b.Tap();
  EXPECT_TRUE(b.isHaveStuff && c.isHaveStuff && d.isHaveStuff) << "within the tap";
  Frame();
  // Recomputing the flow must not restart the show for pipes that were full before, or the water
  // would run in again from the source at every tap.
  EXPECT_TRUE(a.isShownFull()) << "a pipe that stays full keeps showing it";
  EXPECT_FALSE(d.isShownFull()) << "the water has not run down yet";
  Frame(15);
  for (QW_Pipe* p : {&b, &c, &d}) {
    EXPECT_TRUE(p->isShownFull()) << p->gameObject().name();
    EXPECT_EQ(p->renderer->sharedMaterial(), board->fullPipeMaterial);
  }

  b.Tap();  // across again
  Frame();
  EXPECT_FALSE(c.isShownFull()) << "emptied pipes show it at once";
  EXPECT_EQ(c.renderer->sharedMaterial(), board->emptyPipeMaterial);
}

TEST_F(PipesTest, APipeWithTooFewSidesSaysWhichAndCountsTheMissingOnesClosed) {
  ink::LogCapture log;
  QW_Pipe& feed = Pipe("Straight", 0, 1);
  QW_Pipe& broken = Pipe("Straight", 0, 0);
  // Shortened before the first frame, when the check of the data runs. Hole 0 is still there, so
  // at direction 0 the pipe takes water from above, while hole 2, open in the template, now counts
  // as closed.
  broken.holes = {true};  // open up only
  broken.particles.clear();
  Start(feed);
  Frame();
  EXPECT_TRUE(broken.isHaveStuff);
  EXPECT_TRUE(log.ContainsPart("holes has 1 entries, not 4"))
      << ::testing::PrintToString(log.Texts());
  EXPECT_TRUE(log.ContainsPart(broken.gameObject().Path()));
  EXPECT_FALSE(broken.IsOpenTowards(2));
}

// ---- the shipped boards ----------------------------------------------------------------------

TEST_F(PipesTest, ShippedBoardsLoadCleanAndTheirNeighboursAgreeWithTheSideTable) {
  const std::filesystem::path folder = AssetsRoot() / "Levels/Pipes";
  int boards = 0;
  // The walk ends at the first missing number, so a gap would hide the boards behind it. The
  // minimum count at the end catches a folder that is missing or cut short.
  for (int n = 1; std::filesystem::exists(folder / ("Level" + std::to_string(n) + ".json")); ++n) {
    ink::DataErrors errors;
    ink::InstantiateOptions options;
    options.errors = &errors;
    const std::string path = "Levels/Pipes/Level" + std::to_string(n);
    ink::GameObject* level = ink::Instantiate(*engine, path, nullptr, options);
    ASSERT_TRUE(level) << path;
    EXPECT_TRUE(errors.empty()) << path << ": " << ::testing::PrintToString(errors.Texts());
    auto* pipes = level->GetComponent<QW_LevelWithPipes>();
    ASSERT_TRUE(pipes) << path;
    std::map<std::pair<int, int>, QW_Pipe*> at;
    // All cells are entered before any neighbour is checked, since a pipe may come earlier in the
    // list than those beside it.
    for (const ink::Ref<QW_Pipe>& p : pipes->pipes) at[{p->pos[0], p->pos[1]}] = p.get();
    for (const ink::Ref<QW_Pipe>& p : pipes->pipes) {
      for (int side = 0; side < 4; ++side) {
        const auto [dx, dy] = QW_LevelWithPipes::_directionsForNeighbors[side];
        auto it = at.find({p->pos[0] + dx, p->pos[1] + dy});
        // Checks both ways: a link must lead to the pipe in that cell, and a side with no pipe
        // there must have no link.
        EXPECT_EQ(p->neighbors[side].get(), it == at.end() ? nullptr : it->second)
            << path << " " << p->gameObject().name() << " side " << side;
      }
    }
    EXPECT_TRUE(pipes->player && pipes->fakePlayer && pipes->dog && pipes->girlCat &&
                pipes->buttonRotatePipe && !pipes->pipeStuffStarts.empty() &&
                pipes->pipeStuffEnds.size() == 2)
        << path;
    // Removed at once, so the loaded boards do not pile up. No frame runs in between, so this test
    // covers loading only.
    engine->DestroyImmediate(*level);
    ++boards;
  }
  EXPECT_GE(boards, 10);
}

}  // namespace
}  // namespace inkpaw::test
