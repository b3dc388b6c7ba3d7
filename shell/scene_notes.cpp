/*
 * Acts once, in Awake: one component switches listed objects on or off, the other removes itself.
 */
#include "shell/scene_notes.h"

#include "platform/core/engine.h"
#include "platform/data/reflect.h"

namespace inkpaw {

INK_REFLECT(PlatformObjectsActiavtor) {
  type.Field("onlyAndroid", &PlatformObjectsActiavtor::onlyAndroid);
  type.Field("onlyIOS", &PlatformObjectsActiavtor::onlyIOS);
}

void PlatformObjectsActiavtor::Awake() {
  for (const ink::Ref<ink::GameObject>& o : onlyAndroid)
    if (o) o->SetActive(true);
  for (const ink::Ref<ink::GameObject>& o : onlyIOS)
    if (o) o->SetActive(false);
}

INK_REFLECT(Comment) {
  type.Field("text", &Comment::text);
  type.Field("color", &Comment::color);
  type.Method("SetColor_Black", &Comment::SetColor_Black);
  type.Method("SetColor_Red", &Comment::SetColor_Red);
}

// Passes the component, not its game object, so the object that carries the note stays in the
// scene.
void Comment::Awake() {
  engine().Destroy(*this);
}

}  // namespace inkpaw
