#pragma once
// Multicast events: a list of handlers with subscribe and unsubscribe.
//
// The list is copied on write, so a handler list handed on earlier (Snapshot, or the one an
// Invoke is walking) is not changed by later subscriptions or unsubscriptions. A handler may be
// bound to an owner object; it is skipped and dropped once that owner is destroyed.
// Use as a static member for process-wide events (`OnSomethingChanged_Static`) or as a plain
// member for per-object events.

#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

#include "platform/core/object.h"

namespace ink {

struct Subscription {
  uint64_t id = 0;
  explicit operator bool() const { return id != 0; }
};

template <class... Args>
class Event {
 public:
  using Handler = std::function<void(Args...)>;
  struct Entry {
    uint64_t id;
    Handler fn;
    std::weak_ptr<LifeToken> owner;
    bool owned;
  };
  using List = std::shared_ptr<const std::vector<Entry>>;

  Subscription Subscribe(Handler fn) { return Add(std::move(fn), {}, false); }
  Subscription Subscribe(const Object& owner, Handler fn) {
    return Add(std::move(fn), owner.lifeToken(), true);
  }

  void Unsubscribe(Subscription& s) {
    if (!s) return;
    Rewrite([&](std::vector<Entry>& v) {
      std::erase_if(v, [&](const Entry& e) { return e.id == s.id; });
    });
    s.id = 0;
  }
  // Removes every handler bound to this owner.
  void UnsubscribeAll(const Object& owner) {
    auto token = owner.lifeToken();
    Rewrite([&](std::vector<Entry>& v) {
      std::erase_if(v, [&](const Entry& e) { return e.owned && e.owner.lock() == token; });
    });
  }
  void Clear() { list_.reset(); }

  bool empty() const { return !list_ || list_->empty(); }
  size_t size() const { return list_ ? list_->size() : 0; }

  List Snapshot() const { return list_; }
  static void InvokeList(const List& list, Args... args) {
    if (!list) return;
    for (const Entry& e : *list) {
      if (e.owned) {
        auto t = e.owner.lock();
        if (!t || !t->alive) continue;
      }
      e.fn(args...);
    }
  }
  void Invoke(Args... args) const {
    List snapshot = list_;
    InvokeList(snapshot, args...);
  }
  void operator()(Args... args) const { Invoke(args...); }

 private:
  Subscription Add(Handler fn, std::weak_ptr<LifeToken> owner, bool owned) {
    static uint64_t next = 0;  // ids only need to be unique; shared by all events of a signature
    uint64_t id = ++next;
    Rewrite([&](std::vector<Entry>& v) {
      // Drop handlers whose owner died while we are copying anyway.
      std::erase_if(v, [](const Entry& e) {
        if (!e.owned) return false;
        auto t = e.owner.lock();
        return !t || !t->alive;
      });
      v.push_back(Entry{id, std::move(fn), std::move(owner), owned});
    });
    return Subscription{id};
  }
  template <class F>
  void Rewrite(F&& change) {
    auto copy = list_ ? std::make_shared<std::vector<Entry>>(*list_)
                      : std::make_shared<std::vector<Entry>>();
    change(*copy);
    list_ = std::move(copy);
  }

  List list_;
};

}  // namespace ink
