/*
 * Drives the loading overlay from two sides: Update polls the scene manager and calls Show or Hide
 * when the state changes, while a loader may run the dots and feed UpdateProgress. isShown keeps
 * Show and Hide from repeating each frame. oldValue lets progress only rise until Hide or a new
 * SimpleProgressUpdate resets it.
 */
#include "shell/loading_screen.h"

#include <algorithm>
#include <string>

#include "platform/core/engine.h"
#include "platform/data/engine_data.h"
#include "platform/data/prefs_store.h"
#include "platform/data/reflect.h"
#include "platform/data/scene_loader.h"
#include "platform/ui/label.h"
#include "platform/ui/ui_sprite.h"
#include "shell/localization.h"

namespace inkpaw {

ink::Ref<LoadingScreen> LoadingScreen::instance_;

INK_REFLECT(LoadingScreen) {
  type.Field("dontDestroy", &LoadingScreen::dontDestroy);
  type.Field("labelUpdateTime", &LoadingScreen::labelUpdateTime);
  type.Field("labelPrefix_rus", &LoadingScreen::labelPrefix_rus);
  type.Field("labelPrefix_eng", &LoadingScreen::labelPrefix_eng);
  type.Field("loadingScreen", &LoadingScreen::loadingScreen);
  type.Field("loadingLabel", &LoadingScreen::loadingLabel);
  type.Field("progressBarUI", &LoadingScreen::progressBarUI);
  type.Field("progressPercentLabelUI", &LoadingScreen::progressPercentLabelUI);
  type.Field("loadingImages", &LoadingScreen::loadingImages);
  type.Method("Show", &LoadingScreen::Show);
  type.Method("Hide", &LoadingScreen::Hide);
  type.Method("SetLoadingImageIndex", &LoadingScreen::SetLoadingImageIndex);
  type.Method("UpdateProgress", &LoadingScreen::UpdateProgress);
}

void LoadingScreen::Awake() {
  if (dontDestroy) {
    gameObject().SetDontDestroyOnLoad(true);
    // The duplicate returns before touching instance_, so the first screen stays the shared one.
    // Without dontDestroy this check is skipped and the newest screen takes over.
    if (instance_ && instance_ != this) {
      engine().Destroy(gameObject());
      return;
    }
  }
  instance_ = this;
  // The language is read once, here; Show, Hide and the dots all go back to this stored text.
  labelPerfix_ = IsRussian(engine()) ? labelPrefix_rus : labelPrefix_eng;
  SetLabel(labelPerfix_);
}

void LoadingScreen::OnDestroy() {
  // The test keeps a duplicate or replaced screen from clearing the reference to the one in use.
  if (instance_ == this) instance_.Reset();
}

// The overlay follows the engine's loads.
void LoadingScreen::Update() {
  const ink::SceneManager* scenes = ink::SceneManager::Of(engine());
  // Without a scene manager this is false, so a screen shown by a direct call to Show is hidden
  // again on the next update.
  const bool loading = scenes && scenes->isLoading();
  if (loading && !isShown) {
    Show();
  } else if (!loading && isShown) {
    Hide();
  }
}

void LoadingScreen::SetLabel(const std::string& text) {
  if (ink::Label* label = loadingLabel.get()) label->SetText(text);
}

void LoadingScreen::Show() {
  // The index is read at every Show, so a newly stored value counts from the next load.
  SetLoadingImageIndex(ink::PrefsOf(engine()).GetInt(kCurrentImageKey, 0));
  if (ink::GameObject* overlay = loadingScreen.get()) overlay->SetActive(true);
  isShown = true;
  SetLabel(labelPerfix_);
}

void LoadingScreen::Hide() {
  if (ink::GameObject* overlay = loadingScreen.get()) overlay->SetActive(false);
  isShown = false;
  // The bare text and the zero counter go together: the next animation must start with no dots on
  // the label.
  SetLabel(labelPerfix_);
  currentPoints_ = 0;
  StopCoroutine(labelRoutine_);
  // The next load's progress starts from nothing, also when the loader that fed this one went
  // with the scene it was in before it could say so.
  oldValue = 0;
}

void LoadingScreen::SetLoadingImageIndex(int index) {
  for (const ink::Ref<ink::GameObject>& image : loadingImages)
    if (image) image->SetActive(false);
  if (index >= 0 && index < static_cast<int>(loadingImages.size()))
    if (ink::GameObject* image = loadingImages[static_cast<size_t>(index)].get())
      image->SetActive(true);
}

// ---- the dots -------------------------------------------------------------------------------

void LoadingScreen::StartLabelAnimation() {
  // Stopping the earlier routine keeps two loops from adding dots to the same label.
  StopCoroutine(labelRoutine_);
  labelRoutine_ = StartCoroutine(LabelUpdate());
}

bool LoadingScreen::labelAnimating() const {
  // Asking the scheduler avoids a separate flag that Hide would have to keep in step.
  return engine().scheduler().IsRunning(labelRoutine_);
}

ink::Routine LoadingScreen::LabelUpdate() {
  while (true) {
    co_await ink::WaitForSecondsRealtime(labelUpdateTime);
    ++currentPoints_;
    // With maxPoints_ at 3, three steps add a dot each and the fourth restores the bare text, so a
    // full cycle takes four waits.
    if (currentPoints_ > maxPoints_) {
      currentPoints_ = 0;
      SetLabel(labelPerfix_);
    } else if (ink::Label* label = loadingLabel.get()) {
      label->SetText(label->text + ".");
    }
  }
}

// ---- progress -------------------------------------------------------------------------------

void LoadingScreen::UpdateProgress(float value) {
  // An equal value passes, so a 0 right after a reset is still drawn.
  if (value < oldValue) return;
  if (ink::UISprite* bar = progressBarUI.get()) bar->SetFillAmount(value);
  if (ink::Label* percent = progressPercentLabelUI.get()) {
    value = std::clamp(value, 0.0f, 1.0f);
    // The cast drops the fraction: 0.25 shows "25%" and 0.999 shows "99%".
    percent->SetText(std::to_string(static_cast<int>(value * 100)) + "%");
  }
  oldValue = value;
}

ink::Routine LoadingScreen::SimpleProgressUpdate(ink::Ref<LoadingScreen> screen) {
  if (!screen) co_return;
  // Without this reset, a higher value left from an earlier run would make UpdateProgress ignore
  // the start at 0.77.
  screen->oldValue = 0;
  float progress = 0.77f;
  while (LoadingScreen* s = screen.get()) {
    s->UpdateProgress(progress);
    if (progress >= 100) co_return;
    co_await ink::WaitForSecondsRealtime(0.1f);
    // The screen may be destroyed during the wait, and the next line reads its clock.
    if (!screen) co_return;
    // The step depends on the length of one frame, not on the 0.1 s wait: a 0.02 s frame adds
    // 0.002, from 0.77 to 0.772.
    progress = std::clamp(progress + 0.1f * screen->time().unscaledDeltaTime(), 0.0f, 100.0f);
  }
}

}  // namespace inkpaw
