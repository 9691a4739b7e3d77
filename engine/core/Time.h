#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>

namespace eng {

// The scene's clocks. Game time is scaled by timeScale; real time is wall time
// since the scene's clock started and ignores the time scale.
struct Time {
  double time = 0;          // scaled game time at the start of this frame
  double unscaledTime = 0;  // unscaled sum of frame times
  float deltaTime = 0;      // scaled frame time (the fixed step inside FixedUpdate)
  float unscaledDeltaTime = 0;
  float timeScale = 1;
  float fixedDeltaTime = 0.02f;
  // A long hitch is cut to this so physics never has to catch up for seconds.
  float maximumDeltaTime = 1.0f / 3.0f;
  int64_t frameCount = 0;
  bool inFixedStep = false;

  // Wall-clock seconds; replaceable so tests control real time.
  std::function<double()> realClock;
  double realtimeSinceStartup() const { return realClock ? realClock() : 0.0; }
};

// Settings the game reads and writes whether or not a renderer is present.
struct RenderSettings {
  float shadowDistance = 150.0f;
  int targetFrameRate = -1;
  // Resource path of the sky material.
  std::string_view skyMaterialPath() const { return skyMaterial_; }
  void SetSkyMaterial(std::string path) { skyMaterial_ = std::move(path); }

 private:
  std::string skyMaterial_;
};

}  // namespace eng
