#pragma once
// Controller vibration by request or by preset, passed to the pad layer only while the
// vibration option is on.

constexpr int PAD_VIBE_PRESETS = 16;

class CPadVibe {
 public:
  // True when the option is on and the request went to the pad layer.
  static bool Request(int port, int smallMotor, int largeMotor, int frames, int requestNo);
  // Presets 0..15 (0, 3 and 12..15 stop the motors); any other type is refused.
  static bool RequestType(int type);
  // The number of the last request passed on (0 at start).
  static int GetLastRequest();
};
