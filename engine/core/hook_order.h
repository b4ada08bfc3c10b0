#pragma once
// Where each engine hook runs inside its frame phase (World::AddHook), lowest first.
// This list is the one place that order is written: a new hook takes a key here, by
// what it must see done before it. Hooks with the same key run in the order they
// were added.
namespace engine {

enum class HookOrder : int {
  // --- FrameStart -------------------------------------------------------------------
  FrameLoopQueue,  // work other threads queued for the frame loop (ad callbacks)
  ReplayInput,     // a played replay presses and lets go of this frame's keys
  InputFrame,      // the input rig takes this frame's keys and axes
  RenderQuality,   // the stored quality step reaches the renderer
  // --- Input ------------------------------------------------------------------------
  UiPointer,       // queued pointer events reach the interface's widgets
  // --- PhysicsStep ------------------------------------------------------------------
  PhysicsWorld,    // the physics world steps and delivers trigger and collision events
  // --- LateFrame --------------------------------------------------------------------
  AnalyticsSdk,    // the analytics SDK stand-in delivers its queued callbacks
  AdOverlay,       // the ad overlay's timers and pictures
  AdMob,           // the ad networks' stand-ins deliver their events
  PulseAds,
  Audio,           // sources follow their objects, the mixers run
  // --- FrameEnd ---------------------------------------------------------------------
  UiTouches,       // the touch list closes its frame
  // --- any phase --------------------------------------------------------------------
  Test,            // a test's own hooks, after every listed one
};

}  // namespace engine
