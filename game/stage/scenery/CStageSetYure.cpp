// The swaying model.
#include "game/stage/scenery/CStageSetYure.h"

#include <cstring>

#include "game/stage/StageSetRead.h"
#include "high/motion/CBone.h"
#include "high/work/CWorkTrans.h"
#include "low/KernelAssert.h"

namespace {

// Reads a block, builds a model with motion and cloth chains, and lets the chains come to rest
// before the set is registered. The bones are shared: the motion is attached to them and each
// chain is loaded onto them, so they must be pulled first. Each Move then advances the motion,
// passes the rate to the chains and computes the joints before asking for a draw.
constexpr char SOURCE[] = "game/CStageSetYure";
constexpr uint32_t kRateBits = 0x40;
constexpr int kClothItem = 3;

bool Is(const char* word, const char* text) { return std::strcmp(word, text) == 0; }

}  // namespace

CStageSet* CStageSetYure::Factory(const SStageSetPackages& packages, CStageSetScan* scan) {
  SSModelParam model;
  // Both factors start at 0 and are multiplied into each chain, so a block that leaves one out
  // zeroes that force.
  float spring = 0.0f;
  float stiffness = 0.0f;
  char key[SS_WORD_SIZE];
  while (scan->GetWord(key)) {
    if (Is(key, "#")) {
      CStageSetYure* set = Create(packages, model, spring, stiffness);
      KernelAssert(set != nullptr, "false", SOURCE, __LINE__);
      return set;
    }
    if (CStageSetSetup::ReadModelParam(&model, key, scan)) continue;
    if (Is(key, "fparam0")) {
      spring = scan->GetFloat();
    } else if (Is(key, "fparam1")) {
      stiffness = scan->GetFloat();
    } else {
      KernelAssertMsg(false, "false", "syntax error.", SOURCE, __LINE__);
    }
  }
  KernelAssert(false, "false", SOURCE, __LINE__);
  return nullptr;
}

CStageSetYure::CStageSetYure() { Vu0UnitMatrix(&mWorldMatrix); }

CStageSetYure::~CStageSetYure() = default;

CStageSetYure* CStageSetYure::Create(const SStageSetPackages& packages, const SSModelParam& model, float spring,
                                     float stiffness) {
  if (packages.textures == nullptr || model.model == 255) return nullptr;
  uint32_t size[3] = {};
  uint8_t* file = packages.ModelItem(model.model, 0, &size[0]);
  uint8_t* motion = packages.ModelItem(model.model, 1, &size[1]);
  uint8_t* cloth = packages.ModelItem(model.model, kClothItem, &size[2]);
  // All three items are required: unlike the plain gimmick, this set is not made without a motion.
  if (file == nullptr || motion == nullptr || cloth == nullptr) return nullptr;
  const int bones = SStageSetPackages::BoneCount(file, size[0]);
  if (bones < 0 || !KernelAssert(bones <= SSYURE_BONES, "BoneNum <= 31", SOURCE, __LINE__)) return nullptr;
  CStageSetYure* set = StageSetPullWithBones(&CStageSetYure::mBoneFrames, &CStageSetYure::mpBones, bones);
  if (set == nullptr) return nullptr;
  set->mBoneNum = bones;
  CDrawBase* draw = StageSetPullModel(&set->mDrawFrame, file, size[0], packages);
  if (draw == nullptr) {
    set->RequestKill();
    return nullptr;
  }
  set->mpDraw = draw;
  const SMotionBank bank{motion, size[1]};
  draw->AttachMotion(&bank, set->mpBones);
  CStageSetSetup::ApplyLight(draw, model.light);
  if (model.lightCalc == 0) draw->LookUpLights();
  if (!CStageSetSetup::ApplyOt(draw, model.ot)) draw->GetModel()->SetOtLvStg();

  // The cloth text is read within its item.
  const auto* text = reinterpret_cast<const char*>(cloth);
  // The length stops at the item's end even if no terminator is found, and the string adds its
  // own, so c_str() can be handed to the cloth parser.
  set->mCloth.assign(text, strnlen(text, size[2]));
  const int chains = CCnsChain::GetClothNum(set->mCloth.c_str());
  KernelAssertMsg(chains <= SSYURE_CHAINS, "false", "cloth num over.", SOURCE, __LINE__);
  // Kept within the chain array: a count of 8 becomes 6, and a negative one becomes 0.
  set->mChainNum = chains < 0 ? 0 : chains > SSYURE_CHAINS ? SSYURE_CHAINS : chains;
  for (int i = 0; i < set->mChainNum; ++i) {
    CCnsChain& chain = set->mChain[i];
    chain.LoadParam(set->mpBones, bones, set->mCloth.c_str(), i);
    // Scales what the text gave: a spring force of 0.5 with "fparam0" 3 becomes 1.5. It must
    // follow LoadParam, which supplies the value.
    chain.mSpringForce *= spring;
    chain.mStiffness *= stiffness;
  }
  draw->SetMotionIndex(0, 0, 0, nullptr);
  model.MakeMatrix(&set->mWorldMatrix);
  set->mSpring = spring;
  set->mStiffness = stiffness;
  // Needs the motion index, the world matrix and the loaded chains, so it comes after all of them.
  set->Settle();
  set->mRateMask |= kRateBits;
  set->Register();
  return set;
}

void CStageSetYure::Settle() {
  for (int i = 0; i < mChainNum; ++i) mChain[i].mEnable = 0;
  // One pass with the chains off puts the bones in the pose of the motion, which is where the
  // settling starts.
  mpDraw->CalcMatrix(&mWorldMatrix);
  float gravity[SSYURE_CHAINS] = {};
  for (int i = 0; i < mChainNum; ++i) {
    mChain[i].mEnable = 1;
    gravity[i] = mChain[i].mGravity[1];
    // The chain's own vertical gravity is saved first and put back after the last step, so the
    // strong pull acts only while settling.
    mChain[i].mGravity[1] = SSYURE_SETTLE_GRAVITY;
  }
  // Twenty passes without advancing the motion let the chains hang out here and not visibly in the
  // room.
  for (int n = 0; n < SSYURE_SETTLE_STEPS; ++n) mpDraw->CalcMatrix(&mWorldMatrix);
  for (int i = 0; i < mChainNum; ++i) mChain[i].mGravity[1] = gravity[i];
}

void CStageSetYure::Move() {
  UpdateSpeed();
  // The rate is the square of the speed: at speed 0.5 motion and chains run at 0.25.
  const float rate = mSpeed * mSpeed;
  mpDraw->AdvanceMotion(rate);
  // Set before CalcMatrix, so the chains work with this frame's rate.
  for (int i = 0; i < mChainNum; ++i) mChain[i].mRate = rate;
  mpDraw->CalcMatrix(&mWorldMatrix);
  CWorkTrans::RequestDraw(this);
}

void CStageSetYure::Draw() {
  if (mpDraw != nullptr) mpDraw->Draw(&mWorldMatrix);
}

void CStageSetYure::OnExit() {
  CStageSetSetup::FreeCDraw(&mDrawFrame, mpDraw);
  mpDraw = nullptr;
  mBoneFrames.Release();
}
