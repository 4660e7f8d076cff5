#pragma once
// The cutscene model work: one model of a cutscene (a character, a prop, a piece of scenery) in
// work list 20. Each frame it places the model (at its clip's placement, or on a bone of another
// cutscene model), lets the motion compute the bones, runs the chain constraints and the point
// chain, scrolls textures, sets the lighting options and draws the model and its shadow. Numbered
// special handlers add what some cutscenes need beyond the script keys.
//
// The model is bound, built and drawn with the model instance's own operations: the instance, its
// motion player and the work memory the build takes are members of the work.
#include <cstdint>

#include "high/motion/CBone.h"
#include "high/motion/CClothSim1D.h"
#include "high/motion/CCnsChain.h"
#include "high/collision/CCollisionCalc.h"
#include "high/motion/CHide.h"
#include "high/model/CModel.h"
#include "high/motion/CMotion.h"
#include "high/model/CShadowModel.h"
#include "high/work/CWork.h"
#include "low/GraphEnv.h"

class CDemo;
class CModelClip;

constexpr int DEMO_MODEL_LIST = 20;
constexpr int DEMO_MODEL_BONE_MAX = 256;
constexpr int DEMO_MODEL_CHAIN_MAX = 16;
constexpr int DEMO_MODEL_CRUSH_MAX = 16;

enum : int32_t {
  DEMO_SHADOW_NONE = 0,
  DEMO_SHADOW_ALWAYS = 1,
  DEMO_SHADOW_DRAWN = 2,  // only when the model was drawn
};

enum : int32_t {
  DEMO_CLOTH_RESET_NONE = 0,
  DEMO_CLOTH_RESET_CLEAR = 1,  // reset and clear the bones' velocities
  DEMO_CLOTH_RESET = 2,
};

enum : int32_t {
  DEMO_UV_NONE = 0,
  DEMO_UV_SCROLL = 1,
  DEMO_UV_SET = 2,
  DEMO_UV_RESET = 3,
};

// The bone another cutscene model hangs from.
struct SCnsFollow {
  int32_t flag = 0;    // 1: attached to a bone of another model
  int32_t track = 0;   // its Model track number
  int32_t bone = 0;
  int32_t offset = 0;  // 1: this model's own placement on top of the bone
};

// Collision entries and shapes of the chain constraints (layouts of CCnsChain.h).
constexpr int DEMO_SPECIAL_SHAPES = 5;
struct SDemoSpecialWork {
  SCapsule capsule[4];
  const SCapsule* capsuleList[1];  // capsule 0, the collision list of chain 0
  uint8_t entries[DEMO_SPECIAL_SHAPES][CNS_COLLISION_ENTRY_BYTES];
  uint8_t shapes[DEMO_SPECIAL_SHAPES][CNS_COLLISION_SHAPE_BYTES];
};

// The model-shadow parameters the shadow draws use: darkness 0..255, softness 0..8, soft range.
extern GraphClampRecord gDemoShadowParam;
void DemoShadowParamDefault();

class CDemoModelWork : public CWork {
 public:
  CDemoModelWork();
  ~CDemoModelWork() override;

  // The work of a model clip: linked into list 20, bones, model, shadow, chains, point chain,
  // special set-up and crush preparation. Null (reported) when something cannot be had.
  static CDemoModelWork* Create(CModelClip* clip, uint8_t* model, uint32_t modelSize, uint8_t* texture,
                                uint32_t textureSize);

  void Move() override;
  void OnExit() override;
  void Draw() override;
  void OnKillRequest() override;

  void Update();
  // The clip is going away with the clip heap: the work neither updates nor draws from now on.
  void Detach();
  bool IsDetached() const { return mpClip == nullptr; }

  // The bone of the first model active now on that Model track (the index clamped to its bones),
  // and that model's work; null when there is none.
  CBone* GetTrackBone(int track, int bone);
  CDemoModelWork* GetTrackModelWork(int track);
  // The work of the first model clip active now on the cutscene's Model track of that number,
  // while it is attached; null when there is none (or no cutscene).
  static CDemoModelWork* FindOnTrack(CDemo* demo, int track);

  int GetBoneNum() { return mMotion.GetBoneNum(); }
  // Null for an index outside the bones.
  CBone* GetBone(int i) { return i >= 0 && i < mBoneNum ? mppBone[i] : nullptr; }
  CBone* GetBoneClamped(int i);
  CModel* GetModel() { return &mModel; }
  CMotion* GetMotion() { return &mMotion; }
  bool IsScm() const { return mDrawKind == 2; }
  CModelClip* GetClip() const { return mpClip; }
  // The cutscene time, 0 without a player.
  float GetTime() const;

  // ---- the model, as a drawing object holds it ----
  CModel mModel;
  CMotion mMotion;
  CHeapFrame mModelFrame;               // the instance's work memory
  const uint8_t* mpTexturePackage = nullptr;  // entered in the package manager while not null
  uint8_t mModelSet = 0;
  int32_t mLightSearchType = 2;
  CShadowModel mShadow;
  CHeapFrame mShadowFrame;
  uint8_t mShadowReady = 0;

  CBone* mppBone[DEMO_MODEL_BONE_MAX] = {};
  SCnsFollow mCnsFollow;
  FVECTOR mPos{0.0f, 0.0f, 0.0f, 1.0f};
  FVECTOR mRot{0.0f, 0.0f, 0.0f, 0.0f};  // degrees
  FMATRIX mWorldMatrix;
  FMATRIX mBaseMatrix;
  FMATRIX mRebaseMatrix;
  int32_t mDrawKind = -1;
  int32_t mChainNum = 0;
  int32_t mBoneNum = 0;
  CHeapFrame mBoneFrame[DEMO_MODEL_BONE_MAX];
  CModelClip* mpClip = nullptr;
  CHide mHide;
  CCnsChain mChain[DEMO_MODEL_CHAIN_MAX];
  CClothSim1D mClothSim;
  int32_t mUseCulling = 1;
  float mCullingRange = 100.0f;
  CHeapFrame mCrushFrame[DEMO_MODEL_CRUSH_MAX];
  SDemoSpecialWork mSpecialWork = {};
  int32_t mClothReset = DEMO_CLOTH_RESET_NONE;
  int32_t mClothResetCount = 60;
  uint8_t mClearVelocity = 0;
  int32_t mShadowMode = DEMO_SHADOW_DRAWN;
  int32_t mUvScrollMode = DEMO_UV_NONE;
  int32_t mUvScrollPart = 0;
  int32_t mUvScrollTex = -1;  // negative: every material of the part
  float mUvScrollU = 0.0f;
  float mUvScrollV = 0.0f;
  uint8_t mRebaseOn = 0;

  // Kept from the clip at creation, for the time after the clip is gone.
  uint8_t mHasClothSim = 0;
  int32_t mSpecial = 0;
  uint8_t mSpecialUsable = 1;  // the special's needs (points, models, pairs) were met
  uint8_t mCulled = 0;         // the last draw left the model out

 private:
  // Binds, builds and attaches the motion; false when the model cannot be set.
  bool SetModel(uint8_t* model, uint32_t modelSize, uint8_t* texture, uint32_t textureSize);
  bool SetShadow(uint8_t* shadow, uint32_t shadowSize);
  bool PrepareCrush();
  void ReleaseModel();

  void CalcMatrix(const FMATRIX* root);
  void UpdateSkinned(float t, CDemoModelWork* followed);
  void UpdateScm();
  void ScrollTextures();
  void ApplyLightType(int line);
  void UpdateClothSim(bool reset);
  // Every bone after the first placed between its two cloth points and turned along them, its Y
  // axis toward the hint, or toward its own Y axis without one.
  void AlignBonesToCloth(const FVECTOR* hint);
  void DrawModel();

  // Special handlers (CDemoModelWorkHandlers.cpp).
  void SpecialCreate();
  void SpecialUpdate(float t);
  // True while a special's skip window holds: the update stops and the model is not drawn.
  bool SpecialSkip(float t) const;
  void HangChain(float t);
};

// The display pair of special 50 for part `part`: compiled in for the first parts, read from the
// installation's pair list for the others. False when there is none.
bool DemoSpecial50Pair(int part, float* a, float* b);
// Forgets the pair list read from the installation, so that the next query reads it again.
void DemoSpecial50Reset();
