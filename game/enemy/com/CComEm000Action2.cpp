// The simple-enemy controller's actions 40 to 65 (down and held reactions, the stagger leap,
// teleports, the attacks of the far and the statue kinds, the deaths of enemy id 25) and the
// table that binds the actions to their numbers.
#include "game/core/CGameMediator.h"
#include "game/core/GameServices.h"
#include "game/enemy/CFactoryEnemy.h"
#include "game/enemy/CNonPlayer.h"
#include "game/enemy/EnemyBody.h"
#include "game/enemy/com/CComEm000.h"
#include "game/player/CPlayer.h"
#include "game/player/PlayerDefs.h"
#include "game/world/CCollisionScr.h"
#include "game/world/CStage.h"
#include "high/work/CMtRandom.h"

// UpdateHeldBy takes the body as held only while the player's action equals eActRide. If that
// enumeration is renumbered, the build stops here and the held actions have to be looked at again.
static_assert(eActRide == 34, "the held actions read the player's ride action by number");

namespace {

// As an acceleration this is none at all: x, y and z are 0, so a corpse sinks at a steady speed.
constexpr FVECTOR kUnitW{0.0f, 0.0f, 0.0f, 1.0f};
// The same vector that SinkVectors builds for a sink of 1, for the one place that sets mVel
// itself.
constexpr FVECTOR kSink{0.0f, -1.0f, 0.0f, 1.0f};
// How far the witch's corpse sinks a frame.
constexpr float kWitchSink = 1.0f;
// Where the held body hangs off the player's bone 18, in the player's frame.
constexpr float kHeldSide = 8.0088f;
constexpr float kHeldForward = -22.0434f;
constexpr float kHeldDrop = 28.8183f;
// The ground probe starts this far above the player's height, so a floor somewhat higher than the
// player is still found from above.
constexpr float kGroundProbeRaise = 400.0f;
constexpr int32_t kBoneHold = 18;
// The witch's sounds are in her own set.
constexpr int32_t kWitchSounds = 7;
// The closing skid after a stagger leap: its speed, the friction per frame and the frame of its
// reaction.
constexpr float kSlideSpeed = 30.0f;
// A tenth of the speed is lost each frame at a rate of 1: 30, 27, 24.3 and so on.
constexpr float kGroundSkid = 0.1f;
// Compared for equality, so it must stay a value that the motion frame can hit exactly.
constexpr float kSkidFrame = 30.0f;
// The motion frames of the teleports 38, 41, 42 and 43: vanish, gone, moved, back, shown.
constexpr float kTeleportFrames[5] = {40.0f, 44.0f, 45.0f, 50.0f, 54.0f};

}  // namespace

// ---- 40, 44 to 47: poses and lying ----

void CComEm000::StartMotionA46() { StartPose(46); }

// Leaves mStep as the previous action had it. A start whose update reads mStep must reset it
// itself, or go through StartPoseStep or StartLieWait.
void CComEm000::StartPoseClass(int32_t hitClass, int motion) {
  SetFlags(0, 0, hitClass);
  mpNonPlayer->SetMotionA(motion);
}

// Unlike StartPoseClass this resets mStep, because UpdateWaitMotion reads it.
void CComEm000::StartLieWait(int32_t hitClass, int motion) {
  StartPoseClass(hitClass, motion);
  mpNonPlayer->DrawNormal();
  mStep = 0;
  DrawWaitFrame();
}

// Hit class 4 goes with motion A 62 and class 5 with 63. The held actions keep the same pairing,
// with classes 4 and 5 leading to lying motions 62 and 63.
void CComEm000::StartLieFaceUp() { StartLieWait(4, 62); }

void CComEm000::StartLieFaceDown() { StartLieWait(5, 63); }

void CComEm000::UpdateWaitMotion(int motion) {
  if (mStep == 0) {
    // Nothing else in this method moves mStep on; the 1 passed here is the step tested just below,
    // so the two must change together.
    RiseAtWaitFrame(motion, 1);
  } else if (mStep == 1) {
    EndOnMotionEnd();
  }
  mpNonPlayer->ApplyRootMotion();
}

// Rising motion 21 belongs to the lying motion 62, and 20 to 63. UpdateHeld and UpdateHeldBack use
// the same pairs.
void CComEm000::UpdateWaitMotionB21() { UpdateWaitMotion(21); }

void CComEm000::UpdateWaitMotionB20() { UpdateWaitMotion(20); }

void CComEm000::StartMotionA64Down() { StartPoseClass(4, 64); }

void CComEm000::StartMotionA65Down() { StartPoseClass(5, 65); }

// ---- 48, 49: held by the player ----

void CComEm000::StartHeld(int32_t hitClass, int motion) {
  SetFlags(0, 0, hitClass);
  mpNonPlayer->SetMotionA(motion);
  React(996);
  mpNonPlayer->DrawNormal();
  // Only the vertical parts are cleared, so that no fall or rise begun before the hold works
  // against the bone. HangFromPlayer repeats this on every held frame.
  EnemyAccel(mpActor).y = 0.0f;
  EnemyMove(mpActor).y = 0.0f;
  mStep = 0;
}

void CComEm000::StartHeldFront() { StartHeld(4, 29); }

void CComEm000::StartHeldBack() { StartHeld(5, 30); }

void CComEm000::HangFromPlayer(const CPlayer& player) {
  const FMATRIX* bone = player.GetBoneMatrix(kBoneHold);
  // Without the bone the body keeps its place and facing for this frame; the hold itself goes on.
  if (bone == nullptr) return;
  FVECTOR& pos = mpActor->mPos;
  // Row 3 of the bone's matrix holds its position. The body is first put right on the bone, and
  // the offset is added at the end.
  pos.x = bone->m[3][0];
  pos.y = bone->m[3][1];
  pos.z = bone->m[3][2];
  EnemyAccel(mpActor).y = 0.0f;
  EnemyMove(mpActor).y = 0.0f;
  // The offset is taken in the frame of the new facing: turned away, the facing and the offset
  // both turn half round, and the place stays.
  const uint16_t playerYaw = static_cast<uint16_t>(player.mYaw);
  // Adding a quarter turn moves the range from -90 to 90 degrees into the positive half of an
  // int16. A difference of 0 gives 16384 and keeps the player's yaw; 0x8000 gives a negative value
  // and the body is turned half round. Exactly 90 degrees to either side counts as turned away.
  const bool facing = static_cast<int16_t>(static_cast<uint16_t>(GetYaw() - playerYaw + 0x4000)) > 0;
  const uint16_t yaw = facing ? playerYaw : static_cast<uint16_t>(playerYaw + 0x8000);
  const float a = facing ? kHeldSide : -kHeldSide;
  const float b = facing ? kHeldForward : -kHeldForward;
  SetYaw(yaw);
  const float c = Vu0CosAngle16(yaw);
  const float s = Vu0SinAngle16(yaw);
  // With player yaw 0 the cosine is 1 and the sine 0, so x gains 8.0088 and z loses 22.0434.
  // Turned half round, the cosine and the offsets all change sign and the products are the same.
  pos.x += c * a + s * b;
  pos.z += c * b - s * a;
  pos.y -= kHeldDrop;
  pos.w = 1.0f;
}

// While the player rides it the body hangs from the player's bone 18.
void CComEm000::UpdateHeldBy(int lieMotion, int releaseMotion, int riseMotion) {
  switch (mStep) {
    case 0: {
      // Runs again each time the motion ends during the hold, so the lying motion and reaction 996
      // are renewed until the player lets go.
      if (mpNonPlayer->IsMotionEnd()) {
        mpNonPlayer->SetMotionA(lieMotion);
        React(996);
      }
      CPlayer* player = ComFirstPlayer();
      // Without a player nothing holds the body: it is let go.
      if (player == nullptr || player->mAction != eActRide) {
        mpNonPlayer->SetMotionA(releaseMotion);
        mStep = 1;
        return;
      }
      HangFromPlayer(*player);
      // Leaves before the root motion at the bottom: while held, the bone alone places the body,
      // and root motion would pull it off.
      return;
    }
    case 1:
      if (mpNonPlayer->IsMotionEnd()) {
        mpNonPlayer->SetMotionA(riseMotion);
        mStep = 2;
      }
      break;
    case 2:
      EndOnMotionEnd();
      break;
    default:
      return;
  }
  mpNonPlayer->ApplyRootMotion();
}

void CComEm000::UpdateHeld() { UpdateHeldBy(62, 29, 21); }

void CComEm000::UpdateHeldBack() { UpdateHeldBy(63, 30, 20); }

// ---- 50: stagger leap ----

void CComEm000::StartStaggerLeap() {
  SetFlags(0, 4, 0);
  mpNonPlayer->SetMotionA(77);
  ZeroVectors();
  mStep = 0;
}

void CComEm000::UpdateStaggerLeap() {
  switch (mStep) {
    case 0:
      TurnWindow(0.0f, 3.0f, 10.0f);
      if (mpNonPlayer->IsMotionEnd()) {
        mAir = 1;
        mpNonPlayer->SetMotionA(78);
        // The forward speed is negative, so the body leaps backward. A rise of 18 against 1.5 a
        // frame lasts 2 * 18 / 1.5 = 24 frames, about 480 back.
        Launch(0.0f, 18.0f, -20.0f, -1.5f);
        mStep = 1;
      }
      break;
    case 1:
      // The body is moved before the landing test, so the test sees this frame's movement.
      Integrate();
      if (IsLanding()) {
        SetFlags(0, 4, 0);
        mpNonPlayer->SetMotionA(79);
        React(19);
        ZeroVectors();
        mStep = 2;
      }
      break;
    case 2:
      // The window's limits lie beyond any motion frame, so the turn is open for the whole of
      // motion A 79. 1820 units are 10 degrees.
      TurnWindowUnits(-1.0e30f, 1.0e30f, 1820.0f);
      UpdateRelaunchSlide(3);
      break;
    case 3:
      UpdateSkid();
      break;
    default:
      break;
  }
}

// On motion end: the sliding motion A 50, pushed forward by an acceleration z of 30.
void CComEm000::UpdateRelaunchSlide(uint32_t next) {
  if (mpNonPlayer->IsMotionEnd()) {
    mpNonPlayer->SetMotionA(50);
    // Clears what is left of the leap first, so that the forward push set next is the only speed
    // the slide begins with.
    ZeroVectors();
    EnemyAccel(mpActor).z = kSlideSpeed;
    // The caller names the step to enter, which has to be one that runs UpdateSkid, as step 3 of
    // the stagger leap does.
    mStep = next;
  }
}

void CComEm000::UpdateSkid() {
  // Only the exact frame closes the slide with its reaction; a rate that skips it skips both.
  if (mpNonPlayer->GetMotionFrame() == kSkidFrame) React(12);
  // The end test and root motion come first and the slide is added to the move vector after them.
  // On the frame that ends the action the slide is still added once.
  UpdateMotionEnd();
  Skid();
}

// Here the acceleration vector serves as the sliding speed: it is added to the move and then
// shrinks. At a rate of 1 the first call adds 30 and leaves 27, the second adds 27 and leaves
// 24.3. At a rate of 0.5 the first call adds 15 and leaves 28.5. The speed dies away smoothly and
// does not turn round.
void CComEm000::Skid() {
  FVECTOR& move = EnemyMove(mpActor);
  FVECTOR& vel = EnemyAccel(mpActor);
  move.x += vel.x * mRate;
  move.y += vel.y * mRate;
  move.z += vel.z * mRate;
  vel.x -= vel.x * kGroundSkid * mRate;
  vel.y -= vel.y * kGroundSkid * mRate;
  vel.z -= vel.z * kGroundSkid * mRate;
}

// ---- 51: spawn turn ----

void CComEm000::StartSpawnTurn() {
  // Without creation data the enemy keeps the yaw it already has.
  if (mpCreateData != nullptr) SetYaw(mpCreateData->RotY);
  SetFlags(0, 0, 0);
  mpNonPlayer->SetMotionA((gMtRandom.GetU32() & 1u) != 0 ? 45 : 42);
  mStep = 0;
  React(6);
  React(900);
}

void CComEm000::UpdateSpawnTurn() {
  if (mStep == 0) {
    if (mpNonPlayer->IsMotionEnd()) {
      // This draw is independent of the one in the start, so either first motion can be followed
      // by either second one.
      mpNonPlayer->SetMotionA((gMtRandom.GetU32() & 1u) != 0 ? 39 : 38);
      mStep = 1;
    }
  } else if (mStep == 1) {
    EndOnMotionEnd();
  }
  mpNonPlayer->ApplyRootMotion();
}

// ---- 38, 41 to 43, 52, 57: teleports ----

void CComEm000::StartMotionA46Step() { StartPoseStep(46); }

// Actions 38, 41, 42 and 43 share one runner and one set of frames; they differ in the start
// motion and in how far from the player they come out.
void CComEm000::UpdateTeleport300() { RunTeleport(300.0f, kTeleportFrames); }

void CComEm000::StartMotionA68Step() { StartPoseStep(68); }

void CComEm000::UpdateTeleport900() { RunTeleport(900.0f, kTeleportFrames); }

void CComEm000::UpdateTeleport600() { RunTeleport(600.0f, kTeleportFrames); }

void CComEm000::StartTeleportLate() { StartPoseStep(66); }

void CComEm000::UpdateTeleportLate() {
  // The common teleport frames moved 60 later, for the longer motion A 66.
  static constexpr float kFrames[5] = {100.0f, 104.0f, 105.0f, 110.0f, 114.0f};
  RunTeleport(300.0f, kFrames);
}

// Vanish, move next to the player, face it and come back, at the motion frames given.
void CComEm000::RunTeleport(float radius, const float frames[5]) {
  const float frame = mpNonPlayer->GetMotionFrame();
  switch (mStep) {
    case 0:
      if (frame >= frames[0]) {
        VanishEffect();
        mStep = 1;
      }
      break;
    case 1:
      if (frame >= frames[1]) {
        React(902);
        mStep = 2;
      }
      break;
    case 2:
      if (frame >= frames[2]) {
        PlaceAroundTarget(radius);
        // The angle is worked out after the move: taken earlier, it would point from the old place
        // and the enemy would come back facing the wrong way.
        CalcTargetAngle();
        SetYaw(mTargetAngle);
        mStep = 3;
      }
      break;
    default:
      // Steps 3, 4 and 5 belong to UpdateReappear; the 3 passed here has to match the step set
      // just above.
      UpdateReappear(3, frame, frames[3], frames[4]);
      break;
  }
  mpNonPlayer->ApplyRootMotion();
}

// The last steps of a teleport from step `first`: from `returnFrame` the return effect, from
// `shownFrame` reaction 903, then on motion end the normal layer and standing.
void CComEm000::UpdateReappear(uint32_t first, float frame, float returnFrame, float shownFrame) {
  // The steps count from `first`, so the caller must leave first, first + 1 and first + 2 free.
  // With first 3 and the common frames, step 3 waits for frame 50, step 4 for frame 54 and step 5
  // for the motion's end.
  if (mStep == first) {
    if (frame >= returnFrame) {
      ReturnEffect();
      mStep = first + 1;
    }
  } else if (mStep == first + 1) {
    if (frame >= shownFrame) {
      React(903);
      mStep = first + 2;
    }
  } else if (mStep == first + 2) {
    EndNormalOnMotionEnd();
  }
}

// A point `radius` from the player in a random direction; the height is the floor found below
// it, or the enemy's own height when none is found.
void CComEm000::PlaceAroundTarget(float radius) {
  SetTargetPlayer();
  // The low 16 bits cover exactly one turn in angle units, 0 to 65535, so every direction can come
  // up.
  const int32_t r = static_cast<int32_t>(gMtRandom.GetU32() & 0xFFFFu);
  // An angle of 16384 with radius 300 puts the enemy 300 along x from the player, with z
  // unchanged. Nothing here checks the spot against walls.
  mpActor->mPos.x = mTargetPos.x + Vu0SinAngle16(r) * radius;
  mpActor->mPos.z = mTargetPos.z + Vu0CosAngle16(r) * radius;
  CGameMediator* mediator = GetGameMediator();
  // x and z are already set at this point, so without a stage, scenery or room grid only the
  // fitting to the floor is left out and the old height stays.
  if (mediator == nullptr || mediator->mpStage == nullptr) return;
  CCollisionScr* scenery = mediator->mpStage->GetCollisionScr();
  if (scenery == nullptr || scenery->GetRoomGrid() == nullptr) return;
  // The probe starts above the new spot but measures from the player's height, not the enemy's,
  // because the enemy may come from another level.
  FVECTOR from{mpActor->mPos.x, mTargetPos.y + kGroundProbeRaise, mpActor->mPos.z, 1.0f};
  FVECTOR ground{};
  if (scenery->CheckGround(&from, &ground, nullptr, 0)) mpActor->mPos.y = ground.y;
}

void CComEm000::StartMotionA66() { StartAttackMotion(66); }

// A teleport over two motions: the enemy vanishes in motion A 66 and comes back in motion A 87.
// Frames 100 and 104 count in the first motion; 25, 30 and 34 count in the second.
void CComEm000::UpdateTeleportReentry() {
  const float frame = mpNonPlayer->GetMotionFrame();
  switch (mStep) {
    case 0:
      if (frame >= 100.0f) {
        VanishEffect();
        mStep = 1;
      }
      break;
    case 1:
      if (frame >= 104.0f) {
        SetFlags(0, 4, 0);
        mpNonPlayer->SetMotionA(87);
        React(902);
        // The first component repeats the number of the motion set just above, so the two have to
        // change together.
        const FVECTOR motion{87.0f, 25.0f, 0.0f, 0.0f};
        mpNonPlayer->SetReaction(3000, &motion);
        mpNonPlayer->DrawOverEffects();
        mStep = 2;
      }
      break;
    case 2:
      // The frame is read at the top of each call, so this compares a frame of motion A 87 and not
      // the 104 that led here.
      if (frame >= 25.0f) {
        PlaceAroundTarget(300.0f);
        mStep = 3;
      }
      break;
    case 3:
      // The facing is taken one call after the move, where RunTeleport does both at once. Step 3
      // is spent on this, so the return begins at step 4.
      CalcTargetAngle();
      SetYaw(mTargetAngle);
      mStep = 4;
      break;
    default:
      UpdateReappear(4, frame, 30.0f, 34.0f);
      break;
  }
  mpNonPlayer->ApplyRootMotion();
}

// ---- 53 to 59: poses ----

void CComEm000::StartPose(int motion) { StartPoseClass(0, motion); }

// For poses whose update works in steps; plain StartPose serves those that only wait for the
// motion's end.
void CComEm000::StartPoseStep(int motion) {
  StartPose(motion);
  mStep = 0;
}

void CComEm000::StartMotionA68() { StartPose(68); }
void CComEm000::StartMotionA69() { StartPose(69); }
void CComEm000::StartMotionA70() { StartPose(70); }
void CComEm000::StartMotionA71() { StartPose(71); }
void CComEm000::StartMotionA85() { StartPose(85); }
void CComEm000::StartMotionA86() { StartPose(86); }

// ---- 60, 61: charge and the burst after waiting ----

void CComEm000::StartCharge() {
  SetFlags(0, 4, 0);
  mpNonPlayer->SetMotionA(88);
  React(19);
  mStep = 0;
}

// Step 0 is the wind-up in motion A 88, step 1 the charge in motion A 89. The distance is measured
// on every frame of the wind-up, so it is cut short as soon as the player is nearer than 200, not
// only at the start.
void CComEm000::UpdateCharge() {
  if (mStep == 0) {
    TurnWindow(1.0f, 7.0f, 10.0f);
    SetTargetPlayer();
    CalcTargetDist();
    if (mTargetDist >= 200.0f) {
      if (mpNonPlayer->IsMotionEnd()) {
        mpNonPlayer->SetMotionA(89);
        mStep = 1;
      }
      mpNonPlayer->ApplyRootMotion();
    } else {
      // Close to the player the wind-up is skipped.
      mpNonPlayer->SetMotionA(89);
      mStep = 1;
    }
    // Leaves here even after changing to motion A 89, so the frame marks below are first tested on
    // the next call.
    return;
  }
  if (mStep != 1) return;
  const float frame = mpNonPlayer->GetMotionFrame();
  // The body counts as airborne from frame 8 up to frame 38. The order matters: at frame 40 both
  // tests pass and the second one must have the last word.
  if (frame >= 8.0f) mAir = 1;
  if (frame >= 38.0f) mAir = 0;
  UpdateMotionEnd();
  // Doubles the vertical movement after root motion has been applied for this frame, and does so
  // on every frame of the charge.
  EnemyMove(mpActor).y *= 2.0f;
}

void CComEm000::StartBurstWait() { StartBurst(); }

// Waits until frame 240 of motion A 54, then decides once by distance. Within 500 of the player it
// plays the motion out and bursts; at 500 or more it changes to motion A 90 and ends without
// bursting.
void CComEm000::UpdateBurstWait() {
  switch (mStep) {
    case 0:
      if (mpNonPlayer->GetMotionFrame() >= 240.0f) {
        SetTargetPlayer();
        CalcTargetAngle();
        CalcTargetDist();
        if (mTargetDist >= 500.0f) {
          mpNonPlayer->SetMotionA(90);
          mStep = 2;
        } else {
          mStep = 1;
        }
      }
      break;
    case 1:
      if (mpNonPlayer->IsMotionEnd()) Burst();
      break;
    case 2:
      EndOnMotionEnd();
      break;
    default:
      break;
  }
}

// ---- 62 to 65: the deaths of enemy id 25 ----

void CComEm000::SinkVectors(float sink) {
  // Replaces both vectors as a whole, so sideways movement and any pull are gone. A sink of 1
  // gives a steady -1 a frame on y.
  EnemyMove(mpActor) = FVECTOR{0.0f, -sink, 0.0f, 1.0f};
  EnemyAccel(mpActor) = kUnitW;
}

// The changes common to the falling and the launched corpse. UpdateCorpseStand does the same in
// two parts, because there the cry comes before the body starts to sink. The timer must be 0 here,
// since UpdateRemoval counts it up.
void CComEm000::CorpseSinks(int32_t soundKind) {
  React(34);
  React(906);
  React(993);
  React(996);
  PlaySe(21, soundKind);
  mTimer = 0.0f;
}

// The corpse asks for its removal every frame once its timer runs.
void CComEm000::UpdateRemoval() {
  // The timer starts at 0, so with a positive rate the first call already asks for the removal.
  // While the rate is 0 nothing is asked.
  mTimer += mRate;
  if (mTimer > 0.0f) React(904);
}

void CComEm000::StartDeathStand() {
  SetFlags(0, 3, 0);
  mpNonPlayer->SetMotionA(91);
  React(901);
  React(992);
  React(2005);
  // Step 10 comes before step 0: the order is 10, 0, 1, 2. A start at 0 would skip the wait for
  // frame 160 and the cry.
  mStep = 10;
}

// The standing death: from frame 160 the last cry (sound 21 in `soundKind`), then the body sinks
// `sink` a frame and asks for its removal.
void CComEm000::UpdateCorpseStand(int32_t soundKind, float sink) {
  switch (mStep) {
    case 10:
      mpNonPlayer->ApplyRootMotion();
      if (mpNonPlayer->GetMotionFrame() >= 160.0f) {
        React(34);
        PlaySe(21, soundKind);
        mStep = 0;
      }
      break;
    case 0:
      mpNonPlayer->ApplyRootMotion();
      if (mpNonPlayer->IsMotionEnd()) {
        // The body is marked airborne while it lies on the floor, just before it is given a
        // downward move to sink through that floor.
        mAir = 1;
        mpNonPlayer->SetMotionA(62);
        React(906);
        React(993);
        React(996);
        mTimer = 0.0f;
        SinkVectors(sink);
        mStep = 1;
      }
      break;
    case 1:
      if (mpNonPlayer->IsMotionEnd()) {
        // Sets the sinking again when motion A 62 has ended, so the body goes on down while the
        // removal is being asked for.
        SinkVectors(sink);
        mStep = 2;
      }
      break;
    case 2:
      UpdateRemoval();
      break;
    default:
      break;
  }
}

void CComEm000::UpdateDeathStand() { UpdateCorpseStand(kWitchSounds, kWitchSink); }

// The same fall as StartAirDeath, from rest with a pull of 0.7 a frame and one Integrate at once,
// but it sets its own motion, A 22, from the start.
void CComEm000::StartDeathFall() {
  SetFlags(1, 3, 0);
  mpNonPlayer->SetMotionA(22);
  React(901);
  React(992);
  React(2005);
  mVel = FVECTOR{};
  mAccel = FVECTOR{0.0f, -0.7f, 0.0f, 0.0f};
  mStep = 0;
  Integrate();
}

// The death in the air: the body falls, lands, sinks `sink` a frame (sound 21 in `soundKind`)
// and asks for its removal.
void CComEm000::UpdateCorpseFall(int32_t soundKind, float sink) {
  switch (mStep) {
    case 0:
      // As in UpdateAirDeath, the landing frame integrates once more before root motion takes over
      // in step 1.
      if (mpNonPlayer->IsOnGround()) {
        mpNonPlayer->SetMotionB(13);
        mStep = 1;
      }
      Integrate();
      break;
    case 1:
      mpNonPlayer->ApplyRootMotion();
      if (mpNonPlayer->IsMotionEnd()) {
        mAir = 1;
        mpNonPlayer->SetMotionA(62);
        // Sets the timer to 0 well before step 3 counts it; the sinking of step 2 lies in between.
        CorpseSinks(soundKind);
        SinkVectors(sink);
        mStep = 2;
      }
      break;
    case 2:
      if (mpNonPlayer->IsMotionEnd()) {
        SinkVectors(sink);
        mStep = 3;
      }
      break;
    case 3:
      UpdateRemoval();
      break;
    default:
      break;
  }
}

void CComEm000::UpdateDeathFall() { UpdateCorpseFall(kWitchSounds, kWitchSink); }

void CComEm000::StartDeathLaunch() {
  SetFlags(1, 3, 0);
  mpNonPlayer->SetMotionB(16);
  React(901);
  React(992);
  React(2005);
  mStep = 0;
  SetTargetPlayer();
  CalcTargetAngle();
  // The yaw is set to face the player before the launch and the first Integrate, so both already
  // find the new facing.
  SetYaw(mTargetAngle);
  SetLaunch(-1.0f);
  Integrate();
}

// Steps 0 and 2 run UpdateBlowBack, and nothing in this method sets mStep to 2, 3 or 6: those
// numbers come from the knock-back. Renumbering the steps there breaks this death. Steps 3 and 6
// replace its two endings with a sinking corpse, and both go on to 10 and 11.
void CComEm000::UpdateDeathLaunch() {
  switch (mStep) {
    case 0:
    case 2:
      // The flight and the wall are those of the knock-back.
      UpdateBlowBack();
      break;
    case 3:
      Integrate();
      if (mpNonPlayer->IsMotionEnd()) {
        mAir = 1;
        mpNonPlayer->SetMotionB(23);
        CorpseSinks(kWitchSounds);
        SinkVectors(kWitchSink);
        mStep = 10;
      }
      break;
    case 6:
      // Friction is applied to the speed before it moves the body, so the slowing already counts
      // for this frame.
      SlideFriction();
      Integrate();
      if (mpNonPlayer->IsMotionEnd()) {
        mAir = 1;
        mpNonPlayer->SetMotionB(24);
        CorpseSinks(kWitchSounds);
        // Sets mVel and mAccel and integrates them, where step 3 writes the enemy's vectors
        // through SinkVectors. Step 10 brings both ways together by calling SinkVectors when the
        // motion ends.
        mVel = kSink;
        mAccel = kUnitW;
        Integrate();
        DrawWaitFrame();
        mStep = 10;
      }
      break;
    case 10:
      if (mpNonPlayer->IsMotionEnd()) {
        SinkVectors(kWitchSink);
        mStep = 11;
      }
      break;
    case 11:
      UpdateRemoval();
      break;
    default:
      break;
  }
}

// The quick death: no landing and no sinking, only a short timer. The update reads the timer and
// not mStep.
void CComEm000::StartDissolve() {
  SetFlags(1, 3, 0);
  mpNonPlayer->SetMotionA(91);
  React(43);
  React(996);
  React(901);
  PlaySe(24, kWitchSounds);
  mTimer = 0.0f;
  mStep = 0;
}

void CComEm000::UpdateDissolve() {
  mTimer += mRate;
  // At a rate of 1 the test first passes on the sixth call, when the timer reaches 6. From then on
  // both reactions are asked for on every call.
  if (mTimer > 5.0f) {
    React(994);
    React(904);
  }
}

// ---- The action table ----

// Action numbers without a start or an update routine do nothing there.
constexpr CComEm000::SActionRoutines CComEm000::kActionTable[ACTION_SLOTS] = {
    {&CComEm000::StartHitFront, &CComEm000::UpdateHitFront},              // 0
    {&CComEm000::StartHitBack, &CComEm000::UpdateTurnRecover},            // 1
    {&CComEm000::StartBlowBack, &CComEm000::UpdateBlowBack},              // 2
    {&CComEm000::StartBlowForward, &CComEm000::UpdateBlowForward},        // 3
    {&CComEm000::StartKnockDown, &CComEm000::UpdateKnockDown},            // 4
    {&CComEm000::StartSlam, &CComEm000::UpdateSlam},                      // 5
    {&CComEm000::StartHitVariant, &CComEm000::UpdateEndNormal},           // 6
    {&CComEm000::StartThrowUp, &CComEm000::UpdateThrowUp},                // 7
    {&CComEm000::StartAirHang, &CComEm000::UpdateAirHang},                // 8
    {&CComEm000::StartKnockDownFront, &CComEm000::UpdateGetUp},           // 9
    {&CComEm000::StartKnockDownBack, &CComEm000::UpdateDownBack},         // 10
    {&CComEm000::StartDownVariant, &CComEm000::UpdateDownVariant},        // 11
    {&CComEm000::StartAirStun, &CComEm000::UpdateAirStun},                // 12
    {&CComEm000::StartAppear, &CComEm000::UpdateAppear},                  // 13
    {&CComEm000::StartStand, nullptr},                                    // 14
    {&CComEm000::StartApproach, &CComEm000::UpdateApproach},              // 15
    {&CComEm000::StartMotionA47, &CComEm000::UpdateAttackTurn4},          // 16
    {&CComEm000::StartMotionA48, &CComEm000::UpdateAttackTurn2},          // 17
    {&CComEm000::StartMotionA49, &CComEm000::UpdateAttackTurn9},          // 18
    {&CComEm000::StartMotionA75, &CComEm000::UpdateAttack19},             // 19
    {&CComEm000::StartMotionA70Attack, &CComEm000::UpdateLeapAttack},     // 20
    {&CComEm000::StartTurnMotionA55, &CComEm000::UpdateLeap},             // 21
    {&CComEm000::StartMotionA8, &CComEm000::UpdateAttackTurn15},          // 22
    {&CComEm000::StartMotionA9, &CComEm000::UpdateAttackTurn15},          // 23
    {&CComEm000::StartMotionA10, &CComEm000::UpdateAttack24},             // 24
    {&CComEm000::StartMotionA75Hit, &CComEm000::UpdateAttack25},          // 25
    {&CComEm000::StartGroundDeath, &CComEm000::UpdateHoldPose},           // 26
    {&CComEm000::StartGuard, &CComEm000::UpdateGuard},                    // 27
    {&CComEm000::StartGuardHit, &CComEm000::UpdateGuardHit},              // 28
    {&CComEm000::StartGuardEnd, &CComEm000::UpdateGuardEnd},              // 29
    {&CComEm000::StartMotionA14, &CComEm000::UpdateGuardEnd},             // 30
    {&CComEm000::StartSwell, &CComEm000::UpdateSwellStaged},              // 31
    {&CComEm000::StartMotionA53, &CComEm000::UpdateApproach},             // 32
    {&CComEm000::StartBurst, &CComEm000::UpdateBurst},                    // 33
    {&CComEm000::StartAirDeath, &CComEm000::UpdateAirDeath},              // 34
    {&CComEm000::StartMotionA38A39, &CComEm000::UpdateMotionEnd},         // 35
    {&CComEm000::StartPowerUpMotion, &CComEm000::UpdateSlowTurn},         // 36
    {&CComEm000::StartHop, &CComEm000::UpdateHop},                        // 37
    {&CComEm000::StartMotionA46Step, &CComEm000::UpdateTeleport300},      // 38
    {&CComEm000::StartTurnToPlayer, &CComEm000::UpdateTurnToPlayer},      // 39
    {&CComEm000::StartMotionA46, &CComEm000::UpdateMotionEnd},            // 40
    {&CComEm000::StartMotionA68Step, &CComEm000::UpdateTeleport900},      // 41
    {&CComEm000::StartMotionA68Step, &CComEm000::UpdateTeleport600},      // 42
    {&CComEm000::StartMotionA68Step, &CComEm000::UpdateTeleport300},      // 43
    {&CComEm000::StartLieFaceUp, &CComEm000::UpdateWaitMotionB21},        // 44
    {&CComEm000::StartLieFaceDown, &CComEm000::UpdateWaitMotionB20},      // 45
    {&CComEm000::StartMotionA64Down, &CComEm000::UpdateMotionEnd},        // 46
    {&CComEm000::StartMotionA65Down, &CComEm000::UpdateMotionEnd},        // 47
    {&CComEm000::StartHeldFront, &CComEm000::UpdateHeld},                 // 48
    {&CComEm000::StartHeldBack, &CComEm000::UpdateHeldBack},              // 49
    {&CComEm000::StartStaggerLeap, &CComEm000::UpdateStaggerLeap},        // 50
    {&CComEm000::StartSpawnTurn, &CComEm000::UpdateSpawnTurn},            // 51
    {&CComEm000::StartTeleportLate, &CComEm000::UpdateTeleportLate},      // 52
    {&CComEm000::StartMotionA68, &CComEm000::UpdateMotionEnd},            // 53
    {&CComEm000::StartMotionA69, &CComEm000::UpdateMotionEnd},            // 54
    {&CComEm000::StartMotionA70, &CComEm000::UpdateMotionEnd},            // 55
    {&CComEm000::StartMotionA71, &CComEm000::UpdateMotionEnd},            // 56
    {&CComEm000::StartMotionA66, &CComEm000::UpdateTeleportReentry},      // 57
    {&CComEm000::StartMotionA85, &CComEm000::UpdateMotionEnd},            // 58
    {&CComEm000::StartMotionA86, &CComEm000::UpdateMotionEnd},            // 59
    {&CComEm000::StartCharge, &CComEm000::UpdateCharge},                  // 60
    {&CComEm000::StartBurstWait, &CComEm000::UpdateBurstWait},            // 61
    {&CComEm000::StartDeathStand, &CComEm000::UpdateDeathStand},          // 62
    {&CComEm000::StartDeathFall, &CComEm000::UpdateDeathFall},            // 63
    {&CComEm000::StartDeathLaunch, &CComEm000::UpdateDeathLaunch},        // 64
    {&CComEm000::StartDissolve, &CComEm000::UpdateDissolve},              // 65
};

// A row added or lost moves the last entry off 65, and one before row 14 also moves the only empty
// update off its place, so the build stops. Two rows that change places pass this test, so their
// numbers have to be checked by eye.
static_assert(CComEm000::kActionTable[65].update == &CComEm000::UpdateDissolve &&
                  CComEm000::kActionTable[14].update == nullptr,
              "action routines sit at their numbers");
