#pragma once
// The camera of the boss fights. A boss asks for it with UtilReqBossCamera (a mode 1..14, the
// target and a second object); the camera control then runs it every frame until it asks to be
// released. Each mode is a small director written for one fight: it decides a look-at point, a
// distance, a pitch and a yaw, turns toward them at limited speeds, keeps the eye out of walls
// and eases the view toward the result. Its yaw is the direction it looks in (16-bit angles,
// 0x10000 a turn). The modes live in CCameraBossModes.cpp (the early bosses) and
// CCameraBossLate.cpp (the late ones).
#include <cstdint>

#include "game/camera/CCameraPlayer.h"

class IActor;
class IBossState;
struct SCollisionPoly;

// The camera-hint word of the boss of modes 1 and 2 (its low byte a sub-state 0..3, bits 29 to 31
// view hints).
extern uint32_t gCameraHintWord;
// The final boss of mode 14 (written by that boss) and the last phase mode 14 saw.
extern IActor* gpCameraFinalBoss;
extern int32_t gCameraFinalPhase;

enum : uint8_t {
  BOSSCAM_START = 0,
  BOSSCAM_RUN = 1,
  BOSSCAM_RELEASE = 2,
};

// The blend factors: the part of the last frame's eye or target kept.
enum : int {
  BOSSCAM_EYE_XZ = 0,
  BOSSCAM_EYE_Y = 1,
  BOSSCAM_TARGET_XZ = 2,
  BOSSCAM_TARGET_Y = 3,
};

// The fixed eye points of mode 4.
constexpr int BOSSCAM_MODE4_POINTS = 7;
extern const float BossCameraMode4Points[BOSSCAM_MODE4_POINTS][3];
// The phase table of mode 14: angle limit (degrees), distance behind the player, eye height, eye
// blends (xz, y), boss mix, look-at height, target blends (xz, y).
constexpr int BOSSCAM_PHASES = 10;
extern const float BossCameraPhaseTable[BOSSCAM_PHASES][9];

class CCameraBoss : public CCameraPlayer {
 public:
  // The initial values; the request's two object pointers are cleared.
  void Init();
  void Update() override;

  // The main (or second) player's position raised by 150.
  FVECTOR GetHeadPoint(bool second = false) const;
  // Lock-on is held and the player reports the target position (into the lock-on position).
  bool GetLockOn();
  // The point is within 90 degrees of the view yaw and on the screen with the margins.
  bool IsInView(const FVECTOR& point, int16_t marginX, int16_t marginY) const;
  // eye := look - (sin yaw, 0, cos yaw) x distance x cos pitch + (0, distance x sin pitch, 0),
  // with the angles in radians.
  void CalcEye(FVECTOR* eye, const FVECTOR& look) const;
  // Writes the value only while the player is not in the air.
  void SetBlend(float* factor, float value) const;
  void SetBlends(float value);
  // The yaw step of a frame for a turn still to make (0..0x8000): an even swing of 18 frames first,
  // then quarters of the rest, fine steps of 18 near the goal, at most the limit.
  int16_t TurnAssist(int turn, int limit);
  // The stick's turn and step: a 15-frame centring behind the player on the camera-centre button,
  // a degree a frame on the right stick, and a drift toward the player's facing while it runs.
  void StickTurn(int16_t* turn, int16_t* step);
  // The yaw stepped by the stick's turn and step.
  void TurnYawByStick();
  // Eases eye and target toward the wanted ones and rebuilds the view.
  void Finish(bool second = false);
  // The wanted eye moved to the first scenery hit on the line from the wanted target; the lift
  // grows by 3 on a hit up to the cap, else falls by 3, and raises both.
  void WallLift(float cap);

  FVECTOR mWork{0.0f, 0.0f, 0.0f, 1.0f};  // y: mode 9's raise
  FVECTOR mAngles{0.0f, 0.0f, 0.0f, 1.0f};  // pitch, yaw (radians)
  float mFovDegrees = 50.0f;
  float mLift = 0.0f;
  float mBlend[4] = {0.95f, 0.95f, 0.95f, 0.95f};
  float mBossDistance = 500.0f;
  float mCounterA = 0.0f;
  float mCounterB = 0.0f;
  uint8_t mFlags[4] = {};
  int16_t mPitch16 = 0;
  int16_t mYaw16 = 0;
  uint8_t mAssistStarted = 0;
  uint8_t mAssistFine = 0;
  float mAssistFrames = 0.0f;
  uint8_t mCentring = 0;
  float mCentringFrames = 0.0f;
  float mWorkArea[16] = {};
  float mHighView = 0.0f;
  int32_t mChosenProbe = 0;
  int32_t mActionKind = 0;
  int16_t mViewYaw = 0;
  uint8_t mAirborne = 1;
  uint8_t mState = BOSSCAM_START;
  uint8_t mSubMode = 0;
  uint8_t mPrevSubMode = 255;

  // ---- the modes ----
  void UpdateMode1();
  void UpdateMode2();
  void UpdateMode3();
  void UpdateMode4();
  void UpdateMode4Default();
  void UpdateMode4Point();
  void UpdateMode5();
  void UpdateMode6();
  void UpdateMode7();
  void UpdateMode8();
  void UpdateMode9();
  void UpdateMode10();
  void UpdateMode11();
  void UpdateMode12();
  void UpdateMode13();
  void UpdateMode14();

 protected:
  // The request's target and second object.
  IActor* Target() const;
  IActor* Second() const;
  // The pitch and yaw in radians from the 16-bit angles.
  void AnglesFrom16();
  void AnglesTo16();
  // The 16-bit pitch toward the goal by at most the step.
  void StepPitch(int goal, int step);
  // The 16-bit yaw toward the goal by at most the step.
  void StepYaw(int goal, int step);
  // A scenery line test: the first hit from `from` toward `to`; true with the hit point.
  bool Line(const FVECTOR& from, const FVECTOR& to, uint32_t mask, FVECTOR* hit, SCollisionPoly* poly = nullptr) const;
  // A sphere swept from the previous eye to the point; the point takes where it ends.
  void Sweep(FVECTOR* point, float radius) const;

 private:
  void Start();
  void ReleaseView();
  void RunMode(int mode);
  // The slow orbit of modes 6 and 10: 0x37 a frame at 200, the swings stopped.
  void Orbit();
  // The follow and wide views of mode 12.
  void Mode12Follow(bool second);
  void Mode12Wide();
};

// Horizontal distance.
float BossCameraDistXZ(const FVECTOR& a, const FVECTOR& b);
// a t + b (1 - t), w 1.
FVECTOR BossCameraMix(const FVECTOR& a, const FVECTOR& b, float t);
// The point `length` ahead along the yaw (away from an eye behind it), and the eye `distance`
// behind the look point at the yaw: look - (sin yaw, 0, cos yaw) x distance.
FVECTOR BossCameraAhead(const FVECTOR& p, int16_t yaw, float length);
FVECTOR BossCameraBehind(const FVECTOR& look, int16_t yaw, float distance);
// A radian angle as a 16-bit angle, and the size of a 16-bit turn.
int16_t BossCameraAngle16(float radians);
int BossCameraTurnSize(int angle);
// The boss state the camera reads of an actor (null for one that publishes none).
IBossState* BossCameraState(IActor* actor);
