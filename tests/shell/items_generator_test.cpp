// The item list generator: how many items exist when Generate() returns and after the frames
// that follow, for each pause and delay; their order, names and initialisation; the grid; a
// missing template; and the prefixing debug logger.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/core/log.h"
#include "platform/data/reflect.h"
#include "platform/ui/layout.h"
#include "shell/items_generator.h"
#include "shell/simple_debuger.h"
#include "tests/shell/counted_generator.h"
#include "tests/shell/shell_fixture.h"

namespace inkpaw::test {

// Drives a list generator frame by frame and checks how many items are listed at each step, then
// their names, indexes and places in the grid. CountedGenerator supplies the number of items and
// records each initialisation, while SIGTest_Ads records each index passed to the advert hook.
// MakeGenerator wires both to a parent object and a grid that starts switched off. The last test
// leaves the generator aside and checks the debug logger's prefix and switch.
INK_REFLECT(CountedGenerator) {}

// The advert hook, told of each item.
class SIGTest_Ads : public SIG_AdsGenerator {
  INK_COMPONENT(SIGTest_Ads, SIG_AdsGenerator)

 public:
  std::vector<int> told;
  void TrySpawnAds(int index, SimpleItemsGenerator&) override { told.push_back(index); }
};
INK_REFLECT(SIGTest_Ads) {}

namespace {

class ItemsGeneratorTest : public ShellTest {
 protected:
  // Builds a list object with an "Items" child that receives the items. The component is live
  // already, but nothing is generated until a test calls Generate(), so the fields can still be
  // changed.
  CountedGenerator& MakeGenerator(int count, int spawnPerFrame, int delay) {
    ink::GameObject& o = engine->CreateObject("List " + std::to_string(++made_));
    auto& g = o.AddComponent<CountedGenerator>();
    g.count = count;
    g.spawnPerFrame = spawnPerFrame;
    g.startFramesDelay = delay;
    g.itemTemplate = "Items/Item";
    ink::GameObject& parent = engine->CreateObject("Items", &o);
    g.objectsParent = &parent;
    ink::Grid& grid = parent.AddComponent<ink::Grid>();
    grid.cellWidth = grid.cellHeight = 60;
    grid.maxPerLine = 5;
    // Starts off so that the tests can see the generator switch it on.
    grid.SetEnabled(false);
    g.grid = &grid;
    g.adsGenerator = &o.AddComponent<SIGTest_Ads>();
    return g;
  }
  static std::vector<std::string> Names(const SimpleItemsGenerator& g) {
    std::vector<std::string> names;
    // A listed item may have been destroyed, leaving an empty reference; it shows as "<gone>"
    // instead of being dereferenced.
    for (const auto& item : g.itemObjectsList) names.push_back(item ? item->name() : "<gone>");
    return names;
  }
  static std::vector<int> Indexes(int count) {
    std::vector<int> out;
    for (int i = 0; i < count; ++i) out.push_back(i);
    return out;
  }

  // Numbers the list objects from 1 in each test, since each test has its own fixture object. The
  // missing-template test relies on this for the name "List 1".
  int made_ = 0;
};

TEST_F(ItemsGeneratorTest, ItemsExistAtOnceUnlessThePauseOrTheDelayHoldsThem) {
  struct Case {
    const char* what;
    int count, spawnPerFrame, delay;
    std::vector<size_t> items;  // right after Generate(), then after each frame
  };
  // With 1 and -1 the count goes from 1 to 25 within one frame, so the pause lasts only to the end
  // of the current frame and does not space the items out over 25 frames.
  const std::vector<Case> cases = {
      {"spawnPerFrame 10: all 25 at once", 25, 10, 0, {25, 25}},
      {"spawnPerFrame 0: all at once", 25, 0, 0, {25}},
      {"spawnPerFrame 1: the first now, the rest at the frame's end", 25, 1, 0, {1, 25, 25}},
      {"spawnPerFrame -1 pauses the same way", 25, -1, 0, {1, 25}},
      {"startFramesDelay 2: nothing before two frame ends", 25, 10, 2, {0, 0, 25, 25}},
      {"count 0", 0, 10, 0, {0, 0}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    CountedGenerator& g = MakeGenerator(c.count, c.spawnPerFrame, c.delay);
    ink::Grid* grid = g.grid.get();
    g.Generate();
    // Step 0 looks at the state before any frame. With a delay of 2 the grid is therefore off at
    // steps 0 and 1 and on at steps 2 and 3.
    for (size_t step = 0; step < c.items.size(); ++step) {
      if (step > 0) Frame();
      EXPECT_EQ(g.itemObjectsList.size(), c.items[step]) << "after " << step << " frames";
      // The grid is on from the first item (for count 0, at once) once the delay has passed.
      EXPECT_EQ(grid->enabled(), static_cast<int>(step) >= c.delay);
    }
    EXPECT_EQ(g.inits, Indexes(c.count));
    EXPECT_EQ(static_cast<SIGTest_Ads*>(g.adsGenerator.get())->told, Indexes(c.count));
    // An empty list has no first or last item and no item 7, so the checks below would read out of
    // range.
    if (c.count == 0) continue;
    EXPECT_EQ(Names(g).front(), "Item 0");
    EXPECT_EQ(Names(g).back(), "Item " + std::to_string(c.count - 1));
    // Item 7 sits in the second row, third column.
    const ink::Vector3 at = g.itemObjectsList[7]->transform().localPosition();
    // With five cells of 60 to a line, 7 % 5 = 2 gives x = 2 * 60 = 120, and 7 / 5 = 1 gives y =
    // -60, as rows grow downwards.
    EXPECT_FLOAT_EQ(at.x, 120);
    EXPECT_FLOAT_EQ(at.y, -60);
  }
}

TEST_F(ItemsGeneratorTest, ADelayedGenerationKeepsTheLastItemsListedUntilItRuns) {
  CountedGenerator& g = MakeGenerator(3, 0, 0);
  g.Generate();
  ASSERT_EQ(g.itemObjectsList.size(), 3u);
  const std::vector<std::string> first = Names(g);
  g.startFramesDelay = 2;
  g.count = 4;
  g.Generate();
  Frame();
  // One of the two frame ends has passed, and the old list must still be whole: it is replaced
  // when the generation runs, not when it is asked for.
  EXPECT_EQ(Names(g), first);
  Frame();
  EXPECT_EQ(g.itemObjectsList.size(), 4u);
  // The earlier items are forgotten, not destroyed.
  EXPECT_EQ(g.objectsParent->children().size(), 7u);
}

TEST_F(ItemsGeneratorTest, TheBaseGeneratesNothingAndAMissingTemplateIsNamed) {
  ink::LogCapture log;
  // Staged so that isGenerateOnStart is already set when the object wakes.
  ink::GameObject& o = engine->CreateStaged("Base");
  auto& base = o.AddComponent<SimpleItemsGenerator>();
  base.isGenerateOnStart = true;
  base.itemTemplate = "Items/Item";
  o.SetParent(nullptr);
  Frame();  // generates on its first frame: no items, and none under its own object
  EXPECT_TRUE(base.itemObjectsList.empty());
  EXPECT_TRUE(o.children().empty());

  CountedGenerator& g = MakeGenerator(5, 0, 0);
  g.itemTemplate = "Items/Nope";
  g.Generate();
  EXPECT_TRUE(g.itemObjectsList.empty());
  // The grid is switched on even though no item could be made.
  EXPECT_TRUE(g.grid->enabled());
  EXPECT_TRUE(log.ContainsPart(
      "SimpleItemsGenerator on \"List 1\": cannot load the item template \"Items/Nope\""));
}

TEST_F(ItemsGeneratorTest, TheDebugLoggerPrefixesItsLinesOnlyWhileSwitchedOn) {
  ink::LogCapture log;
  auto& debuger = engine->CreateObject("Debuger").AddComponent<SimpleDebuger>();
  // While switched off, even errors are dropped.
  debuger.LogError("quiet");
  EXPECT_TRUE(log.lines().empty());
  debuger.isDebugLog = true;
  debuger.Log("one");
  debuger.debugPrefix = "Shop: ";
  debuger.LogWarning("two");
  debuger.LogError("three");
  // "SD: " is the prefix the component starts with; the change to debugPrefix applies from the
  // next line on.
  EXPECT_TRUE(log.Contains(ink::LogLevel::Info, "SD: one"));
  EXPECT_TRUE(log.Contains(ink::LogLevel::Warning, "Shop: two"));
  EXPECT_TRUE(log.Contains(ink::LogLevel::Error, "Shop: three"));
}

}  // namespace
}  // namespace inkpaw::test
