#pragma once
// The falling stake fence: 39 stakes that drop from the sky around the player and drive into the
// ground, fencing in an arena, and sink and fade away again once the player has gone far enough.
// Each stake has a built-in start point, rest point and turn; a planted stake shows a glowing
// stream at its foot. The fence has no collision of its own.
#include <cstdint>

#include "game/stage/CStageSet.h"
#include "game/world/CActor.h"
#include "game/world/CDraw.h"

constexpr int SSFENCE_STAKES = 39;
constexpr float SSFENCE_START_Y = 2200.0f;
constexpr float SSFENCE_DROP = 500.0f;
constexpr float SSFENCE_RISE = 700.0f;

enum : uint8_t {
  SSFENCE_WAITING = 0,
  SSFENCE_FALLING = 1,
  SSFENCE_PLANTED = 2,
  SSFENCE_SINKING = 3,
  SSFENCE_FADING = 4,
};

// A stake of the ring: start (x, z) at height 2200, rest point, turn (degrees, X then Y then Z),
// the stream's point (x, z) on the ground and its yaw (degrees).
struct SSFenceStake {
  float start[2];
  float rest[3];
  float rot[3];
  float stream[2];
  float streamYaw;
};

struct SSFenceParam {
  int32_t fence = -1;
  int32_t stream = -1;
  int32_t uv[4] = {-1, -1, -1, -1};  // part (-1: no scroll), texture key, u speed, v speed
};

class CStageSetFence : public CActor, public CStageSet {
 public:
  CStageSetFence();
  ~CStageSetFence() override;

  static CStageSet* Factory(const SStageSetPackages& packages, CStageSetScan* scan);
  static CStageSetFence* Create(const SStageSetPackages& packages, const SSFenceParam& param);
  static const SSFenceStake& Stake(int i);

  void Move() override;
  void Draw() override;
  void OnExit() override;
  void OnKillRequest() override {}
  void Setup() override;

  void Start(int value) override { mActive = 1; }
  void Stop(int value) override { mActive = 0; }

  uint8_t GetState(int i) const { return mStake[i].state; }
  const FVECTOR& GetStakePos(int i) const { return mStake[i].pos; }
  uint8_t GetAlpha(int i) const { return mStake[i].alpha; }
  bool IsStakeShown(int i) const { return mStake[i].showStake != 0; }
  bool IsStreamShown(int i) const { return mStake[i].showStream != 0; }
  const FMATRIX& GetStakeMatrix(int i) const { return mStake[i].matrix; }
  // The texture offset the stream of stake i was scrolled by so far (texture widths).
  float GetScrolledU(int i) const { return mStake[i].scrolledU; }

 private:
  struct StakeWork {
    uint8_t showStake = 0;
    uint8_t showStream = 0;
    uint8_t state = SSFENCE_WAITING;
    CHeapFrame stakeFrame;
    CHeapFrame streamFrame;
    CDrawBase* stake = nullptr;
    CDrawBase* stream = nullptr;
    FMATRIX matrix{};
    FMATRIX streamMatrix{};
    FVECTOR pos{0.0f, 0.0f, 0.0f, 1.0f};
    float velocity[3] = {};
    float timer = 0.0f;
    uint8_t alpha = 64;
    float scrolledU = 0.0f;
  };

  void Reset(int i);
  void PlaceStake(int i);
  void StepStake(int i, const FVECTOR* player);

  uint8_t mActive = 1;
  uint8_t mStep = 0;
  SSFenceParam mData;
  StakeWork mStake[SSFENCE_STAKES];
};
