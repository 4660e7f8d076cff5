// The breakable room object and its explosion.
#include "game/stage/break/CStageSetBreak.h"

#include <climits>
#include <cmath>
#include <cstring>

#include "game/core/CGameMediator.h"
#include "game/core/CEventMissionLight.h"
#include "game/item/CItem.h"
#include "game/stage/scenery/CStageSetStay.h"
#include "high/effect/CEffectBase.h"
#include "high/model/MdlFile.h"
#include "high/work/CMtRandom.h"
#include "high/work/CWorkTrans.h"
#include "low/KernelAssert.h"
#include "low/LittleEndian.h"
#include "mw/MSE/MseGrm.h"

namespace {

// Turns one block of a room's set text into a breakable object and runs it from intact, through
// its breaking motion, to lasting remains or a fade-out. Factory gathers keys up to "#" and hands
// them to Create, which builds models, bones, collision volume and lock-on target. Damage and Stop
// leave their requests in mBroken, mEnabled or mState, and Move acts on them, so the actual break
// happens in one place. Breaking raises the room event's flag for mUniqueNo. The explosion is a
// separate short-lived work with its own volume, so it does not depend on the object that set it
// off.
constexpr char SOURCE[] = "game/CStageSetBreak";
constexpr uint32_t kRateBits = 0x40;
constexpr uint32_t kHitEffectRateBits = 0x20;
constexpr int kHitEffectKind = 3;
constexpr int kHitEffectNo = 28;
// The fade starts at 64 and loses 2 per Move, whatever the work's speed: the alphas set are 64,
// 62, ... 2, and the kill request comes on the 32nd frame.
constexpr int kFadeStart = 64;
constexpr float kFadeStep = 2.0f;
// With remains that keep colliding the volume takes no more attacks, only pushes.
constexpr uint8_t kRemainListMask = 0xFD;
constexpr float kOrbRange = 100.0f;
constexpr float kScatterRange = 10.0f;
constexpr uint32_t kDefaultAttackers = 0x1 | 0x2;
constexpr float kExplosionRadius = 300.0f;
constexpr float kExplosionLife = 3.0f;
constexpr uint32_t kExplosionAttribute = 0x140;
constexpr uint8_t kExplosionPushWeight = 13;

// Compares whole words with case, so "on" does not match "on2" and the order of the tests in the
// parser does not matter.
bool Is(const char* word, const char* text) { return std::strcmp(word, text) == 0; }

// Places the effect by moving a copy of the base matrix along its own axes, so the offset turns
// with the object. When no effect can be made, `out` still receives null, so the caller does not
// keep an old pointer.
void SpawnAt(const FMATRIX& base, const FVECTOR& offset, uint8_t kind, int16_t id, CEffectBase** out) {
  FMATRIX at = base;
  Vu0TransMatrixLocal(&at, offset.x, offset.y, offset.z);
  CEffectBase* effect = CEffectBase::Create(kind, id, &at, kRateBits);
  if (effect != nullptr) effect->mEndFlag = 1;
  if (out != nullptr) *out = effect;
}

// The status is zeroed first, so a field not named here stays at its cleared value. hitType 1 is
// the value CStageSetBreak::Damage tests when it picks the room sound.
SAttackStatus MakeExplosionAttack() {
  SAttackStatus s{};
  s.hitType = 1;
  s.damage = 500.0f;
  s.gauge1Damage = 1000.0f;
  s.gauge2Damage = 1000.0f;
  s.sparkDirection = 8;
  s.launchSpeed = 30.0f;
  s.hitYaw = 1;
  s.element = 9;
  s.guardKind = 255;
  return s;
}

}  // namespace

// One table serves the explosions: CStageSetShl00::Create passes its address to the collision
// manager with a count of 1, and selects it as attack 0.
const SAttackStatus kStageSetShl00Attack = MakeExplosionAttack();

// ---- Parsing ----
bool CStageSetBreak::ReadBreakKey(SSModelParam* model, SSBreakParam* param, const char* key, CStageSetScan* scan) {
  if (CStageSetSetup::ReadModelParam(model, key, scan) || CStageSetSetup::ReadHitShape(&param->hit, key, scan) ||
      CStageSetSetup::ReadHitAttr(&param->attr, key, scan)) {
    return true;
  }
  char word[SS_WORD_SIZE];
  if (Is(key, "bmodel")) {
    param->brokenModel = scan->GetInt();
  } else if (Is(key, "alpha")) {
    scan->GetWord(word);
    param->alpha = Is(word, "on") ? 1 : 0;
  } else if (Is(key, "eff") || Is(key, "beff")) {
    // "eff" and "beff" share one layout, a kind word and a number. They also steer the next
    // "epos": after "beff" it fills the break effect's offset, after "eff" the idle effect's. An
    // "epos" must therefore follow the effect it belongs to.
    const bool breakEffect = Is(key, "beff");
    scan->GetWord(word);
    const uint8_t kind = static_cast<uint8_t>(CStageSetSetup::GetEffKind(word));
    const int16_t id = static_cast<int16_t>(scan->GetInt());
    if (breakEffect) {
      param->breakEffKind = kind;
      param->breakEffId = id;
    } else {
      param->effKind = kind;
      param->effId = id;
    }
    param->eposOfBreak = breakEffect ? 1 : 0;
  } else if (Is(key, "epos")) {
    float* out = param->eposOfBreak != 0 ? param->breakEpos : param->epos;
    for (int i = 0; i < 3; ++i) out[i] = scan->GetFloat();
  } else if (Is(key, "remain")) {
    scan->GetWord(word);
    // Break and Move read this value: 0 fades the broken model out, 1 leaves it standing without
    // collision, 2 leaves it with a volume that still pushes. Another word changes nothing.
    if (Is(word, "on")) param->remain = 1;
    if (Is(word, "on2")) param->remain = 2;
  } else if (Is(key, "vital")) {
    param->vital = scan->GetInt();
  } else if (Is(key, "item")) {
    scan->GetWord(word);
    SSBreakItem item;
    item.id = static_cast<uint8_t>(CStageSetSetup::GetItemId(word));
    // An amount is a count of orbs or items, or a once-only key (24 bits); a chance is in percent.
    // An entry with either out of range is refused.
    const bool amount = scan->GetIntIn(&item.amount, 0, SSB_ITEM_AMOUNT_MAX, "item amount out of range.", SOURCE,
                                       __LINE__);
    // Both numbers are read before either result is tested. Returning after a bad amount alone
    // would leave the chance in the text, to be taken for the next key.
    const bool chance = scan->GetIntIn(&item.chance, 0, 100, "item chance out of range.", SOURCE, __LINE__);
    if (!amount || !chance) return true;
    // The eighth entry is kept but already reported; entries past it are not stored.
    KernelAssertMsg(param->itemNum + 1 < SSB_PARAMITEM_MAX, "paramB.item_num < SSB_PARAMITEM_MAX",
                    "item param over.", SOURCE, __LINE__);
    if (param->itemNum < SSB_PARAMITEM_MAX) param->items[param->itemNum++] = item;
  } else if (Is(key, "atk")) {
    // Bits add up over several "atk" lines. If none sets a bit, Create falls back to the "pl" and
    // "ps" pair; a block with just "em" gives 0x4 and does not get that pair added.
    scan->GetWord(word);
    if (Is(word, "pl")) {
      param->attackers |= 0x1;
    } else if (Is(word, "ps")) {
      param->attackers |= 0x2;
    } else if (Is(word, "em")) {
      param->attackers |= 0x4;
    } else if (Is(word, "es")) {
      param->attackers |= 0x8;
    } else if (Is(word, "set")) {
      param->attackers |= 0x30000;
    } else {
      KernelAssertMsg(false, "false", "atk type error.", SOURCE, __LINE__);
    }
  } else if (Is(key, "lockon")) {
    // The three offsets come before the range word. The number stored indexes kBands in Create, so
    // a new range needs an entry there too; 0 means no lock-on target.
    for (float& v : param->lockOnOffset) v = scan->GetFloat();
    scan->GetWord(word);
    if (Is(word, "near")) {
      param->lockOn = 1;
    } else if (Is(word, "middle")) {
      param->lockOn = 2;
    } else if (Is(word, "far")) {
      param->lockOn = 3;
    } else if (Is(word, "infinite")) {
      param->lockOn = 4;
    } else {
      KernelAssertMsg(false, "false", "lockon type error.", SOURCE, __LINE__);
    }
  } else if (Is(key, "special")) {
    param->special = scan->GetInt();
  } else {
    return false;
  }
  return true;
}

// Reads key by key until "#" closes the block. An unknown key is reported and reading goes on with
// the next word. Text that ends without "#" is reported and makes no object.
CStageSet* CStageSetBreak::Factory(const SStageSetPackages& packages, CStageSetScan* scan) {
  SSModelParam model;
  SSBreakParam param;
  char key[SS_WORD_SIZE];
  while (scan->GetWord(key)) {
    if (Is(key, "#")) {
      // Without a room event the number stays -1, the same value as for an object already broken,
      // so nothing is made in that case either. The number obtained here is the one Break later
      // flags.
      CEventMissionLight* event = RoomEvent();
      const int unique = event != nullptr ? event->NextSSUniqueNo() : -1;
      // Broken in an earlier visit: nothing is made.
      if (unique == -1) return nullptr;
      CStageSetBreak* set = Create(packages, model, param, unique);
      KernelAssert(set != nullptr, "false", SOURCE, __LINE__);
      return set;
    }
    if (!ReadBreakKey(&model, &param, key, scan)) KernelAssertMsg(false, "false", "syntax error.", SOURCE, __LINE__);
  }
  KernelAssert(false, "false", SOURCE, __LINE__);
  return nullptr;
}

// ---- Creation ----
CStageSetBreak::CStageSetBreak() {
  mOwner = 255;
  mKind = ACTOR_KIND_STAGE;
  mId = 0;
  mClass = 0;
  Vu0UnitMatrix(&mWorldMatrix);
  Vu0UnitMatrix(&mLockOnMatrix);
  mLockOnTarget.Init();
}

CStageSetBreak::~CStageSetBreak() = default;

// Builds the object in an order that matters: files and bone counts are checked before a work is
// started, bones are allocated before the motions are attached to them, and the draw objects exist
// before the collision volume, which may hang on a joint of the intact model. Returns null if a
// check or the allocation fails; a model that fails to load just leaves its draw slot empty.
CStageSetBreak* CStageSetBreak::Create(const SStageSetPackages& packages, const SSModelParam& model,
                                       const SSBreakParam& param, int uniqueNo) {
  if (packages.textures == nullptr || packages.models == nullptr) return nullptr;
  // 255 means no intact model. A broken number equal to the intact one becomes -1 here so that the
  // model is not loaded twice; the two slots are joined further down.
  const int intact = model.model != 255 ? model.model : -1;
  const int broken = param.brokenModel != -1 && param.brokenModel != intact ? param.brokenModel : -1;
  uint32_t size[2][2] = {};
  uint8_t* file[2] = {packages.ModelItem(intact, 0, &size[0][0]), packages.ModelItem(broken, 0, &size[1][0])};
  uint8_t* motion[2] = {packages.ModelItem(intact, 1, &size[0][1]), packages.ModelItem(broken, 1, &size[1][1])};
  int bones[2] = {0, 0};
  for (int i = 0; i < 2; ++i) {
    if (file[i] == nullptr) continue;
    const int count = SStageSetPackages::BoneCount(file[i], size[i][0]);
    if (count < 0) return nullptr;
    // A model without a motion file keeps a bone count of 0. It gets no bones, and a hit joint
    // given for it falls back to the world matrix.
    if (motion[i] != nullptr) bones[i] = count;
    // More bones than a table holds: no object.
    if (!KernelAssert(bones[i] <= SSB_BONE_MAX, i == 0 ? "BoneNum[0] <= SSB_BONE_MAX" : "BoneNum[1] <= SSB_BONE_MAX",
                      SOURCE, __LINE__)) {
      return nullptr;
    }
  }
  CWorkPull pull;
  CStageSetBreak* set = pull.Start<CStageSetBreak>(STAGE_SET_WORK_LIST);
  if (set == nullptr) return nullptr;
  pull.UseBoneFrames(&set->mBoneFrames);
  pull.AllocBones(set->mpBones[0], bones[0]);
  pull.AllocBones(set->mpBones[1], bones[1]);
  // The bones are used only after End has succeeded; before that, the pointers in mpBones must not
  // be relied on.
  if (!pull.End()) return nullptr;

  // Draw objects: the intact model, and the broken one (the same object when it is the intact).
  for (int i = 0; i < 2; ++i) {
    if (file[i] == nullptr) continue;
    CDrawBase* draw = CStageSetSetup::PullCDraw(&set->mDrawFrame[i], file[i], size[i][0]);
    if (draw != nullptr && !draw->SetModel(file[i], packages.textures, packages.texturesSize)) {
      CStageSetSetup::FreeCDraw(&set->mDrawFrame[i], draw);
      draw = nullptr;
    }
    set->mpDraw[i] = draw;
    if (draw == nullptr) continue;
    if (motion[i] != nullptr) {
      const SMotionBank bank{motion[i], size[i][1]};
      draw->AttachMotion(&bank, set->mpBones[i]);
      draw->SetMotionIndex(0, 0, 0, nullptr);
    }
    if (i == 1) draw->RefreshParts();
    CStageSetSetup::ApplyLight(draw, model.light);
  }
  // Both slots now hold one object. Break, OnExit and the colour methods compare the two pointers,
  // so that it gets the right motion, is freed once and is coloured once.
  if (param.brokenModel != -1 && param.brokenModel == intact) set->mpDraw[1] = set->mpDraw[0];
  set->mOt = model.ot;
  for (CDrawBase* draw : set->mpDraw) {
    if (draw != nullptr) set->ApplyOrder(draw);
  }
  if (set->mpDraw[0] != nullptr) {
    uint32_t scrollSize = 0;
    const uint8_t* scroll = packages.ModelItem(intact, 2, &scrollSize);
    // Setup receives the scroll data as a plain C string without a length, so a file with no
    // terminator inside its size is passed over; reading it would run past its end.
    if (scroll != nullptr && std::memchr(scroll, '\0', scrollSize) != nullptr) {
      set->mUV.Setup(set->mpDraw[0]->GetModel(), reinterpret_cast<const char*>(scroll));
    }
  }

  // A vital of -1 makes Damage return at once. Such an object can still be broken through Stop(1).
  set->mVital = set->mVitalMax = param.vital;
  set->mRemain = param.remain;
  set->mAlpha = param.alpha;
  set->mFade = SS_FADE_CLEAR;
  for (int i = 0; i < SSB_PARAMITEM_MAX; ++i) set->mItems[i] = i < param.itemNum ? param.items[i] : SSBreakItem{};
  set->mUniqueNo = static_cast<int16_t>(uniqueNo);
  model.MakeMatrix(&set->mWorldMatrix);
  // The position repeats the matrix's translation row. PostMove must move both together, because
  // sounds, items and the fade use mPos while drawing uses the matrix.
  set->mPos = FVECTOR{set->mWorldMatrix.m[3][0], set->mWorldMatrix.m[3][1], set->mWorldMatrix.m[3][2], 1.0f};
  set->mEffKind[0] = param.effKind;
  set->mEffId[0] = param.effId;
  set->mEffKind[1] = param.breakEffKind;
  set->mEffId[1] = param.breakEffId;
  set->mEffectPos[0] = FVECTOR{param.epos[0], param.epos[1], param.epos[2], 1.0f};
  set->mEffectPos[1] = FVECTOR{param.breakEpos[0], param.breakEpos[1], param.breakEpos[2], 1.0f};
  set->mState = SSB_STATE_START;
  set->mBroken = 0;

  // The hit volume: the block's, or a sphere of radius 50 around (0, 25, 0).
  SSHitShape hit = param.hit;
  if (hit.shape == SS_HIT_NONE) {
    hit.shape = SS_HIT_SPHERE;
    hit.value[0] = 0.0f;
    hit.value[1] = 25.0f;
    hit.value[2] = 0.0f;
    hit.value[3] = 50.0f;
  }
  // Entry and shape are filled before Init is given their buffers. The two bits make the volume
  // take attacks and push; kRemainListMask later takes the attack part away.
  set->mEntry[0] = COLLISION_ENTRY_DEFENCE | COLLISION_ENTRY_PUSH;
  CStageSetSetup::MakeHitShape(set->mShape, &hit);
  CCollisionMgr& c = set->mCollision;
  c.Init(set->mEntry, sizeof set->mEntry, set->mShape, sizeof set->mShape, 4, nullptr, 0, set, nullptr);
  // A joint counts only if the intact model really loaded. With 3 bones, joints 0 to 2 are valid;
  // joint 3 is reported and the volume follows the world matrix.
  const int intactBones = set->mpDraw[0] != nullptr ? bones[0] : 0;
  CCollision* volume = nullptr;
  if (param.hit.jnt != 255 &&
      KernelAssert(param.hit.jnt < intactBones, "pParamB->hit.jnt < BoneNum[0]", SOURCE, __LINE__)) {
    for (int i = 0; i < intactBones; ++i) set->mMatrices[i] = set->mpBones[0][i]->mpWorld;
    set->mEntry[1] = param.hit.jnt;
    volume = c.SetCollision(0, -1, set->mMatrices, intactBones);
  } else {
    // Without a joint, or with one the intact model does not have: the world matrix.
    set->mMatrices[0] = &set->mWorldMatrix;
    volume = c.SetCollision(0, -1, set->mMatrices, 1);
  }
  // The default fills in only for an empty attacker set, and the block's own hit mask is added in
  // both cases.
  const uint32_t attackers = param.attackers != 0 ? param.attackers : kDefaultAttackers;
  StageSetBodyVolume(volume, param.attr.hitMask | attackers, param.attr.offFlags, param.attr.material);
  set->mMaterial = param.attr.material;

  set->mSpecial = param.special;
  if (CDrawBase* draw = set->mpDraw[0]) {
    draw->GetModel()->SetWorldMatrix(&set->mWorldMatrix);
    if (model.lightCalc == 0) draw->LookUpLights();
  }
  if (param.lockOn != 0) {
    // Indexed by the "lockon" word: near, middle and far are 1 to 3 and pick the 300, 600 and 900
    // bands; infinite is 4 and sets no band flag. Entry 0 is not reached here.
    static constexpr uint16_t kBands[] = {0, LOCKON_BAND_300, LOCKON_BAND_600, LOCKON_BAND_900, 0};
    set->mKind = ACTOR_KIND_STAGE;
    set->mLockOnMatrix = set->mWorldMatrix;
    Vu0TransMatrixLocal(&set->mLockOnMatrix, param.lockOnOffset[0], param.lockOnOffset[1], param.lockOnOffset[2]);
    set->mLockOnTarget.Init();
    set->mLockOnTarget.mDistance = 100000.0f;
    set->mLockOnTarget.mOwnerFlags = kBands[param.lockOn];
    set->mLockOnTarget.mpOwner = set;
    set->mLockOnTarget.mpMatrix = &set->mLockOnMatrix;
    set->mLockOn = 1;
  }
  set->mRateMask |= kRateBits;
  set->mEnabled = 1;
  set->Register();
  return set;
}

// Falls back to the stage level when ApplyOt does not take mOt. Move calls this again after a
// see-through spell, which had put the model on the object level.
void CStageSetBreak::ApplyOrder(CDrawBase* draw) {
  if (!CStageSetSetup::ApplyOt(draw, mOt)) draw->GetModel()->SetOtLvStg();
}

// ---- The frame ----
void CStageSetBreak::Move() {
  UpdateSpeed();
  if (mEffect.IsOver()) mEffect.Clear();
  if (mEnabled == 0) return;
  switch (mState) {
    case SSB_STATE_START:
      // Runs once, then falls into the intact state, so the object is posed, collides and can
      // break in its first enabled frame.
      if (mEffId[0] != -1) {
        CEffectBase* effect = nullptr;
        SpawnAt(mWorldMatrix, mEffectPos[0], mEffKind[0], mEffId[0], &effect);
        mEffect = effect;
      }
      mState = SSB_STATE_INTACT;
      [[fallthrough]];
    case SSB_STATE_INTACT:
      if (mpDraw[0] != nullptr) {
        mpDraw[0]->AdvanceMotion(mSpeed);
        mpDraw[0]->CalcMatrix(&mWorldMatrix);
      }
      mCollision.Update(0, mSpeed);
      if (mLockOn != 0) CLockOnTarget::RegisterTarget(&mLockOnTarget);
      // Damage and Stop(1) only raise the flag. The volumes are released here, after this frame's
      // collision update.
      if (mBroken != 0) {
        Break();
      } else if (mAlpha == 1 && mpDraw[0] != nullptr) {
        const int fade = CStageSetSetup::GetFadeAlpha(mCollision.GetVolume(0), &mPos);
        mFade = static_cast<uint8_t>(fade);
        // Once nothing needs to be seen through, the alpha and the drawing order are both put
        // back; otherwise the model would stay on the object level.
        if (fade == SS_FADE_CLEAR) {
          mpDraw[0]->ResetAlpha();
          ApplyOrder(mpDraw[0]);
        } else {
          mpDraw[0]->GetModel()->SetOtLvObj();
          mpDraw[0]->SetAlpha(fade, 1);
        }
      }
      break;
    case SSB_STATE_BREAKING: {
      // Break enters this state only with a broken model, and the remains and fading states follow
      // from it, so mpDraw[1] needs no null test in them. Results 0 and 4 both end the motion.
      const int played = mpDraw[1]->AdvanceMotion(mSpeed);
      if (played == 4 || played == 0) {
        if (mRemain != 0) {
          mState = SSB_STATE_REMAINS;
        } else {
          mFadeAlpha = kFadeStart;
          mState = SSB_STATE_FADING;
        }
      }
      mpDraw[1]->CalcMatrix(&mWorldMatrix);
      mCollision.Update(0, mSpeed);
      break;
    }
    case SSB_STATE_REMAINS:
      mCollision.Update(0, mSpeed);
      break;
    case SSB_STATE_FADING:
      mpDraw[1]->GetModel()->SetOtLvObj();
      mpDraw[1]->SetAlpha(static_cast<int>(mFadeAlpha), 1);
      mFadeAlpha -= kFadeStep;
      if (mFadeAlpha <= 0.0f) RequestKill();
      break;
    case SSB_STATE_VANISH:
      // Stop(2) leads here: the object is flagged as broken and removed without sound, effect,
      // explosion or items.
      if (CEventMissionLight* event = RoomEvent()) event->SetSSUniqueFlag(mUniqueNo);
      RequestKill();
      break;
    default:
      break;
  }
  if (mpDraw[0] != nullptr) mUV.Update(mSpeed);
  CWorkTrans::RequestDraw(this);
}

// Does everything that belongs to the moment of breaking. Move calls it only in the intact state,
// and the state change or the kill request here keeps it from running again. Effect and items
// still come when there is no broken model to show.
void CStageSetBreak::Break() {
  gMseGrm.PlayRoomSe3d(0, mMaterial, mPos);
  if (CEventMissionLight* event = RoomEvent()) {
    event->SetSSUniqueFlag(mUniqueNo);
    if (mFlagNo != -1) event->SetFlag(mFlagNo);
  }
  if (mRemain == 2) {
    mCollision.mListMask = kRemainListMask;
  } else {
    mCollision.ReleaseAll();
  }
  if (mSpecial == 1) CStageSetShl00::Create(&mWorldMatrix);
  if (mpDraw[1] != nullptr) {
    mState = SSB_STATE_BREAKING;
    // A shared model keeps its breaking motion at index 1, after the idle one at 0; a separate
    // broken model has it at 0.
    mpDraw[1]->SetMotionIndex(mpDraw[1] == mpDraw[0] ? 1 : 0, 0, 0, nullptr);
  } else {
    RequestKill();
  }
  // The idle effect ends with the intact object. The break effect is not linked to mEffect, so the
  // object's removal does not end it.
  if (CEffectBase* effect = mEffect.GetLinked()) effect->RequestKill();
  mEffect.Clear();
  if (mEffId[1] != -1) SpawnAt(mWorldMatrix, mEffectPos[1], mEffKind[1], mEffId[1], nullptr);
  DropItem();
}

// One roll from 1 to 100 is spent along the list, so at most one entry drops. With chances 30 and
// 50, a roll of 45 leaves 15 after the first and -35 after the second, which drops; 81 to 100 give
// nothing. Chances beyond a total of 100 are out of reach, and a chance of 0 cannot win.
void CStageSetBreak::DropItem() {
  if (mItems[0].amount == 0) return;
  int r = static_cast<int>(gMtRandom.GetU32() % 100u) + 1;
  for (const SSBreakItem& item : mItems) {
    // An amount of 0 ends the list, so entries after it are not considered.
    if (item.amount == 0) break;
    r -= item.chance;
    if (r > 0) continue;
    if (item.id == 0) {
      ItemDropOrbs(item.amount, &mPos, kOrbRange);
    } else if (item.id >= 10 && item.id <= 15) {
      // Up to the first item the pool refuses.
      for (int i = 0; i < item.amount; ++i) {
        if (ItemDropScatter(item.id, &mPos, kScatterRange) == nullptr) break;
      }
    } else if ((item.id >= 5 && item.id <= 9) || (item.id >= 16 && item.id <= 19)) {
      // For these ids the amount is not a count but the once-only key handed on with the item.
      ItemCreateOnce(item.id, item.amount, &mPos, false);
    }
    return;
  }
}

// Takes the damage off the vital and drops the fraction: vital 10 less 0.5 leaves 9, and vital 1
// less 0.5 leaves 0, which breaks it. The break itself waits for Move.
void CStageSetBreak::Damage(const SAttackStatus* status, IActor*, const FVECTOR* hit) {
  if (mVital == -1 || status == nullptr) return;
  // Damage past the integer range ends at its edge.
  const double left = std::trunc(static_cast<double>(mVital) - static_cast<double>(status->damage));
  // A NaN would fail both range tests below and reach the integer cast, which is undefined for it.
  // The hit is dropped whole, without sound or effect.
  if (std::isnan(left)) return;
  mVital = left <= static_cast<double>(INT_MIN) ? INT_MIN
           : left >= static_cast<double>(INT_MAX) ? INT_MAX
                                                  : static_cast<int32_t>(left);
  if (mVital > 0) {
    // Only a hit the object survives sounds here; the breaking sound is number 0 and comes from
    // Break.
    gMseGrm.PlayRoomSe3d(status->hitType == 1 ? 1 : 2, mMaterial, mPos);
  } else {
    mBroken = 1;
  }
  FMATRIX at;
  Vu0UnitMatrix(&at);
  if (hit != nullptr) Vu0TransMatrix(&at, &at, hit);
  CEffectBase::Create(kHitEffectKind, kHitEffectNo, &at, kHitEffectRateBits);
}

void CStageSetBreak::Draw() {
  // The range test relies on the breaking, remains and fading states staying next to each other in
  // the enum, with start and vanish outside it. Those two draw nothing.
  CDrawBase* draw = mState == SSB_STATE_INTACT ? mpDraw[0]
                    : mState >= SSB_STATE_BREAKING && mState <= SSB_STATE_FADING ? mpDraw[1]
                                                                                 : nullptr;
  if (draw != nullptr) draw->Draw(&mWorldMatrix);
}

// Applies the push correction of volume 0 to position and matrix alike, so the two do not drift
// apart.
void CStageSetBreak::PostMove() {
  const FMATRIX& correction = mCollision.mCorrection[0];
  mPos.x += correction.m[3][0];
  mPos.y += correction.m[3][1];
  mPos.z += correction.m[3][2];
  mWorldMatrix.m[3][0] += correction.m[3][0];
  mWorldMatrix.m[3][1] += correction.m[3][1];
  mWorldMatrix.m[3][2] += correction.m[3][2];
}

void CStageSetBreak::OnKillRequest() {
  if (CEffectBase* effect = mEffect.GetLinked()) effect->RequestKill();
  mEffect.Clear();
}

void CStageSetBreak::OnExit() {
  // The scroll was set up on the intact model, so it is let go before that model's draw object is
  // freed.
  if (mpDraw[0] != nullptr) mUV.Release();
  // Must be worked out before the pointers are cleared. Bones go back after the draw objects whose
  // motions were attached to them.
  const bool shared = mpDraw[1] == mpDraw[0];
  CStageSetSetup::FreeCDraw(&mDrawFrame[0], mpDraw[0]);
  if (!shared) CStageSetSetup::FreeCDraw(&mDrawFrame[1], mpDraw[1]);
  mpDraw[0] = mpDraw[1] = nullptr;
  mBoneFrames.Release();
  mCollision.ReleaseAll();
}

void CStageSetBreak::Start(int) { mEnabled = 1; }

// 0 pauses the object until Start, 1 breaks it as a fatal hit would, and 2 makes it vanish
// quietly. The last two take effect in the next Move that runs enabled.
void CStageSetBreak::Stop(int value) {
  switch (value) {
    case 0:
      mEnabled = 0;
      break;
    case 1:
      mBroken = 1;
      break;
    case 2:
      mState = SSB_STATE_VANISH;
      break;
    default:
      break;
  }
}

void CStageSetBreak::SetPartColor(int part, int colour) {
  for (int i = 0; i < 2; ++i) {
    if (mpDraw[i] != nullptr && (i == 0 || mpDraw[1] != mpDraw[0])) mpDraw[i]->SetPartColor(part, static_cast<uint32_t>(colour));
  }
}

void CStageSetBreak::SetColor(int colour) {
  for (int i = 0; i < 2; ++i) {
    if (mpDraw[i] != nullptr && (i == 0 || mpDraw[1] != mpDraw[0])) mpDraw[i]->SetPartsColor(static_cast<uint32_t>(colour));
  }
}

// ---- The explosion ----
CStageSetShl00::CStageSetShl00() {
  mOwner = 255;
  mKind = ACTOR_KIND_STAGE;
  mId = 0;
  mClass = 0;
}

// Makes a sphere of radius 300 that only attacks, centred on the given matrix. If the volume
// cannot be made, that is reported and the work still runs out its short life.
CStageSetShl00* CStageSetShl00::Create(const FMATRIX* matrix) {
  CStageSetShl00* shell = CWork::Create<CStageSetShl00>(9, 1);
  if (shell == nullptr) return nullptr;
  shell->mEntry[0] = COLLISION_ENTRY_ATTACK;
  shell->mShape[0] = COLLISION_KIND_SPHERE;
  WriteF32LE(shell->mShape + 28, 1.0f);
  WriteF32LE(shell->mShape + 32, kExplosionRadius);
  CCollisionMgr& c = shell->mCollision;
  c.Init(shell->mEntry, sizeof shell->mEntry, shell->mShape, sizeof shell->mShape, 4, &kStageSetShl00Attack, 1, shell,
         nullptr);
  c.mPushWeight = kExplosionPushWeight;
  c.SetAttackStatus(0);
  c.NewAttackNo();
  // The volume follows a copy: the breakable may go in the same frame.
  shell->mMatrix = *matrix;
  const FMATRIX* follow[1] = {&shell->mMatrix};
  CCollision* volume = c.SetCollision(0, 3, follow, 1);
  if (KernelAssert(volume != nullptr, "pColl", SOURCE, __LINE__)) volume->mHitMask = kExplosionAttribute;
  shell->mLife = kExplosionLife;
  shell->mPos = FVECTOR{matrix->m[3][0], matrix->m[3][1], matrix->m[3][2], 1.0f};
  shell->mRateMask |= kRateBits;
  return shell;
}

// Life counts down by speed before the collision update. At speed 1 it goes 2, 1, 0, so the volume
// is updated in two frames and the third asks for the kill.
void CStageSetShl00::Move() {
  UpdateSpeed();
  mLife -= mSpeed;
  if (mLife <= 0.0f) {
    RequestKill();
    return;
  }
  // The cast drops the fraction: a speed of 0.5 passes 0 as the first argument, while the second
  // stays at 1.
  mCollision.Update(static_cast<uint32_t>(mSpeed), 1.0f);
}
