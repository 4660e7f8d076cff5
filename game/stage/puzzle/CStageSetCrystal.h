#pragma once
// The crystal beam puzzle: up to 24 crystals on a grid of 20 by 20 cells, laid out by one of eight
// built-in layouts. A start crystal sends a beam that relay crystals turn and cover crystals
// block; the puzzle is solved when the beam reaches an end crystal. The player changes the path by
// breaking relays and covers. Two event flags keep the progress: A solved, B the path broken.
#include <cstdint>

#include "game/player/CLockOnTarget.h"
#include "game/stage/CStageSet.h"
#include "game/world/CActor.h"
#include "game/world/CCollisionMgr.h"
#include "game/world/CDraw.h"
#include "high/work/CWorkRef.h"

class CEffectBase;

constexpr int SSCRYSTAL_MAX = 24;
constexpr int SSCRYSTAL_GRID = 20;
constexpr int SSCRYSTAL_LAYOUTS = 8;
constexpr float SSCRYSTAL_CELL = 200.0f;
constexpr uint8_t SSCRYSTAL_EMPTY = 255;
// The beam target of a crystal whose beam leaves the grid or meets a cover.
constexpr int SSCRYSTAL_OPEN = -2;

enum : uint8_t {
  SSCRYSTAL_START = 0,
  SSCRYSTAL_END = 1,
  SSCRYSTAL_RELAY = 2,
  SSCRYSTAL_COVER = 3,
  SSCRYSTAL_LIST_END = 4,
};

// One crystal of a layout: kind, direction (0..7, 45 degrees apart about Y), cell x and z.
struct SSCrystalPlace {
  uint8_t kind;
  uint8_t dir;
  uint8_t x;
  uint8_t z;
};

struct SSCrystalParam {
  int16_t model[4] = {-1, -1, -1, -1};  // start, end, relay, cover
  int32_t no = 0;
  FVECTOR pos{0.0f, 0.0f, 0.0f, 1.0f};
};

class CStageSetCrystal : public CActor, public CStageSet {
 public:
  CStageSetCrystal();
  ~CStageSetCrystal() override;

  static CStageSet* Factory(const SStageSetPackages& packages, CStageSetScan* scan);
  static CStageSetCrystal* Create(const SStageSetPackages& packages, const SSCrystalParam& param);
  // The places of a layout up to its end record; null for a number outside 0..7.
  static const SSCrystalPlace* Layout(int no);

  void Move() override;
  void Draw() override;
  void OnExit() override;
  void OnKillRequest() override {}
  void Setup() override;

  void Start(int value) override { mActive = 1; }
  void Stop(int value) override { mActive = 0; }
  void SetFlagNo(int value) override;
  // Event command 52: unless solved, every crystal but the covers comes back and the beam is
  // traced again.
  void Trigger();

  uint8_t IsActive() const { return mActive; }
  uint8_t IsSolved() const { return mSolved; }
  int GetLayoutNo() const { return mData.no; }
  int GetCount() const { return mCount; }
  int GetFlagA() const { return mFlagA; }
  int GetFlagB() const { return mFlagB; }
  int GetKind(int i) const { return mCrystal[i].kind; }
  bool IsAlive(int i) const { return mCrystal[i].inUse != 0 && mCrystal[i].alive != 0; }
  int GetCellX(int i) const { return mCrystal[i].x; }
  int GetCellZ(int i) const { return mCrystal[i].z; }
  // The crystal index in the cell, -1 when empty or outside the grid.
  int CrystalAt(int x, int z) const;
  // The crystal the beam of crystal i runs to, SSCRYSTAL_OPEN for an open beam, -1 for none;
  // the length scale of that beam.
  int GetBeamTo(int i) const { return mCrystal[i].beamTo; }
  float GetBeamScale(int i) const { return mCrystal[i].beamScale; }
  CEffectBase* GetBeam(int i) const;
  const FMATRIX& GetCrystalMatrix(int i) const { return mCrystal[i].matrix; }
  CCollisionMgr& GetCollisionMgr(int i) { return mCrystal[i].collision; }
  CLockOnTarget& GetLockOn(int i) { return mCrystal[i].lockOn; }
  // A hit on crystal i as the collision frame reports it (the next frame's check reads it).
  void NoteHit(int i) { mCrystal[i].hit = 1; }

 private:
  struct Crystal : ICollisionHandle {
    void OnHitDefense(CCollision*, CCollision*) override { hit = 1; }
    void OnHitAttack(CCollision*, CCollision*) override {}

    uint8_t inUse = 0;
    uint8_t alive = 0;
    uint8_t hit = 0;
    uint8_t kind = 0;
    CHeapFrame drawFrame;
    CDrawBase* draw = nullptr;
    FMATRIX matrix{};
    int16_t x = 0;
    int16_t z = 0;
    int16_t dir = 0;
    int16_t beamTo = -1;
    float beamScale = 0.0f;
    CWorkRef beam;
    CCollisionMgr collision;
    uint8_t entry[COLLISION_ENTRY_BYTES] = {};
    uint8_t shape[COLLISION_SHAPE_BYTES] = {};
    const FMATRIX* matrices[1] = {};
    CLockOnTarget lockOn;
  };

  bool Build();
  void PlaceCrystal(Crystal* c) const;
  void SetupCollision(Crystal* c);
  void CollisionStep();
  // True when a broken crystal changed the beam's path.
  bool HitCheck();
  bool Trace();
  void Beam(Crystal* from, const Crystal* to, int toIndex);
  FVECTOR CrystalPos(const Crystal& c) const;
  bool FlagSet(int flag) const;
  void RaiseFlag(int flag);

  int16_t mFlagA = -1;
  int16_t mFlagB = -1;
  uint8_t mFlagCalls = 0;
  uint8_t mActive = 1;
  uint8_t mSolved = 0;
  uint8_t mStep = 0;
  int16_t mCount = 0;
  int16_t mStartX = -1;
  int16_t mStartZ = -1;
  float mHum = 0.0f;
  SSCrystalParam mData;
  SStageSetPackages mPackages;
  uint8_t* mpModel[4] = {};
  uint32_t mModelSize[4] = {};
  uint8_t mGrid[SSCRYSTAL_GRID * SSCRYSTAL_GRID];
  Crystal mCrystal[SSCRYSTAL_MAX];
};
