/*
 * Steps through a list of texture paths on a timer, showing the current one on the UITexture of
 * the same object. The enabled flag is the playing state: Play and Pause set it, and Update clears
 * it when a run without looping passes its end. Play, ResetToBeginning and Update show frames
 * through ShowFrame, which also sets the deadline Update waits for.
 */
#include "shell/texture_animation.h"

#include <algorithm>
#include <cmath>

#include "platform/core/time.h"
#include "platform/data/reflect.h"
#include "platform/ui/ui_sprite.h"

namespace inkpaw {

INK_REFLECT(UITextureAnimation) {
  type.Field("frames", &UITextureAnimation::frames);
  type.Field("framerate", &UITextureAnimation::framerate);
  type.Field("ignoreTimeScale", &UITextureAnimation::ignoreTimeScale);
  type.Field("loop", &UITextureAnimation::loop);
  type.Field("frameIndex", &UITextureAnimation::frameIndex);
  type.Method("Play", &UITextureAnimation::Play);
  type.Method("Pause", &UITextureAnimation::Pause);
  type.Method("ResetToBeginning", &UITextureAnimation::ResetToBeginning);
}

double UITextureAnimation::Now() const {
  return ignoreTimeScale ? time().unscaledTime() : time().time();
}

// The first frame in the playing direction.
int UITextureAnimation::FirstFrame() const {
  return framerate < 0 ? static_cast<int>(frames.size()) - 1 : 0;
}

void UITextureAnimation::Start() {
  Play();
}

void UITextureAnimation::Play() {
  if (frames.empty()) return;
  // A finished run without looping rests on its end frame, so Play starts it over: at index 3 of 4
  // with a positive rate, next is 4 and the index returns to 0.
  const int next = frameIndex + (framerate > 0 ? 1 : -1);
  if (!isPlaying() && !loop && (next < 0 || next >= static_cast<int>(frames.size())))
    frameIndex = FirstFrame();
  // Enabled first, because ShowFrame disables the component again when there is no UITexture.
  SetEnabled(true);
  ShowFrame();
}

void UITextureAnimation::Pause() {
  SetEnabled(false);
}

void UITextureAnimation::ResetToBeginning() {
  frameIndex = FirstFrame();
  ShowFrame();
}

void UITextureAnimation::ShowFrame() {
  ink::UITexture* widget = GetComponent<ink::UITexture>();
  if (!widget) {
    SetEnabled(false);
    return;
  }
  // Counted from now, so a late update delays the following frames and skips none; a rate of 20
  // gives 0.05 s.
  if (framerate != 0) due_ = Now() + std::abs(1.0 / framerate);
  if (frameIndex >= 0 && frameIndex < static_cast<int>(frames.size()))
    widget->texture = frames[static_cast<size_t>(frameIndex)];
}

void UITextureAnimation::Update() {
  if (frames.empty()) {
    SetEnabled(false);
    return;
  }
  if (framerate == 0 || Now() < due_) return;
  frameIndex += framerate > 0 ? 1 : -1;
  const int count = static_cast<int>(frames.size());
  if (loop) {
    // In C++ % keeps the sign, hence the added count: stepping back from 0 of 4 frames, -1 becomes
    // 3.
    frameIndex = ((frameIndex % count) + count) % count;
    ShowFrame();
  } else if (frameIndex >= 0 && frameIndex < count) {
    ShowFrame();
  } else {
    frameIndex = std::clamp(frameIndex, 0, count - 1);
    SetEnabled(false);  // ends on its last frame
  }
}

}  // namespace inkpaw
