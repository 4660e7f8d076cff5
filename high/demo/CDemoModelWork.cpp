// The cutscene model work.
#include "high/demo/CDemoModelWork.h"

#include <algorithm>
#include <cstring>
#include <new>

#include "game/core/CAppli.h"
#include "game/core/GameMemory.h"
#include "high/demo/CDemo.h"
#include "high/model/CLightMgr.h"
#include "high/demo/CModelClip.h"
#include "high/work/CView.h"
#include "high/work/CWorkRate.h"
#include "high/work/CWorkTrans.h"
#include "high/model/MdlFile.h"
#include "low/CPtxManager.h"
#include "low/KernelAssert.h"

namespace {

// Carries one cutscene model on behalf of its model clip, from which it takes placement, lights
// and options. Create takes the bones first, then builds model, shadow, placement, cloth and crush
// data, since the later steps use the earlier ones. Move runs Update, which settles the world
// matrix, poses the bones, runs the cloth and asks for drawing; Draw then chooses the drawing
// level, culls, and draws model and shadow. Clip and work may end in either order, so Detach and
// OnExit cut the link from either side.
constexpr char SOURCE[] = "high/CDemoModelWork";
constexpr uint32_t kRateMask = 0x87;
constexpr uint32_t kScrollRateMask = 0x86;  // rates 1, 2 and 7: the scroll keeps the frame rate's pace

// Shadow defaults.
constexpr int kShadowDarkness = 96;
constexpr int kShadowSoftness = 2;
constexpr float kShadowSoftRange = 2.1f;

// Returns false so that a caller can report and refuse in one statement; line is the number the
// report carries.
bool Fail(int line) {
  KernelAssert(false, "false", SOURCE, line);
  return false;
}

// Binds a model file of the kind once, as the loader does for the files of a package.
bool BindModel(uint8_t* file, uint32_t size, int kind) {
  // A file that is already bound is used as it is, so a second work made from the same model does
  // not relocate it again.
  if (MdlBoundSize(file) != 0) return true;
  switch (kind) {
    case 0: return MdlRelocMod(file, size);
    case 1: return MdlRelocEfm(file, size);
    case 2: return MdlRelocScm(file, size);
    default: return false;
  }
}

FVECTOR Translation(const FMATRIX& m) { return FVECTOR{m.m[3][0], m.m[3][1], m.m[3][2], 1.0f}; }

}  // namespace

constinit GraphClampRecord gDemoShadowParam{kShadowDarkness, kShadowSoftness, kShadowSoftRange};

// The record is global and the constructor calls this, so creating a model work sets darkness,
// softness and range back to 96, 2 and 2.1 for existing works too.
void DemoShadowParamDefault() {
  GraphClampSetValue(&gDemoShadowParam, kShadowDarkness);
  GraphClampSetLevel(&gDemoShadowParam, kShadowSoftness);
  GraphClampSetAmount(&gDemoShadowParam, kShadowSoftRange);
}

CDemoModelWork::CDemoModelWork() {
  mRateMask = WORK_RATE_MASK_DEFAULT;
  Vu0UnitMatrix(&mWorldMatrix);
  Vu0UnitMatrix(&mBaseMatrix);
  Vu0UnitMatrix(&mRebaseMatrix);
  for (CCnsChain& chain : mChain) chain.Init();
  mClothSim.mSpringForce = 0.3f;
  mClothSim.mDamping = 0.98f;
  mClothSim.mFloorFriction = 0.95f;
  mClothSim.mMaxSpeed = 50.0f;
  mClothSim.mGravity[0] = 0.0f;
  mClothSim.mGravity[1] = -0.1f;
  mClothSim.mGravity[2] = 0.0f;
  mClothSim.mFloorLevel = -999999.0f;
  mClothSim.mStep = 1.0f;
  // This pointer leads into the work itself, so the work must stay at its address.
  mSpecialWork.capsuleList[0] = &mSpecialWork.capsule[0];
  DemoShadowParamDefault();
}

CDemoModelWork::~CDemoModelWork() = default;

// ---- creation ----

CDemoModelWork* CDemoModelWork::Create(CModelClip* clip, uint8_t* model, uint32_t modelSize, uint8_t* texture,
                                       uint32_t textureSize) {
  CDemoModelWork* work = CWork::Create<CDemoModelWork>(DEMO_MODEL_LIST, 1);
  if (work == nullptr) {
    Fail(805);
    return nullptr;
  }
  // The joint count is read once the file is known to hold a header. A missing or short model
  // gives -1 and fails the same range test as a model with too many joints.
  const int joints = model != nullptr && modelSize >= MDL_HEADER_BYTES ? MdlHeader::JointCount(model) : -1;
  bool bones = KernelAssert(joints >= 0 && joints <= DEMO_MODEL_BONE_MAX, "FALSE", "high/CWorkPull", 253);
  for (int i = 0; bones && i < joints; ++i) {
    void* memory = MemAlloc(&work->mBoneFrame[i], sizeof(CBone), 1);
    if (memory == nullptr) {
      bones = false;
      break;
    }
    work->mppBone[i] = new (memory) CBone;
    // The count rises after each bone is constructed, so it covers just the finished ones. If the
    // memory for bone 5 is refused, it stands at 5 and the cleanup in OnExit destroys bones 0 to
    // 4.
    work->mBoneNum = i + 1;
  }
  if (!bones) {
    // Gives back the bones taken so far, unlinks the work and frees it.
    work->Kill();
    Fail(805);
    return nullptr;
  }

  const int kind = clip->mModelKind;
  // A kind outside 0 to 2 becomes -1, which is refused below before SetModel runs.
  work->mDrawKind = kind >= 0 && kind <= 2 ? kind : -1;
  work->mpClip = clip;
  work->mHasClothSim = clip->mpClothSim1D != nullptr ? 1 : 0;
  work->mSpecial = clip->mSpecial;
  const bool scm = work->mDrawKind == 2;
  // A scene model searches the scene lights, as its drawing object does, until its clip's "Light"
  // asks for another search.
  work->mLightSearchType = scm ? CLightMgr::LS_TYPE_SCR : CLightMgr::LS_TYPE_OBJ;
  // A work that fails from here on is ended, and the clip never learns of it: it must forget
  // the clip, which may be released before the work's end.
  const auto abandon = [work] {
    work->mpClip = nullptr;
    work->RequestKill();
  };
  if (work->mDrawKind < 0 || !work->SetModel(model, modelSize, texture, textureSize)) {
    Fail(scm ? 500 : 475);
    abandon();
    return nullptr;
  }
  if (scm) {
    work->mModel.ShowAllPartsScm();
    work->mMotion.SetModelScm(&work->mModel, work->mppBone);
    work->mHide.SetModelScm(&work->mModel);
  } else {
    work->mMotion.SetModel(&work->mModel, work->mppBone);
    work->mModel.ShowAllParts();
    work->mHide.SetModel(&work->mModel);
  }
  if (clip->mpShadow != nullptr) {
    // The shadow binds to the model and is sized from that binding, so it has to come after
    // SetModel.
    if (!work->SetShadow(clip->mpShadow, clip->mShadowSize)) {
      Fail(scm ? 511 : 487);
      abandon();
      return nullptr;
    }
    work->mModel.EnableShadow();
  }

  FMATRIX placement;
  Vu0UnitMatrix(&placement);
  const FVECTOR angles{CModelClip::QuantiseAngle(clip->mRot[0]), CModelClip::QuantiseAngle(clip->mRot[1]),
                       CModelClip::QuantiseAngle(clip->mRot[2]), 0.0f};
  Vu0RotMatrixXYZ(&placement, &placement, &angles);
  // The position is written after the rotation, straight into row 3, so the rotation does not turn
  // it.
  for (int k = 0; k < 3; ++k) placement.m[3][k] = clip->mPos[k];
  work->mWorldMatrix = placement;
  work->mBaseMatrix = placement;
  // Holds the anchor matrix of the previous update for the chains' rebase; the placement stands in
  // until a first anchor has been stored.
  work->mRebaseMatrix = placement;

  if (clip->mpCloth != nullptr) {
    int chains = CCnsChain::GetClothNum(clip->mpCloth);
    // The work holds 16 chains; more are left out.
    if (!KernelAssert(chains <= DEMO_MODEL_CHAIN_MAX, "ClothNum <= 16", SOURCE, __LINE__)) chains = DEMO_MODEL_CHAIN_MAX;
    work->mChainNum = std::max(chains, 0);
    for (int i = 0; i < work->mChainNum; ++i) {
      work->mChain[i].LoadParam(work->mppBone, work->mBoneNum, clip->mpCloth, i);
    }
  }
  if (clip->mpClothSim1D != nullptr) work->mClothSim.LoadParam(clip->mpClothSim1D);
  work->SpecialCreate();
  // Needs the built model for its sizes and reads the crush list through mpClip, so it must run
  // before abandon would clear that pointer.
  if (!work->PrepareCrush()) {
    abandon();
    return nullptr;
  }
  return work;
}

bool CDemoModelWork::SetModel(uint8_t* model, uint32_t modelSize, uint8_t* texture, uint32_t textureSize) {
  if (!BindModel(model, modelSize, mDrawKind)) return false;
  // The textures come from the package table; without one the model uses the package as its own.
  SPtxTable* table = texture != nullptr ? gPtxManager.Entry(texture, textureSize) : nullptr;
  // Remembered just when the package table gave an entry, so ReleaseModel hands back nothing that
  // was not taken. From here on each failure has to go through ReleaseModel.
  if (table != nullptr) mpTexturePackage = texture;
  const bool scm = IsScm();
  mModel.InitRate();
  // The package gives the texture count either way.
  mModel.SetData(model, texture, textureSize, table != nullptr ? 0 : MDL_TEX_OWN);
  const int32_t size = mModel.CalcWorkSize();
  if (!KernelAssert(size > 0, "false", "game/CDraw", __LINE__)) {
    ReleaseModel();
    return false;
  }
  void* memory = MemAlloc(&mModelFrame, static_cast<unsigned>(size), -1);
  if (memory == nullptr) {
    ReleaseModel();
    return false;
  }
  std::memset(memory, 0, static_cast<size_t>(size));
  bool built = false;
  if (table != nullptr) {
    built = scm ? mModel.BuildWorkScmTex(memory, table, 0) : mModel.BuildWorkTex(memory, table, 0);
  } else {
    built = scm ? mModel.BuildWorkScm(memory, 0) : mModel.BuildWork(memory, 0);
  }
  // The build must use exactly the bytes CalcWorkSize counted. A remainder means that counting and
  // building disagree, and the model is refused.
  if (!built || !KernelAssert(mModel.GetUnusedWorkSize(size) == 0, "false", "game/CDraw", __LINE__)) {
    ReleaseModel();
    return false;
  }
  mModelSet = 1;
  return true;
}

bool CDemoModelWork::SetShadow(uint8_t* shadow, uint32_t shadowSize) {
  if (MdlBoundSize(shadow) == 0 && !MdlRelocShw(shadow, shadowSize)) return false;
  mShadow.Bind(&mModel, shadow);
  const int32_t size = mShadow.CalcWorkSize();
  if (size <= 0) return false;
  void* memory = MemAlloc(&mShadowFrame, static_cast<unsigned>(size), -1);
  if (memory == nullptr) return false;
  std::memset(memory, 0, static_cast<size_t>(size));
  if (!mShadow.Build(memory)) {
    mShadowFrame.Release();
    return false;
  }
  // Set last, because Draw takes this flag as proof that the shadow is built.
  mShadowReady = 1;
  return true;
}

bool CDemoModelWork::PrepareCrush() {
  const CModelClip* clip = mpClip;
  if (clip->mCrushNum <= 0) return true;
  // CRUSH_ALL has to be above 0, since the test before this returns for counts of 0 or less. In
  // this case parts 0, 1, 2 and so on share the flags of entry 0, up to DEMO_MODEL_CRUSH_MAX
  // parts; otherwise entry i names its own part and flags.
  const bool all = clip->mCrushNum == CRUSH_ALL;
  const int count = all ? std::min(mModel.GetPartNum(), DEMO_MODEL_CRUSH_MAX) : clip->mCrushNum;
  for (int i = 0; i < count; ++i) {
    const int part = all ? i : clip->mCrush[i].part;
    const uint32_t flags = all ? clip->mCrush[0].flags : clip->mCrush[i].flags;
    const int32_t size = mModel.CalcCrushWorkSize(part, flags);
    // Nothing to prepare (another kind of model, a part already prepared).
    if (size <= 0) continue;
    void* memory = MemAlloc(&mCrushFrame[i], static_cast<unsigned>(size), -1);
    // Frames filled before the failure stay taken; Create abandons the work and OnExit releases
    // them.
    if (memory == nullptr) return Fail(IsScm() ? (all ? 772 : 784) : (all ? 744 : 756));
    mModel.SetupCrush(memory, part, flags);
  }
  return true;
}

void CDemoModelWork::ReleaseModel() {
  if (mpTexturePackage != nullptr) gPtxManager.Release(mpTexturePackage);
  mpTexturePackage = nullptr;
  // The model is cleared while its work memory still exists. The pointers and the frame are empty
  // afterwards, so a second call finds nothing to do.
  if (mModelFrame.GetAddress() != nullptr) mModel.Clear();
  mModelFrame.Release();
  mModelSet = 0;
}

// ---- the work ----

void CDemoModelWork::Move() {
  switch (mStep[0]) {
    case 0:
      mStep[0] = 1;
      mRateMask = WORK_RATE_MASK_DEFAULT;
      // The first step updates at once, so a new model is posed and drawn in the same frame as it
      // first moves.
      Update();
      break;
    case 1:
      Update();
      break;
    default:
      break;
  }
}

void CDemoModelWork::Detach() {
  // Without a clip Update and Draw return at once, so the work can outlive the clip heap until it
  // is ended. The light anchor goes too, as it may point to another work's model.
  mpClip = nullptr;
  mModel.SetLightAnchor(nullptr);
}

float CDemoModelWork::GetTime() const {
  const CDemo* demo = mpClip != nullptr ? mpClip->GetDemo() : nullptr;
  return demo != nullptr ? demo->GetFrame() : 0.0f;
}

CBone* CDemoModelWork::GetBoneClamped(int i) {
  const int count = std::min(GetBoneNum(), mBoneNum);
  if (count <= 0) return nullptr;
  // Out-of-range numbers take the nearest bone: with 10 bones, -1 gives bone 0 and 25 gives bone
  // 9.
  return mppBone[std::clamp(i, 0, count - 1)];
}

CDemoModelWork* CDemoModelWork::GetTrackModelWork(int track) {
  return FindOnTrack(mpClip != nullptr ? mpClip->GetDemo() : nullptr, track);
}

CDemoModelWork* CDemoModelWork::FindOnTrack(CDemo* demo, int track) {
  if (demo == nullptr) return nullptr;
  CTrack* modelTrack = demo->FindTrack(TRACK_TYPE_MODEL, track);
  const float t = demo->GetFrame();
  // The count is tested first so that GetClipAt has a clip to return. When several clips overlap
  // at this frame, the first one is used.
  if (modelTrack == nullptr || modelTrack->CountClipsAt(t) < 1) return nullptr;
  CDemoModelWork* work = static_cast<CModelClip*>(modelTrack->GetClipAt(t, 0))->mpModelWork;
  return work != nullptr && !work->IsDetached() ? work : nullptr;
}

CBone* CDemoModelWork::GetTrackBone(int track, int bone) {
  CDemoModelWork* work = GetTrackModelWork(track);
  return work != nullptr ? work->GetBoneClamped(bone) : nullptr;
}

void CDemoModelWork::CalcMatrix(const FMATRIX* root) { mMotion.CalcMatrix(root); }

void CDemoModelWork::Update() {
  if (mpClip == nullptr) return;
  CModelClip* clip = mpClip;
  UpdateSpeed();
  const float t = GetTime();
  if (SpecialSkip(t)) return;

  FMATRIX base;
  Vu0UnitMatrix(&base);
  const FVECTOR angles{CModelClip::QuantiseAngle(mRot.x), CModelClip::QuantiseAngle(mRot.y),
                       CModelClip::QuantiseAngle(mRot.z), 0.0f};
  Vu0RotMatrixXYZ(&base, &base, &angles);
  base.m[3][0] = mPos.x;
  base.m[3][1] = mPos.y;
  base.m[3][2] = mPos.z;
  mBaseMatrix = base;

  const CDemo* demo = clip->GetDemo();
  const float rate = gWorkRate.GetRate(kRateMask);
  // On the start frame the chains run at 1, because the stream gate in the work rate stands at 0
  // while the cutscene waits for its music.
  for (CCnsChain& chain : mChain) chain.mRate = demo != nullptr && demo->mIsStartFrame != 0 ? 1.0f : rate;

  FMATRIX local = mBaseMatrix;
  CDemoModelWork* followed = nullptr;
  if (mCnsFollow.flag == 1) {
    followed = GetTrackModelWork(mCnsFollow.track);
    if (followed != nullptr) {
      if (const CBone* bone = followed->GetBoneClamped(mCnsFollow.bone)) {
        if (mBoneNum > 0) Vu0UnitMatrix(&mppBone[0]->mConstraintMatrix);
        // With the bone unrotated at (0, 100, 0) and the own position (10, 0, 0), offset 1 gives
        // (10, 100, 0). Without it the model takes the bone's matrix as it is and its own position
        // and rotation are ignored.
        if (mCnsFollow.offset == 1) {
          Vu0MulMatrix(&local, bone->mpWorld, &mBaseMatrix);
        } else {
          local = *bone->mpWorld;
        }
      }
      mModel.SetLightAnchor(&followed->mModel);
    }
    // Set even when the followed model was not found; the model then stands at its own base
    // matrix.
    mMotion.mMatrixEnable = 1;
  }
  mWorldMatrix = local;

  if (mDrawKind == 0 || mDrawKind == 1) {
    if (clip->mUseStx == 1) {
      mModel.BeginStx(0);
      mModel.mStxParam[0] = clip->mStxU;
      mModel.mStxParam[1] = clip->mStxV;
    } else {
      mModel.EndStx();
    }
    UpdateSkinned(t, followed);
  } else if (mDrawKind == 2) {
    UpdateScm();
  }

  // Set after UpdateSkinned has read the flag, so this reset reaches the point chain below and not
  // the bone chains there.
  if (mSpecial == 51) mClothReset = DEMO_CLOTH_RESET_CLEAR;
  if (mHasClothSim != 0) UpdateClothSim(mClothReset > 0);

  // A light parent takes precedence over the followed model. If its model is not found the anchor
  // stays as it was, and a following model without a light parent keeps the one set above.
  if (clip->mLightParent >= 0) {
    if (CDemoModelWork* parent = GetTrackModelWork(clip->mLightParent)) mModel.SetLightAnchor(&parent->mModel);
  } else if (mCnsFollow.flag == 0) {
    mModel.SetLightAnchor(nullptr);
  }
  clip->mStarted = 1;
  // A model without a motion keeps the pose computed so far.
  if (clip->mHasMotion == 0) mMotion.mMatrixEnable = 0;
  SpecialUpdate(t);
  // A reset request lasts for one full update. An update that ends at SpecialSkip does not reach
  // this line, nor the draw request after it.
  mClothReset = DEMO_CLOTH_RESET_NONE;
  CWorkTrans::RequestDraw(this);
}

void CDemoModelWork::UpdateSkinned(float t, CDemoModelWork* followed) {
  CModelClip* clip = mpClip;
  if (mClothReset == DEMO_CLOTH_RESET_CLEAR) mClearVelocity = 1;
  if (mClearVelocity != 0) {
    for (int i = 0; i < mBoneNum; ++i) mppBone[i]->mVelocity = FVECTOR{0.0f, 0.0f, 0.0f, 0.0f};
  }
  // The chains follow the bone the model hangs from.
  const CBone* anchor = followed != nullptr ? followed->GetBone(1) : nullptr;
  // Rebasing needs a followed model with a bone 1 and more than two bones of the model's own.
  const bool rebase = mRebaseOn != 0 && anchor != nullptr && GetBoneNum() > 2;
  // The bones get their matrices in one of three ways: copied from another track's model, computed
  // in each update, or computed once and then kept. A copy covers the shorter of the two
  // skeletons, so 20 bones following 15 leave the last 5 untouched.
  if (clip->mRefMotionOn != 0) {
    if (CDemoModelWork* reference = GetTrackModelWork(clip->mRefMotion)) {
      for (int i = 0; i < mBoneNum && i < reference->mBoneNum; ++i) {
        *mppBone[i]->mpWorld = *reference->mppBone[i]->mpWorld;
      }
    }
  } else if (clip->mCalcMatrix != 0) {
    // Carries the chains from the previous anchor matrix to the current one before the pose is
    // computed; the current one is stored afterwards for the next update. At time 0 there is no
    // earlier anchor to move from.
    if (rebase && t > 0.0f) mChain[0].RebaseBones(&mMotion, anchor->mpWorld, &mRebaseMatrix);
    if (mClothReset > 0) {
      // The pose is first computed with these chains off, so that ResetPose starts from the plain
      // motion without their old swing. They must be on again before the normal CalcMatrix that
      // follows.
      for (int i = 0; i < 4; ++i) mChain[i].mEnable = 0;
      CalcMatrix(&mWorldMatrix);
      for (int i = 0; i < 4; ++i) mChain[i].mEnable = 1;
      mChain[0].ResetPose(&mMotion, &mWorldMatrix, &mRebaseMatrix, mClothResetCount);
    }
    CalcMatrix(&mWorldMatrix);
    if (rebase) mRebaseMatrix = *anchor->mpWorld;
  } else if (clip->mMatrixOnce == 0) {
    if (rebase && t > 0.0f) mChain[0].RebaseBones(&mMotion, anchor->mpWorld, &mRebaseMatrix);
    CalcMatrix(&mWorldMatrix);
    if (rebase) mRebaseMatrix = *anchor->mpWorld;
    // The mark is kept in the clip, so the pose stays as it is until the clip's mark is set back
    // to 0.
    clip->mMatrixOnce = 1;
  }
  ScrollTextures();
  ApplyLightType(1685);
  if (clip->mConstant == 1) mModel.EnablePartLightColor();
  if (clip->mVtxPaint == 1) {
    // Red goes into the low byte: red 128, green 64 and blue 32 give 0x204080. The request then
    // becomes 2, so the vertices are painted once per request and not in each update.
    mModel.SetVertexColorEfm(clip->mVtxRed | clip->mVtxGreen << 8 | clip->mVtxBlue << 16);
    clip->mVtxPaint = 2;
  }
}

void CDemoModelWork::UpdateScm() {
  CModelClip* clip = mpClip;
  // Scene models choose between computing in each update and computing once as skinned ones do,
  // but take no part in reference motion, rebasing or chain resets.
  if (clip->mCalcMatrix != 0) {
    CalcMatrix(&mWorldMatrix);
  } else if (clip->mMatrixOnce == 0) {
    CalcMatrix(&mWorldMatrix);
    clip->mMatrixOnce = 1;
  }
  ScrollTextures();
  ApplyLightType(1759);
  if (clip->mConstant == 1) mModel.EnablePartLightColorScm();
  if (clip->mVtxPaint == 1) {
    mModel.SetVertexColorScm(clip->mVtxRed | clip->mVtxGreen << 8 | clip->mVtxBlue << 16);
    clip->mVtxPaint = 2;
  }
}

void CDemoModelWork::ScrollTextures() {
  const float r = gWorkRate.GetRate(kScrollRateMask);
  const bool scm = IsScm();
  // A negative texture key selects the functions that work on the whole part and take no key.
  const bool everyMaterial = mUvScrollTex < 0;
  const int part = mUvScrollPart;
  const int key = mUvScrollTex;
  float u = mUvScrollU;
  float v = mUvScrollV;
  switch (mUvScrollMode) {
    case DEMO_UV_SCROLL:
      // Scrolling is a step per frame and is scaled by the rate: 0.01 at rate 2 moves 0.02. Set
      // and reset give absolute offsets and stay unscaled.
      u *= r;
      v *= r;
      if (scm) {
        everyMaterial ? mModel.ScrollPartUvScmF(part, u, v) : mModel.ScrollUvScmF(part, key, u, v);
      } else {
        everyMaterial ? mModel.ScrollPartUvF(part, u, v) : mModel.ScrollUvF(part, key, u, v);
      }
      break;
    case DEMO_UV_RESET:
      u = 0.0f;
      v = 0.0f;
      [[fallthrough]];
    case DEMO_UV_SET:
      if (scm) {
        everyMaterial ? mModel.SetPartUvOffsetScmF(part, u, v) : mModel.SetUvOffsetScmF(part, key, u, v);
      } else {
        everyMaterial ? mModel.SetPartUvOffsetF(part, u, v) : mModel.SetUvOffsetF(part, key, u, v);
      }
      break;
    default:
      break;
  }
}

void CDemoModelWork::ApplyLightType(int line) {
  switch (mpClip->mLight) {
    // Leaves the search type chosen in Create, which depends on the kind of model.
    case 0: break;
    case 1: mLightSearchType = CLightMgr::LS_TYPE_OBJ; break;
    case 2: mLightSearchType = CLightMgr::LS_TYPE_SCR; break;
    default: KernelAssert(false, "false", SOURCE, line); break;
  }
}

void CDemoModelWork::UpdateClothSim(bool reset) {
  // The point chain places the bones itself.
  mMotion.mMatrixEnable = 0;
  const int n = mClothSim.GetPointNum();
  if (n <= 0) return;
  SClothPoint* points = mClothSim.GetPoints();
  const CModelClip* clip = mpClip;
  FVECTOR a{0.0f, 0.0f, 0.0f, 1.0f};
  FVECTOR b{0.0f, 0.0f, 0.0f, 1.0f};
  bool hasA = false;
  bool hasB = false;
  if (clip->mClothSim1DCnsPos0[0] >= 0) {
    if (const CBone* bone = GetTrackBone(clip->mClothSim1DCnsPos0[0], clip->mClothSim1DCnsPos0[1])) {
      a = Translation(*bone->mpWorld);
      points[0].SetPos(a.x, a.y, a.z);
      hasA = true;
    }
  }
  if (clip->mClothSim1DCnsPos1[0] >= 0) {
    // The last point is pinned as soon as a bone is named for it, even if that bone's model is not
    // found in this frame.
    points[n - 1].pinned = 1;
    if (const CBone* bone = GetTrackBone(clip->mClothSim1DCnsPos1[0], clip->mClothSim1DCnsPos1[1])) {
      b = Translation(*bone->mpWorld);
      points[n - 1].SetPos(b.x, b.y, b.z);
      hasB = true;
    }
  }
  FMATRIX identity;
  Vu0UnitMatrix(&identity);
  if (reset) {
    // With one end known, the other takes its place and the points gather there; with neither,
    // they gather at the origin.
    if (hasA && !hasB) b = a;
    if (hasB && !hasA) a = b;
    for (int i = 0; i < n; ++i) {
      // Spreads the points evenly between the ends, half a step in from each. Four points between
      // x 0 and x 80 land at 10, 30, 50 and 70, which also moves the two end points placed above.
      const float s = (static_cast<float>(i) + 0.5f) / static_cast<float>(n);
      points[i].SetPos(a.x * (1.0f - s) + b.x * s, a.y * (1.0f - s) + b.y * s, a.z * (1.0f - s) + b.z * s);
    }
    mClothSim.ResetPos(&identity);
  }
  // The points were set from the bones' world positions, so the simulation gets an identity matrix
  // as its base.
  mClothSim.Update(&identity);
  const FVECTOR hint{0.0f, 0.0f, 1.0f, 0.0f};
  AlignBonesToCloth(&hint);
}

void CDemoModelWork::AlignBonesToCloth(const FVECTOR* hint) {
  const int n = mClothSim.GetPointNum();
  // Bone i + 1 covers the stretch from point i to point i + 1, and bone 0 is left alone. Five
  // points and ten bones place bones 1 to 4.
  for (int i = 0; i + 1 < n && i + 1 < mBoneNum; ++i) {
    const FVECTOR& p0 = mClothSim.GetPos(i);
    const FVECTOR& p1 = mClothSim.GetPos(i + 1);
    FMATRIX* world = mppBone[i + 1]->mpWorld;
    FVECTOR direction{p1.x - p0.x, p1.y - p0.y, p1.z - p0.z, 0.0f};
    FVECTOR up = hint != nullptr ? *hint : FVECTOR{world->m[1][0], world->m[1][1], world->m[1][2], 0.0f};
    Vu0AxisMatrixXY(world, &direction, &up);
    // The bone sits halfway along its stretch: points at y 10 and y 6 put it at y 8. The position
    // is written after the axes, as the call above receives the whole matrix.
    world->m[3][0] = (p0.x + p1.x) * 0.5f;
    world->m[3][1] = (p0.y + p1.y) * 0.5f;
    world->m[3][2] = (p0.z + p1.z) * 0.5f;
  }
}

// ---- drawing ----

void CDemoModelWork::DrawModel() {
  CLightMgr* lights = gAppli.mpLightMgr;
  if (IsScm()) {
    if (lights != nullptr) mModel.SearchLightsScm(lights, mLightSearchType, true);
    mModel.DrawScmNoUpdate();
  } else {
    if (lights != nullptr) mModel.SearchLights(lights, mLightSearchType);
    mModel.DrawNoUpdate();
  }
}

void CDemoModelWork::Draw() {
  if (mpClip == nullptr || mModelSet == 0) return;
  const CModelClip* clip = mpClip;
  if (clip->mOtLevelOn != 0) {
    switch (clip->mOtLevel) {
      case OT_LEVEL_MDL_FAR: mModel.SetOtLvFar(clip->mOtPri); break;
      case OT_LEVEL_MDL_STG: mModel.SetOtLvStg(); break;
      case OT_LEVEL_MDL_OBJ: mModel.SetOtLvObj(); break;
      case OT_LEVEL_MDL_POST_STX: mModel.SetOtLvPostStx(); break;
      case OT_LEVEL_MDL_SEMI: mModel.SetOtLvSemi(); break;
      default: break;  // the shadow and screen-texture levels change nothing
    }
  } else if (IsScm()) {
    mModel.SetOtLvStg();
  } else {
    mModel.SetOtLvObj();
  }

  mCulled = 0;
  // The test sphere sits at bone 1, or at bone 0 for a model with a single bone. Scene models are
  // not culled, nor is anything culled without a current view.
  if (!IsScm() && mUseCulling == 1 && mBoneNum > 0) {
    const FMATRIX& at = *mppBone[mBoneNum > 1 ? 1 : 0]->mpWorld;
    const CView* view = CView::GetCurrent();
    if (view != nullptr && view->IsVisibleSphere(at.m[3][0], at.m[3][1], at.m[3][2], mCullingRange) == 0) mCulled = 1;
  }
  if (mCulled == 0) DrawModel();

  if (clip->mpShadow == nullptr || mShadowReady == 0 || mShadowMode == DEMO_SHADOW_NONE) return;
  bool shadow = mCulled == 0;
  if (mShadowMode == DEMO_SHADOW_ALWAYS) shadow = true;
  // Has to follow DrawModel, as it asks whether the model was drawn. The culled test is still
  // needed because a culled model skips DrawModel, which leaves its flags as they were.
  if (mShadowMode == DEMO_SHADOW_DRAWN) shadow = (mModel.mFlags & MDL_FLAG_DRAWN) != 0 && mCulled == 0;
  if (!shadow) return;
  if (gAppli.mpLightMgr != nullptr) mShadow.UpdateLight(gAppli.mpLightMgr);
  mShadow.Draw();
}

void CDemoModelWork::OnExit() {
  // The clip may outlive the work (the scene can end the works first): it forgets it.
  if (mpClip != nullptr && mpClip->mpModelWork == this) {
    mpClip->mpModelWork = nullptr;
    mpClip->mWork.Clear();
  }
  mpClip = nullptr;
  ReleaseModel();
  for (CHeapFrame& frame : mCrushFrame) frame.Release();
  mShadowFrame.Release();
  mShadowReady = 0;
  for (int i = 0; i < mBoneNum; ++i) {
    // The bones were constructed in place in heap frames, so the destructor is called by hand
    // before the memory goes back.
    mppBone[i]->~CBone();
    mppBone[i] = nullptr;
    mBoneFrame[i].Release();
  }
  mBoneNum = 0;
}

void CDemoModelWork::OnKillRequest() {
  // The point chain is released on the request to end, while the other memory waits for OnExit.
  if (mHasClothSim != 0) mClothSim.Release();
}
