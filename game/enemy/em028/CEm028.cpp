// The seizing boss: object, create, set-up, the run step, post-move, draw and the framework services.
#include "game/enemy/em028/CEm028.h"

#include <algorithm>
#include <array>
#include <cmath>

#include "game/core/CGameMediator.h"
#include "game/core/CLoadCtrl.h"
#include "game/core/UtilityFunc.h"
#include "game/effect/EffectSystem.h"
#include "game/enemy/CEnemySetCtrl.h"
#include "game/enemy/CNonPlayerDeath.h"
#include "game/enemy/EmRoutine.h"
#include "game/enemy/EmSub.h"
#include "game/enemy/em028/CEm028Shl00.h"
#include "game/player/CPlayer.h"
#include "game/player/PlayerDefs.h"
#include "game/stage/CStageSet.h"
#include "game/ui/hud/CUIDCockpit01.h"
#include "game/world/CCollisionScr.h"
#include "game/world/CStage.h"
#include "high/collision/CCollisionGrid.h"
#include "high/effect/CEffect.h"
#include "high/effect/CEffectBase.h"
#include "high/model/CModel.h"
#include "high/motion/CBone.h"
#include "high/screen/CFadeControl.h"
#include "high/work/CWorkTrans.h"
#include "low/KernelAssert.h"
#include "low/LittleEndian.h"

namespace {

constexpr const char* kSource = "game/CEm028";
// The same index 0 to 3 runs through kCapacity, mDraw, mBoneCount and the bone arrays: the body
// first, then models A, B and C. A reordering here has to be made in all of them.
constexpr int kModelItems[4] = {EM028_ITEM_BODY, EM028_ITEM_MODEL_A, EM028_ITEM_MODEL_B, EM028_ITEM_MODEL_C};
// These add up to 24 + 24 + 15 + 12 = 75, the number of sub-heaps in EM028_SUB_HEAPS, so four full
// skeletons just fit.
constexpr int kCapacity[4] = {EM028_BODY_BONES, EM028_A_BONES, EM028_B_BONES, EM028_C_BONES};
constexpr int kJointCountOffset = 17;

// Damage words: rates, no filter, vitality and gauges, then 0 and 1.0.
constexpr SEmDamageWords kDamage{{{100.0f, 80.0f, 100.0f, 120.0f, 105.0f, 100.0f, 95.0f, 20.0f}, {100.0f, 75.0f}},
                                 {0, 0, 0, 0},
                                 {EM028_VITALITY, 70.0f, 60.0f},
                                 0.0f,
                                 1.0f,
                                 0.0f,
                                 0.0f,
                                 0.0f,
                                 0.0f,
                                 0.0f};

// Attack-status records: class, kind 1, hit type 0; values; push 200/120, hit-stop 5, closing 30.
constexpr SAttackStatus MakeAttack(uint8_t attackClass, float value, float gauge1, float gauge2, uint8_t reaction,
                                   float reactionValue, int32_t direction, uint8_t closing2) {
  SAttackStatus s{};
  s.enemyReaction = attackClass;
  s.attackClass = 1;
  s.damage = value;
  s.critical = 10.0f;
  s.gauge1Damage = gauge1;
  s.gauge2Damage = gauge2;
  s.playerReaction = reaction;
  s.gaugeValue = reactionValue;
  s.sparkDirection = direction;
  s.stylePoints = 200.0f;
  s.styleTime = 120.0f;
  s.hitStop = 5.0f;
  s.launchSpeed = 30.0f;
  s.hitYaw = 1;
  s.guardKind = closing2;
  return s;
}
constexpr SAttackStatus kAttack[2] = {MakeAttack(2, 1000.0f, 500.0f, 100.0f, 0, 500.0f, 6, 2),
                                      MakeAttack(0, 300.0f, 0.0f, 60.0f, 1, 150.0f, 4, 1)};

constexpr SHitMarkEffect kMarks[HIT_MARK_ENTRY_COUNT] = {{3, 0, 355}, {3, 0, 0}, {3, 0, 356}, {3, 0, 0}, {3, 0, 0},
                                                         {3, 0, 0},   {3, 0, 0}, {3, 0, 0},   {3, 0, 356}};

// kComParam points at this record and Setup also passes it to InitPowerUp, so a change here
// reaches both users.
constexpr SComPowerUp kPowerUp{100.0f, 300.0f, {}, 0.0f};
constexpr SComParam kComParam{{}, {}, {}, {}, {}, {}, {}, &kPowerUp};

// Set A's first chain collides with three capsules on body bones 5, 4 and 3.
constexpr uint8_t kClothEntries[3 * CNS_COLLISION_ENTRY_BYTES] = {0x08, 0x05, 0, 0, 0x08, 0x04, 1, 0, 0x08, 0x03, 2, 0};
// Writes the three shape records field by field as little-endian floats; what is not written stays
// zero. Offsets 20 and 36 take plus and minus the half length and offset 48 the full one, so the
// first record holds 4.65, -4.65 and 9.3. The two tables are kept in step by hand: each size is
// twice its half.
std::array<uint8_t, 3 * CNS_COLLISION_SHAPE_BYTES> MakeClothShapes() {
  std::array<uint8_t, 3 * CNS_COLLISION_SHAPE_BYTES> bytes{};
  const float half[3] = {4.65f, 6.0f, 9.5f};
  const float size[3] = {9.3f, 12.0f, 19.0f};
  for (int i = 0; i < 3; ++i) {
    uint8_t* r = &bytes[static_cast<size_t>(i) * CNS_COLLISION_SHAPE_BYTES];
    r[0] = 2;
    WriteF32LE(r + 20, half[i]);
    WriteF32LE(r + 28, 1.0f);
    WriteF32LE(r + 36, -half[i]);
    WriteF32LE(r + 44, 1.0f);
    WriteF32LE(r + 48, size[i]);
  }
  return bytes;
}
const std::array<uint8_t, 3 * CNS_COLLISION_SHAPE_BYTES> kClothShapes = MakeClothShapes();

}  // namespace

// The limits belong to the upper class: exactly 250 gives 1 and exactly 530 gives 2. The result is
// the row of the tables read through Index(), so class 1 in phase 2 reads entry 1 x 3 + 2 = 5.
uint8_t Em028LevelClass(float difficulty) {
  if (difficulty < 250.0f) return 0;
  if (difficulty < 530.0f) return 1;
  return 2;
}

CEm028::CEm028() {
  for (CCnsMatrix& c : mCnsMatrix) {
    // The base part is initialised by its qualified name, because the plain call below reaches
    // only the derived Init.
    c.CConstraint::Init();
    c.Init();
  }
  for (CCnsChain& c : mChain) c.Init();
  mLockOn.Init();
  Vu0UnitMatrix(&mBodyMatrix);
  Vu0UnitMatrix(&mAuraMatrix);
  Vu0UnitMatrix(&mClothBase[0]);
  Vu0UnitMatrix(&mClothBase[1]);
  // Only the address is registered here; the record is still zeroed and gets its values in Setup.
  SetDamageParam(&mDamageParam);
}

// OnExit releases the same frames, so Release has to bear a second call. This one serves an object
// that goes away without passing through OnExit.
CEm028::~CEm028() { mBoneFrames.Release(); }

// ---- Create ----

CNonPlayer* CEm028::Create(SEnemyCreateData* record, void* package) {
  return CreateWith(record, EmItemsOf(package, record), package);
}

// A null load still goes through Bind and leaves mpPackage null.
CNonPlayer* CEm028::CreateFrom(SEnemyCreateData* record, const SLoadOne* load) {
  CEmItems items;
  items.Bind(load);
  return CreateWith(record, items, load != nullptr ? load->data : nullptr);
}

CNonPlayer* CEm028::CreateSized(SEnemyCreateData* record, void* package, uint32_t size) {
  CEmItems items;
  items.Bind(package, size);
  return CreateWith(record, items, package);
}

// Every create variant ends here. The pull takes the object and then its bones, and a failed
// allocation is noticed only at End, which decides whether the boss is returned. The record is
// copied, so the caller may drop it afterwards; Setup reads the copy on the first Move.
CNonPlayer* CEm028::CreateWith(SEnemyCreateData* record, const CEmItems& items, void* package) {
  CWorkPull pull;
  CEm028* boss = pull.Start<CEm028>(ENEMY_WORK_LIST);
  if (boss == nullptr) return nullptr;
  boss->mItems = items;
  pull.UseBoneFrames(&boss->mBoneFrames);
  CBone** arrays[4] = {boss->mpBody, boss->mpBonesA, boss->mpBonesB, boss->mpBonesC};
  for (int m = 0; m < 4; ++m) {
    uint32_t size = 0;
    const auto* item = static_cast<const uint8_t*>(items.Get(kModelItems[m], &size));
    // The size test keeps the read of byte 17 inside the item. A missing or shorter item counts as
    // 0 joints and does not stop the create; a missing model is turned down later, in SetupModels.
    const int joints = item != nullptr && size > kJointCountOffset ? item[kJointCountOffset] : 0;
    // Each skeleton must fit its own array, not only the 75 together: a larger one is refused
    // like a request beyond the sub-heaps, and the create is rolled back.
    if (joints > kCapacity[m]) {
      pull.AllocBones(arrays[m], EM028_SUB_HEAPS + 1);
      break;
    }
    pull.AllocBones(arrays[m], joints);
    boss->mBoneCount[m] = joints;
  }
  if (!pull.End()) return nullptr;
  if (record != nullptr) boss->mEnemyCreateData = *record;
  boss->mpPackage = package;
  return boss;
}

// ---- Framework services ----

CBone* CEm028::GetBone(int index) {
  if (index < 0 || index >= EM028_BODY_BONES) return nullptr;
  return mpBody[index];
}

// There is a single target, index 0, and none at all during action 35. On false the outputs are
// left untouched, so the caller must test the result before reading them.
bool CEm028::GetTargetPos(int index, FVECTOR* point, float* radius) {
  if (index != 0 || mActionStatus == 35) return false;
  *point = mPos;
  point->y += 100.0f;
  *radius = 100.0f;
  return true;
}

// Step 0 lasts until Setup succeeds and sets 1 as its last act; a failed Setup requests the kill
// and leaves 0. Step 2 is entered from PostMove, when the boss has left the room grid.
void CEm028::Move() {
  switch (CWork::mStep[0]) {
    case 0:
      Setup();
      break;
    case 1:
      RunFrame();
      break;
    case 2:
      KillSelf();
      break;
    default:
      KernelAssert(false, "false", kSource, 189);
      break;
  }
}

// Binds the four models, wires the attached ones to the body and loads the cloth. The body comes
// first in the loop because the constraints below take the addresses of its bones' world matrices.
// False makes Setup give the boss up.
bool CEm028::SetupModels() {
  uint32_t size[14] = {};
  void* item[14] = {};
  for (int n = 0; n < 14; ++n) item[n] = mItems.Get(n, &size[n]);
  CBone** arrays[4] = {mpBody, mpBonesA, mpBonesB, mpBonesC};
  for (int m = 0; m < 4; ++m) {
    if (item[kModelItems[m]] == nullptr ||
        !mDraw[m].SetModel(item[kModelItems[m]], item[EM028_ITEM_TEXTURES], size[EM028_ITEM_TEXTURES])) {
      return false;
    }
    CModel* model = mDraw[m].GetModel();
    // The model as bound must still fit the bones taken for it.
    if (!KernelAssert(model != nullptr && model->GetJointNum() <= mBoneCount[m], "joints <= bones", kSource,
                      __LINE__)) {
      return false;
    }
    if (m == 0) {
      // Only the body plays motions. The attached models get no bank, as their bones are led by
      // the constraints and the cloth chains. The bank is a member because the character tables
      // are given its address as well.
      mBank = SMotionBank{item[EM028_ITEM_MOTION], size[EM028_ITEM_MOTION]};
      mDraw[0].AttachMotion(&mBank, arrays[0]);
    } else {
      mDraw[m].AttachMotion(nullptr, arrays[m]);
    }
  }
  for (int t = 0; t < 2; ++t) {
    if (item[EM028_ITEM_TEXANIM] == nullptr) break;
    // The item need not end in a zero: at most 255 bytes are copied and the terminator is added,
    // so a 300-byte item loses its last 45. Each of models B and C works on its own copy of the
    // same text.
    const uint32_t n = std::min<uint32_t>(size[EM028_ITEM_TEXANIM], sizeof(mUvText[t]) - 1);
    std::copy_n(static_cast<const char*>(item[EM028_ITEM_TEXANIM]), n, mUvText[t]);
    mUvText[t][n] = '\0';
    mDrawUV[t].Setup(mDraw[2 + t].GetModel(), mUvText[t]);
  }
  // Model A, B and C bones follow body bones.
  struct Wire {
    CBone** bones;
    int count;
    int bone;
    int body;
  };
  // Each row reads: bone array, its bone count, attached bone, body bone. The row with mpBonesB, 1
  // and 14 makes bone 1 of model B follow body bone 14.
  const Wire wires[] = {{mpBonesA, mBoneCount[1], 0, 3},  {mpBonesA, mBoneCount[1], 1, 4},
                        {mpBonesA, mBoneCount[1], 2, 5},  {mpBonesB, mBoneCount[2], 0, 1},
                        {mpBonesB, mBoneCount[2], 1, 14}, {mpBonesB, mBoneCount[2], 2, 2},
                        {mpBonesB, mBoneCount[2], 3, 3},  {mpBonesC, mBoneCount[3], 0, 14},
                        {mpBonesC, mBoneCount[3], 1, 7},  {mpBonesC, mBoneCount[3], 6, 11},
                        {mpBonesC, mBoneCount[3], 2, 8},  {mpBonesC, mBoneCount[3], 7, 12}};
  int c = 0;
  for (const Wire& w : wires) {
    // The slot is taken before the test, so a skipped row leaves its constraint unused and the
    // rows after it keep their numbers.
    CCnsMatrix& cns = mCnsMatrix[c++];
    if (w.bone >= w.count || w.body >= mBoneCount[0] || w.bones[w.bone] == nullptr || mpBody[w.body] == nullptr) continue;
    cns.mMode = CNS_MATRIX_EXTERNAL;
    // This is the address of the live matrix, not a copy. The body must therefore be calculated
    // before the attached models in each frame, as RunFrame does.
    cns.mpMatrix = mpBody[w.body]->mpWorld;
    w.bones[w.bone]->mpConstraint = &cns;
  }
  SetupCloth(item, size);
  return true;
}

void CEm028::SetupCloth(void* const* item, const uint32_t* size) {
  CBone** bones[2] = {mpBonesA, mpBonesB};
  for (int set = 0; set < 2; ++set) {
    const void* text = item[EM028_ITEM_CLOTH_A + set];
    if (text == nullptr) continue;
    // A copy that ends where its item ends.
    const auto* chars = static_cast<const char*>(text);
    // The search stops at the item's size, so a text without a terminator is taken whole, and the
    // string supplies the zero that c_str needs.
    mClothText[set].assign(chars, std::find(chars, chars + size[EM028_ITEM_CLOTH_A + set], '\0'));
    // A set owns 20 places in mChain, set B starting at 20. The clamp keeps a text that declares
    // 25 chains from running out of its half; chain 3 of set B is mChain[23].
    const int chains = std::clamp(CCnsChain::GetClothNum(mClothText[set].c_str()), 0, 20);
    mChainCount[set] = chains;
    for (int c = 0; c < chains; ++c) {
      mChain[set * 20 + c].LoadParam(bones[set], mBoneCount[1 + set], mClothText[set].c_str(), c);
    }
    if (set == 0 && chains > 0) mChain[0].SetBoneCollision(mpBody, mBoneCount[0], kClothEntries, kClothShapes.data(), 3, 3);
  }
}

// The order matters: the position and body matrix must stand before the cloth is settled, and the
// models must be bound before the collision, tables and lock-on take their bones. The running step
// is set only at the very end, so the early return leaves the boss out of RunFrame.
void CEm028::Setup() {
  mOwner = 255;
  mKind = ACTOR_KIND_ENEMY;
  mId = mEnemyCreateData.EnemyID;
  mClass = EM028_CLASS_CODE;
  uint32_t effectsSize = 0;
  if (void* effects = mItems.Get(EM028_ITEM_EFFECTS, &effectsSize)) EffectSystemLoadPack(effects, effectsSize, 2);
  if (!SetupModels()) {
    RequestKill();
    return;
  }
  mPos = mEnemyCreateData.Pos;
  mPos.w = 1.0f;
  for (FVECTOR& v : mVector) v = FVECTOR{0.0f, 0.0f, 0.0f, 1.0f};
  BuildBodyMatrix();
  SettleCloth();

  uint32_t listSize = 0;
  uint32_t shapesSize = 0;
  const auto* list = static_cast<const uint8_t*>(mItems.Get(EM028_ITEM_COLLISION, &listSize));
  const auto* shapes = static_cast<const uint8_t*>(mItems.Get(EM028_ITEM_SHAPES, &shapesSize));
  if (list != nullptr && shapes != nullptr) mCollision.Init(list, listSize, shapes, shapesSize, 2, kAttack, 2, this, nullptr);
  mCollision.mPushWeight = EM028_TEST_KIND;
  mFrameSpeed = 1.0f;

  uint32_t tableSize = 0;
  const void* table = mItems.Get(EM028_ITEM_TABLE, &tableSize);
  mTableModels[0] = mDraw[0].GetModel();
  // Both layers read the same table item and the same bank. Layer 0 alone drives the collision;
  // layer 1 gets the body through mTableModels, which has to be filled before this loop. The
  // address of mFrameSpeed is passed, so RunFrame sets the pace of both by writing that one field.
  for (int layer = 0; layer < 2; ++layer) {
    if (table != nullptr) {
      mTable[layer].Init(table, tableSize, layer, 1, &mBank, 1, &mDraw[0], layer == 0 ? nullptr : mTableModels,
                         layer == 0 ? 0 : 1, &mFrameSpeed, layer == 0 ? &mCollision : nullptr);
    }
    const FVECTOR zero{};
    mTable[layer].SetGroundInfo(&mPos, &zero, nullptr);
  }
  mActionStatus = mActionPrev = mActionPrev2 = 0;

  // This must come before the calls below, which take addresses and rates out of the filled
  // record.
  mDamageParam = EmDamageParam(kDamage);
  mpDamage = &mDamage;
  mDamage.Init(&mDamageParam.damage, &mDamageResult, &mDamageCalc, this, 0);
  mDamage.SetComHitMark(static_cast<CComAction*>(this), &mHitMark);
  mHitMark.Init(this, mpBody, kMarks, mDamageParam.damage.rates.classRate);
  mDamageCalc.Init(&mDamageParam.calc, &mDamageResult, this, 1);

  // Its type word is the owner flags' priority bit: listed beyond 3000, ahead of the others.
  mLockOn.mOwnerFlags = LOCKON_PRIORITY;
  mLockOn.mpOwner = this;
  mLockOn.mpMatrix = mpBody[2] != nullptr ? mpBody[2]->mpWorld : nullptr;
  if (mLockOn.mpMatrix != nullptr) Vu0GetMatrixTrans(&mLockOn.mPos, mLockOn.mpMatrix);

  CComAction::Init(&mEnemyCreateData, this, this);
  mpCom = this;
  CCom::Init(&mEnemyCreateData, &kComParam, this, this);
  mDifficulty = EmRoutineDifficulty();
  mLevelClass = Em028LevelClass(mDifficulty);
  InitPowerUp(&kPowerUp);

  mHpMax = EM028_VITALITY;
  // The gauge is handed the address of the vitality inside this object, so it must not outlive the
  // boss; OnKillRequest ends it. Without the loaded file the fight simply has no gauge.
  if (mGauge.IsEmpty()) {
    if (SLoadOne* gaugeFile = gLoadCtrl.GetLoadedOne(6, 3)) {
      mGauge = CUIDCockpit01::Create(gaugeFile, &mDamageResult.hp, EM028_VITALITY, 0);
    }
  }
  // The aura is parented to this matrix by address. RunFrame only rewrites the matrix, and the
  // effect itself is ended in OnKillRequest.
  Vu0UnitMatrix(&mAuraMatrix);
  if (CEffectBase* aura = CEffectBase::Create(1, 471, nullptr, 0x10)) {
    aura->SetParent(nullptr, &mAuraMatrix, 1);
    mEffect[EM028_AURA_LINK] = aura;
  }
  mHitMemory = mFlashMemory = 0.0f;
  CStageSet* stageSet = CStageSet::SearchStageSet(EM028_STAGE_SET, SSTYPE_ANY);
  mStageSet = CWorkRef::Of(stageSet != nullptr ? stageSet->GetWork() : nullptr);
  if (stageSet != nullptr) stageSet->Stop(0);
  UtilReqBossCamera(6, this, 0);
  CWork::mStep[0] = 1;
}

CStageSet* CEm028::GetStageSet() const { return StageSetOf(mStageSet.Get()); }

// Only the yaw is used, so pitch and roll never tilt the body. The rotation goes in before the
// translation, which keeps the position itself from being turned. It has to be called again after
// each change of mPos or yaw that the drawing should show.
void CEm028::BuildBodyMatrix() {
  FMATRIX m;
  Vu0UnitMatrix(&m);
  FVECTOR rot{0.0f, EnemyRotation(this).y, 0.0f, 1.0f};
  Vu0RotMatrixXYZ(&m, &m, &rot);
  Vu0TransMatrix(&m, &m, &mPos);
  mBodyMatrix = m;
}

// Runs early in the frame, before the code that uses these links. The links in mEffect are cleared
// once their effect is over, the four single ones only when the reference no longer yields an
// effect.
void CEm028::DropDeadLinks() {
  mGauge.DropGone();
  for (CEffectRef& e : mEffect) {
    if (e.IsOver()) e.Clear();
  }
  for (CEffectRef* e : {&mPowerUpEffect, &mReactionEffect, &mGuardGlow, &mGrabGlow}) {
    if (e->Get() == nullptr) e->Clear();
  }
}

// One frame: timers and census, then decision and action, then the tables, then the pose, and last
// what depends on the pose. A freeze skips the decision, the action and the tables, but the
// matrices, collision and effects are still brought up to date.
void CEm028::RunFrame() {
  UpdateSpeed();
  const float speed = mSpeed;
  DropDeadLinks();
  CPlayer* player = EmMainPlayer();
  // Without a player the distance and the far mark keep their last values. A distance of exactly
  // 600 still counts as near.
  if (player != nullptr) {
    mPlayerDist = Vu0Distance(&player->mPos, &mPos);
    mFar = mPlayerDist > EM028_FAR ? 1 : 0;
  }
  Census();
  Hover();
  ReactionSupervision();
  UpdatePhase();
  mHitMemory = std::max(mHitMemory - speed, 0.0f);
  mFlashMemory = std::max(mFlashMemory - speed, 0.0f);
  // Counted in global steps, not in the boss's own speed. Zero still freezes: a value of 5 at step
  // 1 gives 4, 3, 2, 1, 0, five frozen frames, and the sixth runs at -1.
  mFreeze -= EmSubGlobalStep();
  const bool frozen = !(mFreeze < 0.0f);
  if (!frozen) {
    // Action 21 shuts the think out completely, though RunAction below still advances it.
    // Otherwise the first unfrozen frame only opens the think step, and ThinkCheck begins with the
    // next one.
    if (mActionStatus != 21) {
      switch (CWork::mStep[1]) {
        case 0:
          CWork::mStep[1] = 1;
          mFrameSpeed = 1.0f;
          break;
        case 1:
          ThinkCheck();
          break;
        default:
          KernelAssert(false, "false", kSource, 611);
          break;
      }
    }
    RunAction();
    const int a = mActionStatus;
    // Read again after RunAction, so an action started in this very frame is the one judged.
    // Outside the listed actions the speed is cleared, or a leftover from a move would carry into
    // the next one.
    if (!((a >= 0 && a <= 9) || a == 22 || a == 23 || a == 35)) mMoveSpeed = 0.0f;
    // Written before the two updates, because the tables read the speed through its address.
    mFrameSpeed = speed;
    mTable[0].Update();
    mTable[1].Update();
    mHitMark.Update();
    mDamageCalc.Update();
  }
  if (mpBody[0] != nullptr) Vu0UnitMatrix(&mpBody[0]->mLocal);
  // After the tables have advanced, so that the step taken is this frame's.
  if (mRootMotion != 0 && !mTable[0].IsEnd()) MoveByRootStep();
  BuildBodyMatrix();
  if (mDraw[0].IsModelSet() != 0) mDraw[0].CalcMatrix(&mBodyMatrix);
  // Taken after the body has been calculated, so models A and B hang on this frame's bone 0. Their
  // cloth is rebased before each model is calculated. Model C is placed by the body matrix
  // instead.
  const FMATRIX* root = ClothRoot();
  for (int set = 0; set < 2; ++set) {
    RebaseCloth(set, root);
    if (mDraw[1 + set].IsModelSet() != 0) mDraw[1 + set].CalcMatrix(root);
  }
  if (mDraw[3].IsModelSet() != 0) mDraw[3].CalcMatrix(&mBodyMatrix);
  mCollision.Update(mFreeze > 0.0f ? 1 : 0, speed);
  CWorkTrans::RequestDraw(this);
  mDrawUV[0].Update(speed);
  mDrawUV[1].Update(speed);
  // The aura lies 5 above the ground height, unturned, and follows the boss only in x and z, so it
  // stays down while the body hovers.
  Vu0UnitMatrix(&mAuraMatrix);
  mAuraMatrix.m[3][0] = mPos.x;
  mAuraMatrix.m[3][1] = mGroundHeight + 5.0f;
  mAuraMatrix.m[3][2] = mPos.z;
  GuardGlow();
  GrabGlow();
  ApplyFade();
}

// The camera's fade goes before the boss's own. With both active they multiply: a self fade of 64
// at a ratio of 0.5 gives 32. With neither, the alpha is reset each frame, so no earlier fade
// sticks.
void CEm028::ApplyFade() {
  uint8_t value = 0;
  float ratio = 0.0f;
  const bool near = GetOwnCameraFade(&value, &ratio);
  for (CDraw& d : mDraw) {
    if (d.IsModelSet() == 0) continue;
    if (near) {
      // Near the camera a running self fade is thinned by the camera's ratio.
      d.SetAlpha(mSelfFadeOn != 0 ? static_cast<int>(static_cast<float>(mSelfFade) * ratio) : value, 1);
    } else if (mSelfFadeOn != 0) {
      d.SetAlpha(mSelfFade, 1);
    } else {
      d.ResetAlpha();
    }
  }
}

// Falls back to the body matrix when bone 0 or its world matrix is missing, so the result is never
// null. It points at a live matrix, which is why the cloth base is stored as a copy.
const FMATRIX* CEm028::ClothRoot() const {
  return mpBody[0] != nullptr && mpBody[0]->mpWorld != nullptr ? mpBody[0]->mpWorld : &mBodyMatrix;
}

void CEm028::SettleCloth() {
  // The body is posed where it stands first, so that the cloth starts at rest under it.
  if (mDraw[0].IsModelSet() != 0) mDraw[0].CalcMatrix(&mBodyMatrix);
  const FMATRIX* root = ClothRoot();
  for (int set = 0; set < 2; ++set) {
    // Saved even when the model is missing, so that the base is valid for the first rebase.
    mClothBase[set] = *root;
    if (mDraw[1 + set].IsModelSet() == 0) continue;
    for (int c = 0; c < mChainCount[set]; ++c) mChain[set * 20 + c].ResetPose(&mDraw[1 + set], root, &mClothBase[set], 1);
  }
}

void CEm028::RebaseCloth(int set, const FMATRIX* root) {
  if (mDraw[1 + set].IsModelSet() != 0) {
    for (int c = 0; c < mChainCount[set]; ++c) mChain[set * 20 + c].RebaseBones(&mDraw[1 + set], root, &mClothBase[set]);
  }
  // Stored only after the chains have used the old base. Saved earlier, the old and new base would
  // be equal and the chains would not be moved.
  mClothBase[set] = *root;
}

// Applies the push that the collision worked out after RunFrame had posed the body. The world
// matrices are shifted directly instead of posing the body again, then the cloth and the body
// matrix follow. At the end the boss is removed if it has left the room.
void CEm028::PostMove() {
  const FMATRIX& push = mCollision.mCorrection[1];
  const FVECTOR move{push.m[3][0], push.m[3][1], push.m[3][2], 0.0f};
  const FVECTOR before = mPos;
  mPos.x += move.x;
  mPos.y += move.y;
  mPos.z += move.z;
  for (int i = 0; i < std::min(mBoneCount[0], 23); ++i) {
    if (mpBody[i] == nullptr || mpBody[i]->mpWorld == nullptr) continue;
    FMATRIX& w = *mpBody[i]->mpWorld;
    w.m[3][0] += move.x;
    w.m[3][1] += move.y;
    w.m[3][2] += move.z;
    w.m[3][3] = 1.0f;
  }
  // The cloth goes along with the push, not swung by it.
  for (int set = 0; set < 2; ++set) RebaseCloth(set, ClothRoot());
  BuildBodyMatrix();
  // The push and the position before it are kept apart: from x 50 with a push of 3,
  // mPushBackOffset holds 3, mCarryOffset 50 and mPos 53.
  mPushBackOffset = FVECTOR{move.x, move.y, move.z, 1.0f};
  mCarryOffset = before;
  CGameMediator* m = GetGameMediator();
  CCollisionScr* scenery = m != nullptr && m->mpStage != nullptr ? m->mpStage->GetCollisionScr() : nullptr;
  const CCollisionGrid* grid = scenery != nullptr ? scenery->GetRoomGrid() : nullptr;
  // The test is skipped when the mediator, stage, scenery or grid is missing. Step 2 turns a
  // further Move into KillSelf, so the frame logic does not run again out there.
  if (grid != nullptr && !grid->IsInside(&mPos, 1000.0f)) {
    CWork::mStep[0] = 2;
    RequestKill();
  }
}

// The draws were attached to these bones, so they are released before the bone memory is given
// back.
void CEm028::OnExit() {
  for (CDraw& d : mDraw) d.Release();
  for (CDrawUV& uv : mDrawUV) uv.Release();
  mBoneFrames.Release();
}

// The aura and the gauge hold addresses inside this object, so they are ended here, before it
// goes. The satellites are only let go of, not killed.
void CEm028::OnKillRequest() {
  if (CEnemySetCtrl* sets = EmEnemySets()) sets->RemoveEnemy(this);
  for (CEffectRef& e : mEffect) e.Kill();
  for (CEffectRef* e : {&mPowerUpEffect, &mReactionEffect, &mGuardGlow, &mGrabGlow}) e->Kill();
  for (TWorkRef<CEm028Shl00>& sat : mpSatellite) sat.Clear();  // they drop their owner themselves
  mGauge.Kill();
  gFadeControl.FadeIn(0x80000000u, 5);
}

void CEm028::Draw() {
  if (mDraw[0].IsModelSet() == 0) return;
  CModel* body = mDraw[0].GetModel();
  for (int m = 1; m < 4; ++m) {
    // The attached models take the level one below the body's, so a body at 10 puts them at 9.
    // This must precede the aura, which takes its own level from model B.
    if (CModel* model = mDraw[m].GetModel()) model->SetOtLevel(body->GetOtLevel() - 1);
  }
  // The aura (an effect, kind 1) draws its model just before model B.
  CEffectBase* aura = mEffect[EM028_AURA_LINK].Get();
  // The cast holds because Setup creates this link as kind 1. The reference may be empty once the
  // aura has ended, hence the null test.
  if (aura != nullptr && mDraw[2].IsModelSet() != 0) static_cast<CEffect*>(aura)->SetOtLevelFrom(&mDraw[2], -1);
  mDraw[0].Draw(&mBodyMatrix);
  const FMATRIX* root = mpBody[0] != nullptr && mpBody[0]->mpWorld != nullptr ? mpBody[0]->mpWorld : &mBodyMatrix;
  if (mDraw[1].IsModelSet() != 0) mDraw[1].Draw(root);
  if (mDraw[2].IsModelSet() != 0) mDraw[2].Draw(root);
  if (mDraw[3].IsModelSet() != 0) mDraw[3].Draw(&mBodyMatrix);
}

// Falls from 128 at time 0 to 0 at time 30. The speed scales the value and not the time: at time
// 15 a speed of 1 gives 64 and a speed of 2 gives 128. The clamp comes before the cast, since
// converting a negative or too large float to a byte is undefined.
uint8_t CEm028::FadeIn(float t, float speed) {
  const float v = (128.0f - t / 30.0f * 128.0f) * speed;
  return static_cast<uint8_t>(std::clamp(v, 0.0f, 128.0f));
}

// The mirror of FadeIn: it rises from 0 and, at speed 1, stays at 128 from time 30 on. At time 15
// a speed of 0.5 gives 32.
uint8_t CEm028::FadeOut(float t, float speed) {
  const float v = t / 30.0f * 128.0f * speed;
  return static_cast<uint8_t>(std::clamp(v, 0.0f, 128.0f));
}
