// The room's invisible push and attack volumes.
#include "game/stage/scenery/CStageSetCollision.h"

#include <cstring>

#include "game/stage/StageSetRead.h"
#include "game/stage/scenery/CStageSetStay.h"
#include "high/collision/CCollision.h"
#include "high/work/CWorkPull.h"
#include "low/KernelAssert.h"

namespace {

// Turns a parsed parameter block into an actor whose collision volume pushes, attacks or does
// both. The factory passes the key reader to the shared block reader, Create vets the attack row
// and registers the set, and Move later runs Setup once, which builds the volume or asks for the
// set's removal. After that Move keeps the world matrix current and updates the collision.
// AttackHit and Move share a pause flag and timer: the hit starts the rest, and Move counts it
// down and attaches the volume again.
constexpr char SOURCE[] = "game/CStageSetCollision";
constexpr uint32_t kRateBits = 0x40;
constexpr uint32_t kPushCharacters = 0xF000;
constexpr uint32_t kPushSets = 0x10000;
constexpr uint32_t kAttackPlayers = 0xC0;
constexpr uint32_t kAttackEnemies = 0x300;

bool Is(const char* word, const char* text) { return std::strcmp(word, text) == 0; }

// "true" or "false"; another word is reported and the value kept.
void ReadBool(uint8_t* out, CStageSetScan* scan) {
  char word[SS_WORD_SIZE];
  scan->GetWord(word);
  if (Is(word, "true")) {
    *out = 1;
  } else if (Is(word, "false")) {
    *out = 0;
  } else {
    KernelAssertMsg(false, "false", "syntax error.", SOURCE, __LINE__);
  }
}

// The value initialisation leaves the fields not named here at zero, so rows made this way differ
// in damage alone.
SAttackStatus Row(float damage) {
  SAttackStatus s{};
  s.damage = damage;
  s.gauge1Damage = 60.0f;
  s.gauge2Damage = 1000.0f;
  s.playerReaction = 3;
  s.sparkDirection = 8;
  s.hitSound = 2;
  s.launchSpeed = 30.0f;
  s.guardKind = 255;
  return s;
}

// Unlike Row, it sets no gauge damage, player reaction or launch speed, so these stay zero.
SAttackStatus FireRow() {
  SAttackStatus s{};
  s.damage = 25.0f;
  s.sparkDirection = 8;
  s.hitSound = 2;
  s.element = ATTACK_ELEMENT_FIRE;
  s.guardKind = 4;
  return s;
}

}  // namespace

// Indexed directly by kind: 0 deals 900, 1 deals 600, 2 is the fire row and 3 to 12 deal 300.
// Reordering rows changes what existing room data does.
const SAttackStatus kStageSetCollisionAttack[SSCOLL_KINDS] = {
    Row(900.0f), Row(600.0f), FireRow(),   Row(300.0f), Row(300.0f), Row(300.0f), Row(300.0f),
    Row(300.0f), Row(300.0f), Row(300.0f), Row(300.0f), Row(300.0f), Row(300.0f),
};

// The shape and attribute readers try the key first and the parent reader gets what is left, so
// the result is false only when none of them takes the key.
bool CStageSetCollision::ReadCollisionKey(SSCollisionParam* param, const char* key, CStageSetScan* scan) {
  if (CStageSetSetup::ReadHitShape(&param->hit, key, scan) || CStageSetSetup::ReadHitAttr(&param->attr, key, scan)) {
    return true;
  }
  if (Is(key, "psh")) {
    ReadBool(&param->push, scan);
  } else if (Is(key, "setpsh")) {
    ReadBool(&param->setPush, scan);
  } else if (Is(key, "atk")) {
    ReadBool(&param->attack, scan);
  } else if (Is(key, "platk")) {
    ReadBool(&param->player, scan);
  } else if (Is(key, "ematk")) {
    ReadBool(&param->enemy, scan);
  } else if (Is(key, "kind")) {
    param->kind = scan->GetInt();
  } else if (Is(key, "interval")) {
    param->interval = scan->GetInt();
  } else if (Is(key, "pos")) {
    for (float& v : param->pos) v = scan->GetFloat();
  } else {
    return StageSetReadParent(param, key, scan);
  }
  return true;
}

CStageSet* CStageSetCollision::Factory(const SStageSetPackages&, CStageSetScan* scan) {
  return StageSetCreateFromBlock<CStageSetCollision>(scan, SOURCE, &ReadCollisionKey);
}

CStageSetCollision::CStageSetCollision() {
  mOwner = 255;
  mKind = ACTOR_KIND_STAGE;
  mId = 0;
  mClass = 0;
  Vu0UnitMatrix(&mWorldMatrix);
}

CStageSetCollision::~CStageSetCollision() = default;

CStageSetCollision* CStageSetCollision::Create(const SSCollisionParam& param) {
  // The default kind is -1, so an attacking block that names no kind ends here without a report,
  // while kind 13 is reported below. A volume that only pushes may keep -1, as its kind is not
  // used as an index.
  if (param.attack != 0 && param.kind < 0) return nullptr;
  // The attack table has 13 rows; a kind past them has no attack to give.
  if (param.attack != 0 &&
      !KernelAssertMsg(param.kind < SSCOLL_KINDS, "false", "collision kind over.", SOURCE, __LINE__)) {
    return nullptr;
  }
  CWorkPull pull;
  CStageSetCollision* set = pull.Start<CStageSetCollision>(STAGE_SET_WORK_LIST);
  if (set == nullptr || !pull.End()) return nullptr;
  set->mParam = param;
  set->mEnabled = 1;
  set->Register();
  return set;
}

// The placement is an offset in the parent joint's space. Without a parent, or while its matrix
// can't be found, the same offset counts from the stage origin.
void CStageSetCollision::UpdateWorldMatrix() {
  FMATRIX offset;
  Vu0UnitMatrix(&offset);
  Vu0TransMatrixLocal(&offset, mParam.pos[0], mParam.pos[1], mParam.pos[2]);
  const FMATRIX* parent = mParam.parent != 0 ? StageSetParentMatrix(mParam.parentNo, mParam.parentJoint) : nullptr;
  if (parent != nullptr) {
    Vu0MulMatrix(&mWorldMatrix, parent, &offset);
  } else {
    mWorldMatrix = offset;
  }
  // Row 3 of the matrix holds the translation, so the actor's position follows the parent too.
  mPos = FVECTOR{mWorldMatrix.m[3][0], mWorldMatrix.m[3][1], mWorldMatrix.m[3][2], 1.0f};
}

// Used by Setup and again after each rest, so a renewed volume gets the same attribute, off flags
// and material. Both members must be set before the call.
CCollision* CStageSetCollision::Attach() {
  mMatrices[0] = &mWorldMatrix;
  CCollision* volume = mCollision.SetCollision(0, -1, mMatrices, 1);
  StageSetBodyVolume(volume, mAttribute, mParam.attr.offFlags, mMaterial);
  return volume;
}

void CStageSetCollision::Setup() {
  UpdateWorldMatrix();
  // The two push keys share one entry flag and differ in whom they address: with both set the
  // attribute becomes 0xF000 | 0x10000 = 0x1F000.
  uint8_t flags = 0;
  uint32_t attribute = 0;
  if (mParam.push != 0) {
    flags |= COLLISION_ENTRY_PUSH;
    attribute |= kPushCharacters;
  }
  if (mParam.setPush != 0) {
    flags |= COLLISION_ENTRY_PUSH;
    attribute |= kPushSets;
  }
  if (mParam.attack != 0) {
    flags |= COLLISION_ENTRY_ATTACK;
    // An attack with no one to hit removes the whole set, even if it was also to push.
    if (mParam.player == 0 && mParam.enemy == 0) {
      RequestKill();
      return;
    }
    if (mParam.player != 0) attribute |= kAttackPlayers;
    if (mParam.enemy != 0) attribute |= kAttackEnemies;
  }
  // Neither a wall nor an attack: nothing to do.
  if (flags == 0) {
    RequestKill();
    return;
  }
  mEntry[0] = flags;
  mEntry[1] = 0;
  mEntry[2] = 0;
  CStageSetSetup::MakeHitShape(mShape, &mParam.hit);
  const bool attacking = mParam.attack != 0;
  // Only the chosen row is handed over, with a count of 1, which is why the attack status below is
  // 0 whatever the kind. Create has already kept kind within the table.
  mCollision.Init(mEntry, sizeof mEntry, mShape, sizeof mShape, 4,
                  attacking ? &kStageSetCollisionAttack[mParam.kind] : nullptr, attacking ? 1 : 0, this, nullptr);
  if (attacking) mCollision.SetAttackStatus(0);
  mCollision.NewAttackNo();
  mCollision.mBody = mParam.hit.ride != 0 ? 1 : 0;
  mAttribute = attribute;
  mMaterial = mParam.attr.material;
  Attach();
  mKind = ACTOR_KIND_STAGE;
  mRateMask |= kRateBits;
}

void CStageSetCollision::Move() {
  UpdateSpeed();
  if (mStep == 0) {
    // Fixed to another set: wait for it to have placed itself.
    if (mParam.parent != 0 && mWait < 2) {
      ++mWait;
      return;
    }
    mStep = 1;
    Setup();
    // Setup may have asked for removal before it initialised the collision, so the update must not
    // go on to use it.
    if (IsGone()) return;
  }
  // A stopped set still gets its Setup above; what halts is the matrix, the collision update and
  // the rest countdown.
  if (mEnabled == 0) return;
  UpdateWorldMatrix();
  // During a rest Update is skipped for the whole volume, its pushing part included.
  if (mPaused == 0) {
    mCollision.Update(0, mSpeed);
  } else if (mParam.attack != 0) {
    mPauseTimer -= mSpeed;
    // The timer must fall below zero: at speed 1 an interval of 30 ends on the 31st update, and an
    // interval of 0 on the first.
    if (mPauseTimer < 0.0f) {
      mPaused = 0;
      // The old volume goes first, then the attack is renumbered, then the new volume is attached,
      // in the same number-then-attach order as in Setup.
      mCollision.Release(0);
      mCollision.NewAttackNo();
      Attach();
    }
  }
}

// Only the state changes here; releasing and attaching are left to Move. A further hit during the
// rest would start the interval over.
void CStageSetCollision::AttackHit(const SAttackStatus*, IActor*, const FVECTOR*) {
  mPaused = 1;
  mPauseTimer = static_cast<float>(mParam.interval);
}
