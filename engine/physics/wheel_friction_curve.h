#pragma once
// Tyre friction curve: force coefficient as a function of slip, two Hermite pieces
// with zero tangent at both knots, odd in slip.
//   |s| < xe:        a = |s|/xe,            F = ye·(−a³ + a² + a)
//   xe <= |s| < xa:  a = (|s|−xe)/(xa−xe),  F = ye + (ya − ye)(3a² − 2a³)
//   otherwise:       F = ya
// The wheel multiplies the value by `stiffness` (0 disables the direction) and the load.
namespace engine {

struct WheelFrictionCurve {
  float extremumSlip = 1.0f;
  float extremumValue = 1.0f;
  float asymptoteSlip = 2.0f;
  float asymptoteValue = 0.5f;
  float stiffness = 1.0f;

  // Coefficient for a signed slip, stiffness not applied.
  float Evaluate(float slip) const;
  // The largest coefficient the curve reaches, stiffness not applied.
  float Peak() const;
};

}  // namespace engine
