/*
 * Runs the shared life cycle of particle emitters and of the child particles spawned with them.
 * Spawn makes one emitter and a child for each usable sub-block of the parameter; both keep
 * reading the parameter's records afterwards, so it must outlive them. An emitter's frame is
 * bracketed by BeginRun and EndRun, and a false result from BeginRun means the rest of that frame
 * is skipped. Children keep no clock of their own: they copy speed, placement and override colour
 * from the emitter and end once it has ended.
 */
#include "game/effect/CPtcl.h"

#include <cstring>

#include "high/work/CMtRandom.h"
#include "high/work/CWorkTrans.h"
#include "low/KernelAssert.h"
#include "low/LittleEndian.h"

namespace {

constexpr const char* kSource = "game/CPtcl";

// The number of vertex colours each reference-vertex mode of a colour sequence sets.
int SequenceCount(const uint8_t* sequence) {
  // The byte is read as signed, and a value that is neither mode, negative ones included, counts
  // as four colours.
  switch (static_cast<int8_t>(sequence[82])) {
    case CSRV_ONE: return 1;
    case CSRV_TWO: return 2;
    default: return 4;
  }
}

// The sequence starts on its first point.
void StartColours(CColorSeq* sequence, const uint8_t* data, uint32_t vertexColour[4]) {
  sequence->Start(data);
  sequence->Interpolate(0, 1, 0.0f, 4, SequenceCount(data));
  // All four colours are copied, even when the mode sets only one or two.
  std::memcpy(vertexColour, sequence->mColor, 16);
}

// The triples lie 16 bytes apart with 4 unread bytes after each of the first two, so rotation y is
// at offset 20 and the block needs 44 bytes.
void ReadTransform(const uint8_t* at, float position[3], float rotation[3], float scale[3]) {
  for (int i = 0; i < 3; ++i) {
    position[i] = ReadF32LE(at + 4 * i);
    rotation[i] = ReadF32LE(at + 16 + 4 * i);
    scale[i] = ReadF32LE(at + 32 + 4 * i);
  }
}

// A later frame's colours from the sequence, then the move by the velocity, angular and scale
// triples at `triples`.
void StepColoursAndMove(CParticle* particle, CColorSeq* sequence, const uint8_t* triples) {
  // Works with the particle's mSpeed, so the caller must refresh that first: BeginRun through
  // UpdateSpeed, a child by copying its emitter's.
  sequence->Update(4, particle->mSpeed);
  std::memcpy(particle->mVertexColour, sequence->mColor, sizeof(particle->mVertexColour));
  int16_t values[9];
  for (int i = 0; i < 9; ++i) values[i] = ReadI16LE(triples + 2 * i);
  particle->MoveStep(values, values + 3, values + 6);
}

int OverrideMode(const CEffectBase& e) { return e.mOverrideMode >= 0 && e.mOverrideMode <= 3 ? e.mOverrideMode : 0; }

template <class Real, class Fake, bool kMatrixRequired = true>
CParticle* Spawn(const FMATRIX* matrix, CEffectBase* parentWork, const SPtclParam* param, const FMATRIX* parentMatrix,
                 int linkMode, float hiddenTime, uint8_t endFlag) {
  if constexpr (kMatrixRequired) KernelAssert(matrix != nullptr, "pBaseMtx", kSource, __LINE__);
  // The record is measured against this emitter kind's own size before any work is created, so a
  // refusal leaves nothing to undo.
  if (!KernelAssert(param != nullptr && param->RecordBytes() >= Real::kRecordBytes, "false", kSource, __LINE__)) {
    return nullptr;
  }
  Real* emitter = CEffectBase::NewWork<Real>(EFFECT_LIST_PARTICLE);
  if (emitter == nullptr) return nullptr;
  emitter->InitSpawn(matrix, parentWork, param, parentMatrix, linkMode, hiddenTime, endFlag);
  for (int i = 0; i < param->subBlockCount; ++i) {
    // A short sub-block costs only its own child. When no child work can be had the loop stops,
    // and the emitter is still returned with the children made so far.
    if (!KernelAssert(param->SubBlockBytes(i) >= PTCL_CHILD_BYTES, "false", kSource, __LINE__)) continue;
    Fake* child = CEffectBase::NewWork<Fake>(EFFECT_LIST_FAKE_PARTICLE);
    if (child == nullptr) break;
    // The child gets no parent work; its end comes through mpOwner, which must be set before its
    // first frame because Setup ends a child without an emitter.
    child->InitSpawn(matrix, nullptr, param, parentMatrix, linkMode, hiddenTime, endFlag);
    child->mpOwner = emitter;
    child->mpChild = param->subBlocks[i];
    // In a child record the transform starts at 0, the movement triples at 48, these flags at 68
    // and the colour sequence at 72.
    child->mFlags = ReadI32LE(child->mpChild + 68);
  }
  return emitter;
}

}  // namespace

// ---- the emitters' common frame ----

int CPtclBase::GetColorMode() const { return OverrideMode(*this); }

// A concrete kind calls this before its own set-up and EndInit after it. The vertex packet is
// sized here from count.
void CPtclBase::BeginInit(int spriteType, int count) {
  mStep[0] = 1;
  SetupPacket(spriteType, count);
  const uint8_t* r = Record();
  ReadTransform(r + 32, mPosition, mRotation, mScale);
  mLife = ReadF32LE(r + 104);
  StartColours(&mColorSeq, r + 108, mVertexColour);
}

void CPtclBase::EndInit() {
  mAge = 0.0f;
  mBlock = 0;
}

bool CPtclBase::BeginRun() {
  UpdateSpeed();
  // Age goes on while the emitter is held; life, colours and movement stand still. The purge and
  // parent checks also come before the hold, so a held emitter can still be ended.
  mAge += mSpeed;
  ApplyStartParent();
  if (sPurge[EFFECT_KIND_PARTICLE] > 0 || IsParentEnd()) {
    RequestKill();
    return false;
  }
  if (mHold != 0) return false;
  if (!(mLife < PTCL_LIFE_ENDLESS)) {
    mLife -= mSpeed;
    // Life ends below zero, not at zero: with life 2 and speed 1 the emitter runs at 1 and at 0,
    // and ends on the third frame.
    if (mLife < 0.0f) {
      // A lingering emitter is not killed here but moves to step 2. Its changed end state is
      // enough to make the children end at their next Update.
      if (mLinger == 1) {
        mStep[0] = 2;
        mEndState = EFFECT_KILLED_ENDING;
      } else {
        RequestKill();
      }
      return false;
    }
  }
  StepColoursAndMove(this, &mColorSeq, Record() + 82);
  return true;
}

void CPtclBase::EndRun() {
  std::memcpy(mColour, mOverrideColour, sizeof(mColour));
  // The frame that uses up the hidden time is itself not drawn: with 2 left at speed 1, two frames
  // pass unseen and the third requests a draw.
  if (mHiddenTime > 0.0f) {
    mHiddenTime -= mSpeed;
  } else if (mHide == 0) {
    CWorkTrans::RequestDraw(this);
  }
  mBlock ^= 1;
}

// Picks a start point s in a box and the travel d from there to the matching point of the end box;
// the record's lengths are in sixteenths. Take a raw start extent of 32, end extent 64, end offset
// 16 and a random value of 0.25: s is 0.25 * 2 = 0.5, the ratio is 2, and d is 1.0 + 1.0 - 0.5 =
// 1.5, if the inner box does not move s. The end point s + d is then 2.0.
void CPtclBase::Seed(const SPtclBoxes& boxes, float s[3], float d[3]) const {
  const uint8_t* r = Record();
  float random[3];
  float start[3];
  float inner[3];
  for (int i = 0; i < 3; ++i) random[i] = gMtRandom.GetFloat() - 0.5f;
  for (int i = 0; i < 3; ++i) {
    start[i] = static_cast<float>(ReadI16LE(r + boxes.start + 2 * i)) / 16.0f;
    // Halved because s is measured from the middle of the box, where an extent reaches half its
    // length to each side.
    inner[i] = static_cast<float>(ReadI16LE(r + boxes.inner + 2 * i)) / 16.0f * 0.5f;
    s[i] = random[i] * start[i];
  }
  PushOutInnerBox(s, inner, start, random);
  for (int i = 0; i < 3; ++i) {
    // The ratio of the boxes: a start extent below 1 counts as 1.
    const int startRaw = ReadI16LE(r + boxes.start + 2 * i);
    const float ratio = static_cast<float>(ReadI16LE(r + boxes.end + 2 * i)) / static_cast<float>(startRaw < 1 ? 1 : startRaw);
    d[i] = s[i] * ratio + static_cast<float>(ReadI16LE(r + boxes.endOffset + 2 * i)) / 16.0f - s[i];
  }
}

// Gives one frame's gravity, scaled by the speed. With worldFrame set the vector is carried into
// the emitter's own frame, so that it still points along the world's y axis once the emitter's
// matrix is applied.
void CPtclBase::Gravity(float g, bool worldFrame, float out[3]) const {
  FVECTOR v{0.0f, g * mSpeed, 0.0f, 0.0f};
  if (worldFrame) {
    FMATRIX emitter;
    GetWorldMatrix(&emitter);
    // A direction has no position, so only the axes of the matrix are kept before it is inverted.
    emitter.m[3][0] = emitter.m[3][1] = emitter.m[3][2] = 0.0f;
    FMATRIX inverse;
    Vu0InverseMatrix(&inverse, &emitter);
    Vu0ApplyMatrix(&v, &inverse, &v);
  }
  out[0] = v.x;
  out[1] = v.y;
  out[2] = v.z;
}

// ---- the children ----

// A child draws in its emitter's colours: the emitter's colour mode and single colour.
int CFPtclBase::GetColorMode() const {
  const CRealParticle* owner = mpOwner.GetLinked();
  return owner != nullptr ? OverrideMode(*owner) : OverrideMode(*this);
}

// Copied again on each running frame, so the children follow an emitter whose matrix or link
// changes.
void CFPtclBase::TakePlacement(const CRealParticle& owner) {
  mMatrix = owner.mMatrix;
  mpParentMatrix = owner.mpParentMatrix;
  mLinkMode = owner.mLinkMode;
}

void CFPtclBase::Setup() {
  mStep[0] = 1;
  // An emitter that ended before this child's first frame takes the child with it; one already
  // destroyed went through its kill, so it has ended too.
  const CRealParticle* owner = mpOwner.GetLinked();
  if (owner == nullptr || owner->mEndState != EFFECT_RUNNING) {
    RequestKill();
    return;
  }
  // The emitter's vertex count wins; the child's own count serves only when that is 0.
  SetupPacket(mType, owner->mVertexCount != 0 ? owner->mVertexCount : mCount);
  ReadTransform(mpChild, mPosition, mRotation, mScale);
  StartColours(&mColorSeq, mpChild + 72, mVertexColour);
  TakePlacement(*owner);
  if (mSprite != 0) {
    // Sprite settings come from the emitter's record, not the child's, so sprite children of one
    // emitter share its texture and animation.
    const uint8_t* r = owner->mpParam->record;
    mBillboard = r[80] == 1 ? 1 : 0;
    SetTexture(static_cast<int16_t>(ReadU16LE(r + 208)));
    mTexAnime.SetData(ReadI16LE(r + 246));
    // With a random frame the choice is made once here, and Update then leaves the animation
    // alone.
    mRandomFrame = r[280] == 1 ? 1 : 0;
    SetTexAnimeFrame(mRandomFrame);
  }
}

void CFPtclBase::Update() {
  // An emitter destroyed unseen (this list paused meanwhile) went through its kill: it has ended.
  const CRealParticle* owner = mpOwner.GetLinked();
  if (owner == nullptr) {
    RequestKill();
    return;
  }
  mSpeed = owner->mSpeed;
  mAge += mSpeed;
  if (owner->mEndState != EFFECT_RUNNING) {
    RequestKill();
    return;
  }
  // This return also skips the draw request, so children of a held emitter are not drawn.
  if (owner->mHold != 0) return;
  StepColoursAndMove(this, &mColorSeq, mpChild + 48);
  if (mSprite != 0 && mRandomFrame == 0) {
    mTexAnime.Update(mSpeed);
    SetTexAnimeFrame(0);
  }
  TakePlacement(*owner);
  std::memcpy(mColour, owner->mOverrideColour, sizeof(mColour));
  if (owner->mHiddenTime <= 0.0f && mHide == 0) CWorkTrans::RequestDraw(this);
}

// ---- the creators ----

// The line streak draws from the identity when no matrix is given; the other kinds report it.
CParticle* CPtclLine00::Create(const FMATRIX* matrix, CEffectBase* parentWork, const SPtclParam* param,
                               const FMATRIX* parentMatrix, int linkMode, float hiddenTime, uint8_t endFlag) {
  return Spawn<CPtclLine00, CFPtclLine00, false>(matrix, parentWork, param, parentMatrix, linkMode, hiddenTime, endFlag);
}

CParticle* CPtclLine01::Create(const FMATRIX* matrix, CEffectBase* parentWork, const SPtclParam* param,
                               const FMATRIX* parentMatrix, int linkMode, float hiddenTime, uint8_t endFlag) {
  // The template arguments pair an emitter with its child kind, and Spawn checks the record
  // against this emitter's size. The pair must match, as the child reads its emitter's record.
  return Spawn<CPtclLine01, CFPtclLine01>(matrix, parentWork, param, parentMatrix, linkMode, hiddenTime, endFlag);
}

CParticle* CPtclLine02::Create(const FMATRIX* matrix, CEffectBase* parentWork, const SPtclParam* param,
                               const FMATRIX* parentMatrix, int linkMode, float hiddenTime, uint8_t endFlag) {
  return Spawn<CPtclLine02, CFPtclLine02>(matrix, parentWork, param, parentMatrix, linkMode, hiddenTime, endFlag);
}

CParticle* CPtclPoly00::Create(const FMATRIX* matrix, CEffectBase* parentWork, const SPtclParam* param,
                               const FMATRIX* parentMatrix, int linkMode, float hiddenTime, uint8_t endFlag) {
  return Spawn<CPtclPoly00, CFPtclPoly00>(matrix, parentWork, param, parentMatrix, linkMode, hiddenTime, endFlag);
}

CParticle* CPtclPoly01::Create(const FMATRIX* matrix, CEffectBase* parentWork, const SPtclParam* param,
                               const FMATRIX* parentMatrix, int linkMode, float hiddenTime, uint8_t endFlag) {
  return Spawn<CPtclPoly01, CFPtclPoly01>(matrix, parentWork, param, parentMatrix, linkMode, hiddenTime, endFlag);
}

CParticle* CPtclSprt00::Create(const FMATRIX* matrix, CEffectBase* parentWork, const SPtclParam* param,
                               const FMATRIX* parentMatrix, int linkMode, float hiddenTime, uint8_t endFlag) {
  // Null means a missing or short parameter or no room for the emitter; missing children do not
  // make it fail.
  return Spawn<CPtclSprt00, CFPtclSprt00>(matrix, parentWork, param, parentMatrix, linkMode, hiddenTime, endFlag);
}
