// The physics components as data sees them: their saved fields and the calls data may make.

#include "platform/data/reflect.h"
#include "platform/physics/physics.h"
#include "platform/physics/physics_codecs.h"

namespace ink {

// A bad key or value does not end the loop, so a single call goes through the whole object and can
// report several mistakes at once.
bool FieldCodec<PhysicsMaterial2D>::Read(const Json& j, PhysicsMaterial2D& out, ReadContext& ctx) {
  if (!j.is_object()) {
    ctx.Expected("a material {\"friction\": number, \"bounciness\": number}", j);
    return false;
  }
  // Values go into a copy, so a failed read leaves `out` as it was: {"friction": 0.2, "bounce": 1}
  // returns false and does not change the friction either.
  PhysicsMaterial2D read = out;
  bool ok = true;
  for (auto it = j.begin(); it != j.end(); ++it) {
    auto place = ctx.At(it.key());
    if (it.key() == "friction") {
      // The read stands to the left of `&& ok` so that it still runs when an earlier key has
      // failed.
      ok = FieldCodec<float>::Read(it.value(), read.friction, ctx) && ok;
    } else if (it.key() == "bounciness") {
      ok = FieldCodec<float>::Read(it.value(), read.bounciness, ctx) && ok;
    } else {
      ctx.Error("unknown key \"" + it.key() + "\" in a material (friction, bounciness)");
      ok = false;
    }
  }
  if (ok) out = read;
  return ok;
}

// Both keys are written even at their default values, so the result of reading them back does not
// depend on what the target held before.
Json FieldCodec<PhysicsMaterial2D>::Write(const PhysicsMaterial2D& m, WriteContext& ctx) {
  return Json{{"friction", FieldCodec<float>::Write(m.friction, ctx)},
              {"bounciness", FieldCodec<float>::Write(m.bounciness, ctx)}};
}

// Velocity and pose are run-time state and are not listed. Fields are written straight into the
// members, without a setter; the body takes them over later, for instance through Sync().
INK_REFLECT(Rigidbody2D) {
  type.Field("bodyType", &Rigidbody2D::bodyType);
  type.Field("mass", &Rigidbody2D::mass);
  type.Field("useAutoMass", &Rigidbody2D::useAutoMass);
  type.Field("gravityScale", &Rigidbody2D::gravityScale);
  type.Field("drag", &Rigidbody2D::drag);
  type.Field("angularDrag", &Rigidbody2D::angularDrag);
  type.Field("constraints", &Rigidbody2D::constraints);
  type.Field("simulated", &Rigidbody2D::simulated);
  type.Method("WakeUp", &Rigidbody2D::WakeUp);
  type.Method("Sleep", &Rigidbody2D::Sleep);
  type.Method("SetIsKinematic", &Rigidbody2D::SetIsKinematic);
}

INK_REFLECT(Collider2D) {
  type.Field("isTrigger", &Collider2D::isTrigger);
  type.Field("offset", &Collider2D::offset);
  type.Field("density", &Collider2D::density);
  type.Field("sharedMaterial", &Collider2D::sharedMaterial);
  type.Field("usedByComposite", &Collider2D::usedByComposite);
}

INK_REFLECT(BoxCollider2D) {
  type.Field("size", &BoxCollider2D::size);
  type.Field("edgeRadius", &BoxCollider2D::edgeRadius);
}

INK_REFLECT(CircleCollider2D) {
  type.Field("radius", &CircleCollider2D::radius);
}

INK_REFLECT(PolygonCollider2D) {
  type.Field("points", &PolygonCollider2D::points);
}

INK_REFLECT(EdgeCollider2D) {
  type.Field("points", &EdgeCollider2D::points);
  type.Field("edgeRadius", &EdgeCollider2D::edgeRadius);
}

INK_REFLECT(CompositeCollider2D) {
  type.Method("GenerateGeometry", &CompositeCollider2D::GenerateGeometry);
}

}  // namespace ink
