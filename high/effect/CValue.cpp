/*
 * Runs a group that draws nothing itself and spawns its record's entries as child works when their
 * start frames have passed. The Create functions lead to CreateData, which checks the entry count
 * and attaches the record; Move then runs Frame, which follows the children, spawns those that are
 * due and ends the group. An entry's index is also its slot in mpChild, mSpawned and mDone. A slot
 * goes from spawned to done and never back.
 */
#include "high/effect/CValue.h"

#include "low/KernelAssert.h"

namespace {
constexpr const char* kSource = "high/CValue";
}  // namespace

CValue::~CValue() = default;

CValue* CValue::Create(const FMATRIX* matrix, CEffectBase* parentWork, int no, const FMATRIX* parentMatrix) {
  return CreateEx(matrix, parentWork, no, parentMatrix, EFFECT_LINK_WHOLE, 0.0f, 0);
}

CValue* CValue::CreateEx(const FMATRIX* matrix, CEffectBase* parentWork, int no, const FMATRIX* parentMatrix,
                         int linkMode, float hiddenTime, uint8_t endFlag) {
  const uint8_t* data = gValueMgr.Find(static_cast<int16_t>(no));
  if (!KernelAssert(data != nullptr, "pPara", kSource, 145)) return nullptr;
  return Numbered(CreateData(matrix, parentWork, data, parentMatrix, linkMode, hiddenTime, endFlag), EFFECT_KIND_VALUE,
                  no);
}

CValue* CValue::CreateData(const FMATRIX* matrix, CEffectBase* parentWork, const uint8_t* data,
                           const FMATRIX* parentMatrix, int linkMode, float hiddenTime, uint8_t endFlag) {
  // The group holds eight children.
  const int count = CValueData(data).Count();
  // The slot arrays hold eight, so a larger count would run past them in Frame. The test comes
  // before the work is taken, so a refusal leaves nothing to release.
  if (!KernelAssert(count >= 0 && count <= VALUE_ENTRY_MAX, "Num <= VALUE_ENTRY_MAX", kSource, __LINE__)) {
    return nullptr;
  }
  CValue* value = NewPlaced<CValue>(EFFECT_LIST_VALUE, matrix, parentWork, parentMatrix, linkMode, hiddenTime, endFlag);
  if (value == nullptr) return nullptr;
  value->mpData = data;
  value->mStep[0] = 0;
  return value;
}

void CValue::Move() {
  const auto start = [this] {
    mHold = 0;
    mElapsed = 0.0f;
    return true;
  };
  MoveSteps(start, [this] { Frame(); }, kSource, 285);
}

void CValue::OnExit() {}

void CValue::Draw() {}

float CValue::GetLength() { return CValueData(mpData).Length(); }

CEffectBase* CValue::AliveChild(int slot) {
  // Null for a child that is free, dying, dead or already destroyed.
  CEffectBase* child = mpChild[slot].Get();
  if (child == nullptr) {
    mpChild[slot].Clear();
    return nullptr;
  }
  return child->IsEnd() ? nullptr : child;
}

void CValue::OnKillRequest() {
  if (mEndFlag == 0) {
    mEndState = EFFECT_KILLED;
    return;
  }
  mEndState = EFFECT_KILLED_ENDING;
  // Every spawned slot, whatever order the entries spawned in.
  for (int i = 0; i < VALUE_ENTRY_MAX; ++i) {
    if (mSpawned[i] == 0 || mDone[i] != 0) continue;
    if (CEffectBase* child = AliveChild(i)) child->RequestKill();
    // The slot counts as done at once, though the child may still be ending, so the group does not
    // wait for it and Frame no longer passes mHide to it.
    mDone[i] = 1;
  }
}

void CValue::Frame() {
  if (!BeginFrame()) return;
  // The counts are taken before anything spawns, so the group can end at the earliest on the frame
  // after its last spawn. A record with no entries gives 0 == 0 and ends on its first frame.
  int spawned = 0;
  int done = 0;
  for (int i = 0; i < VALUE_ENTRY_MAX; ++i) {
    if (mSpawned[i] == 0) continue;
    ++spawned;
    if (mDone[i] != 0) {
      ++done;
    } else if (CEffectBase* child = AliveChild(i)) {
      child->mHide = mHide == 1 ? 1 : 0;
    } else {
      mDone[i] = 1;
      ++done;
    }
  }

  const CValueData data(mpData);
  const int count = data.Count();
  if (spawned < count) {
    mElapsed += mSpeed;
    for (int i = 0; i < count; ++i) {
      // The comparison is strict and mElapsed has already moved: at speed 1 an entry with start
      // frame 0 spawns on the first frame, one with 10 on the eleventh.
      if (mSpawned[i] != 0 || !(static_cast<float>(data.StartFrame(i)) < mElapsed)) continue;
      CEffectBase* child = SpawnEntry(i);
      mSpawned[i] = 1;
      if (child != nullptr) {
        mpChild[i] = child;
        HandDown(child, false, kSource, 637);
      } else {
        // A failed spawn is marked both spawned and done, so it is not tried again and cannot keep
        // the group alive.
        mDone[i] = 1;
      }
    }
    // Lowered after the spawns, so a late child gets only what is left: from 20 at speed 1, a
    // child spawned on the eleventh frame gets 10.
    if (mHiddenTime > 0.0f) mHiddenTime -= mSpeed;
    return;
  }
  if (done == spawned) EndOfLife();
}

CEffectBase* CValue::SpawnEntry(int entry) {
  const CValueData data(mpData);
  const FVECTOR angles{data.Rotation(entry, 0) * EFFECT_RAD_PER_DEGREE, data.Rotation(entry, 1) * EFFECT_RAD_PER_DEGREE,
                       data.Rotation(entry, 2) * EFFECT_RAD_PER_DEGREE, 0.0f};
  const FVECTOR position{data.Position(entry, 0), data.Position(entry, 1), data.Position(entry, 2), 0.0f};
  const FVECTOR scale{data.Scale(entry, 0), data.Scale(entry, 1), data.Scale(entry, 2), 1.0f};
  FMATRIX local;
  Vu0UnitMatrix(&local);
  Vu0RotMatrix(&local, &local, &angles);
  Vu0TransMatrix(&local, &local, &position);
  Vu0ScaleMatrix(&local, &local, &scale);
  FMATRIX matrix;
  // The entry's placement is combined with the group's matrix as it is now, so a late child starts
  // from where the group has got to.
  Vu0MulMatrix(&matrix, &mMatrix, &local);
  return CreateChild(data.ChildKind(entry), &matrix, this, data.ChildNo(entry), mpParentMatrix, mLinkMode,
                     mHiddenTime, mEndFlag);
}
