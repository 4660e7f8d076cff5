// The lift and its move programs.
#include "game/stage/passage/CStageSetLift.h"

#include <cmath>
#include <cstring>

#include "game/core/CGameMediator.h"
#include "game/enemy/CEnemySetCtrl.h"
#include "game/enemy/CNonPlayer.h"
#include "game/core/CEventMissionLight.h"
#include "game/player/CPlayer.h"
#include "game/stage/StageSetRead.h"
#include "game/stage/scenery/CStageSetStay.h"
#include "high/collision/CCollision.h"
#include "high/work/CMtRandom.h"
#include "high/work/CWorkTrans.h"
#include "low/KernelAssert.h"
#include "mw/MSE/MseGrm.h"

namespace {

constexpr char SOURCE[] = "game/CStageSetLift";
constexpr float kDegToRad = VU0_PI / 180.0f;
constexpr uint8_t kLiftPushWeight = 14;
constexpr int kRoomBank = 8;
constexpr float kShake = 5.0f;
// Used in two directions: as the horizontal radius within which an enemy counts as a rider, and as
// the depth below the lift at which the type 4 and 5 program removes enemies.
constexpr float kRiderReach = 400.0f;
constexpr int kRiderHeight = 135;
constexpr float kLowPlayer = 100.0f;
// Indexed by the rider count, so it covers 0 to 5 riders; the caller has to rule out larger counts
// before it looks up a speed.
constexpr float kClimbFor[6] = {2.5f, 2.3f, 2.1f, 1.9f, 1.5f, 1.0f};  // by riders

// The mode-driven shafts: arrival from a start height to an end height, departure without end.
struct CommandedShaft {
  float start;
  float arriveSpeed;  // signed: up or down
  float end;
  float departSpeed;  // signed
  bool settle;        // a settling shake of 60 frames after arriving (else one frame)
  const char* report;
};
// Indexed by mType - 9, so the row order must match types 9 to 14, and a new row also needs its
// case in Move().
constexpr CommandedShaft kShafts[6] = {
    {-500.0f, 5.0f, -225.0f, -8.0f, false, "CStageSetLift::MoveType9"},
    {5800.0f, -8.0f, 0.0f, 10.0f, true, "CStageSetLift::MoveType10"},
    {2048.0f, 5.0f, 2576.0f, -8.0f, false, "CStageSetLift::MoveType11"},
    {1330.0f, -8.0f, 52.0f, 5.0f, true, "CStageSetLift::MoveType12"},
    {-500.0f, 5.0f, 0.0f, -8.0f, false, "CStageSetLift::MoveType13"},
    {1000.0f, -8.0f, 286.0f, 5.0f, true, "CStageSetLift::MoveType14"},
};

bool Is(const char* word, const char* text) { return std::strcmp(word, text) == 0; }

CGameMediator* Mediator() { return GetGameMediator(); }

CPlayer* MainPlayer() {
  CGameMediator* mediator = Mediator();
  return mediator != nullptr ? mediator->mpPlayer[0] : nullptr;
}

float Horizontal(const FVECTOR& a, const FVECTOR& b) {
  const float dx = a.x - b.x;
  const float dz = a.z - b.z;
  return std::sqrt(dx * dx + dz * dz);
}

}  // namespace

// Collects words into the two parameter structs until "#" closes the record and the lift is built.
// The readers are tried in turn and the first that knows the key consumes its values. Running out
// of words before "#" is an error and yields null.
CStageSet* CStageSetLift::Factory(const SStageSetPackages& packages, CStageSetScan* scan) {
  SSModelParam model;
  SSLiftParam param;
  char key[SS_WORD_SIZE];
  while (scan->GetWord(key)) {
    if (Is(key, "#")) {
      CStageSetLift* set = Create(packages, model, param);
      KernelAssert(set != nullptr, "false", SOURCE, __LINE__);
      return set;
    }
    if (CStageSetSetup::ReadModelParam(&model, key, scan) || CStageSetSetup::ReadHitShape(&param.hit, key, scan) ||
        CStageSetSetup::ReadHitAttr(&param.attr, key, scan)) {
      continue;
    }
    if (Is(key, "type")) {
      param.type = static_cast<int8_t>(scan->GetInt());
    } else {
      KernelAssertMsg(false, "false", "syntax error.", SOURCE, __LINE__);
    }
  }
  KernelAssert(false, "false", SOURCE, __LINE__);
  return nullptr;
}

CStageSetLift::CStageSetLift() {
  mOwner = 255;
  mKind = ACTOR_KIND_STAGE;
  mId = 0;
  mClass = 0;
  Vu0UnitMatrix(&mWorldMatrix);
}

CStageSetLift::~CStageSetLift() = default;

// The package, file and bone checks come before the work is pulled, so those returns leave nothing
// to undo. Once pull.End() has succeeded the set exists, and a failure from then on has to go
// through RequestKill().
CStageSetLift* CStageSetLift::Create(const SStageSetPackages& packages, const SSModelParam& model,
                                     const SSLiftParam& param) {
  if (packages.textures == nullptr || model.model == 255) return nullptr;
  uint32_t size[2] = {};
  uint8_t* file = packages.ModelItem(model.model, 0, &size[0]);
  uint8_t* motion = packages.ModelItem(model.model, 1, &size[1]);
  if (file == nullptr) return nullptr;
  // The lift holds twenty bones: a model of more has no place for its skeleton.
  const int bones = SStageSetPackages::BoneCount(file, size[0]);
  if (bones < 0 || !KernelAssertMsg(bones <= SSLIFT_BONES, "false", "lift model over 20 bones.", SOURCE, __LINE__)) {
    return nullptr;
  }
  CWorkPull pull;
  CStageSetLift* set = pull.Start<CStageSetLift>(STAGE_SET_WORK_LIST);
  if (set == nullptr) return nullptr;
  pull.UseBoneFrames(&set->mBoneFrames);
  pull.AllocBones(set->mpBones, SSLIFT_BONES);
  if (!pull.End()) return nullptr;
  CDrawBase* draw = StageSetPullModel(&set->mDrawFrame, file, size[0], packages);
  if (draw == nullptr) {
    set->RequestKill();
    return nullptr;
  }
  set->mpDraw = draw;
  // Motion data is optional. Without it mHasMotion stays 0 and the type 2 program does not select
  // a motion.
  if (motion != nullptr) {
    const SMotionBank bank{motion, size[1]};
    draw->AttachMotion(&bank, set->mpBones);
    set->mHasMotion = 1;
  }
  CStageSetSetup::ApplyLight(draw, model.light);
  if (!CStageSetSetup::ApplyOt(draw, model.ot)) draw->GetModel()->SetOtLvStg();
  model.MakeMatrix(&set->mWorldMatrix);
  // The move programs work on mPos and WriteBack() copies it into the matrix, so both must start
  // at the same place or the lift would jump on its first frame.
  set->mPos = FVECTOR{model.pos.x, model.pos.y, model.pos.z, model.pos.w};

  KernelAssert(param.hit.shape != SS_HIT_NONE, "pParam->hit.shape != -1", SOURCE, __LINE__);
  set->mEntry[0] = COLLISION_ENTRY_PUSH;
  CStageSetSetup::MakeHitShape(set->mShape, &param.hit);
  CCollisionMgr& c = set->mCollision;
  c.Init(set->mEntry, sizeof set->mEntry, set->mShape, sizeof set->mShape, 4, nullptr, 0, set, nullptr);
  // The volume is set up with the address of mWorldMatrix, so the collision and the drawing share
  // one matrix that the move programs rewrite.
  set->mMatrices[0] = &set->mWorldMatrix;
  CCollision* volume = c.SetCollision(0, -1, set->mMatrices, 1);
  StageSetBodyVolume(volume, param.attr.hitMask, param.attr.offFlags, param.attr.material);
  if (volume != nullptr) {
    volume->mPushWeight = kLiftPushWeight;
    volume->mCarry = 1;
  }
  set->mTimer = 0.0f;
  set->mType = param.type;
  // State 0 makes the first Move() of a program record the home position and clear its flag, so
  // mPos must be final before the set is registered.
  set->mState = set->mSub = set->mCount = 0;
  set->mMode = 0;
  set->Register();
  return set;
}

// ---- Shared pieces ----
void CStageSetLift::ShowPart(int part) {
  // Part numbers the model does not have are ignored, so the type 4 program can ask for parts 2
  // and 3 on any model.
  if (mpDraw != nullptr && part >= 0 && part < mpDraw->GetModel()->GetPartNum()) mpDraw->GetModel()->ShowPartScm(part);
}

void CStageSetLift::HidePart(int part) {
  if (mpDraw != nullptr && part >= 0 && part < mpDraw->GetModel()->GetPartNum()) mpDraw->GetModel()->HidePartScm(part);
}

// Replaces just the translation row and leaves the rotation and scale from Create() alone. Changes
// to mPos have no effect on drawing or collision until this runs, so the programs end with it.
void CStageSetLift::WriteBack() {
  mWorldMatrix.m[3][0] = mPos.x;
  mWorldMatrix.m[3][1] = mPos.y;
  mWorldMatrix.m[3][2] = mPos.z;
}

void CStageSetLift::Home() { mHome = mPos; }

// The offset is taken from home and not from the current position, so repeated shaking cannot make
// the lift drift. y is left alone, which lets a program climb while it shakes.
void CStageSetLift::Shake(float amplitude) {
  mPos.x = mHome.x + amplitude * gMtRandom.GetFloat();
  mPos.z = mHome.z + amplitude * gMtRandom.GetFloat();
}

// The timer must fall below 0, not just reach it: from 60 at speed 1 the lift shakes for 60 calls
// and the 61st returns true. The timer is not reloaded, so the caller has to change its state
// then.
bool CStageSetLift::ShakeDown(float amplitude) {
  mTimer -= mSpeed;
  if (mTimer < 0.0f) {
    mPos.x = mHome.x;
    mPos.z = mHome.z;
    return true;
  }
  Shake(amplitude);
  return false;
}

void CStageSetLift::Se(int number) {
  const int set = mType == 2 ? 35 : 40;
  gMseGrm.PlaySe3d(kRoomBank, number, mPos, set, 0, 0);
}

// A timer left at 0 fires on the first call at a positive speed, which the programs use to play a
// sound at once. The overshoot is dropped on reload: with 30 frames at speed 1 it fires on every
// 31st call.
bool CStageSetLift::Every(float* timer, float frames) {
  *timer -= mSpeed;
  if (*timer >= 0.0f) return false;
  *timer = frames;
  return true;
}

void CStageSetLift::SetOwnFlag() {
  if (CEventMissionLight* event = RoomEvent(); event != nullptr && mFlagNo != -1) event->SetFlag(mFlagNo);
}

void CStageSetLift::ClearOwnFlag() {
  if (CEventMissionLight* event = RoomEvent(); event != nullptr && mFlagNo != -1) event->ClearFlag(mFlagNo);
}

// Without a room event or a flag number the flag reads as clear, so the flag-driven programs
// simply keep waiting.
bool CStageSetLift::OwnFlag() const {
  CEventMissionLight* event = RoomEvent();
  return event != nullptr && mFlagNo != -1 && event->IsFlag(mFlagNo);
}

// Compares the player's height in the room, not the height relative to the lift. Without a player
// the answer is false, so a climbing lift is not called back.
bool CStageSetLift::PlayerLow() const {
  const CPlayer* player = MainPlayer();
  return player != nullptr && player->mPos.y < kLowPlayer;
}

// Counts enemies in a flat cylinder around the lift's position: one 300 units to the side and 134
// above counts, one 135 above does not. The walk's position is not held by the caller, so finish
// one walk over the enemies before starting another, as MoveType4() does.
int CStageSetLift::CountRiders() const {
  CGameMediator* mediator = Mediator();
  CEnemySetCtrl* sets = mediator != nullptr ? mediator->mpEnemySetCtrl : nullptr;
  if (sets == nullptr) return 0;
  int riders = 0;
  for (CNonPlayer* enemy = sets->IterateStart(); enemy != nullptr; enemy = sets->IterateNext()) {
    if (enemy->IsGone()) continue;
    const int height = static_cast<int>(enemy->mPos.y - mPos.y);
    if (Horizontal(enemy->mPos, mPos) < kRiderReach && height > -kRiderHeight && height < kRiderHeight) ++riders;
  }
  return riders;
}

// Sets the height from the base instead of adding to it, so the bob cannot drift: at timer 90 the
// lift is 10 above the base, at 270 it is 10 below. The timer advances by 1 per call whatever
// mSpeed is.
void CStageSetLift::Bob(float base) {
  mTimer2 += 1.0f;
  if (mTimer2 >= 360.0f) mTimer2 = 0.0f;
  mPos.y = base + 10.0f * std::sin(mTimer2 * kDegToRad);
}

// ---- The frame ----
void CStageSetLift::Move() {
  // Stopped: frozen and not drawn.
  if (mMode == -1) return;
  // Comes before the programs because they scale their steps and timers by mSpeed.
  UpdateSpeed();
  // Types without a case, including the default -1, get the gentle bob.
  switch (mType) {
    case 2:
      MoveType2();
      break;
    case 4:
    case 5:
      MoveType4();
      break;
    case 9:
    case 10:
    case 11:
    case 12:
    case 13:
    case 14:
      MoveCommanded();
      break;
    case 15:
      MoveType15();
      break;
    default:
      MoveDefault();
      break;
  }
  // Must follow the program, so that the volume is updated with this frame's matrix and not the
  // last one's.
  mCollision.Update(0, 1.0f);
  CWorkTrans::RequestDraw(this);
}

// Works on the matrix directly and leaves mPos at its starting value. The steps of 5 * sin add up
// to a rise of about 573 units over the first half of the cycle, and the second half takes them
// back.
void CStageSetLift::MoveDefault() {
  // The displacement adds up: the lift rises and sinks over a cycle of 360 frames.
  mTimer += 1.0f;
  if (mTimer >= 360.0f) mTimer = 0.0f;
  Vu0TransMatrixLocal(&mWorldMatrix, 0.0f, 5.0f * std::sin(mTimer * kDegToRad), 0.0f);
}

// Waits for the flag (1), creeps up while shaking (2), rises to 3000 (3), comes straight back down
// to 0 (4) and settles (5). Both ends are fixed room heights, not offsets from home, so the model
// has to be placed to suit them.
void CStageSetLift::MoveType2() {
  const float s = mSpeed;
  switch (mState) {
    case 0:
      Home();
      mTimer = 0.0f;
      ClearOwnFlag();
      mMotionRunning = 0;
      if (mHasMotion != 0) mpDraw->SetMotionIndex(0, 0, 0, nullptr);
      mState = 1;
      [[fallthrough]];
    case 1:
      mMotionRunning = 0;
      if (OwnFlag()) {
        mState = 2;
        mSub = 0;
      }
      break;
    case 2:
      // Not chained to the next test, so the first shaking step happens in the same frame as the
      // start.
      if (mSub == 0) {
        mCount = 0;
        mTimer = 300.0f;
        mMotionRunning = 1;
        Se(160);
        mSub = 1;
      }
      if (mSub == 1) {
        mTimer -= s;
        Shake(kShake);
        // At speed 1 the 300-frame timer gives 301 of these steps, a creep of about 60 units
        // before the real climb.
        mPos.y += 0.2f * s;
        // mCount serves as a latch here, so that the sound plays once during the last 30 frames.
        if (mTimer < 30.0f && mCount == 0) {
          Se(161);
          mCount = 1;
        }
        if (mTimer < 0.0f) {
          mPos.x = mHome.x;
          mPos.z = mHome.z;
          mCount = 0;
          mSub = 2;
        }
      } else if (mSub == 2) {
        // A set 200 in the room keeps the shaft closed: straight back down.
        if (CStageSet::IterateStartNo(200) != nullptr) {
          mSub = 3;
        } else {
          mState = 3;
          mSub = 0;
          mTimer = 30.0f;
        }
      } else if (mSub == 3) {
        mPos.y -= 5.0f * s;
        if (mPos.y < 0.0f) {
          mPos.y = 0.0f;
          // Goes back to state 0 and not to 1, because state 0 clears the flag; still set, it
          // would send the lift up again at once.
          mState = 0;
          Se(164);
        }
      }
      break;
    case 3:
      mPos.y += 5.0f * s;
      if (mPos.y > 3000.0f) {
        mPos.y = 3000.0f;
        mState = 4;
        Se(163);
        mTimer = 30.0f;
      } else if (Every(&mTimer, 30.0f)) {
        Se(162);
      }
      break;
    case 4:
      mPos.y -= 5.0f * s;
      if (mPos.y < 0.0f) {
        mPos.y = 0.0f;
        mState = 5;
        mTimer = 60.0f;
        // Cleared on landing, so that state 1 waits for a new request after the settling shake.
        ClearOwnFlag();
        Se(164);
      } else if (Every(&mTimer, 30.0f)) {
        Se(162);
      }
      break;
    case 5:
      if (ShakeDown(kShake)) mState = 1;
      break;
    default:
      break;
  }
  // CalcMatrix() below takes the world matrix, so the new position has to be written into it
  // first.
  WriteBack();
  if (mMotionRunning != 0) mpDraw->AdvanceMotion(s);
  mpDraw->CalcMatrix(&mWorldMatrix);
}

// Waits for the flag (1), shakes (2), climbs at a speed set by the riders (3), drops back home
// when overloaded or when the player is left below (4) and settles (5). Type 5 also has a resting
// state at the top (6).
void CStageSetLift::MoveType4() {
  const float s = mSpeed;
  switch (mState) {
    case 0:
      Home();
      mTimer = mTimer2 = 0.0f;
      ClearOwnFlag();
      mState = 1;
      [[fallthrough]];
    case 1:
      HidePart(2);
      ShowPart(3);
      if (OwnFlag()) {
        mState = 2;
        mTimer = 300.0f;
        ShowPart(2);
        HidePart(3);
        Se(40);
      }
      break;
    case 2:
      if (ShakeDown(kShake)) {
        mState = 3;
        mSub = 0;
        mCount = 0;
        mTimer = 0.0f;
        Se(41);
        Se(42);
      }
      break;
    case 3: {
      const int riders = CountRiders();
      if (riders <= 5) {
        // Fewer riders climb faster: at speed 1, 6000 units take 2400 frames with none aboard and
        // 6000 frames with five.
        mPos.y += kClimbFor[riders] * s;
        if (mPos.y > 6000.0f) {
          mPos.y = 6000.0f;
          // Type 4 stays in state 3, held at 6000, where six riders can still send it down. Type 5
          // leaves for state 6, which no longer counts riders.
          if (mType == 5) {
            mState = 6;
            mSub = 0;
          }
        }
        // Tested after the top is handled, so a player below overrides the change to state 6 made
        // just above.
        if (mPos.y > 1000.0f && PlayerLow()) {
          mState = 4;
          mSub = 0;
        }
      } else {
        // Six or more riders are too many, and the lift turns back at any height.
        mState = 4;
        mSub = 0;
      }
      // Enemies left far below are removed.
      if (CGameMediator* mediator = Mediator(); mediator != nullptr && mediator->mpEnemySetCtrl != nullptr) {
        CEnemySetCtrl* sets = mediator->mpEnemySetCtrl;
        for (CNonPlayer* enemy = sets->IterateStart(); enemy != nullptr; enemy = sets->IterateNext()) {
          // The horizontal distance does not matter: with the lift at 1000, an enemy anywhere on
          // the list below 600 is removed.
          if (!enemy->IsGone() && enemy->mPos.y < mPos.y - kRiderReach) enemy->RequestKill();
        }
      }
      // The sound tells how loaded the lift is. Five riders halve the interval and alternate
      // sounds 44 and 46 through mCount, starting with 44 since state 2 left it at 0.
      if (riders == 4) {
        if (Every(&mTimer, 60.0f)) Se(43);
      } else if (riders == 5) {
        if (Every(&mTimer, 30.0f)) {
          Se(mCount == 1 ? 46 : 44);
          mCount ^= 1;
        }
      } else if (riders < 4) {
        if (Every(&mTimer, 60.0f)) Se(42);
      }
      break;
    }
    case 4:
      if (mSub == 0) {
        mSub = 1;
        mTimer = 60.0f;
        Se(40);
      } else if (mSub == 1) {
        mTimer -= s;
        Shake(2.0f * kShake);
        if (mTimer < 0.0f) {
          // Leaves the timer at 0 so that the first frame of the drop plays its sound.
          mTimer = 0.0f;
          mPos.x = mHome.x;
          mPos.z = mHome.z;
          mSub = 2;
        }
      } else {
        mPos.y -= 8.0f * s;
        if (mPos.y >= mHome.y) {
          if (Every(&mTimer, 60.0f)) Se(40);
        } else {
          mPos.y = mHome.y;
          mState = 5;
          mTimer = 60.0f;
          ClearOwnFlag();
          ShowPart(2);
          HidePart(3);
          Se(45);
        }
      }
      break;
    case 5:
      if (ShakeDown(kShake)) mState = 1;
      break;
    case 6:
      if (mSub == 0) {
        mSub = 1;
        mTimer = 30.0f;
        Se(45);
      }
      if (mSub == 1 && ShakeDown(kShake)) mSub = 2;
      if (mPos.y > 1000.0f && PlayerLow()) {
        mState = 4;
        mSub = 0;
      }
      break;
    default:
      break;
  }
  // Runs on mTimer2 because mTimer is already taken by the shake and the rider sounds.
  if ((mState == 2 || mState == 3) && Every(&mTimer2, 60.0f)) Se(47);
  WriteBack();
}

// Driven by Start(): mode 1 arms the lift where it stands, 3 brings it in along the shaft and 2
// sends an armed lift away. With mode 0 it stays in state 0, taking home and clearing the flag
// again each frame.
void CStageSetLift::MoveCommanded() {
  const CommandedShaft& shaft = kShafts[mType - 9];
  const float s = mSpeed;
  switch (mState) {
    case 0:
      Home();
      mTimer = 0.0f;
      ClearOwnFlag();
      if (mMode == 1) {
        mState = 1;
      } else if (mMode == 2) {
        // Told to depart before it was armed: it stays.
        KernelAssertMsg(false, "false", shaft.report, SOURCE, __LINE__);
      } else if (mMode == 3) {
        mPos.y = mHome.y = shaft.start;
        mState = 4;
      }
      break;
    case 1:
      // The flag is an output here, unlike in the other programs: it is set while the lift stands
      // ready to depart.
      SetOwnFlag();
      if (mMode == 2) {
        mTimer = 60.0f;
        mState = 2;
      }
      break;
    case 2:
      if (ShakeDown(kShake)) mState = 3;
      break;
    case 3:
      // This state has no exit of its own; the lift travels on until Stop() freezes it.
      mPos.y += shaft.departSpeed * s;
      break;
    case 4:
      mPos.y += shaft.arriveSpeed * s;
      // The comparison follows the direction of travel and needs the end to be passed. Type 10 at
      // speed 1 is exactly at 0 after 725 steps from 5800, and the 726th passes it and is set back
      // to 0.
      if ((shaft.arriveSpeed > 0.0f && mPos.y > shaft.end) || (shaft.arriveSpeed < 0.0f && mPos.y < shaft.end)) {
        mPos.y = shaft.end;
        mState = 5;
        // Without settling the timer is still 0 from state 0, so ShakeDown() ends on its first
        // call at a positive speed.
        if (shaft.settle) mTimer = 60.0f;
      }
      break;
    case 5:
      if (ShakeDown(kShake)) mState = 6;
      break;
    case 6: {
      const CPlayer* player = MainPlayer();
      const float away = player != nullptr ? Horizontal(player->mPos, mPos) : 0.0f;
      // The lift is armed again once the player is more than 100 units from its centre; without a
      // player the distance is 0 and it keeps waiting. Setting the mode to 1 replaces a command
      // given during the arrival, so the departure needs a Start(2) after this point.
      if (away > 100.0f) {
        mState = 1;
        mMode = 1;
      }
      break;
    }
    default:
      break;
  }
  WriteBack();
}

// Bobs at home until the flag is set (1), shakes (2), rises to 7000 (3), bobs there (4), returns
// home (5) and settles (6). The top is a fixed room height, the bottom is the recorded home.
void CStageSetLift::MoveType15() {
  const float s = mSpeed;
  auto startStep = [this]() {
    mPos.x = mHome.x;
    mPos.z = mHome.z;
    // The longer first interval lets the starting sound 144 play for a while before 145 begins to
    // repeat at 60.
    mTimer3 = 120.0f;
    Se(144);
  };
  switch (mState) {
    case 0:
      mSub = 0;
      Home();
      mTimer = 0.0f;
      mTimer2 = 0.0f;
      ClearOwnFlag();
      mState = 1;
      [[fallthrough]];
    case 1:
      Bob(mHome.y);
      // A pause before the flag is looked at: practically none at first, as the timer starts at 0,
      // but 300 after a trip. A flag set meanwhile is not lost, it takes effect when the pause
      // ends.
      if (mSub == 0) {
        mTimer -= s;
        if (mTimer < 0.0f) mSub = 1;
      } else if (OwnFlag()) {
        mTimer = 60.0f;
        mState = 2;
      }
      break;
    case 2:
      if (ShakeDown(kShake)) {
        mState = 3;
        mSub = 0;
        startStep();
      }
      break;
    case 3:
      if (mSub == 0) {
        if (Every(&mTimer3, 60.0f)) Se(145);
        mPos.y += 15.0f * s;
        if (mPos.y > 7000.0f) {
          mPos.y = 7000.0f;
          mSub = 1;
          mTimer = 60.0f;
          Se(146);
        }
      } else if (mSub == 1) {
        if (ShakeDown(kShake)) mSub = 2;
      } else {
        mSub = 0;
        mState = 4;
        mTimer = 300.0f;
        // Restarting the bob at angle 0 keeps the height continuous: its first step is only about
        // 0.17 above 7000.
        mTimer2 = 0.0f;
      }
      break;
    case 4:
      mTimer -= s;
      if (mTimer < 0.0f) mState = 5;
      Bob(7000.0f);
      break;
    case 5:
      if (mSub == 0) {
        mTimer = 60.0f;
        mSub = 1;
      } else if (mSub == 1) {
        if (ShakeDown(kShake)) {
          mSub = 2;
          startStep();
        }
      } else {
        if (Every(&mTimer3, 60.0f)) Se(145);
        mPos.y -= 8.0f * s;
        if (mPos.y < mHome.y) {
          Se(146);
          mPos.y = mHome.y;
          mState = 6;
          mTimer = 60.0f;
          ClearOwnFlag();
        }
      }
      break;
    case 6:
      if (ShakeDown(kShake)) {
        mState = 1;
        mSub = 0;
        mTimer = 300.0f;
        mTimer2 = 0.0f;
        mPos.x = mHome.x;
        mPos.z = mHome.z;
      }
      break;
    default:
      break;
  }
  WriteBack();
}

void CStageSetLift::Draw() {
  if (mpDraw != nullptr) mpDraw->Draw(&mWorldMatrix);
}

void CStageSetLift::OnExit() {
  CStageSetSetup::FreeCDraw(&mDrawFrame, mpDraw);
  // With the pointer cleared, later calls to Draw(), ShowPart() or HidePart() do nothing instead
  // of using the freed model.
  mpDraw = nullptr;
  mBoneFrames.Release();
  mCollision.ReleaseAll();
}
