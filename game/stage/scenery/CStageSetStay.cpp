// The placed model and the plain room gimmick on it.
#include "game/stage/scenery/CStageSetStay.h"

#include <cstring>

#include "game/core/CGameMediator.h"
#include "game/world/CStage.h"
#include "high/effect/CEffectBase.h"
#include "high/model/MdlFile.h"
#include "high/work/CWorkTrans.h"
#include "low/KernelAssert.h"

namespace {

// Builds sets from text blocks and runs them frame by frame. A factory reads a block up to its
// "#", CreateStaySet pulls the work and its bones, SetupModel binds the model, and only then is
// the set registered. After that Move rebuilds the world matrix from parent and base, and the
// effect, the collision volume, the motion and the draw call work from that matrix. The gimmick
// class reuses this path and adds its volume and fading after the base step, so the base Move has
// to run first.
constexpr char SOURCE[] = "game/CStageSetStay";
constexpr uint32_t kRateBits = 0x40;
constexpr uint8_t kBodyPushWeight = 13;

bool Is(const char* word, const char* text) { return std::strcmp(word, text) == 0; }

// The model items of a block, checked.
struct StayModel {
  uint8_t* model = nullptr;
  uint32_t modelSize = 0;
  uint8_t* motion = nullptr;
  uint32_t motionSize = 0;
  uint8_t* scroll = nullptr;
  uint32_t scrollSize = 0;
  // Stays 0 for a model without a motion item, so no bones are pulled for it and GetMatrix falls
  // back to the model's own joint matrices.
  int bones = 0;
  // Set only at the end of FindModel, so an early return for an unreadable bone count or too many
  // bones leaves it false.
  bool ok = false;
};

// A missing item 0 is not a failure here: the result is ok with a null model, and SetupModel then
// makes a set that draws nothing.
StayModel FindModel(const SStageSetPackages& packages, int number) {
  StayModel m;
  m.model = packages.ModelItem(number, 0, &m.modelSize);
  m.motion = packages.ModelItem(number, 1, &m.motionSize);
  m.scroll = packages.ModelItem(number, 2, &m.scrollSize);
  if (m.model != nullptr) {
    const int count = SStageSetPackages::BoneCount(m.model, m.modelSize);
    if (count < 0) return m;
    if (m.motion != nullptr) m.bones = count;
  }
  // More bones than the set holds: no set.
  if (!KernelAssert(m.bones <= SSS_BONE_MAX, "BoneNum <= SSS_BONE_MAX", SOURCE, __LINE__)) return m;
  m.ok = true;
  return m;
}

}  // namespace

// Called once SetCollision has returned the volume; a null volume is reported and nothing is
// written.
void StageSetBodyVolume(CCollision* volume, uint32_t hitMask, uint16_t offFlags, int32_t material) {
  if (!KernelAssert(volume != nullptr, "pColl", SOURCE, __LINE__)) return;
  volume->mPushWeight = kBodyPushWeight;
  volume->mHitMask = hitMask;
  volume->mIgnoreBits = offFlags;
  // The off flags fill the upper 16 bits and the material the lowest 8, with bits 8 to 15 left
  // zero: flags 0x0003 and material 0x12 give 0x00030012. The mask keeps a negative or large
  // material from spilling into the flags.
  volume->mAttribute = static_cast<uint32_t>(offFlags) << 16 | (static_cast<uint32_t>(material) & 0xFFu);
}

// One creation for both classes: memory, list 3, bones, then the model.
template <class T>
T* CreateStaySet(const SStageSetPackages& packages, const SSModelParam& model, const SSStayParam& param) {
  StayModel items;
  // Model number 255 means no model: the textures are then not required, items stays empty, and
  // the set is pulled with 0 bones.
  if (model.model != 255) {
    if (packages.textures == nullptr) return nullptr;
    // Looked up before anything is pulled, because AllocBones needs the bone count and a refusal
    // here leaves nothing to undo.
    items = FindModel(packages, model.model);
    if (!items.ok) return nullptr;
  }
  CWorkPull pull;
  T* set = pull.Start<T>(STAGE_SET_WORK_LIST);
  if (set == nullptr) return nullptr;
  pull.UseBoneFrames(&set->mBoneFrames);
  pull.AllocBones(set->mpBones, items.bones);
  if (!pull.End()) return nullptr;
  if (!set->SetupModel(packages, model, param)) {
    // By now the set has been started on its list, so a failed set-up is ended through a kill
    // request and not by dropping the pointer. Register is reached only by a set whose model is
    // bound.
    set->RequestKill();
    return nullptr;
  }
  set->Register();
  return set;
}

// ---- The placed model ----
CStageSetStayDemo::CStageSetStayDemo() {
  mOwner = 255;
  mKind = ACTOR_KIND_STAGE;
  mId = 0;
  mClass = 0;
  Vu0UnitMatrix(&mBaseMatrix);
  Vu0UnitMatrix(&mWorldMatrix);
}

CStageSetStayDemo::~CStageSetStayDemo() = default;

// Returns true once the key and its values have been consumed from the scan. The shared readers
// are asked first, so a key they accept never reaches the chain below.
bool CStageSetStayDemo::ReadStayKey(SSModelParam* model, SSStayParam* param, const char* key, CStageSetScan* scan) {
  char word[SS_WORD_SIZE];
  if (CStageSetSetup::ReadModelParam(model, key, scan) || CStageSetSetup::ReadHitShape(&param->hit, key, scan) ||
      CStageSetSetup::ReadHitAttr(&param->attr, key, scan)) {
    return true;
  }
  if (Is(key, "alpha")) {
    scan->GetWord(word);
    // Any word other than "on" turns the fading off.
    param->alpha = Is(word, "on") ? 1 : 0;
  } else if (Is(key, "eff")) {
    scan->GetWord(word);
    param->effKind = static_cast<uint8_t>(CStageSetSetup::GetEffKind(word));
    param->effId = static_cast<int16_t>(scan->GetInt());
  } else if (Is(key, "epos")) {
    for (float& v : param->epos) v = scan->GetFloat();
  } else if (Is(key, "echain")) {
    scan->GetWord(word);
    param->effectChain = 0;
  } else if (Is(key, "uv")) {
    for (int32_t& v : param->uv) v = scan->GetInt();
  } else if (Is(key, "const")) {
    // The presence of the key is what switches the parent on; the set number and then the joint
    // must follow in this order.
    param->parent = 1;
    param->parentNo = static_cast<int16_t>(scan->GetInt());
    param->parentJoint = static_cast<int16_t>(scan->GetInt());
  } else {
    return false;
  }
  return true;
}

namespace {

// The block of a STAY (or, in a cutscene, a BREAK) up to its "#"; false at the end of the text.
bool ReadStayBlock(SSModelParam* model, SSStayParam* param, CStageSetScan* scan) {
  char key[SS_WORD_SIZE];
  while (scan->GetWord(key)) {
    if (Is(key, "#")) return true;
    if (!CStageSetStayDemo::ReadStayKey(model, param, key, scan)) {
      // An unknown key is reported and the loop goes on with the next word, so values that
      // belonged to it are then tried as keys themselves.
      KernelAssertMsg(false, "false", "syntax error.", SOURCE, __LINE__);
    }
  }
  KernelAssert(false, "false", SOURCE, __LINE__);
  return false;
}

}  // namespace

CStageSet* CStageSetStayDemo::Factory(const SStageSetPackages& packages, CStageSetScan* scan) {
  SSModelParam model;
  SSStayParam param;
  if (!ReadStayBlock(&model, &param, scan) || model.model == 255) return nullptr;
  CStageSetStayDemo* set = Create(packages, model, param);
  KernelAssert(set != nullptr, "false", SOURCE, __LINE__);
  return set;
}

CStageSetStayDemo* CStageSetStayDemo::Create(const SStageSetPackages& packages, const SSModelParam& model,
                                             const SSStayParam& param) {
  return CreateStaySet<CStageSetStayDemo>(packages, model, param);
}

// Shared by both classes and called from CreateStaySet after the bones are in place. On false the
// caller kills the set; a draw object already pulled stays in mpDraw, where OnExit frees it.
bool CStageSetStayDemo::SetupModel(const SStageSetPackages& packages, const SSModelParam& model,
                                   const SSStayParam& param) {
  model.MakeMatrix(&mBaseMatrix);
  // The world matrix must hold the placement already here, as SetWorldMatrix below hands it to the
  // model before UpdateWorldMatrix runs at the end.
  mWorldMatrix = mBaseMatrix;
  mParent = param.parent;
  mParentNo = param.parentNo;
  mParentJoint = param.parentJoint;
  if (model.model != 255) {
    // The same lookup as in CreateStaySet, which has already turned away a result that is not ok;
    // only the pointers and sizes matter now.
    StayModel items = FindModel(packages, model.model);
    if (items.model != nullptr) {
      mpDraw = CStageSetSetup::PullCDraw(&mDrawFrame, items.model, items.modelSize);
      if (mpDraw == nullptr) return false;
      mSceneModel = MdlGetKind(items.model, items.modelSize) == MDL_KIND_SCM ? 0 : 1;
      if (!mpDraw->SetModel(items.model, packages.textures, packages.texturesSize)) return false;
      // Without a parent the model stays where it was placed: its joints keep what was written
      // into them (a puzzle turning a door's joints), each draw does not place them anew.
      if (mParent == 0) {
        mpDraw->GetModel()->SetWorldMatrix(&mWorldMatrix);
        mpDraw->SetKeepMatrix(1);
      }
      CStageSetSetup::ApplyLight(mpDraw, model.light);
      if (model.lightCalc == 0) mpDraw->LookUpLights();
      mOt = model.ot;
      // Needs mOt from the line before, as ApplyOrder reads the member and not the block.
      ApplyOrder();
      if (items.motion != nullptr) {
        mMotionOn = 1;
        const SMotionBank bank{items.motion, items.motionSize};
        mpDraw->AttachMotion(&bank, mpBones);
        // Motion 0 is chosen only after the bank and the bones are attached, so a model with a
        // motion item starts moving without a call to PlayMotion.
        mpDraw->SetMotionIndex(0, 0, 0, nullptr);
      }
      // The scrolling text is read in place: it must end inside its item.
      if (items.scroll != nullptr && std::memchr(items.scroll, '\0', items.scrollSize) != nullptr) {
        mUV.Setup(mpDraw->GetModel(), reinterpret_cast<const char*>(items.scroll));
      }
    }
  }
  mAlpha = param.alpha;
  mEffectChain = param.effectChain;
  mEffKind = param.effKind;
  mEffId = param.effId;
  mEffectPos = FVECTOR{param.epos[0], param.epos[1], param.epos[2], 1.0f};
  // The four numbers of "uv" split into a target and a step: "uv 2 5 1 0" scrolls part 2, texture
  // key 5, by 1 in u and 0 in v.
  mScrollTarget[0] = param.uv[0];
  mScrollTarget[1] = param.uv[1];
  mScroll[0] = param.uv[2];
  mScroll[1] = param.uv[3];
  mRateMask |= kRateBits;
  mEnabled = 1;
  // Gives mPos and the parented matrix real values before the first Move.
  UpdateWorldMatrix();
  return true;
}

// Besides set-up, the gimmick's Move calls this to undo the object level it sets while the model
// is faded.
void CStageSetStayDemo::ApplyOrder() {
  if (mpDraw != nullptr && !CStageSetSetup::ApplyOt(mpDraw, mOt)) mpDraw->GetModel()->SetOtLvStg();
}

void CStageSetStayDemo::UpdateWorldMatrix() {
  FMATRIX parent;
  Vu0UnitMatrix(&parent);
  if (mParent != 0) {
    // A parent that is not there (or a joint it does not have) leaves the base matrix alone.
    if (const FMATRIX* matrix = StageSetParentMatrix(mParentNo, mParentJoint)) parent = *matrix;
  }
  // With no parent the first factor is the unit matrix and the result is the base matrix. With a
  // parent moved by (10, 0, 0) and a base placed at (0, 5, 0), neither rotated, mPos becomes (10,
  // 5, 0). It is recomputed each enabled frame, so the set follows a moving parent.
  Vu0MulMatrix(&mWorldMatrix, &parent, &mBaseMatrix);
  mPos = FVECTOR{mWorldMatrix.m[3][0], mWorldMatrix.m[3][1], mWorldMatrix.m[3][2], 1.0f};
}

void CStageSetStayDemo::Move() {
  UpdateSpeed();
  // Done even while disabled, so that a reference to an effect that ended by itself does not
  // linger.
  mEffect.DropGone();
  if (mEnabled == 0) return;
  if (mEffectStarted == 0) {
    // Raised before the attempt, so an effect that is absent or fails to be created is not tried
    // again every frame; only Start clears the flag.
    mEffectStarted = 1;
    // The empty check keeps a second Start from adding another effect while the first one is still
    // linked.
    if (mEffect.IsEmpty() && mEffId != -1) {
      FMATRIX at;
      // This matrix holds just the block's offset. The set's own placement comes in through
      // mpParentMatrix, so "epos" is relative to the set.
      Vu0UnitMatrix(&at);
      Vu0TransMatrix(&at, &at, &mEffectPos);
      CEffectBase* effect = CEffectBase::Create(mEffKind, mEffId, &at, kRateBits);
      mEffect = effect;
      if (effect != nullptr) {
        if (mEffectChain == 1) effect->mEndFlag = 1;
        // The effect keeps a pointer into this set, which is why OnKillRequest asks the effect to
        // end along with it.
        effect->mpParentMatrix = &mWorldMatrix;
        effect->mLinkMode = 0;
      }
    }
  }
  UpdateWorldMatrix();
  if (mpDraw == nullptr) return;
  if (mMotionOn != 0) {
    // The motion is advanced first, then the joints are computed from the new frame and this
    // frame's world matrix.
    mpDraw->AdvanceMotion(mSpeed);
    mpDraw->CalcMatrix(&mWorldMatrix);
  }
  if (mScrollOn != 0) {
    if (mScroll[0] != 0 || mScroll[1] != 0) {
      // The steps are scaled by the set's speed and cut to whole numbers: a step of 4 at speed 0.5
      // moves by 2.
      mpDraw->ScrollUv(mScrollTarget[0], mScrollTarget[1], static_cast<int>(mScroll[0] * mSpeed),
                       static_cast<int>(mScroll[1] * mSpeed));
    }
    mUV.Update(mSpeed);
  }
  // Drawing is asked for anew in each Move, so a disabled set, which returned earlier, makes no
  // request.
  CWorkTrans::RequestDraw(this);
}

void CStageSetStayDemo::Draw() {
  if (mpDraw != nullptr) mpDraw->Draw(&mWorldMatrix);
}

void CStageSetStayDemo::OnKillRequest() {
  if (CEffectBase* effect = mEffect.GetLinked()) effect->RequestKill();
}

void CStageSetStayDemo::OnExit() {
  if (mpDraw != nullptr) {
    // The scrolling was set up on the draw object's model, so it is released before that model is
    // freed.
    mUV.Release();
    CStageSetSetup::FreeCDraw(&mDrawFrame, mpDraw);
    mpDraw = nullptr;
  }
  mBoneFrames.Release();
}

void CStageSetStayDemo::Start(int) {
  mEnabled = 1;
  // Lets the next Move create the effect again, since creation happens there and not here.
  mEffectStarted = 0;
}

void CStageSetStayDemo::Stop(int) {
  mEnabled = 0;
  if (CEffectBase* effect = mEffect.GetLinked()) effect->RequestKill();
  // Forgets the effect at once, so a Start that soon follows finds the reference empty and can
  // create a new one.
  mEffect.Clear();
}

void CStageSetStayDemo::ShowPart(int part) {
  if (mpDraw != nullptr) mpDraw->ShowPart(part);
}

void CStageSetStayDemo::HidePart(int part) {
  if (mpDraw != nullptr) mpDraw->HidePart(part);
}

void CStageSetStayDemo::SetPartColor(int part, int colour) {
  if (mpDraw != nullptr) mpDraw->SetPartColor(part, static_cast<uint32_t>(colour));
}

void CStageSetStayDemo::SetColor(int colour) {
  if (mpDraw != nullptr) mpDraw->SetPartsColor(static_cast<uint32_t>(colour));
}

// Joint -1 is the set itself. With bones, the bone's matrix is returned: of 4 bones, joint 3 is
// valid and joint 4 gives null. Without bones the model's joint matrices are used. The pointer
// leads into live data, so callers must handle null and not keep it past the set's exit.
const FMATRIX* CStageSetStayDemo::GetMatrix(int joint) {
  if (joint == -1) return &mWorldMatrix;
  if (joint < 0) return nullptr;
  const int bones = mBoneFrames.mNum;
  if (bones > 0) return joint < bones ? mpBones[joint]->mpWorld : nullptr;
  if (mpDraw == nullptr) return nullptr;
  CModel* model = mpDraw->GetModel();
  if (joint >= model->GetJointNum() || model->GetWorldMatrices() == nullptr) return nullptr;
  return &model->GetWorldMatrices()[joint];
}

// ---- The plain gimmick ----
CStageSet* CStageSetStay::Factory(const SStageSetPackages& packages, CStageSetScan* scan) {
  SSModelParam model;
  SSStayParam param;
  // Unlike the placed model's factory, this accepts a block without a model, which can still carry
  // a collision volume or an effect.
  if (!ReadStayBlock(&model, &param, scan)) return nullptr;
  CStageSetStay* set = Create(packages, model, param);
  KernelAssert(set != nullptr, "false", SOURCE, __LINE__);
  return set;
}

CStageSetStay* CStageSetStay::Create(const SStageSetPackages& packages, const SSModelParam& model,
                                     const SSStayParam& param) {
  CStageSetStay* set = CreateStaySet<CStageSetStay>(packages, model, param);
  if (set == nullptr) return nullptr;
  set->mFade = SS_FADE_CLEAR;
  if (param.hit.shape != SS_HIT_NONE) {
    set->mEntry[0] = COLLISION_ENTRY_PUSH;
    CStageSetSetup::MakeHitShape(set->mShape, &param.hit);
    CCollisionMgr& c = set->mCollision;
    c.Init(set->mEntry, sizeof set->mEntry, set->mShape, sizeof set->mShape, 4, nullptr, 0, set, nullptr);
    c.mBody = param.hit.ride;
    c.mPushWeight = kBodyPushWeight;
    // Zero for a model without a motion, so a joint named in such a block is reported and the
    // volume goes on the set's world matrix.
    const int bones = set->GetBoneNum();
    CCollision* volume = nullptr;
    if (param.hit.jnt != 255 &&
        KernelAssert(param.hit.jnt < bones, "pParamS->hit.jnt < BoneNum", SOURCE, __LINE__)) {
      // Pointers to the bones' live matrices, not copies of the values, so the volume moves with
      // the motion.
      for (int i = 0; i < bones; ++i) set->mMatrices[i] = set->mpBones[i]->mpWorld;
      set->mEntry[1] = param.hit.jnt;
      volume = c.SetCollision(0, -1, set->mMatrices, bones);
    } else {
      // Without a joint, or with one the model does not have: the set's world matrix.
      set->mMatrices[0] = &set->mWorldMatrix;
      volume = c.SetCollision(0, -1, set->mMatrices, 1);
    }
    StageSetBodyVolume(volume, param.attr.hitMask, param.attr.offFlags, param.attr.material);
    set->mMaterial = param.attr.material;
  }
  set->mCollisionOn = 1;
  set->mEnabled = 1;
  set->mEffectStarted = 0;
  return set;
}

void CStageSetStay::Move() {
  // A disabled gimmick still refreshes its speed but skips the base step, the collision update and
  // the fading.
  if (mEnabled == 0) {
    UpdateSpeed();
    return;
  }
  CStageSetStayDemo::Move();
  // Follows the base step, so the volume is placed by this frame's matrices.
  if (mCollisionOn != 0) mCollision.Update(0, mSpeed);
  if (mAlpha != 0 && mpDraw != nullptr) {
    // Judged from volume 0 and the position that UpdateWorldMatrix has just stored.
    const int fade = CStageSetSetup::GetFadeAlpha(mCollision.GetVolume(0), &mPos);
    mFade = static_cast<uint8_t>(fade);
    if (fade == SS_FADE_CLEAR) {
      mpDraw->ResetAlpha();
      // Once the view is clear, both the alpha and the ordering level go back, because the faded
      // branch has moved the model to the object level.
      ApplyOrder();
    } else {
      mpDraw->GetModel()->SetOtLvObj();
      mpDraw->SetAlpha(fade, 1);
    }
  }
}

void CStageSetStay::OnExit() {
  // The volume points at bone matrices or at the set's own, so it goes before the base class
  // releases the bones.
  mCollision.ReleaseAll();
  CStageSetStayDemo::OnExit();
}

// Also undoes the partial stops 1 and 2, whichever was given before.
void CStageSetStay::Start(int value) {
  CStageSetStayDemo::Start(value);
  mCollisionOn = 1;
  mScrollOn = 1;
}

// The value picks what stops: 0 the whole set with its effect, 1 only the collision updates, 2
// only the texture scrolling. Other values change nothing.
void CStageSetStay::Stop(int value) {
  switch (value) {
    case 0:
      CStageSetStayDemo::Stop(value);
      break;
    case 1:
      mCollisionOn = 0;
      break;
    case 2:
      mScrollOn = 0;
      break;
    default:
      break;
  }
}

void CStageSetStay::PlayMotion(int motion, int mode) {
  // Mode 2 freezes the model in its current pose, as Move then neither advances the motion nor
  // computes the joints.
  if (mode == 2) {
    mMotionOn = 0;
    return;
  }
  if (mpDraw == nullptr) return;
  mMotionOn = 1;
  // Must come before the frame is set, since mode 1 asks for the end frame of the motion just
  // chosen. Mode 0 starts at the first frame.
  mpDraw->SetMotionIndex(motion, 0, 0, nullptr);
  if (mode == 0) mpDraw->SetFrame(0.0f);
  if (mode == 1) mpDraw->SetFrame(mpDraw->GetEndFrame());
}
