// Multicast events: subscriptions, snapshots, changes during a call, owner-bound handlers.

#include "platform/core/event.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/core/engine.h"

namespace ink {
namespace {

TEST(EventTest, SubscribersRunInOrderUntilUnsubscribed) {
  Event<int> event;
  std::vector<std::string> got;
  Subscription a = event.Subscribe([&](int v) { got.push_back("a" + std::to_string(v)); });
  Subscription b = event.Subscribe([&](int v) { got.push_back("b" + std::to_string(v)); });
  event(1);
  event.Unsubscribe(a);
  // Unsubscribe empties the handle passed to it, so the second call gets an empty handle and must
  // leave b's subscription alone.
  EXPECT_FALSE(a);
  event.Unsubscribe(a);  // twice is harmless
  event.Invoke(2);
  EXPECT_EQ(got, (std::vector<std::string>{"a1", "b1", "b2"}));
  EXPECT_EQ(event.size(), 1u);

  event.Clear();
  EXPECT_TRUE(event.empty());
  event(3);
  EXPECT_EQ(got.size(), 3u);
  EXPECT_TRUE(b);  // the handle itself is untouched by Clear
}

TEST(EventTest, SnapshotIsNotChangedByLaterSubscriptions) {
  Event<> event;
  int first = 0, second = 0;
  Subscription s = event.Subscribe([&] { ++first; });
  Event<>::List before = event.Snapshot();
  event.Subscribe([&] { ++second; });
  // The snapshot still holds the first handler and the live list now holds just the second, so
  // each call below must raise a different counter.
  event.Unsubscribe(s);

  Event<>::InvokeList(before);
  EXPECT_EQ(first, 1);
  EXPECT_EQ(second, 0);
  event();
  EXPECT_EQ(first, 1);
  EXPECT_EQ(second, 1);
}

TEST(EventTest, ChangesDuringACallTakeEffectFromTheNextCall) {
  Event<> event;
  std::vector<std::string> got;
  // Both handles are declared before the handlers because the first handler captures them by
  // reference and reads them when it runs.
  Subscription self, later;
  self = event.Subscribe([&] {
    got.push_back("self");
    event.Unsubscribe(self);
    // A call goes over the list as it stood at its start, so "later" still runs this time and
    // "added" waits for the next call.
    event.Unsubscribe(later);
    event.Subscribe([&] { got.push_back("added"); });
  });
  later = event.Subscribe([&] { got.push_back("later"); });
  event();
  EXPECT_EQ(got, (std::vector<std::string>{"self", "later"}));
  got.clear();
  event();
  EXPECT_EQ(got, (std::vector<std::string>{"added"}));
}

TEST(EventTest, OwnerBoundHandlersStopWithTheirOwner) {
  Engine engine;
  GameObject& owner = engine.CreateObject("owner");
  GameObject& other = engine.CreateObject("other");
  Event<int> event;
  int owned = 0, unowned = 0, otherCalls = 0;
  event.Subscribe(owner, [&](int v) { owned += v; });
  event.Subscribe(other, [&](int v) { otherCalls += v; });
  event.Subscribe([&](int v) { unowned += v; });
  event(1);

  engine.DestroyImmediate(owner);
  // The dead owner's handler is skipped, so owned keeps the 1 from the first call while the other
  // two sums reach 1 + 1 = 2.
  event(1);
  EXPECT_EQ(owned, 1);
  EXPECT_EQ(unowned, 2);
  EXPECT_EQ(otherCalls, 2);

  event.Subscribe([](int) {});  // a rewrite drops the dead owner's handler
  // Four handlers were subscribed in all; without the dead owner's, three remain.
  EXPECT_EQ(event.size(), 3u);

  event.UnsubscribeAll(other);
  event(1);
  EXPECT_EQ(otherCalls, 2);
  EXPECT_EQ(unowned, 3);
}

}  // namespace
}  // namespace ink
