// The chained boss: its actions (turns, rattle, lunge, sprays, body effects, stagger, counter,
// regrowth, the part attacks and the chain break) and the effects they share.
#include <algorithm>
#include <cmath>

#include "game/core/CAppli.h"
#include "game/core/CGameMediator.h"
#include "game/core/UtilityFunc.h"
#include "game/enemy/EmSub.h"
#include "game/enemy/EnemyBody.h"
#include "game/enemy/em025/CEm025.h"
#include "game/enemy/em025/CEm025Shl00.h"
#include "game/enemy/em025/CEm025Shl01.h"
#include "game/player/CPlayer.h"
#include "game/player/PlayerDefs.h"
#include "high/effect/CEffectBase.h"
#include "high/model/CModel.h"
#include "high/motion/CBone.h"
#include "high/screen/CFadeControl.h"
#include "high/work/CView.h"
#include "low/KernelAssert.h"
#include "low/LittleEndian.h"

namespace {

constexpr const char* kSource = "game/CEm025";

// Indexed by LevelRow(), which must stay within 0 to 11. It speeds up the wind-up alone: step 8 of
// ActLunge puts the motion speed back to 1.0 when the wind-up ends.
constexpr float kLungePrepSpeed[12] = {1.0f, 1.0f, 1.5f, 1.5f, 2.0f, 2.5f, 1.8f, 2.5f, 3.0f, 5.0f, 6.0f, 6.0f};
// Also indexed by LevelRow(). ActLunge divides both the return velocity and the motion speed by
// it, so the two stay in step: 2 halves both, and the way back takes twice the frames over the
// same distance. An entry may not be zero.
constexpr float kLungeReturnDivisor[12] = {2, 2, 1, 1, 2, 1, 0.6f, 2, 0.7f, 0.3f, 1.5f, 0.5f};
// Speed of the opening of a spray; trigger 1 in ActSpray sets the motion speed back to 1.0.
constexpr float kSpraySpeed[12] = {1, 1, 1.5f, 1.5f, 2, 2.5f, 1.5f, 2, 2.5f, 2, 2.5f, 3};

void Vib(int axes, int amplitude, int frames, int envelope) { gAppli.GetView().SetVib(axes, amplitude, frames, envelope); }

// A local matrix: the identity scaled, then moved by the offset.
FMATRIX Local(float sx, float sy, float sz, float x, float y, float z) {
  // The translation sits in row 3 and is written apart from the scale, so it is not scaled:
  // Local(1.4f, 1.4f, 1.4f, 0, 80, 100) still moves by the whole 80 and 100.
  FMATRIX m;
  Vu0UnitMatrix(&m);
  m[0][0] = sx;
  m[1][1] = sy;
  m[2][2] = sz;
  m[3][0] = x;
  m[3][1] = y;
  m[3][2] = z;
  return m;
}

// An effect on a local matrix that follows a parent matrix.
CEffectBase* Follow(int kind, int no, const FMATRIX& local, const FMATRIX* parent) {
  // A null parent gives no effect and a null result, so callers can pass a bone lookup that may
  // have failed without testing it first.
  if (parent == nullptr) return nullptr;
  CEffectBase* effect = CEffectBase::CreateStd(kind, no, &local);
  if (effect != nullptr) effect->SetParent(&local, parent, 0);
  return effect;
}

// An unlinked effect at a bone: the identity rotated by the angles, moved to the bone's world
// translation plus the offset, its axes scaled.
CEffectBase* AtBone(int kind, int no, const FMATRIX* bone, const FVECTOR& offset, const FVECTOR& angles,
                    const FVECTOR& scale) {
  if (bone == nullptr) return nullptr;
  FMATRIX m;
  Vu0UnitMatrix(&m);
  Vu0RotMatrix(&m, &m, &angles);
  // Each row is one axis of the rotated matrix, so the scale works along the effect's own turned
  // axes and not along the world's.
  for (int c = 0; c < 3; ++c) {
    m[0][c] *= scale.x;
    m[1][c] *= scale.y;
    m[2][c] *= scale.z;
  }
  // Only the translation row of the bone is read. The bone's rotation does not turn the offset,
  // which is therefore in world axes; a caller that wants "ahead of the bone" must build that
  // vector itself, as ActPart1 does.
  m[3][0] = (*bone)[3][0] + offset.x;
  m[3][1] = (*bone)[3][1] + offset.y;
  m[3][2] = (*bone)[3][2] + offset.z;
  return CEffectBase::Create(kind, no, &m, 0x10);
}

}  // namespace

// ---- Shared ----

void CEm025::StartIdleEffects() {
  // What the slots hold is killed before they are refilled, so a second call does not stack a
  // second set of effects. The sprays and part attacks call this when they end, to bring back what
  // KillActionEffects removed at their start.
  for (CEffectRef& e : mActionEffect) EmSubKillWork(&e);
  // A bone number past the model's count gives null, and Follow then leaves that slot without an
  // effect.
  auto bodyBone = [this](int b) { return b < mBodyBones ? mpBodyBone[b]->mpWorld : nullptr; };
  mActionEffect[1] = Follow(2, 21, Local(1.4f, 1.4f, 1.4f, 0, 80, 100), bodyBone(5));
  mActionEffect[2] = Follow(2, 21, Local(1.2f, 1.2f, 1.2f, 0, 20, 0), bodyBone(3));
  static constexpr float kOffsets[3][3] = {{0, -100, 40}, {0, -50, 60}, {0, -80, 40}};
  for (int k = 0; k < EM025_PARTS; ++k) {
    mActionEffect[4 + k] =
        Follow(2, 23, Local(1, 1, 1, kOffsets[k][0], kOffsets[k][1], kOffsets[k][2]), PartBoneMatrix(k, 4));
  }
}

void CEm025::KillActionEffects() {
  for (CEffectRef& e : mActionEffect) EmSubKillWork(&e);
}

// State 0 is left alone and any other state becomes 3, so calling this twice does no harm.
void CEm025::EndPartMotions() {
  for (uint8_t& state : mPartMotionState) {
    if (state != 0) state = 3;
  }
}

void CEm025::PlaySe(int no, const FVECTOR* at) { UtilPlayEnemySe(static_cast<uint32_t>(no), at, static_cast<int8_t>(mId), 0, 1); }

// Returns a copy, which goes stale once the body moves; ActLunge calls it again after moving for
// that reason.
FVECTOR CEm025::BodyTrans() const {
  FVECTOR at;
  Vu0GetMatrixTrans(&at, &mBodyMtx);
  at.w = 1.0f;
  return at;
}

// ---- Starts ----

void CEm025::StartAttackCode(int code) {
  // Maps an attack code to its action. Codes 6 to 8 become part positions 0 to 2, and a code
  // without a case, such as 10, goes back to Think(255).
  switch (code) {
    case 0: StartAction(EM025_ACT_COUNTER); break;
    case 1: StartAction(EM025_ACT_ROAR_TURN); break;
    case 2: StartAction(EM025_ACT_SPRAY_A); break;
    case 3: StartAction(EM025_ACT_SPRAY_B); break;
    case 4: StartAction(EM025_ACT_BODY_EFFECT_A); break;
    case 5: StartAction(EM025_ACT_BODY_EFFECT_B); break;
    case 6:
    case 7:
    case 8: StartPartAttack(code - 6); break;
    case 9: StartAction(EM025_ACT_LUNGE); break;
    case 11: StartAction(EM025_ACT_REGROW); break;
    default: Think(255); break;
  }
}

// The step is stored first, then the case prepares motion, holds and counters for the handler that
// RunAction will pick. A case that answers a request also clears that request's flag, so that it
// is not answered again. An action without a case gets its step but no preparation.
void CEm025::StartAction(int action) {
  CWork::mStep[1] = static_cast<uint8_t>(action);
  switch (action) {
    case EM025_ACT_RATTLE:
      SetMotionAll(32);
      mInvulnerableHold = 0;
      mPartMotionHold = 0;
      // The links stay forced until trigger 1 of this motion, where RunAction lets them go.
      SetForcedLinks(true);
      break;
    case EM025_ACT_LEAD_TURN:
      SetMotionAll(30);
      mPartMotionHold = 1;
      mInvulnerableHold = 0;
      mReqLeadTurn = 0;
      EndPartMotions();
      break;
    case EM025_ACT_LUNGE:
      SetMotionAll(56);
      // Step 7 of ActLunge takes any nonzero trigger on this channel as its cue, so the lunge
      // starts with none pending.
      mBodyTbl.ClearTrigger(0, 0);
      mPartMotionHold = 1;
      mInvulnerableHold = 0;
      EndPartMotions();
      // The phase is kept for the whole lunge. Reach, motion and return rate all read this copy,
      // so they still match if mPhase changes on the way.
      mLungePhase = mPhase;
      mMotionSpeed = kLungePrepSpeed[LevelRow()];
      break;
    case EM025_ACT_SPRAY_A:
    case EM025_ACT_SPRAY_B:
      SetMotionAll(action == EM025_ACT_SPRAY_A ? 50 : 51);
      mInvulnerableHold = 0;
      mPartMotionHold = 0;
      EndPartMotions();
      KillActionEffects();
      mFreeCollision[0].NewAttackNo();
      mFreeCollision[0].SetAttackStatus(12);
      SetFreeSphereRadius(50.0f);
      for (FMATRIX& m : mVolume) Vu0UnitMatrix(&m);
      // Collisions are released and mSprayOn is 0 until trigger 3 of ActSpray arms the volumes.
      // The part attacks use the same manager, timer and flag, so what they left must not run on
      // into the spray.
      mFreeCollision[0].ReleaseAll();
      mSprayTime = 0.0f;
      mSprayOn = 0;
      mMotionSpeed = kSpraySpeed[LevelRow()];
      break;
    case EM025_ACT_BODY_EFFECT_A:
    case EM025_ACT_BODY_EFFECT_B: {
      SetMotionAll(action == EM025_ACT_BODY_EFFECT_A ? 48 : 53);
      mInvulnerableHold = 0;
      mPartMotionHold = 0;
      FMATRIX unit;
      Vu0UnitMatrix(&unit);
      // The effect is not stored in a slot, so KillActionEffects does not reach it.
      Follow(3, action == EM025_ACT_BODY_EFFECT_A ? 173 : 174, unit, &mBodyMtx);
      break;
    }
    case EM025_ACT_STAGGER:
      SetMotionAll(12);
      mInvulnerableHold = 0;
      mPartMotionHold = 0;
      mAimFadeOut = 1;
      mMotionSpeed = 1.0f;
      Vib(3, 20, 30, 0);
      mReqStagger = 0;
      mStaggerGauge = mDamageWindow = 1000.0f;
      break;
    case EM025_ACT_ROAR_TURN: {
      SetMotionAll(49);
      mPartMotionHold = 1;
      mInvulnerableHold = 0;
      EndPartMotions();
      FMATRIX unit;
      Vu0UnitMatrix(&unit);
      Follow(3, 175, unit, &mBodyMtx);
      break;
    }
    case EM025_ACT_COUNTER: {
      CPlayer* player = MainPlayer();
      // Bit 1 of the player's state flags picks motion 52 over 55; no player counts as the bit
      // being clear. Motion 52 gets its effects later from triggers in RunAction, while 55 gets
      // its one effect here.
      const bool high = player != nullptr && (player->GetStateFlags() & 2u) != 0;
      SetMotionAll(high ? 52 : 55);
      mInvulnerableHold = 0;
      mPartMotionHold = 0;
      mForceCounter = 0;
      if (!high) {
        FMATRIX unit;
        Vu0UnitMatrix(&unit);
        Follow(3, 175, unit, &mBodyMtx);
      }
      break;
    }
    case EM025_ACT_REGROW:
      SetMotionAll(57);
      mPartMotionHold = 1;
      mInvulnerableHold = 0;
      EndPartMotions();
      // -1 marks an armour set whose regrowth has not started. A trigger in ActRegrow sets it to
      // 0, and from there it counts the pieces shown.
      std::fill(std::begin(mRegrowPos), std::end(mRegrowPos), -1);
      std::fill(std::begin(mRegrowStep), std::end(mRegrowStep), 0);
      mRegrowFrames = 0;
      mRegrowForced = 0;
      mRegrowTimer = kEm025RegrowTime.value[LevelRow()];
      break;
    case EM025_ACT_CHAIN_BREAK:
      SetMotionAll(32);
      mInvulnerableHold = 0;
      mReqChainBreak = 0;
      mPartMotionHold = 1;
      // ActChainBreak frees these links again on its trigger, just before it releases the chains.
      SetForcedLinks(true);
      break;
    default:
      break;
  }
}

// The part attacks: the attacking part is turned to the lead mount first.
void CEm025::StartPartAttack(int position) {
  // A dead part passes the attack on; with the last-part rule one always lives, but three tries
  // at most.
  int p = position;
  // The position must be 0 to 2. With part 2 dead the next try is (2 + 1) % 3 = 0. If all three
  // were dead, p would come back to where it began, which is why it is tested once more below.
  for (int tries = 0; tries < 3 && mPartAlive[p] == 0; ++tries) p = (p + 1) % 3;
  if (mPartAlive[p] == 0) {
    Think(255);
    return;
  }
  mAttackPosition = p;
  const int lead = GetLeadPosition();
  // The part already leads, so the turn is left out and the attack begins at once.
  if (lead == p) {
    BeginPartAttack(false);
    return;
  }
  // Rotation 0 hands every position the role of the next one, so it brings part p to the lead
  // when the next position leads.
  mAttackTurn = lead == (p + 1) % 3 ? 0 : 1;
  SetMotionAll(mAttackTurn == 0 ? 30 : 31);
  // This is the turning step only. When the motion ends RunAction calls BeginPartAttack(true),
  // which replaces it with 23, 26 or 30.
  CWork::mStep[1] = static_cast<uint8_t>(p == 0 ? EM025_ACT_PART0 : (p == 1 ? EM025_ACT_PART1 : EM025_ACT_PART2));
  mPartMotionHold = 1;
  mInvulnerableHold = 0;
  mReqLeadTurn = 0;
  EndPartMotions();
  if (p == 1) mAimFadeOut = 1;
}

void CEm025::BeginPartAttack(bool turned) {
  const int p = mAttackPosition;
  // With turned set, the roles are first brought in line with the finished turn; without it the
  // part was already leading. The switch then starts the attack proper in both cases.
  if (turned) {
    // The rotation must come before GetLeadPosition below, or the aura would go to the part that
    // led before the turn.
    RotateRoles(mAttackTurn);
    // Cases 0 and 2 below raise the hold again, so after a turn it stays released for part 1
    // alone.
    mPartMotionHold = 0;
    if (p == 0) mAimFadeOut = 1;
    const int lead = GetLeadPosition();
    if (lead >= 0 && mPartAlive[lead] != 0) {
      static constexpr int kAura[3] = {177, 178, 179};
      FMATRIX unit;
      Vu0UnitMatrix(&unit);
      Follow(3, kAura[lead], unit, PartBoneMatrix(lead, 4));
      if (mBodyBones > 0) {
        FVECTOR at;
        Vu0GetMatrixTrans(&at, mpBodyBone[0]->mpWorld);
        PlaySe(42, &at);
      }
    }
  }
  switch (p) {
    case 0:
      SetMotionAllEx(40, 10);
      CWork::mStep[1] = 23;
      KillActionEffects();
      mPartMotionHold = 1;
      mInvulnerableHold = 0;
      mSprayOn = 0;
      // Both managers start empty; trigger 5 in ActPart0 arms them.
      mFreeCollision[0].ReleaseAll();
      mFreeCollision[1].ReleaseAll();
      // The slots have to be empty at the start, since ActPart0 asserts that slot 1 is free before
      // it fills it.
      for (CEffectRef& e : mAttackEffect) e.Clear();
      if (mPartAlive[0] != 0) {
        if (mPhase != 0 && mBodyBones > 0) Follow(3, 321, Local(0.1f, 0.1f, 0.1f, 0, 0, 0), mpBodyBone[0]->mpWorld);
        CEffectBase* glow = Follow(3, 320, Local(1, 1, 1, 0, 0, 0), PartBoneMatrix(0, 0));
        if (glow != nullptr) glow->mEndFlag = 1;
        // Slot 5 keeps the glow so that trigger 7 in ActPart0 can kill it.
        mAttackEffect[5] = glow;
      }
      mColorTime = 0.0f;
      // The attacks of parts 0, 1 and 2 use colour numbers 1, 2 and 3, each with its time starting
      // at 0. The handlers set the number back to 0 when the attack has run out.
      mColorNo = 1;
      break;
    case 1:
      SetMotionAllEx(35, 10);
      CWork::mStep[1] = 26;
      KillActionEffects();
      mSprayOn = 0;
      mColorTime = 0.0f;
      mColorNo = 2;
      break;
    default:
      SetMotionAllEx(42, 10);
      mInvulnerableHold = 0;
      mPartMotionHold = 1;
      KillActionEffects();
      mAimFadeOut = 1;
      // The charge plays at the level's rate until trigger 1 in ActPart2. The same table then sets
      // how long step 31 waits, so a higher rate shortens both.
      mMotionSpeed = kEm025ChargeRate.value[LevelRow()];
      if (mPartAlive[2] != 0) CEm025Shl00::Create(this, mPhase == 0 ? 0 : 1);
      CWork::mStep[1] = 30;
      mColorTime = 0.0f;
      mColorNo = 3;
      break;
  }
}

// ---- The switch ----

void CEm025::RunAction() {
  // The step is read once per call, so a step changed by a handler is run on the next call. Plain
  // numbers among the cases are the middle steps of an action, reached from its handler or from
  // BeginPartAttack.
  const int action = CWork::mStep[1];
  switch (action) {
    case EM025_ACT_IDLE: ActIdle(); break;
    case 1:
    case 2:
    case 3: ActTurn(action); break;
    case EM025_ACT_RATTLE:
      // A trigger is cleared as it is taken, so that it does not act again on the next call.
      if (mBodyTbl.GetTrigger(0, 0) == 1) {
        mBodyTbl.ClearTrigger(0, 0);
        SetForcedLinks(false);
      }
      RunWaitTimer();
      if (mBodyTbl.IsEnd()) Think(255);
      break;
    case EM025_ACT_LEAD_TURN:
    case EM025_ACT_ROAR_TURN:
      if (mBodyTbl.IsEnd()) {
        // One motion moves the lead by one place, from 0 to 2 to 1, and the turn is repeated until
        // a living part leads. With only part 1 alive and part 0 leading, that takes two turns. It
        // relies on at least one part being alive.
        RotateRoles(0);
        const int lead = GetLeadPosition();
        if (lead >= 0 && mPartAlive[lead] != 0) {
          mPartMotionHold = 0;
          Think(0);
        } else {
          // The repeat is the plain lead turn even when the first one was the roar turn, so the
          // roar's effect is not started twice.
          StartAction(EM025_ACT_LEAD_TURN);
        }
      }
      break;
    case 7:
    case 8:
    case 9:
    case 10: ActLunge(action); break;
    case EM025_ACT_SPRAY_A:
    case EM025_ACT_SPRAY_B: ActSpray(action == EM025_ACT_SPRAY_B); break;
    case EM025_ACT_BODY_EFFECT_A:
    case EM025_ACT_BODY_EFFECT_B:
      if (mBodyTbl.IsEnd()) Think(255);
      break;
    case EM025_ACT_STAGGER:
    case 16:
      // Both values are filled up on each call, so damage taken during the stagger does not count
      // towards the next one.
      mStaggerGauge = mDamageWindow = 1000.0f;
      if (mBodyTbl.IsEnd()) {
        if (action == EM025_ACT_STAGGER) {
          // The stagger is two motions in a row, 12 and then 15; step 16 stands for the second.
          CWork::mStep[1] = 16;
          SetMotionAll(15);
        } else {
          // Cleared again here, so a stagger requested while this one was playing is dropped. The
          // aim that faded out at the start now fades back in.
          mReqStagger = 0;
          mAimFadeIn = 1;
          Think(255);
        }
      }
      break;
    case EM025_ACT_COUNTER:
      if (mMotionNo == 52) {
        const int t = mBodyTbl.GetTrigger(0, 0);
        // Triggers 1 to 3 name a role, not a part: trigger 2 puts the effect on the part whose
        // role is 1, wherever the turns have brought it.
        if (t >= 1 && t <= 3) {
          mBodyTbl.ClearTrigger(0, 0);
          for (int k = 0; k < EM025_PARTS; ++k) {
            if (mPartRole[k] != t - 1) continue;
            FMATRIX unit;
            Vu0UnitMatrix(&unit);
            Follow(3, 181, unit, PartBoneMatrix(k, 4));
          }
        }
      }
      if (mBodyTbl.IsEnd()) Think(255);
      break;
    case EM025_ACT_REGROW: ActRegrow(); break;
    case 21:
    case 24:
    case 28:
      if (mBodyTbl.IsEnd()) BeginPartAttack(true);
      break;
    case 22:
    case 23: ActPart0(); break;
    case 25:
    case 26:
    case 27: ActPart1(action); break;
    case 29:
    case 30:
    case 31:
    case 32: ActPart2(action); break;
    case EM025_ACT_CHAIN_BREAK: ActChainBreak(); break;
    case EM025_ACT_CHAIN_BREAK_RUN: ActChainBreakRun(); break;
    case EM025_ACT_NONE: break;
    default:
      // 6, 18, 33, 34, 35 and anything past the table.
      KernelAssert(false, "false", kSource, 1596);
      break;
  }
}

void CEm025::RunWaitTimer() {
  // The timer stops at zero: with 0.5 left, a rate of 1 and a speed of 1 it becomes 0 and not
  // -0.5. It runs during the rattle and the turns.
  mWaitTimer = std::max(0.0f, mWaitTimer - GetWaitRate() * mSpeed);
}

// ---- Turns ----

void CEm025::ActTurn(int action) {
  // Step 1 waits for a trigger, step 2 turns the body on each call until the next trigger, and
  // step 3 lets the motion run out.
  RunWaitTimer();
  switch (action) {
    case 1:
      if (mBodyTbl.GetTrigger(0, 0) == 1) {
        mBodyTbl.ClearTrigger(0, 0);
        CWork::mStep[1] = 2;
      }
      break;
    case 2: {
      FMATRIX turn;
      Vu0UnitMatrix(&turn);
      Vu0RotMatrixY(&turn, &turn, mTurnRate * mSpeed);
      FMATRIX turned;
      Vu0MulMatrix(&turned, &mBodyMtx, &turn);
      // The position is set aside because the product and the rebuilt axes below can also change
      // the translation, and only the facing may change.
      const FVECTOR keep{mBodyMtx[3][0], mBodyMtx[3][1], mBodyMtx[3][2], 1.0f};
      mBodyMtx = turned;
      // Limits the facing to about 25 degrees either side of the world's negative Z. An X part of
      // 0.5, which is 30 degrees, becomes 0.422 with Z at -0.9066; the two together have length 1,
      // so the axis stays a unit vector.
      if (mBodyMtx[2][0] < -0.422f || mBodyMtx[2][0] > 0.422f) {
        FVECTOR z{mBodyMtx[2][0] < 0.0f ? -0.422f : 0.422f, 0.0f, -0.9066f, 0.0f};
        FVECTOR hint{0.0f, 1.0f, 0.0f, 0.0f};
        Vu0AxisMatrixZY(&mBodyMtx, &z, &hint);
      }
      mBodyMtx[3][0] = keep.x;
      mBodyMtx[3][1] = keep.y;
      mBodyMtx[3][2] = keep.z;
      mBodyMtx[3][3] = 1.0f;
      // The yaw is taken from the finished matrix, so it includes the limit above.
      SetEnemyYaw(this, static_cast<uint16_t>(Vu0Atan2Angle16(mBodyMtx[2][0], mBodyMtx[2][2])));
      if (mBodyTbl.GetTrigger(0, 0) == 1) {
        mBodyTbl.ClearTrigger(0, 0);
        CWork::mStep[1] = 3;
        Vib(3, 20, 10, 0);
      }
      break;
    }
    default:
      if (mBodyTbl.IsEnd()) Think(255);
      break;
  }
}

// ---- Lunge ----

void CEm025::ActLunge(int action) {
  // The steps run in the order 8, 7, 9, 10: wind-up, lunge, return, recovery. The body moves in
  // steps 7 and 9 along X and Z only, so its height is kept.
  FVECTOR trans = BodyTrans();
  auto moveBody = [&] {
    mBodyMtx[3][0] += mLungeVelocity.x * mSpeed;
    mBodyMtx[3][2] += mLungeVelocity.z * mSpeed;
  };
  switch (action) {
    case 8:
      if (!mBodyTbl.IsEnd()) break;
      mMotionSpeed = 1.0f;
      SetMotionAll(mLungePhase == 0 ? 46 : 47);
      mAimFadeOut = 1;
      CWork::mStep[1] = 7;
      // The target is read once, when the wind-up ends; the lunge does not follow a player who
      // moves afterwards.
      if (CPlayer* player = MainPlayer()) {
        FVECTOR v{player->mPos.x - trans.x, 0.0f, player->mPos.z - trans.z, 0.0f};
        const float length = Vu0Length(&v);
        // The limit is 200 or 500, but a longer lunge is cut to 200 in every phase.
        const float limit = mLungePhase == 0 ? 200.0f : 500.0f;
        if (length > limit && length > 0.0f) Vu0ScaleVector(&v, &v, 200.0f / length);
        // The factor is 1/17, so the distance is covered in 17 frames at speed 1: a player 170
        // away gives 10 per frame.
        Vu0ScaleVector(&mLungeVelocity, &v, 0.05882353f);
      } else {
        // Without a player the lunge is played on the spot and not with the velocity of an earlier
        // one.
        mLungeVelocity = FVECTOR{0.0f, 0.0f, 0.0f, 0.0f};
      }
      {
        FMATRIX unit;
        Vu0UnitMatrix(&unit);
        Follow(3, 172, unit, &mBodyMtx);
      }
      break;
    case 7: {
      moveBody();
      // Channel 1 only shakes the view; channel 0 ends the lunge and starts the return.
      const int t1 = mBodyTbl.GetTrigger(0, 1);
      if (t1 == 1) {
        mBodyTbl.ClearTrigger(0, 1);
        Vib(3, 40, 10, 1);
      } else if (t1 == 2) {
        mBodyTbl.ClearTrigger(0, 1);
        Vib(3, 80, 30, 1);
      }
      if (mBodyTbl.GetTrigger(0, 0) != 0) {
        mBodyTbl.ClearTrigger(0, 0);
        mPartMotionHold = 0;
        mInvulnerableHold = 0;
        mAimFadeIn = 1;
        CWork::mStep[1] = 9;
        // Read again because moveBody has moved the body since the top of the method.
        trans = BodyTrans();
        FVECTOR r{EM025_ARENA_CENTRE.x - trans.x, 0.0f, EM025_ARENA_CENTRE.z - trans.z, 0.0f};
        const float divisor = kLungeReturnDivisor[LevelRow()];
        // The factors are 1/455 and 1/129 of the way to the arena centre per frame. In phase 0,
        // from 455 away and with a divisor of 2, the body moves 0.5 per frame while the motion
        // plays at half speed.
        Vu0ScaleVector(&mLungeVelocity, &r, (mLungePhase == 0 ? 0.0021978023f : 0.007751938f) / divisor);
        mMotionSpeed = 1.0f / divisor;
        // The links forced here are let go when step 9 gets its trigger.
        ForceAnchoredLinks();
        PlaySe(40, &trans);
        mLungeSoundTimer = 36.0f;
      }
      break;
    }
    case 9:
      moveBody();
      // Sound 40 opens the return; sound 41 follows once the first 36 frames have run out, and
      // then again after each 84.
      mLungeSoundTimer -= mSpeed;
      if (mLungeSoundTimer < 0.0f) {
        mLungeSoundTimer = 84.0f;
        trans = BodyTrans();
        PlaySe(41, &trans);
      }
      if (mBodyTbl.GetTrigger(0, 0) != 0) {
        mBodyTbl.ClearTrigger(0, 0);
        mMotionSpeed = 1.0f;
        CWork::mStep[1] = 10;
        SetForcedLinks(false);
      }
      break;
    default:
      if (mBodyTbl.IsEnd()) {
        mBodyTbl.ClearTrigger(0, 0);
        Think(255);
      }
      break;
  }
}

// ---- Sprays ----

void CEm025::ActSpray(bool second) {
  // The two sprays share one sequence and differ only in the bones they use. If the spray bone is
  // missing, the position stays at the origin.
  const int sprayBone = second ? 21 : 16;
  const int effectBone[2] = {second ? 18 : 13, second ? 19 : 14};
  auto boneOf = [this](int b) { return b < mBodyBones ? mpBodyBone[b]->mpWorld : nullptr; };
  FVECTOR spray{0.0f, 0.0f, 0.0f, 1.0f};
  if (const FMATRIX* m = boneOf(sprayBone)) Vu0GetMatrixTrans(&spray, m);
  const int t = mBodyTbl.GetTrigger(0, 0);
  if (t >= 1 && t <= 6) {
    mBodyTbl.ClearTrigger(0, 0);
    switch (t) {
      case 1: {
        // Turning both X and Z round is a half turn about the vertical axis. The height is left at
        // 0, so the effect lies at ground level and not at the bone.
        FMATRIX mirror;
        Vu0UnitMatrix(&mirror);
        mirror[0][0] = -1.0f;
        mirror[2][2] = -1.0f;
        mirror[3][0] = spray.x;
        mirror[3][2] = spray.z - 100.0f;
        CEffectBase::CreateStd(3, 115, &mirror);
        mMotionSpeed = 1.0f;
        break;
      }
      case 2: Follow(0, 58, Local(1.4f, 1.4f, 1.4f, -50, 10, 0), boneOf(effectBone[0])); break;
      case 3: {
        Follow(0, 59, Local(1.2f, 1.2f, 1.2f, -40, 0, 70), boneOf(effectBone[0]));
        FMATRIX at = mBodyMtx;
        at[3][0] = spray.x;
        at[3][1] = 0.0f;
        at[3][2] = spray.z;
        CEffectBase::CreateStd(3, 166, &at);
        // All eight volumes start at one point, 100 high and facing as the body does; the drift
        // below spreads them out. Their matrices are members because the collisions are handed
        // their addresses here and the matrices go on moving on later calls.
        for (int i = 0; i < 8; ++i) {
          mVolume[i] = mBodyMtx;
          mVolume[i][3][0] = spray.x;
          mVolume[i][3][1] = 100.0f;
          mVolume[i][3][2] = spray.z;
          const FMATRIX* follow = &mVolume[i];
          mFreeCollision[0].SetCollision(0, 60, &follow, 1);
        }
        mSprayOn = 1;
        mSprayTime = 0.0f;
        break;
      }
      case 4:
        Follow(0, 58, Local(1.2f, 1.2f, 1.2f, -40, 0, 70), boneOf(effectBone[1]));
        Vib(3, 40, 30, 0);
        break;
      case 5: Follow(0, 59, Local(1.0f, 1.0f, 1.0f, -20, 20, 0), boneOf(effectBone[1])); break;
      default: break;
    }
  }
  if (mSprayOn != 0) {
    // Volumes 0-5 drift along the line, 6 and 7 to the sides.
    for (int i = 0; i < 6; ++i) {
      // The volume's number scales its pace along its own Z axis: volume 0 stays at the start and
      // volume 5 moves 2.8 * 5 = 14 per frame at speed 1, so the six form a line that grows
      // longer.
      for (int c = 0; c < 3; ++c) {
        mVolume[i][3][c] += (0.0f * mVolume[i][0][c] + 2.8f * mVolume[i][2][c]) * static_cast<float>(i) * mSpeed;
      }
    }
    for (int c = 0; c < 3; ++c) {
      mVolume[6][3][c] += (-5.0f * mVolume[6][0][c] + 3.0f * mVolume[6][2][c]) * mSpeed;
      mVolume[7][3][c] += (5.0f * mVolume[7][0][c] + 3.0f * mVolume[7][2][c]) * mSpeed;
    }
    mFreeCollision[0].Update(0, mSpeed);
    // At speed 1, sound 28 plays at 0, 10, 20 and so on, and sound 29 at 30, 45 and so on, since 0
    // and 15 fall before the limit of 20. Both come from volume 5, the front of the line.
    const int time = static_cast<int>(mSprayTime);
    FVECTOR at;
    Vu0GetMatrixTrans(&at, &mVolume[5]);
    if (time % 10 == 0) PlaySe(28, &at);
    if (time % 15 == 0 && mSprayTime > 20.0f) PlaySe(29, &at);
    mSprayTime += mSpeed;
  }
  if (mBodyTbl.IsEnd()) {
    Think(255);
    StartIdleEffects();
  }
}

// ---- Regrowth ----

void CEm025::ActRegrow() {
  // Triggers open the armour sets one after another, and the counter below then shows the pieces
  // of each open set.
  const int t = mBodyTbl.GetTrigger(0, 0);
  if (t >= 1 && t <= 5) {
    mBodyTbl.ClearTrigger(0, 0);
    if (t == 1 || t == 2) {
      const int bone = t == 1 ? 15 : 20;
      if (bone < mBodyBones) {
        Follow(3, 293, Local(1, 1, 1, t == 1 ? 50.0f : -50.0f, 50, 0), mpBodyBone[bone]->mpWorld);
        FVECTOR at;
        Vu0GetMatrixTrans(&at, mpBodyBone[bone]->mpWorld);
        PlaySe(43, &at);
      }
      mRegrowPos[t == 1 ? EM025_ARMOR_LEFT : EM025_ARMOR_RIGHT] = 0;
    } else {
      if (t == 4) Vib(3, 50, 50, 1);
      // Triggers 3, 4 and 5 stand for parts 0, 1 and 2. A dead part's set keeps its -1 and is
      // passed over below.
      const int k = t - 3;
      if (mPartAlive[k] != 0) {
        Follow(3, 293, Local(1, 1, 1, 0, 20, 0), PartBoneMatrix(k, 3));
        if (mBodyBones > 0) {
          FVECTOR at;
          Vu0GetMatrixTrans(&at, mpBodyBone[0]->mpWorld);
          PlaySe(43, &at);
        }
        mRegrowPos[EM025_ARMOR_PART + k] = 0;
      }
    }
  }
  ++mRegrowFrames;
  // Each open set gains one piece on every second call, whatever the speed: 4 pieces need about 8
  // calls and 13 need about 26. Sets opened by different triggers grow side by side.
  if (mRegrowFrames % 2 == 0) {
    for (int set = 0; set < EM025_ARMOR_SETS; ++set) {
      if (mRegrowPos[set] < 0) continue;
      const bool body = set < EM025_ARMOR_PART;
      const int pieces = body ? 4 : 13;
      if (mRegrowPos[set] >= pieces) continue;
      // The body sets show their pieces from the highest number down, while a part's pieces run
      // from 0 up to 12.
      static constexpr int kLeft[4] = {7, 6, 5, 4};
      static constexpr int kRight[4] = {12, 11, 10, 9};
      const int piece = set == EM025_ARMOR_LEFT ? kLeft[mRegrowPos[set]]
                                                : (set == EM025_ARMOR_RIGHT ? kRight[mRegrowPos[set]] : mRegrowPos[set]);
      // Both body sets are drawn by one overlay and each part has its own: the second part's set
      // uses EM025_DRAW_PART_ARMOR + 1.
      const int overlay = body ? EM025_DRAW_BODY_ARMOR : EM025_DRAW_PART_ARMOR + set - EM025_ARMOR_PART;
      if (body || mPartAlive[set - EM025_ARMOR_PART] != 0) {
        if (CModel* model = mDraw[overlay].GetModel()) model->ShowPart(piece);
      }
      // The broken mark goes only with the last piece, so a regrowth that is cut short leaves the
      // set marked as broken.
      if (++mRegrowPos[set] >= pieces) mArmorBroken[set] = 0;
    }
  }
  if (mBodyTbl.IsEnd()) Think(255);
}

// ---- Part attacks ----

void CEm025::ActPart0() {
  // Step 22 does nothing but pass on to 23 for the next call.
  if (CWork::mStep[1] == 22) {
    CWork::mStep[1] = 23;
    return;
  }
  // When the part dies during its attack, the effects in the attack slots are killed here, because
  // the triggers that would have killed them will not be handled any more.
  if (mPartAlive[0] == 0) {
    for (CEffectRef& e : mAttackEffect) e.Kill();
    mPartMotionHold = 0;
    mSprayOn = 0;
    Think(255);
    StartIdleEffects();
    return;
  }
  const FMATRIX* bone4 = PartBoneMatrix(0, 4);
  if (bone4 != nullptr) {
    // A copy of the bone held at height 100. It is refreshed on each call because the effect in
    // slot 3 follows this matrix and not the bone.
    mBreathMtx = *bone4;
    mBreathMtx[3][1] = 100.0f;
  }
  const int t = mBodyTbl.GetTrigger(0, 0);
  if (t != 0) {
    mBodyTbl.ClearTrigger(0, 0);
    switch (t) {
      case 1: mAttackEffect[0] = Follow(2, 44, Local(-1.8f, 1.8f, -1.8f, 0, 40, -200), PartBoneMatrix(0, 3)); break;
      case 2:
        // Triggers 2 and 8 fill the same slot and trigger 4 empties it. Filling it while it is
        // still in use would lose hold of the effect already there.
        KernelAssert(mAttackEffect[1].IsEmpty(), "false", kSource, 3477);
        mAttackEffect[1] = Follow(2, 23, Local(1, 1, 1, 0, 0, 0), bone4);
        break;
      case 6: mAttackEffect[4] = Follow(3, 78, Local(-1, 1, -1, 0, -180, -200), bone4); break;
      case 7:
        mAttackEffect[5].Kill();
        break;
      case 8:
        KernelAssert(mAttackEffect[1].IsEmpty(), "false", kSource, 3614);
        mAttackEffect[1] = Follow(2, 23, Local(-1, 1, -1, 0, 0, 0), bone4);
        break;
      case 5:
        mAttackEffect[2] = Follow(3, 66, Local(1, 1, 1, 0, 0, 150), bone4);
        if (CEffectBase* spray = mAttackEffect[2].Get()) spray->mEndFlag = 1;
        if (mPhase == 0) mAttackEffect[3] = Follow(2, 45, Local(-1.2f, 0.8f, -0.8f, 0, -100, -350), &mBreathMtx);
        mFreeCollision[0].NewAttackNo();
        // The sprays set status 12 and radius 50 on the same manager, so each attack has to set
        // its own values before arming it.
        mFreeCollision[0].SetAttackStatus(6);
        SetFreeSphereRadius(100.0f);
        // The breath's box is narrower and shorter than the one the set-up gave manager B.
        WriteF32LE(&mFreeShape[1][40], 400.0f);
        WriteF32LE(&mFreeShape[1][44], 50.0f);
        WriteF32LE(&mFreeShape[1][48], 800.0f);
        // The volumes still have their old places here; the block further down moves them to the
        // breath before Update runs.
        for (int i = 0; i < 10; ++i) {
          const FMATRIX* follow = &mVolume[i];
          mFreeCollision[0].SetCollision(0, 60, &follow, 1);
        }
        if (mPhase != 0 && mBodyBones > 0) {
          mFreeCollision[1].NewAttackNo();
          mFreeCollision[1].SetAttackStatus(17);
          // The box belongs to the later phases. It starts 1700 to negative X and 1200 to positive
          // Z of body bone 0, then sweeps along its own X axis at 23 per frame.
          mBoxMtx = *mpBodyBone[0]->mpWorld;
          mBoxMtx[3][0] += -1700.0f;
          mBoxMtx[3][2] += 1200.0f;
          const FMATRIX* box = &mBoxMtx;
          mFreeCollision[1].SetCollision(0, 60, &box, 1);
        }
        mSprayOn = 1;
        // Starting at 1 and not 0 matters: a time of 0 would meet the "every 50 frames" test below
        // and arm everything a second time at once.
        mSprayTime = 1.0f;
        break;
      case 4:
        mAttackEffect[1].Kill();
        break;
      default: break;
    }
  }
  mSprayTime += mSpeed;
  // The field is armed again every 50 frames while it lasts.
  if (mSprayOn != 0 && mSprayTime < 100.0f && static_cast<int>(mSprayTime) % 50 == 0) {
    for (int i = 0; i < 2; ++i) {
      mFreeCollision[i].NewAttackNo();
      mFreeCollision[i].ReleaseAll();
    }
    for (int i = 0; i < 10; ++i) {
      const FMATRIX* follow = &mVolume[i];
      mFreeCollision[0].SetCollision(0, 50, &follow, 1);
    }
    if (mPhase != 0) {
      const FMATRIX* box = &mBoxMtx;
      mFreeCollision[1].SetCollision(0, 60, &box, 1);
    }
  }
  if (mSprayOn != 0 && mSprayTime < 100.0f && bone4 != nullptr) {
    static constexpr float kBreath[10][3] = {{40, -50, -1050}, {5, -50, -1080}, {-5, -50, -1050}, {30, -50, -1050},
                                             {-7, -50, -1050}, {30, -50, -1250}, {5, -50, -1400}, {-5, -50, -1250},
                                             {25, -50, -1350}, {-10, -50, -1250}};
    for (int i = 0; i < 10; ++i) {
      // The place is worked out afresh from the bone and the time, not added up, so the breath
      // follows the part as it moves. At time 50 volume 0 is 40 * 50 * 0.08 = 160 along X and
      // -1050 * 50 * 0.002 = -105 along Z from the bone.
      mVolume[i][3][0] = kBreath[i][0] * mSprayTime * 0.08f + (*bone4)[3][0];
      mVolume[i][3][1] = -50.0f * mSpeed;
      mVolume[i][3][2] = kBreath[i][2] * mSprayTime * 0.002f + (*bone4)[3][2];
    }
    mFreeCollision[0].Update(0, mSpeed);
    if (mPhase != 0) {
      for (int c = 0; c < 3; ++c) mBoxMtx[3][c] += mBoxMtx[0][c] * 23.0f * mSpeed;
      mFreeCollision[1].Update(0, mSpeed);
    }
    if (static_cast<int>(mSprayTime) % 10 == 0) {
      FVECTOR at;
      Vu0GetMatrixTrans(&at, &mVolume[5]);
      PlaySe(22, &at);
    }
  }
  if (mBodyTbl.IsEnd()) {
    mPartMotionHold = 0;
    mSprayOn = 0;
    mColorNo = 0;
    Think(255);
    StartIdleEffects();
  }
}

void CEm025::ActPart1(int action) {
  // Step 25 passes straight on to 26, which carries out the attack; 27 is the closing motion.
  if (action == 25) {
    CWork::mStep[1] = 26;
    return;
  }
  if (action == 27) {
    if (mBodyTbl.IsEnd()) {
      Think(255);
      StartIdleEffects();
      mColorNo = 0;
    }
    return;
  }
  // Tested in step 26 only: if the part dies during the closing motion, that motion still runs to
  // its end.
  if (mPartAlive[1] == 0) {
    Think(255);
    StartIdleEffects();
    mColorNo = 0;
    return;
  }
  const int t = mBodyTbl.GetTrigger(0, 0);
  if (t != 0) {
    mBodyTbl.ClearTrigger(0, 0);
    // A bone the model does not have becomes null, and AtBone then makes no effect for it.
    const FMATRIX* bone16 = mBodyBones > 16 ? mpBodyBone[16]->mpWorld : nullptr;
    const FMATRIX* bone21 = mBodyBones > 21 ? mpBodyBone[21]->mpWorld : nullptr;
    const FMATRIX* bone3 = mBodyBones > 3 ? mpBodyBone[3]->mpWorld : nullptr;
    const FVECTOR none{0.0f, 0.0f, 0.0f, 0.0f};
    auto uniform = [](float s) { return FVECTOR{s, s, s, 0.0f}; };
    switch (t) {
      case 1: AtBone(2, 99, &mBodyMtx, FVECTOR{0, -50, -300, 0}, FVECTOR{0, 3.9394913f, 0, 0}, uniform(1.2f)); break;
      case 2:
        mAimFadeOut = 1;
        AtBone(2, 99, &mBodyMtx, FVECTOR{0, -350, -600, 0}, none, uniform(0.8f));
        break;
      case 3: AtBone(3, 151, &mBodyMtx, FVECTOR{0, 0, -50, 0}, none, uniform(1.0f)); break;
      case 4: AtBone(3, 150, bone16, FVECTOR{0, -50, -50, 0}, none, uniform(1.0f)); break;
      case 5: AtBone(3, 150, bone21, FVECTOR{0, -50, -50, 0}, FVECTOR{0, 6.303186f, 0, 0}, uniform(1.0f)); break;
      // The angles are in radians: -0.3490658 is -20 degrees and 0.6981317 is 40 degrees.
      case 6: AtBone(1, 251, bone16, FVECTOR{-40, 0, 0, 0}, FVECTOR{-0.3490658f, 0.6981317f, 0, 0}, uniform(0.8f)); break;
      case 7:
        AtBone(1, 251, bone16, FVECTOR{20, -100, 0, 0}, FVECTOR{0, 1.3962634f, 0, 0}, FVECTOR{1.5f, 0.6f, 1.5f, 0});
        AtBone(1, 251, bone21, FVECTOR{40, 0, 0, 0}, FVECTOR{-0.3490658f, 1.7453292f, 0, 0}, uniform(0.8f));
        break;
      case 8: AtBone(1, 251, bone21, FVECTOR{20, -100, 0, 0}, none, FVECTOR{1.5f, 0.7f, 1.5f, 0}); break;
      case 9:
        AtBone(1, 251, bone3, FVECTOR{0, 0, 100, 0}, FVECTOR{0.8726646f, -0.3490658f, 0, 0}, FVECTOR{1.8f, 1.7f, 1.8f, 0});
        break;
      default: break;
    }
    if (t == 10 && mBodyBones > 4) {
      // 170 ahead of body bone 4, pitched.
      const FMATRIX& b4 = *mpBodyBone[4]->mpWorld;
      // AtBone adds its offset in world axes, so the bone's own Z axis is scaled by 170 here to
      // follow the way the bone points.
      const FVECTOR ahead{b4[2][0] * 170.0f, b4[2][1] * 170.0f, b4[2][2] * 170.0f, 0.0f};
      AtBone(3, 118, &b4, ahead, FVECTOR{1.5757965f, 0, 0, 0}, uniform(0.8f));
    }
    if (t == 10) {
      mSprayTime = 0.0f;
      mSprayOn = 1;
      if (mBodyBones > 0) {
        FVECTOR at;
        Vu0GetMatrixTrans(&at, mpBodyBone[0]->mpWorld);
        PlaySe(21, &at);
      }
      // The level and the phase choose the rows, and each row creates one shell. The count starts
      // at 0, so nothing is created unless the lookup sets it.
      int count = 0;
      const SEm025RainRow* rows = Em025RainRows(GetLevelIndex(), mPhase, &count);
      for (int i = 0; i < count; ++i) CEm025Shl01::Create(this, &rows[i], i);
    }
  }
  if (mBodyTbl.IsEnd()) {
    SetMotionAll(36);
    CWork::mStep[1] = 27;
    mColorTime = 0.0f;
    mColorNo = 22;
  }
}

void CEm025::ActPart2(int action) {
  // The shared way out, used both when the motion ends and when the part dies.
  auto finish = [this] {
    Think(255);
    StartIdleEffects();
    mColorNo = 0;
  };
  if (action == 29) {
    CWork::mStep[1] = 30;
    return;
  }
  // Tested before the steps, so a dead part ends the attack from any of 30 to 32. Step 32 has no
  // code of its own and only waits here for the motion to end.
  if (mBodyTbl.IsEnd() || mPartAlive[2] == 0) {
    finish();
    return;
  }
  if (action == 30) {
    if (mBodyTbl.GetTrigger(0, 0) == 1) {
      mBodyTbl.ClearTrigger(0, 0);
      mMotionSpeed = 1.0f;
      mSprayTime = 0.0f;
      CWork::mStep[1] = 31;
    }
  } else if (action == 31) {
    mSprayTime += mSpeed;
    // The wait is 100 divided by the level's charge rate: a rate of 2 gives 50 frames at speed 1.
    if (mSprayTime > 100.0f / kEm025ChargeRate.value[LevelRow()]) {
      // The body and all the part players jump to the same frame, or their motions would fall out
      // of step.
      mDraw[EM025_DRAW_BODY].SetFrame(277.0f);
      for (CMotion& player : mPartPlayer) player.SetFrame(277.0f);
      CWork::mStep[1] = 32;
    }
  }
}

// ---- Chain break ----

void CEm025::ActChainBreak() {
  // Nothing happens until trigger 1 comes on channel 1, so the forced links hold the chains up to
  // that moment.
  if (mBodyTbl.GetTrigger(0, 1) != 1) return;
  mBodyTbl.ClearTrigger(0, 1);
  SetForcedLinks(false);
  // Counts from 1, so chain 0 is not released here.
  for (int k = 1; k < EM025_CHAINS; ++k) ReleaseChain(k, false);
  SetMotionAll(33);
  CWork::mStep[1] = EM025_ACT_CHAIN_BREAK_RUN;
}

void CEm025::ActChainBreakRun() {
  const int t = mBodyTbl.GetTrigger(0, 0);
  const FVECTOR at = BodyTrans();
  switch (t) {
    case 1: mBodyTbl.ClearTrigger(0, 0); break;
    case 2:
      mBodyTbl.ClearTrigger(0, 0);
      CEffectBase::Create(3, 180, &mBodyMtx, 0x10);
      Vib(3, 100, 80, 0);
      // The screen stays faded until trigger 3 or 5 fades it back in with the same colour and the
      // same last argument.
      gFadeControl.FadeOutEx(0x80808080u, 4, 0xFFFFF1);
      mColorOn = 1;
      break;
    case 3:
    case 5:
      gFadeControl.FadeInEx(0x80808080u, 4, 0xFFFFF1);
      mBodyTbl.ClearTrigger(0, 0);
      PlaySe(38, &at);
      break;
    case 6:
    case 8:
      mBodyTbl.ClearTrigger(0, 0);
      PlaySe(29, &at);
      break;
    default: break;
  }
  if (mBodyTbl.IsEnd()) {
    SetForcedLinks(false);
    mInvulnerableHold = 0;
    Think(0xFFFF);
  }
}
