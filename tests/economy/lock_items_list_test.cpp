// The lock settings of a generated list: the item list generator hands each item it creates to
// the list's LockItemsList, which applies entry i to the first lock item of item i (inactive
// ones included); items past the list's end and items without a lock item are left alone.

#include <gtest/gtest.h>

#include <vector>

#include "economy/lock_item.h"
#include "tests/game/game_fixture.h"
#include "tests/shell/counted_generator.h"

namespace inkpaw::test {
namespace {

class LockItemsListTest : public GameTest {
 protected:
  CountedGenerator& MakeList(const char* itemTemplate, int count) {
    ink::GameObject& o = engine->CreateObject("Skins");
    locks = &o.AddComponent<LockItemsList>();
    locks->list = {{.isLockOnStart = true, .typeLock = TypeOfLock::Money, .price = 150},
                   {.isLockOnStart = true, .typeLock = TypeOfLock::Crystals, .price = 300}};
    auto& g = o.AddComponent<CountedGenerator>();
    g.itemTemplate = itemTemplate;
    g.count = count;
    g.lockItemsList = locks;
    return g;
  }
  static LockItem* LockOf(const ink::Ref<ink::GameObject>& item) {
    return item->GetComponentInChildren<LockItem>(true);
  }

  LockItemsList* locks = nullptr;
};

TEST_F(LockItemsListTest, EachEntryGoesToTheLockItemOfItsItem) {
  CountedGenerator& g = MakeList("Lists/Skin", 3);
  g.Generate();
  ASSERT_EQ(g.itemObjectsList.size(), 3u);
  struct Row {
    TypeOfLock type;
    int price;
  };
  const std::vector<Row> expected = {
      {TypeOfLock::Money, 150}, {TypeOfLock::Crystals, 300}, {TypeOfLock::ADS, 100}};
  for (size_t i = 0; i < expected.size(); ++i) {
    SCOPED_TRACE(i);
    LockItem* lock = LockOf(g.itemObjectsList[i]);
    ASSERT_NE(lock, nullptr);
    EXPECT_EQ(lock->typeLock, expected[i].type);
    EXPECT_EQ(lock->price, expected[i].price);
  }
  // The default target takes an entry the same way; an index outside the list changes nothing.
  locks->lockitem = LockOf(g.itemObjectsList[2]);
  locks->SetLockItem(2, true);
  EXPECT_EQ(locks->lockitem->price, 100);
  locks->SetLockItem(0, true);
  EXPECT_EQ(locks->lockitem->price, 150);
}

TEST_F(LockItemsListTest, ItemsWithoutALockItemAreMadeAllTheSame) {
  CountedGenerator& g = MakeList("Lists/Plain", 3);
  g.Generate();
  EXPECT_EQ(g.itemObjectsList.size(), 3u);
  EXPECT_EQ(g.inits, (std::vector<int>{0, 1, 2}));
}

}  // namespace
}  // namespace inkpaw::test
