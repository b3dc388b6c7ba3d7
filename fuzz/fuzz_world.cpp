/*
 * Registers the two fuzz component types and the Gear enum with the reflection layer, which ties
 * each name to the member it sets. The fields of Fz_Everything run from plain numbers through
 * lists and references to a callback list.
 */
#include "fuzz/fuzz_world.h"

namespace ink::fuzz {

INK_ENUM_VALUES(Fz_Everything::Gear,
                {{"Low", Fz_Everything::Gear::Low}, {"High", Fz_Everything::Gear::High}})

INK_REFLECT(Fz_Target) {
  type.Field("hits", &Fz_Target::hits);
  // The three methods take nothing, a text and an int, so callbacks wired by data can meet each of
  // these argument forms.
  type.Method("Hit", &Fz_Target::Hit);
  type.Method("Say", &Fz_Target::Say);
  type.Method("Count", &Fz_Target::Count);
}

INK_REFLECT(Fz_Everything) {
  type.Field("i", &Fz_Everything::i);
  type.Field("big", &Fz_Everything::big);
  type.Field("small", &Fz_Everything::small);
  type.Field("f", &Fz_Everything::f);
  type.Field("d", &Fz_Everything::d);
  type.Field("b", &Fz_Everything::b);
  type.Field("s", &Fz_Everything::s);
  type.Field("gear", &Fz_Everything::gear);
  type.Field("v2", &Fz_Everything::v2);
  type.Field("v3", &Fz_Everything::v3);
  type.Field("v4", &Fz_Everything::v4);
  type.Field("q", &Fz_Everything::q);
  type.Field("color", &Fz_Everything::color);
  type.Field("curve", &Fz_Everything::curve);
  type.Field("ints", &Fz_Everything::ints);
  type.Field("names", &Fz_Everything::names);
  type.Field("objects", &Fz_Everything::objects);
  type.Field("target", &Fz_Everything::target);
  type.Field("hit", &Fz_Everything::hit);
  type.Field("onFire", &Fz_Everything::onFire);
}

}  // namespace ink::fuzz
