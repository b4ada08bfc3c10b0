/*
 * Folds slip to its magnitude, picks one of three pieces by the two knot slips, then restores the
 * sign.
 */
#include "engine/physics/wheel_friction_curve.h"

#include <algorithm>
#include <cmath>

namespace engine {

float WheelFrictionCurve::Evaluate(float slip) const {
  const float s = std::fabs(slip);
  const float sign = slip < 0.0f ? -1.0f : 1.0f;
  float value;
  if (s < extremumSlip) {
    const float a = s / extremumSlip;
    value = extremumValue * ((-a + 1.0f) * a * a + a);
  } else if (s < asymptoteSlip) {
    // The branch tests guarantee a positive divisor; with the default knots, slip 1.5 gives a =
    // 0.5 and value 0.75.
    const float a = (s - extremumSlip) / (asymptoteSlip - extremumSlip);
    value = extremumValue + (asymptoteValue - extremumValue) * (3.0f - 2.0f * a) * a * a;
  } else {
    value = asymptoteValue;
  }
  return sign * value;
}

float WheelFrictionCurve::Peak() const { return std::max(extremumValue, asymptoteValue); }

}  // namespace engine
