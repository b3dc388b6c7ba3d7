/*
 * Turns a resource path into an object in the scene. Load finds the template through
 * ResourcesLoader, instantiates it under objectParent, then adjusts the new root according to two
 * switches: custom transform values first, side anchors second. Start is a second way into the
 * same Load. The component keeps no reference to what it made, so the returned pointer is a
 * caller's only handle from here.
 */
#include "shell/object_loader.h"

#include "platform/core/engine.h"
#include "platform/core/log.h"
#include "platform/core/transform.h"
#include "platform/data/engine_data.h"
#include "platform/data/reflect.h"
#include "platform/data/resources.h"
#include "platform/data/template.h"
#include "platform/ui/widget.h"
#include "shell/resources_loader.h"

namespace inkpaw {

INK_REFLECT(SimpleObjectLoader) {
  type.Field("path", &SimpleObjectLoader::path);
  type.Field("objectParent", &SimpleObjectLoader::objectParent);
  type.Field("isLoadOnStart", &SimpleObjectLoader::isLoadOnStart);
  type.Field("isUseCustomTransformSettings", &SimpleObjectLoader::isUseCustomTransformSettings);
  type.Field("localPos", &SimpleObjectLoader::localPos);
  type.Field("localRot", &SimpleObjectLoader::localRot);
  type.Field("localScale", &SimpleObjectLoader::localScale);
  type.Field("isTryAnchor", &SimpleObjectLoader::isTryAnchor);
}

void SimpleObjectLoader::Start() {
  // The returned object is dropped here. Load is virtual, so a subclass's override runs on this
  // path as well.
  if (isLoadOnStart) Load();
}

ink::GameObject* SimpleObjectLoader::Load() {
  ink::Resources::TemplateLookup lookup = ResourcesLoader::FindTemplate(engine(), path);
  if (!lookup.tmpl) {
    ink::Log::Error("SimpleObjectLoader on \"" + gameObject().Path() +
                    "\": cannot load the object template \"" + path + "\": " + lookup.error.text());
    return nullptr;
  }
  // May be null: the object is then created without a parent, and the anchoring step below is
  // skipped because there is no rectangle to stretch over.
  ink::GameObject* parent = objectParent.get();
  ink::GameObject* created = ink::Instantiate(engine(), *lookup.tmpl, parent);
  if (!created) {
    ink::Log::Error("SimpleObjectLoader on \"" + gameObject().Path() + "\": the template \"" +
                    path + "\" holds no object");
    return nullptr;
  }
  if (isUseCustomTransformSettings) ApplyTransform(*created);
  if (isTryAnchor && parent) Anchor(*created);
  return created;
}

void SimpleObjectLoader::ApplyTransform(ink::GameObject& object) const {
  ink::Transform& t = object.transform();
  // These replace the root's own values from the template instead of adding to them. With the
  // default fields that means position 0, the identity rotation and scale 1.
  t.SetLocalPosition(localPos);
  t.SetLocalRotation(localRot);
  t.SetLocalScale(localScale);
}

// Stretches the root's widget over its parent's rectangle: every side at offset 0.
void SimpleObjectLoader::Anchor(ink::GameObject& object) {
  // Looks on the root only. A root without a widget keeps its layout, with no error.
  ink::Widget* widget = object.GetComponent<ink::Widget>();
  if (!widget) return;
  widget->leftAnchor = ink::SideAnchor::At(0);
  widget->rightAnchor = ink::SideAnchor::At(0);
  widget->bottomAnchor = ink::SideAnchor::At(0);
  widget->topAnchor = ink::SideAnchor::At(0);
}

}  // namespace inkpaw
