#pragma once
// LoadingScreen: the overlay that covers a scene change. It shows itself while the engine loads a
// scene and hides when the load is done (it looks every frame), animates its label with trailing
// dots ("Loading", "Loading.", .. "Loading..." and again) while a loader runs the animation, and
// shows a progress bar and a percentage when a loader feeds it. The picture it shows is one of
// loadingImages, the one stored under "LoadingScreen_CurrentImage" (int, 0 when absent; nothing
// in the game writes it). Its label's base text is labelPrefix_rus or labelPrefix_eng by the
// device's language.

#include <string>
#include <string_view>
#include <vector>

#include "platform/core/component.h"
#include "platform/core/game_object.h"
#include "platform/core/ref.h"
#include "platform/core/routine.h"

namespace ink {
class Label;
class UISprite;
}  // namespace ink

namespace inkpaw {

class LoadingScreen : public ink::Component {
  INK_COMPONENT(LoadingScreen, ink::Component)

 public:
  static constexpr std::string_view kCurrentImageKey = "LoadingScreen_CurrentImage";

  // Survives scene changes; a second such screen destroys itself.
  bool dontDestroy = false;
  float labelUpdateTime = 1;  // seconds of real time between two steps of the dots
  bool isShown = false;
  std::string labelPrefix_rus;
  std::string labelPrefix_eng;
  ink::Ref<ink::GameObject> loadingScreen;  // the overlay
  ink::Ref<ink::Label> loadingLabel;
  ink::Ref<ink::UISprite> progressBarUI;                 // optional, a filled sprite
  ink::Ref<ink::Label> progressPercentLabelUI;           // optional
  std::vector<ink::Ref<ink::GameObject>> loadingImages;  // one of them shows
  float oldValue = 0;                                    // the last progress shown

  static LoadingScreen* Instance() { return instance_.get(); }
  static void ResetInstance() { instance_.Reset(); }

  void Show();
  // Also forgets the last progress shown, so the next load's starts again from 0.
  void Hide();
  // Shows the image at `index` and hides the others (all of them for an index out of range).
  void SetLoadingImageIndex(int index);
  // Starts the dot animation (again from its current step when it runs); Hide stops it.
  void StartLabelAnimation();
  // Shows a progress value: lower than the last one, it is ignored; the bar takes it as its
  // fill and the percentage label its whole percent, clamped to 0..100%.
  void UpdateProgress(float value);
  // A simulated progress, for loads that report none: from 77%, creeping up by a tenth of each
  // frame's real duration every 0.1 s of real time, until 100 (which a load never waits for:
  // the routine ends with the object of whoever started it). Run by the caller as its own
  // routine; it stops when the screen is gone.
  static ink::Routine SimpleProgressUpdate(ink::Ref<LoadingScreen> screen);

  const std::string& labelPerfix() const { return labelPerfix_; }
  int currentPoints() const { return currentPoints_; }
  bool labelAnimating() const;

  void Awake() override;
  void OnDestroy() override;
  void Update() override;

 private:
  ink::Routine LabelUpdate();
  void SetLabel(const std::string& text);

  std::string labelPerfix_ = "Loading";
  int currentPoints_ = 0;
  int maxPoints_ = 3;
  ink::RoutineHandle labelRoutine_;

  static ink::Ref<LoadingScreen> instance_;
};

}  // namespace inkpaw
