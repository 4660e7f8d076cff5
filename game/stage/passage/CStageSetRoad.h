#pragma once
// The floating road: fifteen stone blocks drift, slowly turning, until the player comes near a
// block's place; that block then flies into its place in 30 frames. With all fifteen placed the
// road sets its event flag. The blocks are joints 1 to 15 of one model.
#include <cstdint>

#include "game/stage/CStageSet.h"
#include "game/world/CActor.h"
#include "game/world/CDraw.h"

constexpr int SSROAD_BLOCKS = 15;
constexpr int SSROAD_BONES_MIN = SSROAD_BLOCKS + 1;
constexpr float SSROAD_NEAR = 1000.0f;
constexpr float SSROAD_FLIGHT = 30.0f;

enum : uint8_t {
  SSROAD_WAITING = 0,
  SSROAD_FLYING = 1,
  SSROAD_PLACED = 2,
};

// A block's start position, place and start rotation (degrees).
struct SSRoadRow {
  FVECTOR start;
  FVECTOR place;
  FVECTOR rot;
};
extern const SSRoadRow kStageSetRoadBlocks[SSROAD_BLOCKS];

class CStageSetRoad : public CActor, public CStageSet {
 public:
  CStageSetRoad();
  ~CStageSetRoad() override;

  static CStageSet* Factory(const SStageSetPackages& packages, CStageSetScan* scan);
  static CStageSetRoad* Create(const SStageSetPackages& packages, int model);

  void Move() override;
  void OnExit() override;
  void Draw() override;
  void OnKillRequest() override {}
  void Setup() override;

  void Start(int value) override;
  void Stop(int value) override { mActive = 0; }
  void SetFlagNo(int value) override { mFlagNo = static_cast<int16_t>(value); }

  uint8_t IsAllPlaced() const { return mAllPlaced; }
  uint8_t GetBlockState(int i) const { return mBlock[i % SSROAD_BLOCKS].state; }
  const FVECTOR& GetBlockPos(int i) const { return mBlock[i % SSROAD_BLOCKS].pos; }
  const FVECTOR& GetBlockRot(int i) const { return mBlock[i % SSROAD_BLOCKS].rot; }
  CDrawBase* GetDraw() const { return mpDraw; }

 private:
  struct Block {
    uint8_t state = SSROAD_WAITING;
    FMATRIX matrix{};
    FVECTOR pos{};
    FVECTOR rot{};
    FVECTOR rotVelocity{};
    FVECTOR velocity{};
    float timer = 0.0f;
  };
  void UpdateBlock(int i);
  void WriteMatrix(int i);
  void Se(int number, const FVECTOR& at);

  uint8_t mActive = 1;
  uint8_t mAllPlaced = 0;
  uint8_t mStep = 0;
  int16_t mFlagNo = -1;
  Block mBlock[SSROAD_BLOCKS];
  CHeapFrame mDrawFrame;
  CDrawBase* mpDraw = nullptr;
};
