#pragma once
// QW_BeamTarget: what a level piece does when a laser beam ends on one of its colliders. The beam
// hands its end to every beam target on the hit collider's object; the piece decides what
// happens (a character dies, a bomb goes off, a spike vanishes, another emitter explodes). So the
// beam knows no piece by name, and a new piece plugs in by implementing the rule.
//
// The beam is traced every frame and ends on the same target for as long as nothing moves, so
// OnBeamHit is called again every such frame: a target acts on the first call and lets repeats
// change nothing.
//
// A piece component implements it beside its component base:
//   class QW_Bomb : public ink::Component, public QW_BeamTarget { ... };

namespace inkpaw {

class QW_BeamTarget {
 public:
  virtual ~QW_BeamTarget() = default;

  // A beam ends on a collider of the piece's object this frame.
  virtual void OnBeamHit() = 0;
};

}  // namespace inkpaw
