#pragma once
// The needle trap: 24 needles in eight groups of three that stab into a corridor along the world
// X axis. A spawner starts idle groups at intervals; each group lines its needles up along X on
// one of four sides (above, below, either wall), and each needle in turn winds up, stabs, holds
// and pulls back, then moves three places on along X and stabs again until it has left the
// corridor. Every needle carries an attack box. The trap's type and the difficulty level set the
// pace and how the sides are chosen.
#include <cstdint>

#include "game/stage/CStageSet.h"
#include "game/world/CActor.h"
#include "game/world/CCollisionMgr.h"

class CDrawBase;

constexpr int NEEDLE_NUM = 24;
constexpr int NEEDLE_GROUPS = 8;
constexpr int NEEDLE_PER_GROUP = 3;
constexpr int NEEDLE_TYPES = 3;
constexpr int NEEDLE_LEVELS = 5;

enum : uint8_t {
  NEEDLE_WIND_UP = 0,
  NEEDLE_STAB = 1,
  NEEDLE_HOLD = 2,
  NEEDLE_PULL_BACK = 3,
  NEEDLE_DONE = 4,
};

// "model", "type".
struct SSNeedleParam {
  int32_t model = -1;
  int32_t type = 0;
};

// One approach side at one level: where a needle starts, how it is turned, along which axis it
// moves and how far.
struct SNeedleSide {
  float y;
  float z;
  float rotX;    // degrees
  uint8_t axis;  // 1 Y, 2 Z
  float stab;
  float windUp;
};

class CStageSetNeedle : public CActor, public CStageSet {
 public:
  CStageSetNeedle();
  ~CStageSetNeedle() override;

  static CStageSet* Factory(const SStageSetPackages& packages, CStageSetScan* scan);
  [[nodiscard]] static bool ReadKey(SSNeedleParam* param, const char* key, CStageSetScan* scan);
  static CStageSetNeedle* Create(const SStageSetPackages& packages, const SSNeedleParam& param);

  // Start: active. Stop 0: frozen and hidden; 1: no more groups start, running ones finish.
  void Start(int value) override { mActive = 1; }
  void Stop(int value) override;

  void Move() override;
  void OnExit() override;
  void Draw() override;
  void OnKillRequest() override {}
  void Setup() override;

  // The level a difficulty value gives (0..4) for a trap type.
  static int LevelOf(float difficulty, int type);

  uint8_t GetTrapType() const { return mTrapType; }
  uint8_t GetLevel() const { return mLevel; }
  bool IsActive() const { return mActive != 0; }
  bool IsGroupBusy(int g) const { return mGroups[g].busy != 0; }
  uint8_t GetGroupSide(int g) const { return mGroups[g].side; }
  uint8_t GetPhase(int k) const { return mGroups[k / NEEDLE_PER_GROUP].phase[k % NEEDLE_PER_GROUP]; }
  const FVECTOR& GetNeedlePos(int k) const { return mNeedles[k].pos; }
  const FMATRIX& GetNeedleMatrix(int k) const { return mNeedles[k].world; }
  CCollisionMgr& GetCollisionMgr(int k) { return mNeedles[k].collision; }
  float GetStartTimer() const { return mStartTimer; }

 private:
  struct SNeedle {
    CHeapFrame drawFrame;
    CDrawBase* draw = nullptr;
    FMATRIX world{};
    FVECTOR pos{0.0f, 0.0f, 0.0f, 1.0f};
    FVECTOR rot{0.0f, 0.0f, 0.0f, 1.0f};  // degrees
    CCollisionMgr collision;
    uint8_t entry[COLLISION_ENTRY_BYTES] = {};
    uint8_t shape[COLLISION_SHAPE_BYTES] = {};
    const FMATRIX* follow[1] = {};
  };
  struct SGroup {
    uint8_t busy = 0;
    uint8_t soundToggle = 0;
    uint8_t side = 0;
    uint8_t phase[NEEDLE_PER_GROUP] = {};
    float delay[NEEDLE_PER_GROUP] = {};
    float timer[NEEDLE_PER_GROUP] = {};
  };

  void Spawn(float s);
  void StartGroup(int g, int side);
  void StepGroup(int g, float s);
  void StepNeedle(int g, int i, float s);
  void ArmNeedle(SNeedle* needle);
  // Moves the needle along its side's axis.
  void Push(SNeedle* needle, const SNeedleSide& side, float amount) const;
  static void BuildMatrix(SNeedle* needle);
  float CycleTime() const;

  SNeedle mNeedles[NEEDLE_NUM];
  SGroup mGroups[NEEDLE_GROUPS];
  const SNeedleSide* mpSides = nullptr;
  uint8_t mActive = 1;
  uint8_t mNoMoreStarts = 0;
  uint8_t mTrapType = 0;
  uint8_t mLevel = 0;
  float mStartTimer = 0.0f;
  float mDifficulty = 0.0f;
  uint16_t mYaw = 0;
};
