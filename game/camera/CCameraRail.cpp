/*
 * Holds the frame shared by the area cameras and what sets each kind apart. Setup keeps a pointer
 * into the area's parameter block and takes the first view. From then on Update asks CalcPos for
 * the wanted look-at point and eye, eases the look-at point, applies the distance and battle zooms
 * and stores the view. The block is read again every frame, so it has to outlive the camera.
 */
#include "game/camera/CCameraRail.h"

#include <cmath>

#include "game/player/CPlayer.h"
#include "game/camera/CameraWorld.h"
#include "low/KernelAssert.h"
#include "low/LittleEndian.h"

namespace {

constexpr const char* kSource = "game/CCameraRail";
// Battle test of the rail cameras: a script command, live enemies other than id 27, the lock.
constexpr int kBattleFlags = 3;
constexpr int kJumpAction = 5;
constexpr int kJumpRiseAction = 6;
constexpr uint32_t kAirborne = 0x2;
// Rail block offsets.
constexpr uint32_t kRailEye = 64;
// A path has room for 32 points of three floats, 384 bytes, so the eye path at 64 ends where this
// one starts. The fields of view and rolls follow, 128 bytes each.
constexpr uint32_t kRailTarget = 448;
constexpr uint32_t kRailFov = 832;
constexpr uint32_t kRailRoll = 960;
constexpr uint32_t kRailCount = 1088;
constexpr uint32_t kRailWEye = 1104;
constexpr uint32_t kRailWTarget = 1488;
constexpr uint32_t kRailWCount = 2128;

FVECTOR ReadVec4(const uint8_t* at) {
  return FVECTOR{ReadF32LE(at), ReadF32LE(at + 4), ReadF32LE(at + 8), ReadF32LE(at + 12)};
}

FVECTOR ReadPoint(const uint8_t* at) { return FVECTOR{ReadF32LE(at), ReadF32LE(at + 4), ReadF32LE(at + 8), 1.0f}; }

bool PointCountOk(int count) {
  return KernelAssert(count >= 2 && count <= SPLINE_PNT_MAX, "mPosNum <= SPLINE_PNT_MAX", kSource, __LINE__);
}

const float* Points(const uint8_t* block, uint32_t at) { return reinterpret_cast<const float*>(block + at); }

}  // namespace

// ---- the shared frame ----

void CCameraRailBase::Update() {
  FVECTOR target;
  FVECTOR eye;
  // CalcPos goes first because on a rail it moves the segment and parameter that GetFov and
  // GetRoll read.
  CalcPos(&target, &eye);
  float fov = GetFov();
  const float roll = GetRoll();

  // The look-at point eases in: a step of |d|^2 / 2000.
  FVECTOR d;
  for (int i = 0; i < 3; ++i) d[i] = target[i] - mTarget[i];
  d.w = 0.0f;
  const float length = Vu0Length(&d);
  FVECTOR next = mTarget;
  if (length > 0.0f) {
    const float step = 0.0005f * length * length;
    for (int i = 0; i < 3; ++i) next[i] += d[i] / length * step;
  }
  next.w = 1.0f;

  FVECTOR v;
  for (int i = 0; i < 3; ++i) v[i] = eye[i] - next[i];
  v.w = 0.0f;
  const float distance = Vu0Length(&v);
  switch (GetDistanceMode()) {
    case 0:
      fov *= GetFovFactor(distance);
      break;
    case 1: {
      // The framing of a zoom by g, made by moving the camera.
      const float g = GetFovFactor(distance);
      // fov = 0.8 and g = 0.5 give tan 0.4 / tan 0.8 = 0.41, so an eye 1000 from the look-at point
      // is brought in to about 411. The field of view itself is left alone.
      const float moved = distance * std::tan(g * fov) / std::tan(fov);
      if (distance > 0.0f) {
        for (int i = 0; i < 3; ++i) eye[i] = next[i] + v[i] / distance * moved;
      }
      break;
    }
    default:
      break;
  }

  const float goal = CameraBattle(kBattleFlags) ? GetBattleZoom() : 1.0f;
  const float gap = goal - mBattleZoom;
  // Going from 1 to 0.6, the zoom first drops by 0.4 * 0.4 / 2 = 0.08, then by 0.051. The clamps
  // matter for gaps over 2, where the step would be longer than the gap.
  const float ease = gap * gap * 0.5f;
  if (gap > 0.0f) {
    mBattleZoom = mBattleZoom + ease > goal ? goal : mBattleZoom + ease;
  } else if (gap < 0.0f) {
    mBattleZoom = mBattleZoom - ease < goal ? goal : mBattleZoom - ease;
  }

  eye.w = 1.0f;
  mEye = eye;
  mTarget = next;
  mFov = fov * mBattleZoom;
  mRoll = roll;
  CalcMatrix();
}

// Byte 1 of the block picks the source: an offset carried through the player's world matrix, so
// that it turns with him (1), an offset added to his position (2), or else the fixed point. Byte 0
// then puts back the fixed height (1) or the fixed x and z (2). Without a player the fixed point
// stands.
void CCameraRailBase::LookAt(FVECTOR* out, const FVECTOR& fixed, uint32_t matrixOffset, uint32_t positionOffset) const {
  *out = fixed;
  switch (mpParam[1]) {
    case 1: {
      CPlayer* player = CameraPlayer();
      const FMATRIX* world = player != nullptr ? player->GetWorldMatrix() : nullptr;
      if (world != nullptr) {
        const FVECTOR offset = ReadVec4(mpParam + matrixOffset);
        Vu0TransformPoint(out, world, &offset);
      }
      break;
    }
    case 2: {
      FVECTOR position;
      if (CameraPlayerPos(&position)) {
        const FVECTOR offset = ReadVec4(mpParam + positionOffset);
        for (int i = 0; i < 4; ++i) (*out)[i] = position[i] + offset[i];
      }
      break;
    }
    default:
      break;
  }
  switch (mpParam[0]) {
    case 1:
      out->y = fixed.y;
      break;
    case 2:
      out->x = fixed.x;
      out->z = fixed.z;
      break;
    default:
      break;
  }
  out->w = 1.0f;
}

float CCameraRailBase::FactorOf(uint32_t at, float distance) const {
  const float nearDistance = ReadF32LE(mpParam + at);
  const float farDistance = ReadF32LE(mpParam + at + 4);
  const float nearFactor = ReadF32LE(mpParam + at + 8);
  const float farFactor = ReadF32LE(mpParam + at + 12);
  // A factor of 0 counts as not set and changes nothing. Equal distances are dealt with before the
  // division by their difference.
  if (nearFactor == 0.0f || farFactor == 0.0f) return 1.0f;
  if (nearDistance == farDistance) return (nearFactor + farFactor) * 0.5f;
  if (distance <= nearDistance) return nearFactor;
  if (distance >= farDistance) return farFactor;
  // Distances 200 and 600 with factors 1 and 0.5: at 300, t = 0.25 and the result is 0.875.
  const float t = (distance - nearDistance) / (farDistance - nearDistance);
  return nearFactor + (farFactor - nearFactor) * t;
}

float CCameraRailBase::BlockBattleZoom() const {
  const float zoom = ReadF32LE(mpParam + 4);
  return zoom == 0.0f ? 1.0f : zoom;
}

void CCameraRailBase::Place() {
  // CalcPos runs ApplyJump in most cameras, so a jump left from before is cleared first. The view
  // is then taken as it is, with no easing.
  mJump = 0;
  CalcPos(&mTarget, &mEye);
  mFov = GetFov();
  mRoll = GetRoll();
  mBattleZoom = CameraBattle(kBattleFlags) ? GetBattleZoom() : 1.0f;
  CalcMatrix();
}

// Byte 3 picks how a jump shows: 1 moves the eye up and down with the look-at point while
// airborne, 2 holds the look-at height through the rise, 3 holds both heights through the rise and
// then moves the eye along. In mode 1, heights of 100 and 250 at take-off store 150, so a look-at
// height of 180 puts the eye at 330. A look-at point of fixed height needs none of this.
void CCameraRailBase::ApplyJump(FVECTOR* target, FVECTOR* eye) {
  if (mpParam[0] == 1) return;
  const CPlayer* player = CameraPlayer();
  if (player == nullptr) return;
  const int action = player->mAction;
  const bool airborne = (player->GetStateFlags() & kAirborne) != 0;
  switch (mpParam[3]) {
    case 1:
      if (action == kJumpAction) {
        mJump = 1;
        mJumpDifference = eye->y - target->y;
      }
      // mJump stays set after landing, so it is the airborne test that ends the effect.
      if (mJump != 0 && airborne) eye->y = target->y + mJumpDifference;
      return;
    case 2:
      if (action == kJumpAction) {
        mJump = 1;
        mJumpHeight = target->y;
        return;
      }
      if (mJump != 0 && action == kJumpRiseAction) target->y = mJumpHeight;
      return;
    case 3:
      if (action == kJumpAction) {
        mJump = 1;
        mJumpHeight = target->y;
        mJumpDifference = eye->y - target->y;
        return;
      }
      if (mJump == 0) return;
      if (action == kJumpRiseAction) {
        target->y = mJumpHeight;
        eye->y = mJumpHeight + mJumpDifference;
      } else if (airborne) {
        eye->y = target->y + mJumpDifference;
      }
      return;
    default:
      return;
  }
}

// ---- pan ----

bool CCameraPan::Setup(const uint8_t* block) {
  mpParam = block;
  Place();
  return true;
}

void CCameraPan::CalcPos(FVECTOR* target, FVECTOR* eye) {
  LookAt(target, ReadPoint(mpParam + 16), 32, 48);
  *eye = ReadPoint(mpParam + 80);
  ApplyJump(target, eye);
}

float CCameraPan::GetFov() { return ReadF32LE(mpParam + 96); }

float CCameraPan::GetRoll() { return ReadF32LE(mpParam + 100); }

// ---- rail ----

bool CCameraRail::Setup(const uint8_t* block) {
  mpParam = block;
  const int count = block[kRailCount];
  if (!PointCountOk(count)) return false;
  if (!mEyePath.SetPosData(Points(block, kRailEye), count) || !mTargetPath.SetPosData(Points(block, kRailTarget), count)) {
    return false;
  }
  mSegment = 0;
  mParam = 0.0f;
  FVECTOR position;
  // Starting at the point nearest the player spares the camera a walk from the start of the rail.
  // This must come before Place, which reads the segment and parameter.
  if (CameraPlayerPos(&position)) mTargetPath.GetNearestPos(&mSegment, &mParam, &position, false);
  Place();
  return true;
}

float CCameraRail::SegmentLength(int segment) const { return mTargetPath.GetLength(segment) * 100.0f; }

// Moves at most CAMERA_RAIL_STEP a call along the look-at path toward the point nearest the
// player, so the camera glides when that point jumps. Without a player or a nearest point it stays
// where it is.
void CCameraRail::Follow() {
  FVECTOR position;
  if (!CameraPlayerPos(&position)) return;
  int segment = mSegment;
  float t = 0.0f;
  if (!mTargetPath.GetNearestPos(&segment, &t, &position, false)) return;
  // Five points make four segments, 0 to 3, so the last one is the point count less 2.
  const int last = mTargetPath.GetPosNum() - 2;
  float budget = CAMERA_RAIL_STEP;
  if (segment == mSegment) {
    const float length = SegmentLength(mSegment);
    if (!(length > 0.0f)) return;
    const float a = t * length;
    const float b = mParam * length;
    // With a budget of 30, say, a length of 200 and a move from 0.5 to 0.9: a = 180, b = 100, so
    // it stops at 130 and mParam becomes 0.65.
    const float moved = a > b ? (a - b < budget ? a : b + budget) : (b - a < budget ? a : b - budget);
    mParam = moved / length;
    return;
  }
  const bool ahead = segment > mSegment;
  while (budget > 0.0f) {
    const float length = SegmentLength(mSegment);
    if (mSegment == segment) {
      // The player's segment: stop at the player's point.
      const float a = t * length;
      const float b = mParam * length;
      const float rest = ahead ? a - b : b - a;
      if (length > 0.0f) mParam = rest <= budget ? t : (ahead ? b + budget : b - budget) / length;
      return;
    }
    const float rest = (ahead ? 1.0f - mParam : mParam) * length;
    if (budget < rest && length > 0.0f) {
      mParam += (ahead ? budget : -budget) / length;
      return;
    }
    // What is left carries over: from 0.9 on a segment 200 long with 30 to go, 20 are used up and
    // 10 go into the next. A segment of no length costs nothing.
    budget -= rest;
    if (ahead) {
      if (mSegment >= last) {
        mParam = 1.0f;
        return;
      }
      ++mSegment;
      mParam = 0.0f;
    } else {
      if (mSegment <= 0) {
        mParam = 0.0f;
        return;
      }
      --mSegment;
      mParam = 1.0f;
    }
  }
}

void CCameraRail::CalcPos(FVECTOR* target, FVECTOR* eye) {
  Follow();
  FVECTOR onPath{0.0f, 0.0f, 0.0f, 1.0f};
  mTargetPath.GetPos(&onPath, mSegment, mParam);
  LookAt(target, onPath, 16, 32);
  *eye = FVECTOR{0.0f, 0.0f, 0.0f, 1.0f};
  // One segment and parameter serve both paths, though only the look-at path is searched, so the
  // eye moves in step with the look-at point.
  mEyePath.GetPos(eye, mSegment, mParam);
  eye->w = 1.0f;
  ApplyJump(target, eye);
}

float CCameraRail::GetFov() {
  const float a = ReadF32LE(mpParam + kRailFov + 4 * mSegment);
  const float b = ReadF32LE(mpParam + kRailFov + 4 * (mSegment + 1));
  return a + (b - a) * mParam;
}

float CCameraRail::GetRoll() {
  const float a = ReadF32LE(mpParam + kRailRoll + 4 * mSegment);
  const float b = ReadF32LE(mpParam + kRailRoll + 4 * (mSegment + 1));
  // Only the result is wrapped, so stored rolls may run past pi: halfway from 3.1 to 3.3 is 3.2,
  // which wraps to about -3.08.
  return Vu0WrapAngle(a + (b - a) * mParam);
}

// ---- double rail ----

bool CCameraRailW::Setup(const uint8_t* block) {
  mpParam = block;
  const int first = block[kRailCount];
  const int second = block[kRailWCount];
  if (!PointCountOk(first) || !PointCountOk(second)) return false;
  // The paths come as two pairs, eye and look-at, and each pair has its own point count.
  if (!mPath[0].SetPosData(Points(block, kRailEye), first) || !mPath[1].SetPosData(Points(block, kRailTarget), first) ||
      !mPath[2].SetPosData(Points(block, kRailWEye), second) ||
      !mPath[3].SetPosData(Points(block, kRailWTarget), second)) {
    return false;
  }
  // It stands at the start of its first pair of paths.
  mEye = ReadPoint(block + kRailEye);
  mTarget = ReadPoint(block + kRailTarget);
  mFov = VIEW_DEFAULT_FOV;
  mRoll = 0.0f;
  CalcMatrix();
  return true;
}

void CCameraRailW::CalcPos(FVECTOR* target, FVECTOR* eye) {
  *target = mTarget;
  *eye = mEye;
}

// ---- relative ----

bool CCameraRel::Setup(const uint8_t* block) {
  mpParam = block;
  // CalcPos leaves the eye alone when there is no player, so it gets a value beforehand.
  mEye = FVECTOR{0.0f, 0.0f, 0.0f, 1.0f};
  mTarget = FVECTOR{0.0f, 0.0f, 0.0f, 1.0f};
  CalcPos(&mTarget, &mEye);
  mFov = GetFov();
  mRoll = GetRoll();
  CalcMatrix();
  return true;
}

void CCameraRel::CalcPos(FVECTOR* target, FVECTOR* eye) {
  LookAt(target, ReadPoint(mpParam + 16), 32, 48);
  FVECTOR position;
  if (CameraPlayerPos(&position)) {
    // The offset is added along the world axes, so the eye keeps its bearing from the player when
    // he turns.
    const FVECTOR offset = ReadVec4(mpParam + 80);
    for (int i = 0; i < 4; ++i) (*eye)[i] = position[i] + offset[i];
    eye->w = 1.0f;
  }
}

float CCameraRel::GetFov() { return ReadF32LE(mpParam + 96); }

float CCameraRel::GetRoll() { return ReadF32LE(mpParam + 100); }
