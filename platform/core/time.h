#pragma once
// Frame time of one engine: scaled and real frame steps, the global time scale, the frame
// counter and the clocks since start. The engine advances it once per frame.

#include <cstdint>

namespace ink {

class Time {
 public:
  // Scaled step of this frame (real step times the time scale).
  float deltaTime() const { return deltaTime_; }
  // Real step of this frame, clamped to maximumDeltaTime.
  float unscaledDeltaTime() const { return unscaledDeltaTime_; }
  float timeScale() const { return timeScale_; }
  void SetTimeScale(float scale) { timeScale_ = scale < 0 ? 0 : scale; }

  // Frames begun so far: 1 during the first frame.
  int64_t frameCount() const { return frameCount_; }
  // Scaled seconds since start (stands still at time scale 0).
  double time() const { return time_; }
  // Real seconds since start, summed from the frame steps.
  double unscaledTime() const { return unscaledTime_; }
  double realtimeSinceStartup() const { return unscaledTime_; }

  // Frames per second the loop aims for in a window; -1 means as fast as the display allows.
  int targetFrameRate() const { return targetFrameRate_; }
  void SetTargetFrameRate(int fps) { targetFrameRate_ = fps; }

  // Physics steps at this fixed interval, with an accumulator.
  float fixedDeltaTime() const { return fixedDeltaTime_; }
  void SetFixedDeltaTime(float dt) { fixedDeltaTime_ = dt > 0 ? dt : fixedDeltaTime_; }
  float maximumDeltaTime() const { return maximumDeltaTime_; }
  void SetMaximumDeltaTime(float dt) { maximumDeltaTime_ = dt > 0 ? dt : maximumDeltaTime_; }

  // Starts a new frame that lasted `realSeconds`.
  void BeginFrame(double realSeconds) {
    if (realSeconds < 0) realSeconds = 0;
    if (realSeconds > maximumDeltaTime_) realSeconds = maximumDeltaTime_;
    unscaledDeltaTime_ = static_cast<float>(realSeconds);
    deltaTime_ = unscaledDeltaTime_ * timeScale_;
    unscaledTime_ += realSeconds;
    time_ += static_cast<double>(deltaTime_);
    ++frameCount_;
  }

 private:
  float deltaTime_ = 0;
  float unscaledDeltaTime_ = 0;
  float timeScale_ = 1;
  int64_t frameCount_ = 0;
  double time_ = 0;
  double unscaledTime_ = 0;
  int targetFrameRate_ = -1;
  float fixedDeltaTime_ = 0.02f;
  float maximumDeltaTime_ = 1.0f / 3.0f;
};

}  // namespace ink
