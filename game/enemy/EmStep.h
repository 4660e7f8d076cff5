#pragma once
// The speed step the enemies with planar accelerations share.

// One planar speed toward its limit: the acceleration is added, and a speed that reaches the
// limit from the acceleration's side stops on it. True when the limit is reached, or when there
// is no acceleration.
inline bool EmStepToLimit(float* speed, float accel, float limit) {
  if (accel == 0.0f) return true;
  *speed += accel;
  if ((accel > 0.0f && *speed >= limit) || (accel < 0.0f && *speed <= limit)) {
    *speed = limit;
    return true;
  }
  return false;
}
