#pragma once
// How the physics types read from and write to data: the enums by name, and a surface material
// as {"friction": 0.4, "bounciness": 0}.

#include "platform/data/codecs.h"
#include "platform/physics/physics_types.h"

namespace ink {

INK_ENUM(RigidbodyType2D, Dynamic, Kinematic, Static)
INK_ENUM(ForceMode2D, Force, Impulse)
// A combination without a name of its own is written as its number.
INK_ENUM(RigidbodyConstraints2D, None, FreezePositionX, FreezePositionY, FreezeRotation,
         FreezePosition, FreezeAll)

template <>
struct FieldCodec<PhysicsMaterial2D> {
  // Either key may be left out (it keeps its value); any other key is an error.
  static bool Read(const Json& j, PhysicsMaterial2D& out, ReadContext& ctx);
  static Json Write(const PhysicsMaterial2D& m, WriteContext& ctx);
};

}  // namespace ink
