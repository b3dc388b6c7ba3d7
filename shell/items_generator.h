#pragma once
// SimpleItemsGenerator fills a UI list with copies of one item template: it creates the copies
// under a parent, keeps them in order, hands each to the list's lock settings, lets a subclass
// initialise it, and enables the grid that lays the copies out. Subclasses (the levels list's
// tiles, the shop's skins) decide how many items to make and what each shows.
//
// Generation is the timed routine Generate_Cor(count, startFramesDelay):
//   1. wait for the end of the frame startFramesDelay times;
//   2. forget the items of the last generation (they are not destroyed);
//   3. for each index i: create the copy under objectsParent (named "<template root> <i>"),
//      hand it to lockItemsList, CustomInit(i, copy), adsGenerator->TrySpawnAds(i, *this); only
//      when spawnPerFrame is 1 or -1, after the first item the grid is enabled and the rest wait
//      for the end of the frame;
//   4. enable the grid.
// A routine runs at once up to its first wait, so with startFramesDelay 0 and any other
// spawnPerFrame every item exists when Generate() returns.
//
// The generator knows lock items only as SIG_LockItemsList, declared here; the economy's
// LockItemsList is the implementation. SIG_AdsGenerator is the hook for advert items between
// list items; it places none in this game.

#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "platform/core/component.h"
#include "platform/core/game_object.h"
#include "platform/core/ref.h"
#include "platform/core/routine.h"

namespace ink {
class Grid;
class Template;
}  // namespace ink

namespace inkpaw {

class SimpleDebuger;
class SimpleItemsGenerator;

// The lock settings of a generated list, as the generator sees them.
class SIG_LockItemsList : public ink::Component {
  INK_COMPONENT(SIG_LockItemsList, ink::Component)

 public:
  // Applies the list's entry `index` to the first lock item found in `item` or below it,
  // inactive ones included. An item holding no lock item is left alone.
  virtual void SetLockItemOf(int index, ink::GameObject& item) = 0;
};

// Places advert items between list items; this game places none.
class SIG_AdsGenerator : public ink::Component {
  INK_COMPONENT(SIG_AdsGenerator, ink::Component)

 public:
  // Called after each item the generator creates.
  virtual void TrySpawnAds(int /*index*/, SimpleItemsGenerator& /*generator*/) {}
  // Initialises an advert item; the generator does not call it.
  virtual void InitCustomAds(int /*index*/, ink::GameObject& /*item*/) {}
};

class SimpleItemsGenerator : public ink::Component {
  INK_COMPONENT(SimpleItemsGenerator, ink::Component)

 public:
  bool isGenerateOnStart = false;
  int startFramesDelay = 0;                 // frame ends to wait before creating items
  std::string itemTemplate;                 // resource path of the item template
  ink::Ref<ink::GameObject> objectsParent;  // the generator's own object when empty
  int spawnPerFrame = 0;                    // 1 or -1: the items after the first wait a frame
  std::vector<ink::Ref<ink::GameObject>> itemObjectsList;  // the last generation, in order
  ink::Ref<SIG_LockItemsList> lockItemsList;
  ink::Ref<ink::Grid> grid;  // lays out the items; enabled when they are created
  ink::Ref<SIG_AdsGenerator> adsGenerator;
  ink::Ref<SimpleDebuger> simpleDebuger;  // where subclasses write their error lines

  // The first frame; the base generates when isGenerateOnStart is set.
  virtual void OnStart();
  // Starts the generation; the base creates no items.
  virtual void Generate();
  // The generation routine (see the top of this file).
  virtual ink::Routine Generate_Cor(int count, int framesDelay);
  // Called once for each created item, with its index from 0.
  virtual void CustomInit(int /*index*/, ink::GameObject& /*item*/) {}

  // Switches the grid on and lays the items out now.
  void EnableGrid();

  void Start() override { OnStart(); }

 protected:
  // An error line through simpleDebuger, or straight to the log when there is none.
  void LogError(std::string_view text);

 private:
  ink::GameObject* CreateItem(int index);

  std::shared_ptr<const ink::Template> _template;
  std::string _templatePath;  // what _template was loaded from
};

}  // namespace inkpaw
