/*
 * Builds list items in a coroutine: Generate starts Generate_Cor, which takes each copy from
 * CreateItem, passes it to the lock list, the subclass hook and the advert hook, and at the end
 * switches the grid on. The loaded template is kept between items and generations. A failed
 * creation is logged and ends the loop.
 */
#include "shell/items_generator.h"

#include <string>

#include "platform/core/engine.h"
#include "platform/core/log.h"
#include "platform/data/reflect.h"
#include "platform/data/resources.h"
#include "platform/data/template.h"
#include "platform/ui/layout.h"
#include "shell/resources_loader.h"
#include "shell/simple_debuger.h"

namespace inkpaw {

void SimpleItemsGenerator::OnStart() {
  if (isGenerateOnStart) Generate();
}

void SimpleItemsGenerator::Generate() {
  // With a count of 0 the routine just waits, clears the list and enables the grid; a subclass
  // passes its own count.
  StartCoroutine(Generate_Cor(0, startFramesDelay));
}

ink::Routine SimpleItemsGenerator::Generate_Cor(int count, int framesDelay) {
  for (int wait = 0; wait < framesDelay; ++wait) co_await ink::EndOfFrame();
  // This comes after the wait, so the list still holds the previous generation during the delay.
  itemObjectsList.clear();
  for (int i = 0; i < count; ++i) {
    ink::GameObject* item = CreateItem(i);
    // The next index would use the same template, so the loop stops; the grid is still enabled for
    // the items already made.
    if (!item) break;  // CreateItem has said why
    itemObjectsList.emplace_back(item);
    if (SIG_LockItemsList* locks = lockItemsList.get()) locks->SetLockItemOf(i, *item);
    CustomInit(i, *item);
    if (SIG_AdsGenerator* ads = adsGenerator.get()) ads->TrySpawnAds(i, *this);
    // Only the first item triggers this wait. With a count of 5, one item is laid out a frame
    // early and the other four follow together.
    if (i == 0 && (spawnPerFrame == 1 || spawnPerFrame == -1)) {
      EnableGrid();
      co_await ink::EndOfFrame();
    }
  }
  EnableGrid();
}

// A copy of the item template under the parent; nullptr, with an error naming the template and
// the generator, when the template cannot be had.
ink::GameObject* SimpleItemsGenerator::CreateItem(int index) {
  // A lookup happens only for the first item or after itemTemplate has changed; otherwise the kept
  // template serves every index.
  if (!_template || _templatePath != itemTemplate) {
    ink::Resources::TemplateLookup lookup = ResourcesLoader::FindTemplate(engine(), itemTemplate);
    if (!lookup.tmpl) {
      ink::Log::Error("SimpleItemsGenerator on \"" + gameObject().Path() +
                      "\": cannot load the item template \"" + itemTemplate +
                      "\": " + lookup.error.text());
      return nullptr;
    }
    // Template and path change together and only after a successful lookup, so the path always
    // tells where the kept template came from, and a failed load is tried again on the next call.
    _template = lookup.tmpl;
    _templatePath = itemTemplate;
  }
  ink::GameObject* parent = objectsParent ? objectsParent.get() : &gameObject();
  ink::GameObject* item = ink::Instantiate(engine(), *_template, parent);
  if (!item) {
    ink::Log::Error("SimpleItemsGenerator on \"" + gameObject().Path() + "\": the template \"" +
                    itemTemplate + "\" holds no object");
    return nullptr;
  }
  // A copy named "Tile" with index 2 becomes "Tile 2".
  item->SetName(item->name() + " " + std::to_string(index));
  return item;
}

void SimpleItemsGenerator::EnableGrid() {
  ink::Grid* layout = grid.get();
  if (!layout) return;
  layout->SetEnabled(true);
  layout->Reposition();
}

void SimpleItemsGenerator::LogError(std::string_view text) {
  if (SimpleDebuger* debuger = simpleDebuger.get()) {
    debuger->LogError(text);
  } else {
    ink::Log::Error(text);
  }
}

INK_REFLECT(SimpleItemsGenerator) {
  type.Field("isGenerateOnStart", &SimpleItemsGenerator::isGenerateOnStart)
      .Field("startFramesDelay", &SimpleItemsGenerator::startFramesDelay)
      .Field("itemTemplate", &SimpleItemsGenerator::itemTemplate)
      .Field("objectsParent", &SimpleItemsGenerator::objectsParent)
      .Field("spawnPerFrame", &SimpleItemsGenerator::spawnPerFrame)
      .Field("lockItemsList", &SimpleItemsGenerator::lockItemsList)
      .Field("grid", &SimpleItemsGenerator::grid)
      .Field("adsGenerator", &SimpleItemsGenerator::adsGenerator)
      .Field("simpleDebuger", &SimpleItemsGenerator::simpleDebuger);
  type.Method("Generate", &SimpleItemsGenerator::Generate);
}

INK_REFLECT(SIG_LockItemsList) {}

INK_REFLECT(SIG_AdsGenerator) {}

}  // namespace inkpaw
