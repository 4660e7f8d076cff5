#pragma once
// The placed model of a room or a cutscene (CStageSetStayDemo: a model with its motion, texture
// scrolling and one effect, optionally fixed to the stage or another set) and the room's plain
// gimmick built on it (CStageSetStay: the same with a collision volume, see-through fading
// between the camera and the player, and motion control by the event script).
#include <cstdint>

#include "game/stage/CStageSet.h"
#include "game/world/CActor.h"
#include "game/world/CCollisionMgr.h"
#include "game/world/CDraw.h"
#include "game/world/CDrawUV.h"
#include "high/effect/CEffectRef.h"
#include "high/work/CWorkPull.h"

class CEffectBase;

constexpr int SSS_BONE_MAX = 16;

// What a STAY block gives besides its model record.
struct SSStayParam {
  uint8_t alpha = 0;
  uint8_t effectChain = 1;
  uint8_t effKind = 0;
  int16_t effId = -1;
  float epos[3] = {};
  SSHitShape hit;
  SSHitAttr attr;
  uint8_t parent = 0;
  int16_t parentNo = -1;
  int16_t parentJoint = -1;
  int32_t uv[4] = {};  // model part, texture key, steps du and dv per frame
};

class CStageSetStayDemo : public CActor, public CStageSet {
 public:
  CStageSetStayDemo();
  ~CStageSetStayDemo() override;

  // The block's parser: null without "model" or when the set cannot be made.
  static CStageSet* Factory(const SStageSetPackages& packages, CStageSetScan* scan);
  static CStageSetStayDemo* Create(const SStageSetPackages& packages, const SSModelParam& model,
                                   const SSStayParam& param);
  // The keys of both classes, after the shared ones; false when the key is none of them.
  [[nodiscard]] static bool ReadStayKey(SSModelParam* model, SSStayParam* param, const char* key, CStageSetScan* scan);

  void Move() override;
  void OnExit() override;
  void Draw() override;
  void OnKillRequest() override;

  void Start(int value) override;
  void Stop(int value) override;
  void ShowPart(int part) override;
  void HidePart(int part) override;
  void SetPartColor(int part, int colour) override;
  void SetColor(int colour) override;
  const FMATRIX* GetMatrix(int joint) override;

  const FMATRIX& GetWorldMatrix() const { return mWorldMatrix; }
  CDrawBase* GetDraw() const { return mpDraw; }
  CEffectBase* GetEffect() const { return mEffect.GetLinked(); }
  uint8_t IsEnabled() const { return mEnabled; }
  uint8_t IsEffectStarted() const { return mEffectStarted; }
  int GetBoneNum() const { return mBoneFrames.mNum; }

 protected:
  // The common set-up of both classes; false when the model cannot be bound.
  bool SetupModel(const SStageSetPackages& packages, const SSModelParam& model, const SSStayParam& param);
  // The world matrix from the parent and the base matrix.
  void UpdateWorldMatrix();
  // The ordering level of the block, or the stage level.
  void ApplyOrder();

  CWorkPullBones<SSS_BONE_MAX> mBoneFrames;
  CBone* mpBones[SSS_BONE_MAX] = {};
  int32_t mScroll[2] = {};        // du, dv
  int32_t mScrollTarget[2] = {};  // part, texture key
  CHeapFrame mDrawFrame;
  CDrawBase* mpDraw = nullptr;
  CDrawUV mUV;
  uint8_t mEnabled = 1;
  uint8_t mMotionOn = 0;
  uint8_t mScrollOn = 1;
  uint8_t mAlpha = 0;
  uint8_t mFade = SS_FADE_CLEAR;
  uint8_t mOt = 0;
  uint8_t mEffectStarted = 0;
  uint8_t mEffectChain = 1;
  CEffectRef mEffect;  // checked: the effect may end on its own
  uint8_t mEffKind = 0;
  int16_t mEffId = -1;
  FVECTOR mEffectPos{0.0f, 0.0f, 0.0f, 1.0f};
  uint8_t mParent = 0;
  int16_t mParentNo = -1;
  int16_t mParentJoint = -1;
  uint8_t mSceneModel = 0;  // 0 for a scene model, 1 for MOD and EFM
  FMATRIX mBaseMatrix{};
  FMATRIX mWorldMatrix{};

 private:
  template <class T>
  friend T* CreateStaySet(const SStageSetPackages& packages, const SSModelParam& model, const SSStayParam& param);
};

class CStageSetStay : public CStageSetStayDemo {
 public:
  static CStageSet* Factory(const SStageSetPackages& packages, CStageSetScan* scan);
  static CStageSetStay* Create(const SStageSetPackages& packages, const SSModelParam& model, const SSStayParam& param);

  void Move() override;
  void OnExit() override;
  void Start(int value) override;
  void Stop(int value) override;
  void PlayMotion(int motion, int mode) override;

  CCollisionMgr& GetCollisionMgr() { return mCollision; }
  uint8_t GetFade() const { return mFade; }
  uint8_t IsCollisionOn() const { return mCollisionOn; }

 private:
  uint8_t mCollisionOn = 1;
  CCollisionMgr mCollision;
  uint8_t mEntry[COLLISION_ENTRY_BYTES] = {};
  uint8_t mShape[COLLISION_SHAPE_BYTES] = {};
  const FMATRIX* mMatrices[SSS_BONE_MAX] = {};
  int32_t mMaterial = 0;
};

// Sets up a gimmick body volume as the stage sets share it: immovable, the hit mask, the off
// flags as the groups it lets pass and, with the material, as the attribute probes report.
void StageSetBodyVolume(CCollision* volume, uint32_t hitMask, uint16_t offFlags, int32_t material);
