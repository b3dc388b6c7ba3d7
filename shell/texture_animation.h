#pragma once
// UITextureAnimation: plays a list of textures on the UITexture of its own object, `framerate`
// frames a second (negative plays backwards, 0 holds the frame), on real time or on game time,
// looping or stopping on its last frame. It plays while the component is enabled.

#include <string>
#include <vector>

#include "platform/core/component.h"

namespace inkpaw {

class UITextureAnimation : public ink::Component {
  INK_COMPONENT(UITextureAnimation, ink::Component)

 public:
  std::vector<std::string> frames;  // texture resource paths
  int framerate = 20;
  bool ignoreTimeScale = true;  // real time
  bool loop = true;
  int frameIndex = 0;

  bool isPlaying() const { return enabled(); }
  int framesPerSecond() const { return framerate; }
  void SetFramesPerSecond(int fps) { framerate = fps; }

  void Play();
  void Pause();
  void ResetToBeginning();

  void Start() override;
  void Update() override;

 private:
  // Puts frames[frameIndex] on the texture widget and sets when the next step is due.
  void ShowFrame();
  double Now() const;
  int FirstFrame() const;

  double due_ = 0;
};

}  // namespace inkpaw
