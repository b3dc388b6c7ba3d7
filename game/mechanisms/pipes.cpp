/*
 * Runs a puzzle board of pipe pieces that turn a quarter at a tap and carry a flow from the starts
 * to the ends. A turned piece tells the board, which empties its pieces, fills again from the
 * starts and then has the ends check their own piece; a reached end makes the board kill the dog,
 * which brings out the hero, or the cat. Whether a piece is full is decided at once within the
 * tap. What the player sees follows later: Fill gives each newly reached piece a time, and
 * LateUpdate changes its material and spouts when that time comes.
 */
#include "game/mechanisms/pipes.h"

#include <algorithm>
#include <cmath>

#include "game/characters/character.h"
#include "game/level/level_services.h"
#include "game/level/touch_input.h"
#include "platform/anim/animator.h"
#include "platform/anim/tweens.h"
#include "platform/audio/audio.h"
#include "platform/core/engine.h"
#include "platform/core/log.h"
#include "platform/core/trace.h"
#include "platform/data/engine_data.h"
#include "platform/data/prefs_store.h"
#include "platform/data/reflect.h"
#include "platform/data/resources.h"
#include "platform/physics/collider2d.h"
#include "platform/render/renderer.h"
#include "shell/sounds.h"

namespace inkpaw {

namespace {
// The remainder in C++ takes the sign of v, so a turn back from 0 needs the second step: -1 gives
// -1, then 3. Values from 4 up wrap too, 5 to 1.
int Wrap4(int v) {
  return ((v % QW_Pipe::kSides) + QW_Pipe::kSides) % QW_Pipe::kSides;
}
// Sides are numbered round the piece, so the facing one is two further on: 1 and 3 face each
// other. Expects a side from 0 to 3.
int Opposite(int side) {
  return (side + 2) % QW_Pipe::kSides;
}
}  // namespace

// ---- QW_Pipe ---------------------------------------------------------------------------------

std::string QW_Pipe::Where() const {
  return "QW_Pipe \"" + gameObject().Path() + "\"";
}

// Brings the lists that hold one entry a side up to 4 entries, and direction into 0 to 3. Methods
// that write to these lists call it themselves, so they do not rely on Start having run. A short
// list is reported once, since it is long enough afterwards.
void QW_Pipe::CheckSides() {
  auto pad = [this](auto& sides, const char* field) {
    if (sides.size() >= static_cast<size_t>(kSides)) return;
    ink::Log::Error(Where() + ": " + field + " has " + std::to_string(sides.size()) +
                    " entries, not 4; the missing sides count as closed or empty");
    sides.resize(kSides);
  };
  pad(holes, "holes");
  pad(neighbors, "neighbors");
  pad(isNeedParticle, "isNeedParticle");
  pad(isAlwaysDisableParticle, "isAlwaysDisableParticle");
  pad(particles, "particles");
  direction = Wrap4(direction);
}

void QW_Pipe::Start() {
  CheckSides();
  if (QW_TouchHandler* handler = touchHandler.get())
    handler->OnTouchEv.Subscribe(*this, [this] { Tap(); });
  if (ink::GameObject* hint = tutorialObj.get()) {
    if (!tutorialPrefsKey.empty() && ink::PrefsOf(engine()).GetInt(tutorialPrefsKey, 0) == 1) {
      engine().Destroy(hint);
      tutorialObj.Reset();
    }
  }
  TurnModel(true);
}

bool QW_Pipe::IsOpenTowards(int side) const {
  // holes belongs to the piece and turns with it, while side is fixed on the board. With direction
  // 1 the board's side 0 looks at holes[1]; after a tap has made it 0, at holes[0].
  const size_t local = static_cast<size_t>(Wrap4(direction + side));
  // A list still too short reads as closed, since a neighbour may ask before this piece has been
  // padded.
  return local < holes.size() && holes[local];
}

void QW_Pipe::Tap() {
  SetDirection(direction - 1);
  if (ink::GameObject* hint = tutorialObj.get()) {
    if (!tutorialPrefsKey.empty()) ink::PrefsOf(engine()).SetInt(tutorialPrefsKey, 1);
    engine().Destroy(hint);
    tutorialObj.Reset();
  }
}

void QW_Pipe::SetDirection(int _direction) {
  // A frozen piece stops here, so the board neither recomputes nor plays a sound for the tap.
  if (isFreezeDirection) return;
  // The new direction counts at once, before the model has turned, so the fill started below
  // already works with it.
  direction = Wrap4(_direction);
  TurnModel(false);
  if (QW_LevelWithPipes* board = level.get()) {
    // The water shown enters once the piece has turned.
    const ink::TweenRotation* tween = tweenRot.get();
    board->OnPipeTap(tween ? tween->duration : 0.0f);
  }
}

void QW_Pipe::TurnModel(bool isInstant) {
  ink::GameObject* shown = model.get();
  if (!shown) return;
  const float target = static_cast<float>(direction * 90);
  ink::TweenRotation* tween = tweenRot.get();
  if (isInstant || !tween) {
    // A tween still running would write its own angle over this one.
    if (tween) tween->SetEnabled(false);
    shown->transform().SetLocalEulerAngles({0, 0, target});
    return;
  }
  tween->SetEnabled(false);
  // Starts from the angle shown now, so a tap in the middle of a turn carries on without a jump.
  tween->from = shown->transform().localEulerAngles();
  // The short way round: a tap always turns a quarter, also across 0 and 360 degrees.
  float delta = std::fmod(target - tween->from.z, 360.0f);
  // Going from angle 0 to direction 3 gives a target and a delta of 270, which becomes -90: the
  // tween runs to -90 and not three quarters round the other way.
  if (delta > 180) delta -= 360;
  if (delta <= -180) delta += 360;
  tween->to = {0, 0, tween->from.z + delta};
  tween->ResetToBeginning();
  tween->PlayForward();
}

void QW_Pipe::SetISHaveStuff(bool _isHave) {
  if (_isHave) {
    Fill(0);
    return;
  }
  CheckSides();
  std::fill(isNeedParticle.begin(), isNeedParticle.end(), false);
  isHaveStuff = false;
  isNeedUpdateParticles = true;
  // Drops a showing time left by the previous fill, so a piece that the new one does not reach
  // will not turn full on screen later.
  _fillPending = false;
  // Shown after this frame's updates: a board recomputed within one tap keeps showing the
  // pipes that stay full.
}

// Walks depth first through the connected pieces. shownDepth is passed by value and counts the
// newly reached pieces on this path, so branches count apart. Where a loop offers two ways to a
// piece, the one walked first sets its depth, which need not be the shorter.
void QW_Pipe::Fill(int shownDepth) {
  if (isHaveStuff) return;  // each piece is entered once per fill
  CheckSides();
  std::fill(isNeedParticle.begin(), isNeedParticle.end(), false);
  // Set before the walk goes on: this is what ends it on a loop, and when it looks back at the
  // piece it came from.
  isHaveStuff = true;
  // A piece already shown full stays so; a new one shows after the pipes before it.
  if (!_shownFull) {
    ++shownDepth;
    _fillPending = true;
    const float turning = level ? level->fillShowDelay() : 0.0f;
    // With a turn of 0.25 s and a fillStep of 0.1, the first new piece shows after 0.25 s and the
    // third after 0.45 s. Pieces already shown full add nothing to the count.
    _fillAt = engine().time().time() + turning + fillStep * static_cast<float>(shownDepth - 1);
  }
  for (int side = 0; side < kSides; ++side) {
    if (!IsOpenTowards(side)) continue;
    // neighbors and isNeedParticle go by the board's sides and do not turn with the piece, unlike
    // holes.
    QW_Pipe* next = neighbors[static_cast<size_t>(side)].get();
    // Both pieces must be open at the joint; a closed neighbour makes the water spill just as an
    // empty place does.
    if (next && next->IsOpenTowards(Opposite(side))) {
      next->Fill(shownDepth);
    } else {
      isNeedParticle[static_cast<size_t>(side)] = true;  // an open side that leads nowhere
    }
  }
  isNeedUpdateParticles = true;
}

void QW_Pipe::ShowMaterial(bool full) {
  // Both flags are set even without a board or renderer, or LateUpdate would come back here every
  // frame for an empty piece.
  _shownFull = full;
  _materialSet = true;
  QW_LevelWithPipes* board = level.get();
  ink::Renderer* shown = renderer.get();
  if (board && shown)
    shown->SetSharedMaterial(full ? board->fullPipeMaterial : board->emptyPipeMaterial);
}

void QW_Pipe::LateUpdate() {
  // _materialSet makes a piece that starts empty take the board's material once. In the other
  // branch the small allowance lets a frame that lands on _fillAt count despite rounding.
  if (!isHaveStuff && (_shownFull || !_materialSet)) {
    ShowMaterial(false);
    // The spouts depend on _shownFull, so a change of what is shown must refresh them too.
    isNeedUpdateParticles = true;
  } else if (_fillPending && engine().time().time() + 1e-6 >= _fillAt) {
    _fillPending = false;
    ShowMaterial(true);
    isNeedUpdateParticles = true;
  }
  if (!isNeedUpdateParticles) return;
  isNeedUpdateParticles = false;
  UpdateParticles();
}

void QW_Pipe::UpdateParticles() {
  CheckSides();
  for (size_t side = 0; side < static_cast<size_t>(kSides); ++side) {
    // This flag has the last word, whatever Fill found for the side.
    if (isAlwaysDisableParticle[side]) isNeedParticle[side] = false;
    ink::GameObject* spout = particles[side].get();
    if (!spout) continue;
    // A spout shows once the water has reached the piece on screen.
    const bool show = isNeedParticle[side] && _shownFull;
    if (!show) {
      spout->SetActive(false);
    } else if (!spout->activeSelf()) {
      spout->SetActive(true);
    }
  }
}

INK_REFLECT(QW_Pipe) {
  type.Field("holes", &QW_Pipe::holes)
      .Field("direction", &QW_Pipe::direction)
      .Field("neighbors", &QW_Pipe::neighbors)
      .Field("pos", &QW_Pipe::pos)
      .Field("isFreezeDirection", &QW_Pipe::isFreezeDirection)
      .Field("isHaveStuff", &QW_Pipe::isHaveStuff)
      .Field("level", &QW_Pipe::level)
      .Field("isNeedParticle", &QW_Pipe::isNeedParticle)
      .Field("isAlwaysDisableParticle", &QW_Pipe::isAlwaysDisableParticle)
      .Field("isNeedUpdateParticles", &QW_Pipe::isNeedUpdateParticles)
      .Field("model", &QW_Pipe::model)
      .Field("tweenRot", &QW_Pipe::tweenRot)
      .Field("renderer", &QW_Pipe::renderer)
      .Field("touchHandler", &QW_Pipe::touchHandler)
      .Field("particles", &QW_Pipe::particles)
      .Field("tutorialObj", &QW_Pipe::tutorialObj)
      .Field("tutorialPrefsKey", &QW_Pipe::tutorialPrefsKey)
      .Field("fillStep", &QW_Pipe::fillStep);
  type.Method("Tap", &QW_Pipe::Tap);
}

// ---- QW_PipeStuff_Start ----------------------------------------------------------------------

void QW_PipeStuff_Start::Start() {
  ink::GameObject* sign = signVertical.get();
  if (!sign) return;
  // Sets the world rotation, so the sign stands upright and faces along -z however the start
  // itself is turned.
  sign->transform().SetRotation(ink::LookRotation({0, 0, -1}, {0, 1, 0}));
}

INK_REFLECT(QW_PipeStuff_Start) {
  type.Field("signVertical", &QW_PipeStuff_Start::signVertical)
      .Field("pos", &QW_PipeStuff_Start::pos)
      .Field("pipe", &QW_PipeStuff_Start::pipe)
      .Field("level", &QW_PipeStuff_Start::level);
}

// ---- QW_PipeStuff_End ------------------------------------------------------------------------

void QW_PipeStuff_End::Check() {
  const QW_Pipe* watched = pipe.get();
  QW_LevelWithPipes* board = level.get();
  // Reads the result of a finished fill, so UpdatePipes calls it last. It reports at each
  // recompute while the piece is full, not just at the first.
  if (watched && board && watched->isHaveStuff) board->OnConnect(*this);
}

void QW_PipeStuff_End::Open() {
  // The way is free at once, while the opening tweens still play.
  if (ink::Collider2D* wall = wallCollider.get()) wall->SetEnabled(false);
  for (const ink::Ref<ink::Tweener>& t : openTweens)
    if (ink::Tweener* tween = t.get()) {
      tween->ResetToBeginning();
      tween->PlayForward();
    }
}

void QW_PipeStuff_End::SetMaterial(const std::shared_ptr<const ink::Material>& _mat) {
  for (const ink::Ref<ink::Renderer>& r : wallRenderers)
    if (ink::Renderer* wall = r.get()) wall->SetSharedMaterial(_mat);
}

void QW_PipeStuff_End::ShowBigParticle() {
  if (ink::GameObject* effect = bigParticle.get()) effect->SetActive(true);
}

INK_REFLECT(QW_PipeStuff_End) {
  // A component node's "type" key names the component, so data sets the kind as "endType".
  type.Field("endType", &QW_PipeStuff_End::type)
      .Field("openTweens", &QW_PipeStuff_End::openTweens)
      .Field("wallCollider", &QW_PipeStuff_End::wallCollider)
      .Field("bigParticle", &QW_PipeStuff_End::bigParticle)
      .Field("pos", &QW_PipeStuff_End::pos)
      .Field("pipe", &QW_PipeStuff_End::pipe)
      .Field("level", &QW_PipeStuff_End::level)
      .Field("wallRenderers", &QW_PipeStuff_End::wallRenderers);
  type.Method("Open", &QW_PipeStuff_End::Open)
      .Method("Check", &QW_PipeStuff_End::Check)
      .Method("ShowBigParticle", &QW_PipeStuff_End::ShowBigParticle);
}

// ---- QW_ButtonRotatePipe and QW_PlayerInPipeLevel --------------------------------------------

bool QW_ButtonRotatePipe::isTweenActive() const {
  // A tween counts as running while its component is enabled. Without one the answer is false, and
  // PlayTween then does nothing.
  const ink::TweenPosition* tween = tweenButton.get();
  return tween && tween->enabled();
}

void QW_ButtonRotatePipe::PlayTween() {
  ink::TweenPosition* tween = tweenButton.get();
  if (!tween) return;
  tween->ResetToBeginning();
  tween->PlayForward();
}

INK_REFLECT(QW_ButtonRotatePipe) {
  type.Field("tweenButton", &QW_ButtonRotatePipe::tweenButton);
  type.Method("PlayTween", &QW_ButtonRotatePipe::PlayTween);
}

void QW_PlayerInPipeLevel::Awake() {
  // A reference that is already set wins; the search only fills an empty one.
  if (!anim) anim = GetComponentInChildren<ink::Animator>(true);
}

void QW_PlayerInPipeLevel::Start() {
  if (ink::Animator* a = anim.get()) a->speed = 2;
}

void QW_PlayerInPipeLevel::Animation_Idle() {
  if (ink::Animator* a = anim.get()) a->SetTrigger("Loving");
}

void QW_PlayerInPipeLevel::Animation_TapButton() {
  if (ink::Animator* a = anim.get()) a->SetTrigger("Loving");
}

INK_REFLECT(QW_PlayerInPipeLevel) {
  type.Field("anim", &QW_PlayerInPipeLevel::anim);
  type.Method("Animation_Idle", &QW_PlayerInPipeLevel::Animation_Idle)
      .Method("Animation_TapButton", &QW_PlayerInPipeLevel::Animation_TapButton);
}

// ---- QW_LevelWithPipes -----------------------------------------------------------------------

std::string QW_LevelWithPipes::Where() const {
  return "QW_LevelWithPipes \"" + gameObject().Path() + "\"";
}

void QW_LevelWithPipes::Func_Start() {
  // Touch routing on, as every level has it: a drawing level left before its physics started
  // leaves it off, and a board must take taps.
  QW_Level::Func_Start();
  // Must run before the choice of hero or substitute below: a dog's end reached here kills the
  // dog, and isDeath decides who appears.
  UpdatePipes();
  if (const std::vector<QW_PipeStuff_End*> ends = FilledEnds(); !ends.empty()) {
    const std::string what = Where() + ": the flow reaches the end \"" +
                             ends.front()->gameObject().Path() +
                             "\" before any tap; the board is decided at load";
    ink::Log::Error(what);
    engine().trace().Write("authoring_error", {{"level", gameObject().name()}, {"error", what}});
  }
  QW_Player* hero = player.get();
  QW_PlayerInPipeLevel* substitute = fakePlayer.get();
  const bool heroFree = dog && dog->isDeath;  // the flow reached the dog's end at load
  // Both are hidden first, since OnConnect may already have switched them; after that at most one
  // is shown.
  if (substitute) substitute->gameObject().SetActive(false);
  if (hero) hero->gameObject().SetActive(false);
  if (heroFree) {
    if (hero) hero->gameObject().SetActive(true);
  } else if (substitute) {
    substitute->gameObject().SetActive(true);
    substitute->Animation_Idle();
  }
}

std::vector<QW_PipeStuff_End*> QW_LevelWithPipes::FilledEnds() const {
  std::vector<QW_PipeStuff_End*> filled;
  for (const ink::Ref<QW_PipeStuff_End>& e : pipeStuffEnds)
    if (QW_PipeStuff_End* end = e.get(); end && end->pipe && end->pipe->isHaveStuff)
      filled.push_back(end);
  return filled;
}

void QW_LevelWithPipes::UpdatePipes() {
  // The three passes cannot be merged. A piece that still counts as full would stop a fill, so all
  // are emptied first; and an end may be fed by any start, so the ends are checked after all
  // starts have run.
  for (const ink::Ref<QW_Pipe>& p : pipes)
    if (QW_Pipe* pipe = p.get()) pipe->SetISHaveStuff(false);
  for (const ink::Ref<QW_PipeStuff_Start>& s : pipeStuffStarts)
    if (QW_PipeStuff_Start* start = s.get(); start && start->pipe)
      start->pipe->SetISHaveStuff(true);
  for (const ink::Ref<QW_PipeStuff_End>& e : pipeStuffEnds)
    if (QW_PipeStuff_End* end = e.get()) end->Check();
}

void QW_LevelWithPipes::PlaySound(bool isConnect) {
  QW_SoundController* sounds = QW_SoundController::Instance();
  if (!sounds) return;
  // Played on the source itself: pipe sounds are heard whatever the sound setting.
  if (ink::AudioSource* source = (isConnect ? sounds->fireGun : sounds->trube).get())
    source->Play();
}

void QW_LevelWithPipes::OnPipeTap(float turning) {
  // Set only for this call: fills begun by UpdatePipes wait until the piece has turned, while a
  // recompute from elsewhere shows without that wait.
  _fillShowDelay = std::max(0.0f, turning);
  PlaySound(false);
  QW_ButtonRotatePipe* button = buttonRotatePipe.get();
  // Taps in quick succession do not restart the button's push, but each one still recomputes the
  // board.
  if (button && !button->isTweenActive()) {
    if (QW_PlayerInPipeLevel* substitute = fakePlayer.get()) substitute->Animation_TapButton();
    button->PlayTween();
  }
  UpdatePipes();
  _fillShowDelay = 0;
}

void QW_LevelWithPipes::OnConnect(QW_PipeStuff_End& stuffEnd) {
  stuffEnd.SetMaterial(wallMaterial);
  stuffEnd.ShowBigParticle();
  PlaySound(true);
  // A dog's end opens the walls of all the cat's ends and puts the hero in the substitute's place.
  // An end of any other type kills the cat.
  if (stuffEnd.type == QW_PipeStuff_End::Type::Dog) {
    if (QW_Dog* d = dog.get()) d->Death();
    for (const ink::Ref<QW_PipeStuff_End>& e : pipeStuffEnds)
      if (QW_PipeStuff_End* end = e.get(); end && end->type == QW_PipeStuff_End::Type::GirlCat)
        end->Open();
    if (QW_PlayerInPipeLevel* substitute = fakePlayer.get())
      substitute->gameObject().SetActive(false);
    if (QW_Player* hero = player.get()) hero->gameObject().SetActive(true);
  } else if (QW_GirlCat* cat = girlCat.get()) {
    cat->Death();
  }
}

INK_REFLECT(QW_LevelWithPipes) {
  type.Field("player", &QW_LevelWithPipes::player)
      .Field("fakePlayer", &QW_LevelWithPipes::fakePlayer)
      .Field("girlCat", &QW_LevelWithPipes::girlCat)
      .Field("dog", &QW_LevelWithPipes::dog)
      .Field("buttonRotatePipe", &QW_LevelWithPipes::buttonRotatePipe)
      .Field("emptyPipeMaterial", &QW_LevelWithPipes::emptyPipeMaterial)
      .Field("fullPipeMaterial", &QW_LevelWithPipes::fullPipeMaterial)
      .Field("wallMaterial", &QW_LevelWithPipes::wallMaterial)
      .Field("pipes", &QW_LevelWithPipes::pipes)
      .Field("pipeStuffStarts", &QW_LevelWithPipes::pipeStuffStarts)
      .Field("pipeStuffEnds", &QW_LevelWithPipes::pipeStuffEnds);
  // The registered name OnPipeTap leads to OnPipeTapNow; the method that is itself called
  // OnPipeTap needs the turn time as an argument.
  type.Method("UpdatePipes", &QW_LevelWithPipes::UpdatePipes)
      .Method("OnPipeTap", &QW_LevelWithPipes::OnPipeTapNow);
}

}  // namespace inkpaw
