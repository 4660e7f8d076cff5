/*
 * Runs an effect that draws nothing itself and spawns child effects while it moves along a path.
 * Creation attaches a data record, and Move passes Start and Frame to MoveSteps as its starting
 * and per-frame steps. Frame ages the generator, builds mSpawnMatrix from the current path
 * position, lets Spawn use it when the timer runs out, and only then advances the path.
 */
#include "high/effect/CGenerator.h"

#include "high/motion/CCurve.h"
#include "high/effect/CGeneratorMgr.h"
#include "high/work/CMtRandom.h"
#include "low/KernelAssert.h"

namespace {

constexpr const char* kSource = "high/CGenerator";

}  // namespace

CGenerator::~CGenerator() = default;

CGenerator* CGenerator::Create(const FMATRIX* matrix, CEffectBase* parentWork, int no, const FMATRIX* parentMatrix) {
  return CreateEx(matrix, parentWork, no, parentMatrix, EFFECT_LINK_WHOLE, 0.0f, 0);
}

CGenerator* CGenerator::CreateEx(const FMATRIX* matrix, CEffectBase* parentWork, int no,
                                 const FMATRIX* parentMatrix, int linkMode, float hiddenTime, uint8_t endFlag) {
  const uint8_t* data = gGeneratorMgr.Find(static_cast<int16_t>(no));
  // An unregistered number is reported and nothing is created.
  if (!KernelAssert(data != nullptr, "pPara", kSource, 143)) return nullptr;
  return Numbered(CreateData(matrix, parentWork, data, parentMatrix, linkMode, hiddenTime, endFlag),
                  EFFECT_KIND_GENERATOR, no);
}

// Takes the record directly, without a registry lookup. The pointer is kept, so the data must
// outlive the generator.
CGenerator* CGenerator::CreateData(const FMATRIX* matrix, CEffectBase* parentWork, const uint8_t* data,
                                   const FMATRIX* parentMatrix, int linkMode, float hiddenTime, uint8_t endFlag) {
  CGenerator* generator =
      NewPlaced<CGenerator>(EFFECT_LIST_GENERATOR, matrix, parentWork, parentMatrix, linkMode, hiddenTime, endFlag);
  if (generator == nullptr) return nullptr;
  generator->mpData = data;
  generator->mStep[0] = 0;
  return generator;
}

void CGenerator::Move() {
  const auto start = [this] {
    Start();
    // Start asks for the generator's end when its curve is missing, and the state then tells
    // MoveSteps that the start failed.
    return GetLifeState() == WORK_STATE_RUNNING;  // not without its curve
  };
  MoveSteps(start, [this] { Frame(); }, kSource, 275);
}

void CGenerator::OnExit() {}

void CGenerator::Draw() {}

void CGenerator::OnKillRequest() { EndByKillRequest(); }

float CGenerator::GetLength() {
  const CGeneratorData data(mpData);
  return data.Loop() ? 1000000.0f : static_cast<float>(data.Life());
}

// Draws a random factor in steps of 0.1 from the difference of the two bounds: 1 and 3 give 0.0 to
// 1.9. A difference with no whole part gives 1, and a negative one gives a factor of zero or
// below.
float CGenerator::DrawFactor() const {
  const CGeneratorData data(mpData);
  const float d = data.FactorBound(1) - data.FactorBound(0);
  if (Vu0FloatToInt(d) == 0) return 1.0f;
  const float magnitude = d < 0.0f ? -d : d;
  const float factor = static_cast<float>(EffectRandomBelow(Vu0FloatToInt(magnitude * 10.0f))) * 0.1f;
  return d < 0.0f ? -factor : factor;
}

void CGenerator::Start() {
  const CGeneratorData data(mpData);
  mHold = 0;
  mLife = static_cast<float>(data.Life());
  mSpawnTimer = static_cast<float>(data.FirstSpawn());
  switch (data.Path()) {
    case 0:
      mPathValue = data.PathSpeed();
      mPathPos = FVECTOR{0.0f, 0.0f, 0.0f, 1.0f};
      break;
    case 1:
      mpCurve = gCurveMgr.Find(data.CurveNo());
      if (!KernelAssert(mpCurve != nullptr, "false", kSource, 314)) {
        RequestKill();
        return;
      }
      mPathValue = 0.0f;
      mpCurve->GetPos(&mPathPos, 0.0f);
      break;
    case 2:
      mPathValue = 0.0f;
      mPathPos = FVECTOR{0.0f, 0.0f, 0.0f, 1.0f};
      break;
    default:
      KernelAssert(false, "false", kSource, 330);
      break;
  }
  mRampTime = 0.0f;
  // With a ramp the factor is drawn once and kept for life; without one, Frame draws it anew each
  // time.
  mFactor = data.RampLength() != 0 ? DrawFactor() : 1.0f;
}

void CGenerator::Frame() {
  if (!BeginFrame()) return;
  const CGeneratorData data(mpData);
  const float s = mSpeed;
  // A looping generator never loses life, so the check below cannot end it.
  if (!data.Loop()) mLife -= s;
  if (mLife < 0.0f) {
    EndOfLife();
    return;
  }

  float base = data.StartScale();
  const int ramp = data.RampLength();
  if (ramp != 0) {
    const float end = data.EndScale();
    // Goes linearly from the start to the end scale: from 1 to 3 over 20, time 5 gives 1.5. Past
    // the ramp the end scale holds.
    base = mRampTime >= static_cast<float>(ramp) ? end : base + (end - base) / static_cast<float>(ramp) * mRampTime;
    mRampTime += s;
  } else {
    mFactor = DrawFactor();
  }

  // The spawn point: turned by the child heading (spread at random) and elevation, placed at the
  // path position, scaled; then into the world.
  float heading = data.ChildHeading();
  const int spread = data.HeadingSpread();
  if (spread != 0) {
    // A spread of 30 turns the heading by -15 to 14 degrees. The random number is made signed
    // before the subtraction so that the lower half comes out negative.
    heading = EffectWrapDegrees(heading + static_cast<float>(static_cast<int>(EffectRandomBelow(spread)) - spread / 2));
  }
  const FVECTOR angles{0.0f, heading * EFFECT_RAD_PER_DEGREE, data.ChildElevation() * EFFECT_RAD_PER_DEGREE, 0.0f};
  FMATRIX point;
  Vu0UnitMatrix(&point);
  Vu0RotMatrix(&point, &point, &angles);
  Vu0TransMatrix(&point, &point, &mPathPos);
  const float size = base * mFactor * mScale;
  const FVECTOR scale{size, size, size, 1.0f};
  Vu0ScaleMatrix(&point, &point, &scale);
  FMATRIX world;
  GetWorldMatrix(&world);
  // Has to be finished before Spawn, which places the child by it.
  Vu0MulMatrix(&mSpawnMatrix, &world, &point);

  mSpawnTimer -= s;
  if (mSpawnTimer <= 0.0f) Spawn();

  switch (data.Path()) {
    case 0: {
      const FVECTOR direction = EffectDirection(data.Heading(), data.Elevation());
      const float step = mPathValue * s;
      for (int j = 0; j < 3; ++j) mPathPos[j] += direction[j] * step;
      float loss = data.Deceleration() * s;
      // A deceleration below 1 never takes a full unit of speed in one step, however large the
      // step: 0.6 at speed 2 would be 1.2 and is held to 0.99999.
      if (data.Deceleration() < 1.0f && loss >= 1.0f) loss = 0.99999f;
      mPathValue -= loss;
      break;
    }
    case 1:
      // The position is read before the value advances, so it takes effect at the next frame's
      // spawn point.
      if (mpCurve != nullptr) mpCurve->GetPos(&mPathPos, mPathValue);
      mPathValue += data.PathSpeed() * s;
      break;
    case 2:
      break;
    default:
      KernelAssert(false, "false", kSource, 655);
      break;
  }
  if (mHiddenTime > 0.0f) mHiddenTime -= s;
}

void CGenerator::Spawn() {
  const CGeneratorData data(mpData);
  // An interval of 10 with a mask of 7 waits 10 to 17. The timer is set afresh, so any time it ran
  // below zero is not carried over.
  mSpawnTimer = static_cast<float>(data.Interval()) + static_cast<float>(gMtRandom.GetU32() & data.IntervalMask());
  FVECTOR offset{0.0f, 0.0f, 0.0f, 0.0f};
  for (int j = 0; j < 3; ++j) {
    const int32_t range = Vu0FloatToInt(data.OffsetRange(j));
    // A range of 100 shifts the child by -50 to 49; a range with no whole part leaves that axis
    // alone.
    if (range != 0) offset[j] = static_cast<float>(static_cast<int64_t>(EffectRandomBelow(range)) - range / 2);
  }

  const int kind = data.ChildKind();
  if (kind > EFFECT_KIND_VALUE) {
    KernelAssert(false, "false", kSource, 580);
    return;
  }
  FMATRIX matrix;
  const FMATRIX* parentMatrix = nullptr;
  int linkMode = EFFECT_LINK_WHOLE;
  // Link 0 gives the child a finished world matrix and no parent matrix. Links 1 and 2 give it
  // just the offset, relative to mSpawnMatrix, a member that each Frame rewrites; link 2 asks for
  // the position only.
  switch (data.ChildLink()) {
    case 0:
      Vu0TransMatrix(&matrix, &mSpawnMatrix, &offset);
      break;
    case 1:
    case 2:
      Vu0UnitMatrix(&matrix);
      Vu0TransMatrix(&matrix, &matrix, &offset);
      parentMatrix = &mSpawnMatrix;
      linkMode = data.ChildLink() == 1 ? EFFECT_LINK_WHOLE : EFFECT_LINK_POSITION;
      break;
    default:
      KernelAssert(false, "false", kSource, 527 + 16 * kind);
      return;
  }
  CEffectBase* child =
      CreateChild(kind, &matrix, this, data.ChildNo(), parentMatrix, linkMode, mHiddenTime, mEndFlag);
  if (child != nullptr) HandDown(child, true, kSource, 610);
}
