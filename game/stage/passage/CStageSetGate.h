#pragma once
// The portal gate: a frame with two exits to other rooms. It adds a door of its own to the room's
// door table for each exit and keeps at most the door of the shown exit enabled; the event script
// opens, closes and switches the portal, whose surfaces fade in and out and with the camera's
// distance.
#include <cstdint>

#include "game/stage/CStageSet.h"
#include "game/world/CActor.h"
#include "game/world/CCollisionMgr.h"
#include "game/world/CDraw.h"
#include "high/collision/CCollisionCalc.h"
#include "high/work/CWorkRef.h"

class CEffectBase;

constexpr int SSGATE_MODELS = 4;
constexpr int SSGATE_SHAPES = 5;

enum : uint8_t {
  SSGATE_EXIT0 = 0,
  SSGATE_SWITCHING = 1,
  SSGATE_EXIT1 = 2,
};

enum : uint8_t {
  SSGATE_FADE_OPEN = 0,
  SSGATE_FADE_SWITCH = 1,
  SSGATE_FADE_CLOSE = 2,
};

struct SSGateParam {
  int32_t model[SSGATE_MODELS] = {-1, -1, -1, -1};  // frame, exit 0, exit 1, swirl
  FVECTOR pos{0.0f, 0.0f, 0.0f, 1.0f};
  FVECTOR rot{0.0f, 0.0f, 0.0f, 1.0f};  // degrees
  int32_t uv[4] = {};                   // part, texture key, u speed, v speed of the swirl
  // Per exit: next room (-1: no door), next position, the two map-model values.
  int16_t next[2][4] = {{-1, -1, -1, -1}, {-1, -1, -1, -1}};
};

class CStageSetGate : public CActor, public CStageSet {
 public:
  CStageSetGate();
  ~CStageSetGate() override;

  static CStageSet* Factory(const SStageSetPackages& packages, CStageSetScan* scan);
  // Null when a package or a model is missing or a model cannot be set.
  static CStageSetGate* Create(const SStageSetPackages& packages, const SSGateParam& param);

  void Move() override;
  void Draw() override;
  void OnExit() override;
  void OnKillRequest() override;
  void Setup() override;

  void Start(int value) override;
  void Stop(int value) override;
  const FMATRIX* GetMatrix(int joint) override { return joint == -1 ? &mWorldMatrix : nullptr; }

  // The corners of a door area of the gate (0 the entry box, 1 the load box) in the room.
  static SQuadPrism DoorArea(int area, const FVECTOR& pos, const FVECTOR& rotDegrees);

  uint8_t IsActive() const { return mActive; }
  uint8_t GetShown() const { return mShown; }
  float GetAlphaA() const { return mAlphaA; }
  float GetAlphaB() const { return mAlphaB; }
  uint8_t IsFading() const { return mFading; }
  uint8_t HasFadeRequest() const { return mFadeRequest; }
  // The door number of an exit in the room's door table; -1 for none.
  int GetDoor(int exit) const { return mDoor[exit & 1]; }
  // The alpha last given to a model (-1: its override reset, -2: untouched since).
  int GetModelAlpha(int model) const { return mModelAlpha[model & 3]; }
  CEffectBase* GetPortalEffect() const;
  CCollisionMgr& GetCollisionMgr() { return mCollision; }
  CDrawBase* GetDraw(int model) const { return mpDraw[model & 3]; }

 private:
  void AddDoors();
  void EnableDoor(int exit);
  void DisableDoors();
  void SetupCollision();
  void Flash(int sound);
  void FadeStep();
  void CameraFade();
  void SetModelAlpha(int model, int alpha);

  CHeapFrame mDrawFrame[SSGATE_MODELS];
  CDrawBase* mpDraw[SSGATE_MODELS] = {};
  uint8_t mActive = 1;
  uint8_t mDoorsMade = 0;
  uint8_t mFadeRequest = 0;
  uint8_t mFadeMode = SSGATE_FADE_OPEN;
  float mAlphaA = 128.0f;
  float mAlphaB = 0.0f;
  uint8_t mFading = 0;
  uint8_t mSource[3] = {};  // models 0 and 3, model 1, model 2
  uint8_t mShown = SSGATE_EXIT0;
  uint8_t mStep = 0;
  uint8_t mSubStep = 0;
  uint8_t mFadeStep = 0;
  int32_t mDoor[2] = {-1, -1};
  SSGateParam mData;
  float mCountdown = 0.0f;
  FMATRIX mWorldMatrix{};
  const FMATRIX* mMatrices[1] = {};
  CCollisionMgr mCollision;
  uint8_t mEntry[SSGATE_SHAPES][COLLISION_ENTRY_BYTES] = {};
  uint8_t mShape[SSGATE_SHAPES][COLLISION_SHAPE_BYTES] = {};
  uint8_t mCollisionSet = 0;
  CWorkRef mPortal;
  int mModelAlpha[SSGATE_MODELS] = {-2, -2, -2, -2};
};
