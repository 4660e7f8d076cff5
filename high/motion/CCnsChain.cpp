// Chain constraints.
#include "high/motion/CCnsChain.h"

#include <cmath>
#include <cstring>

#include "high/motion/CBone.h"
#include "high/work/CTextScan.h"
#include "low/KernelAssert.h"
#include "low/LittleEndian.h"

namespace {

// Each bone of the chain moves as one damped point whose memory lives in the bone itself:
// mVelocity and mConstraintMatrix carry the result from one frame to the next. LoadParam finds the
// numbered section and hands the same scanner to ParseParam, which also binds the bones to the
// constraint. Collision comes from either ready capsules or bone-carried shapes, and setting one
// source clears the other. Apply then advances the point, blends it with the animated pose,
// collides, and restores the distance from the parent, whose matrix must already be up to date.
constexpr char SOURCE[] = "high/CCnsChain";

float Length(const FVECTOR& v) { return Vu0Length(&v); }

FVECTOR Translation(const FMATRIX& m) { return FVECTOR{m.m[3][0], m.m[3][1], m.m[3][2], 0.0f}; }

FVECTOR Row(const FMATRIX& m, int r) { return FVECTOR{m.m[r][0], m.m[r][1], m.m[r][2], 0.0f}; }

FVECTOR ReadVector(const uint8_t* p) { return FVECTOR{ReadF32LE(p), ReadF32LE(p + 4), ReadF32LE(p + 8), 1.0f}; }

}  // namespace

bool CnsEntryCapsule(SCapsule* out, const uint8_t* entry, CBone* const* bones, int boneCount, const uint8_t* shapes,
                     int shapeCount) {
  const int bone = entry[1];
  const int shape = ReadU16LE(entry + 2);
  // Both indices are checked before any table is read, and a refused entry leaves out untouched.
  if (bone >= boneCount || shape >= shapeCount) return false;
  const uint8_t* record = shapes + CNS_COLLISION_SHAPE_BYTES * shape;
  const FMATRIX* world = bones[bone]->mpWorld;
  const FVECTOR start = ReadVector(record + 16);
  const FVECTOR end = ReadVector(record + 32);
  Vu0TransformPoint(&out->start, world, &start);
  Vu0TransformPoint(&out->end, world, &end);
  out->radius = ReadF32LE(record + 48);
  return true;
}

// The active flag is not looked at, so inactive entries are reported too. Nothing is removed from
// the table; CnsEntryCapsule repeats the test each time an entry is used. source and line come
// from the caller.
void CnsCheckEntries(const uint8_t* entries, int count, int boneCount, int shapeCount, const char* source, int line) {
  for (int k = 0; k < count; ++k) {
    const uint8_t* entry = entries + CNS_COLLISION_ENTRY_BYTES * k;
    KernelAssert(entry[1] < boneCount && ReadU16LE(entry + 2) < shapeCount, "collision bone and shape in their tables",
                 source, line);
  }
}

void CCnsChain::Init() {
  CConstraint::Init();
  mppBones = nullptr;
  mBoneNum = 0;
  mppCollisionBones = nullptr;
  mCollisionBoneNum = 0;
  mppCapsules = nullptr;
  mCollisionCount = 0;
  mpEntries = nullptr;
  mpShapes = nullptr;
  mShapeNum = 0;
  mStiffness = 0.3f;
  mMaxSpeed = 50.0f;
  mSpringForce = 0.05f;
  mFloorLevel = -999999.0f;
  mDamping = 0.99f;
  mWindType = 0;
  std::memset(mWind, 0, sizeof mWind);
  mGravity[0] = 0.0f;
  mGravity[1] = -0.2f;
  mGravity[2] = 0.0f;
  mRate = 1.0f;
  mLimitLength = 1;
}

int CCnsChain::GetClothNum(const char* text) {
  CTextScan scan;
  scan.SetText(text);
  char word[TEXT_SCAN_WORD_MAX];
  while (scan.GetToken(word) != nullptr) {
    if (std::strcmp(word, "ClothNum") == 0) return scan.GetInt();
  }
  return 0;
}

int CCnsChain::LoadParam(CBone** bones, int boneCount, const char* text, int clothNo) {
  mppBones = bones;
  // Without a bone array the count is 0, so every "Bone" keyword fails its range check instead of
  // reaching a null array.
  mBoneNum = bones != nullptr ? boneCount : 0;
  CTextScan scan;
  scan.SetText(text);
  char word[TEXT_SCAN_WORD_MAX];
  while (scan.GetToken(word) != nullptr) {
    // The number is read only after the word matches. For clothNo 2, "ClothNo 1" is used up and
    // the scan runs on through that section's words to the next "ClothNo".
    if (std::strcmp(word, "ClothNo") == 0 && scan.GetInt() == clothNo) return ParseParam(&scan);
  }
  return 1;
}

int CCnsChain::ParseParam(CTextScan* scan) {
  static const struct {
    const char* word;
    float CCnsChain::*value;
  } kFloats[] = {{"Stiffness", &CCnsChain::mStiffness},
                 {"MaxSpeed", &CCnsChain::mMaxSpeed},
                 {"SpringForce", &CCnsChain::mSpringForce},
                 {"FloorLevel", &CCnsChain::mFloorLevel}};
  static const char* const kAxes[] = {"X", "Y", "Z", "NX", "NY", "NZ"};
  char word[TEXT_SCAN_WORD_MAX];
  while (scan->GetToken(word) != nullptr) {
    if (std::strcmp(word, "End") == 0) return 0;
    if (std::strcmp(word, "Gravity") == 0 || std::strcmp(word, "Wind") == 0) {
      const bool gravity = word[0] == 'G';
      for (int k = 0; k < 3; ++k) {
        const float value = scan->GetFloat();
        if (gravity) {
          mGravity[k] = value;
        } else {
          // Both copies get the same value; Apply reads the second.
          mWind[0][k] = mWind[1][k] = value;
        }
      }
    } else if (std::strcmp(word, "WindLocal") == 0) {
      mWindLocal = scan->GetInt() == 1 ? 1 : 0;
    } else if (std::strcmp(word, "WindParent") == 0) {
      mWindParent = scan->GetInt();
      // A bad index is reported but kept, which is why Apply checks the range again before using
      // it.
      KernelAssert(mWindParent >= 0 && mWindParent < mBoneNum, "wind parent below the bone count", SOURCE, __LINE__);
    } else if (std::strcmp(word, "WindType") == 0) {
      mWindType = scan->GetInt();
    } else if (std::strcmp(word, "LimitLength") == 0) {
      mLimitLength = scan->GetInt();
    } else if (std::strcmp(word, "Bone") == 0) {
      const int n = scan->GetInt();
      char axis[TEXT_SCAN_WORD_MAX];
      // The axis word is taken before the bone number is judged, so a refused bone does not leave
      // its axis behind as the next keyword.
      scan->GetToken(axis);
      if (!KernelAssert(n >= 0 && n < mBoneNum, "bone below the bone count", SOURCE, __LINE__)) continue;
      CBone* bone = mppBones[n];
      // From here on the bone is driven by this constraint.
      bone->mpConstraint = this;
      for (int code = 0; code < 6; ++code) {
        // The position in kAxes is the stored code, so the table order must match the axis
        // constants: "NY" gives 4, which Apply reduces to 4 % 3 = 1 for Y and recognises as
        // negative.
        if (std::strcmp(axis, kAxes[code]) == 0) bone->mAxis = code;
      }
    } else {
      for (const auto& entry : kFloats) {
        if (std::strcmp(word, entry.word) == 0) this->*entry.value = scan->GetFloat();
      }
    }
  }
  return 1;
}

void CCnsChain::SetCapsules(const SCapsule* const* capsules, int count) {
  // Only the pointer is kept, so the array and its capsules must outlive their use here. Null
  // elements are allowed; Collide skips them.
  mppCapsules = capsules;
  mCollisionCount = count;
  mpEntries = nullptr;
  mpShapes = nullptr;
  mppCollisionBones = nullptr;
  mCollisionBoneNum = 0;
  mShapeNum = 0;
}

void CCnsChain::SetBoneCollision(CBone** bones, int boneCount, const uint8_t* entries, const uint8_t* shapes,
                                 int shapeCount, int count) {
  // Collide prefers capsules whenever they are set, so they must be cleared for the entries to be
  // reached.
  mppCapsules = nullptr;
  mppCollisionBones = bones;
  mCollisionBoneNum = boneCount;
  mpEntries = entries;
  mpShapes = shapes;
  mShapeNum = shapeCount;
  mCollisionCount = count;
  CnsCheckEntries(entries, count, boneCount, shapeCount, SOURCE, __LINE__);
}

bool CCnsChain::Collide(FVECTOR* point) const {
  bool pushed = false;
  if (mppCapsules != nullptr) {
    for (int k = 0; k < mCollisionCount; ++k) {
      const SCapsule* capsule = mppCapsules[k];
      // The point is input and output at once, so each capsule tests the place where the earlier
      // ones left it and the order of the list matters.
      if (capsule != nullptr && gCollisionCalc.CheckPointCapsule(point, capsule, point)) pushed = true;
    }
    return pushed;
  }
  if (mpEntries == nullptr) return false;
  for (int k = 0; k < mCollisionCount; ++k) {
    const uint8_t* entry = mpEntries + CNS_COLLISION_ENTRY_BYTES * k;
    SCapsule capsule;
    if (!(entry[0] & CNS_COLLISION_ACTIVE) ||
        !CnsEntryCapsule(&capsule, entry, mppCollisionBones, mCollisionBoneNum, mpShapes, mShapeNum)) {
      continue;
    }
    if (gCollisionCalc.CheckPointCapsule(point, &capsule, point)) pushed = true;
  }
  return pushed;
}

void CCnsChain::Apply(CBone* bone, const FMATRIX* parent, float, float, float) {
  const float r = mRate;
  // A rate of 0 leaves before anything is written, so the velocity and the stored matrix wait
  // unchanged until the chain runs again.
  if (r == 0.0f) return;
  // The animated pose, and where last frame's simulated point moves to.
  FMATRIX animated;
  Vu0MulMatrix(&animated, parent, &bone->mLocal);
  const FVECTOR origin = Translation(*parent);
  FVECTOR velocity = bone->mVelocity;
  // The stored matrix is last frame's final result, after the length and floor limits.
  const FVECTOR last = Translation(bone->mConstraintMatrix);
  const FVECTOR q{last.x + velocity.x * r, last.y + velocity.y * r, last.z + velocity.z * r, 0.0f};
  const bool negative = bone->mAxis >= BONE_AXIS_NX;
  // For a positive axis d points from the bone to its parent, for a negative one away from it.
  // With the parent at height 10 and q at 4, d.y is 6 or -6.
  const FVECTOR d = negative ? FVECTOR{q.x - origin.x, q.y - origin.y, q.z - origin.z, 0.0f}
                             : FVECTOR{origin.x - q.x, origin.y - q.y, origin.z - q.z, 0.0f};

  // The simulated matrix: at q, turned along d.
  FMATRIX simulated = bone->mConstraintMatrix;
  simulated.m[3][0] = q.x;
  simulated.m[3][1] = q.y;
  simulated.m[3][2] = q.z;
  FVECTOR axis = d;
  // d fixes only one axis; a row of the animated matrix serves as hint for the roll around it, so
  // the bone does not spin freely about its length.
  switch (bone->mAxis % 3) {
    case BONE_AXIS_X: {
      FVECTOR hint = Row(animated, 1);
      Vu0AxisMatrixXY(&simulated, &axis, &hint);
      break;
    }
    case BONE_AXIS_Y: {
      FVECTOR hint = Row(animated, 0);
      Vu0AxisMatrixYX(&simulated, &axis, &hint);
      break;
    }
    default: {
      FVECTOR hint = Row(animated, 1);
      Vu0AxisMatrixZY(&simulated, &axis, &hint);
      break;
    }
  }
  FMATRIX world;
  // Stiffness is the animated pose's share: at 0.3 the blend takes 0.3 of the animation and 0.7 of
  // the simulation.
  Vu0BlendMatrix(&world, &animated, &simulated, mStiffness, 1.0f - mStiffness);

  FVECTOR position = Translation(world);
  // A hit stops sideways motion but keeps the vertical speed. Wind and gravity are added
  // afterwards, so they still act in this frame.
  if (Collide(&position)) {
    velocity.x = 0.0f;
    velocity.z = 0.0f;
  }

  // Wind across the bone pushes, wind along it does not.
  FVECTOR wind{mWind[1][0], mWind[1][1], mWind[1][2], 0.0f};
  if (mWindLocal && mppBones != nullptr && mWindParent >= 0 && mWindParent < mBoneNum) {
    Vu0ApplyRotMatrix(&wind, mppBones[mWindParent]->mpWorld, &wind);
  }
  const float dLength = Length(d);
  const float windLength = Length(wind);
  // A zero length would divide by zero; the wind then stays as it is.
  if (dLength > 0.0f && windLength > 0.0f) {
    const float along = (d.x * wind.x + d.y * wind.y + d.z * wind.z) / (dLength * windLength);
    // along is the cosine between bone and wind. Wind straight across is scaled by 10, at 60
    // degrees by (1 - 0.5) * 10 = 5, and along the bone by 0.
    const float k = (1.0f - std::fabs(along)) * 10.0f;
    wind = FVECTOR{wind.x * k, wind.y * k, wind.z * k, 0.0f};
  }
  velocity.x += (wind.x + mGravity[0]) * r;
  velocity.y += (wind.y + mGravity[1]) * r;
  velocity.z += (wind.z + mGravity[2]) * r;

  // Keep the rest distance from the parent, with a spring toward it.
  FVECTOR offset{position.x - origin.x, position.y - origin.y, position.z - origin.z, 0.0f};
  // The rest offset is read from the bone's translation curves, so an animated translation changes
  // the length being kept.
  const FVECTOR rest{bone->CurveValue(BONE_CURVE_TX), bone->CurveValue(BONE_CURVE_TY), bone->CurveValue(BONE_CURVE_TZ), 0.0f};
  float restLength = Length(rest);
  float length = Length(offset);
  if (mLimitLength == 1) {
    if (length > 0.0f) {
      // Only the offset is rescaled; length keeps the measured value so the spring below still
      // sees the stretch. With rest 2 and length 3 the offset shrinks to 2, and at force 0.05 and
      // rate 1, k is 1 * 0.05 / 2 = 0.025, a pull of 0.05 toward the parent.
      const float k = restLength / length;
      offset = FVECTOR{offset.x * k, offset.y * k, offset.z * k, 0.0f};
    }
  } else {
    // Without the limit the position may stretch and the spring compares squares: rest 2 and
    // length 3 give (9 - 4) / 4 before the force and rate.
    length *= length;
    restLength *= restLength;
  }
  world.m[3][0] = origin.x + offset.x;
  world.m[3][1] = origin.y + offset.y;
  world.m[3][2] = origin.z + offset.z;
  if (restLength > 0.0f) {
    // k is negative when the bone is too close, which turns the pull into a push away from the
    // parent.
    const float k = (length - restLength) * mSpringForce * r / restLength;
    velocity.x -= offset.x * k;
    velocity.y -= offset.y * k;
    velocity.z -= offset.z * k;
  }
  const float speed = Length(velocity);
  // The cap comes before damping, so the stored speed is at most mMaxSpeed * mDamping, for example
  // 50 * 0.99 = 49.5.
  if (speed > mMaxSpeed) {
    const float k = mMaxSpeed / speed;
    velocity = FVECTOR{velocity.x * k, velocity.y * k, velocity.z * k, 0.0f};
  }
  bone->mVelocity = FVECTOR{velocity.x * mDamping, velocity.y * mDamping, velocity.z * mDamping, 0.0f};
  // The floor comes last and wins over the length limit.
  if (world.m[3][1] < mFloorLevel) world.m[3][1] = mFloorLevel;
  bone->mConstraintMatrix = world;
  *bone->mpWorld = world;
}
