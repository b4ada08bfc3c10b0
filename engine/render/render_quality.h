#pragma once
// How much the renderer does, in three steps (the settings panel's "Quality": 0 low,
// 1 medium, 2 high). Low is the fast one for a weak phone: small shadow map, fewer
// particles, a shorter view and fewer pixels (the interface stays sharp). Each step
// also bounds the dynamic resolution: the 3D view's scale moves between minRenderScale
// and renderScale to hold the frame rate (RenderScene::dynamicResolution).
#include <algorithm>

namespace engine {

struct RenderQuality {
  int shadowMapSize = 2048;     // texels a side; 0: no shadows
  float shadowDistance = 70.0f; // metres of the view that get shadows
  float particleFactor = 1.0f;  // share of each emitter's particles
  float drawDistance = 1000.0f; // metres; the far plane and fog end come no further
  float renderScale = 1.0f;     // share of the window's width and height the 3D view is drawn at
  float minRenderScale = 1.0f;  // the least the dynamic resolution may go down to
  int step = 2;                 // the step these came from
  int shadowTaps = 4;           // filtered shadow-map taps a pixel: 4 soft, 1 cheaper

  static RenderQuality ForStep(int step) {
    switch (std::clamp(step, 0, 2)) {
      case 0: return {512, 45.0f, 0.35f, 220.0f, 0.6f, 0.3f, 0, 1};  // a software rasteriser also gains: 0.8 did not pay for its stretch
      case 1: return {1024, 60.0f, 0.65f, 450.0f, 1.0f, 0.3f, 1, 4};  // 0.3: what two software cores need at the heaviest views
      default: return {2048, 70.0f, 1.0f, 1000.0f, 1.0f, 0.7f, 2, 4};
    }
  }
};

}  // namespace engine
