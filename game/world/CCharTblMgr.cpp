// The character table manager.
#include "game/world/CCharTblMgr.h"

#include <array>
#include <cstdint>

#include "game/world/CActor.h"
#include "game/world/CCollisionMgr.h"
#include "game/world/CDraw.h"
#include "game/player/CPlayer.h"
#include "high/motion/CBone.h"
#include "high/motion/CDrawOperate.h"
#include "high/model/CModel.h"
#include "low/KernelAssert.h"
#include "mw/MSE/MseGrm.h"

namespace {

constexpr char SOURCE[] = "game/CCharTblMgr";
constexpr uint32_t HEADER_BYTES = 6;
constexpr uint16_t GROUP_END = 0xFFFF;
constexpr uint32_t MT_SET_BYTES = 6;
constexpr uint32_t KEY_SHORT_BYTES = 6;
constexpr uint32_t KEY_LONG_BYTES = 8;
constexpr int MOTIONS_PER_BANK = 100;
constexpr uint8_t COLLISION_FIRST = 16;
constexpr uint8_t COLLISION_LAST = 31;

// The second footstep of character type 3 in a transformed form: sound-set slot 13.
constexpr int FORM_STEP_SLOT = 13;
constexpr int FORM_STEP_CHARACTER = 3;
// Indexed by the footstep type. PlayFormStep adds Random(2) to the entry, so these are base
// numbers, not final ones.
constexpr int FORM_STEP_SOUNDS[6] = {30, 34, 32, 36, 38, 38};

// Size of a command by its code; 0 for a code the tables never hold.
uint32_t CommandSize(uint8_t code) {
  // RunCommands both checks the operands and steps its cursor by this size, so it has to cover
  // each byte that the command's case reads.
  switch (code) {
    case 0: return 6;
    case 1: return 8;
    case 2: return 4;
    case 3:
    case 4: return 6;
    case 5:
    case 6:
    case 7:
    case 8: return 2;
    case 32: return 4;
    case 33: return 2;
    case 34: return 6;
    case 35: return 2;
    case 36: return 4;
    default:
      // The code also gives the number of volumes, code - 15, at two bytes each after a 4-byte
      // head: code 16 takes 6 bytes for one volume, code 31 takes 36 for sixteen.
      if (code >= COLLISION_FIRST && code <= COLLISION_LAST) return 4 + 2u * (code - 15u);
      return 0;
  }
}

// A table bound without a model list belongs to an actor whose collision entries name its joints:
// the world matrix of the collision owner's joint by index; null (reported) without that joint.
const FMATRIX* OwnerJoint(const CCollisionMgr* collision, int index) {
  CActor* owner = collision != nullptr ? collision->GetOwner() : nullptr;
  const CBone* joint = owner != nullptr ? owner->GetJointWork(index) : nullptr;
  const FMATRIX* world = joint != nullptr ? joint->mpWorld : nullptr;
  KernelAssert(world != nullptr, "joint < joint count", SOURCE, __LINE__);
  return world;
}

// Entry n following the owner's joint that its bone byte names; null (reported) without it.
CCollision* ActivateOnJoint(CCollisionMgr* collision, uint8_t number, int frames) {
  const uint8_t* entry = collision->GetEntry(number);
  if (!KernelAssert(entry != nullptr, "n < collision list count", SOURCE, __LINE__)) return nullptr;
  // The bone index is one byte, so 256 slots cover its whole range. Just the named slot is filled
  // and the count passed is the index plus one: bone 7 gives a list of 8 whose first seven are
  // null.
  std::array<const FMATRIX*, 256> joints{};
  joints[entry[1]] = OwnerJoint(collision, entry[1]);
  if (joints[entry[1]] == nullptr) return nullptr;
  return collision->SetCollision(number, frames, joints.data(), entry[1] + 1);
}

uint32_t KeyBytes(uint8_t code) { return code <= '3' ? KEY_SHORT_BYTES : KEY_LONG_BYTES; }

// Character type 3 in a transformed form adds a second step sound to a footstep key of model 0.
void PlayFormStep(int type, const FVECTOR& position) {
  // The type is a raw parameter byte of the key and can reach 255, while the sound table has six
  // entries.
  if (type < 0 || type > 5) return;
  const CPlayer* player = GameGetPlayer();
  if (player == nullptr || player->GetCharType() != FORM_STEP_CHARACTER) return;
  if (player->GetCurrentForm() == 0 || player->GetTransformedFlag() != 1) return;
  gMseGrm.PlaySlotSe3d(FORM_STEP_SOUNDS[type] + static_cast<int>(gMseGrm.Random(2)), position, FORM_STEP_SLOT);
}

}  // namespace

CCharTblMgr::CCharTblMgr() = default;

// A refused Init clears the file view, and SetTableEx tests that view before anything else, so a
// manager that failed to bind starts no entry.
bool CCharTblMgr::Init(const void* table, uint32_t size, int layer, int mode, const SMotionBank* banks, int bankCount,
                       IDrawOperate* motion, CModel* const* models, int modelCount, const float* stepPointer,
                       CCollisionMgr* collision) {
  mFile = LeView{static_cast<const uint8_t*>(table), size};
  mLayer = layer;
  mMode = static_cast<int16_t>(mode);
  mpBanks = banks;
  // A null list counts as empty, so the later index checks against the count also keep the null
  // pointer from being read.
  mBankCount = banks != nullptr ? bankCount : 0;
  mpMotion = motion;
  mppModels = models;
  mModelCount = models != nullptr ? modelCount : 0;
  mpStep = stepPointer;
  mpCollision = collision;
  mEnded = 1;
  mCode = 0;
  mGroupCount = 0;
  const auto refuse = [&](const char* what, int line) {
    KernelAssert(false, what, SOURCE, line);
    mFile = LeView{};
    return false;
  };
  // StartMotion and Update use both pointers without testing them, so a table without them must
  // not be bound.
  if (!KernelAssert(motion != nullptr && stepPointer != nullptr, "motion and step", SOURCE, __LINE__)) {
    mFile = LeView{};
    return false;
  }
  if (!mFile.Has(0, HEADER_BYTES)) return refuse("table header inside the table", __LINE__);
  for (int i = 0; i < 3; ++i) mSections[i] = mFile.U16(2 * i);
  if (mode == 0) {
    if (!mFile.Has(mSections[0], 2) || !mFile.Has(mSections[1], 2)) return refuse("sections inside the table", __LINE__);
    // The offset stored at the section's start is relative to the section: a section at 6 that
    // begins with the value 2 puts the group table at 8.
    mGroupTable = mSections[0] + mFile.U16(mSections[0]);
    mMotionSetTable = mSections[1] + mFile.U16(mSections[1]);
  } else if (mode == 1) {
    mGroupTable = mSections[0];
    mMotionSetTable = mSections[1];
  } else {
    return refuse("false", __LINE__);
  }
  // Counting the groups here also proves that each group's offset lies inside the file, so
  // SetTableEx can read it after comparing the group with mGroupCount alone.
  for (uint64_t at = mGroupTable;; at += 2) {
    if (!mFile.Has(at, 2)) return refuse("group table ends inside the table", __LINE__);
    if (mFile.U16(at) == GROUP_END) break;
    ++mGroupCount;
  }
  return true;
}

// ---- starting an entry ----

bool CCharTblMgr::SetTable(int group, int number) {
  return SetTableEx(group, number, -1, CHARTBL_FROM_TABLE, CHARTBL_FROM_TABLE, CHARTBL_FROM_TABLE);
}

// Marks the table ended before any check, so a refused entry leaves it ended. Once the program is
// found the result is true even if RunCommands then stops at a bad command; a caller learns of
// that through IsEnd.
bool CCharTblMgr::SetTableEx(int group, int number, int16_t startFrame, uint8_t interpolation, uint8_t loop,
                             uint8_t frames) {
  mStartOverride = startFrame;
  mInterpolationOverride = interpolation;
  mLoopOverride = loop;
  mFramesOverride = frames;
  mEnded = 1;
  mCode = 0;
  if (!KernelAssert(mFile.data != nullptr, "table bound", SOURCE, __LINE__)) return false;
  if (!KernelAssert(group >= 0 && group < mGroupCount, "group < mGroupCount", SOURCE, __LINE__)) return false;
  // Two offsets are followed, each from the start of its own table. With the group table at 8,
  // group 1 reads its offset at 10; a value of 20 puts the group at 28, where entry 3 reads its
  // offset at 34, and a value of 40 there puts the program at 68.
  const uint32_t groupStart = mGroupTable + mFile.U16(mGroupTable + 2u * static_cast<uint32_t>(group));
  const uint64_t entryAt = groupStart + 2ull * static_cast<uint32_t>(number);
  if (!KernelAssert(number >= 0 && mFile.Has(entryAt, 2), "entry inside the table", SOURCE, __LINE__)) return false;
  const uint32_t program = groupStart + mFile.U16(entryAt);
  if (!KernelAssert(mFile.Has(program, 1), "program inside the table", SOURCE, __LINE__)) return false;
  mGroup = group;
  mNumber = number;
  // A program need not start a motion; without this the keys of the previous entry would go on
  // firing.
  mNextKey = 0;
  mKeys = 0;
  mCursor = program;
  for (auto& set : mTriggers) {
    for (uint8_t& b : set) b = 0;
  }
  // The frames are read after the program has placed the motion, and the keys run last, so a key
  // on the start frame fires within this call and not at the next Update.
  RunCommands();
  mFrame = mpMotion->GetFrame(mLayer);
  mEndFrame = mpMotion->GetEndFrame(mLayer);
  RunKeys();
  return true;
}

// ---- commands ----

bool CCharTblMgr::Refuse(const char* what, int line) {
  KernelAssert(false, what, SOURCE, line);
  mEnded = 1;
  mCode = 0;
  // Without a next key RunKeys does nothing, so a stopped table makes no more sounds.
  mNextKey = 0;
  return false;
}

bool CCharTblMgr::RunCommands() {
  // The table counts as ended until an end record is reached, so each early return below leaves it
  // ended.
  mEnded = 1;
  for (int count = 0;; ++count) {
    // Jumps can form a loop with no end record. Up to 256 commands run; needing one more stops the
    // table.
    if (count == COMMANDS_PER_RUN_MAX) return Refuse("a run ends within COMMANDS_PER_RUN_MAX", __LINE__);
    const uint32_t at = mCursor;
    if (!mFile.Has(at, 1)) return Refuse("command inside the table", __LINE__);
    mCode = mFile.U8(at);
    const uint32_t size = CommandSize(mCode);
    if (size == 0) return Refuse("false", __LINE__);
    // With the whole command known to fit, the cases below read their operands unchecked.
    if (!mFile.Has(at, size)) return Refuse("command inside the table", __LINE__);
    // The cursor moves on before the command runs, so that a jump can replace it. After an end
    // record it stays on the following command, which is where the next run of a chain begins.
    mCursor = at + size;
    CCollisionMgr* collision = mpCollision;
    switch (mCode) {
      case 0:
        mEndThreshold = mFile.I16(at + 2);
        mEndFlags = mFile.U8(at + 4);
        mCode = 0;
        mEnded = 0;
        return true;
      case 1:
        if (!StartMotion(at)) return false;
        break;
      case 2: {
        // The distance is signed and subtracted from the operand's own address, so positive values
        // go back: at 100, an operand of 42 leads to 60 and one of -10 to 112. The 64-bit sum lets
        // a target before the file show up as negative.
        const int64_t target = int64_t{at} + 2 - mFile.I16(at + 2);
        if (target < 0 || !mFile.Has(static_cast<uint64_t>(target), 1)) return Refuse("jump inside the table", __LINE__);
        mCursor = static_cast<uint32_t>(target);
        break;
      }
      case 3:
      case 4:
        // Code 3 fills trigger set 0 and code 4 set 1, overwriting all five bytes.
        for (int i = 0; i < CHARTBL_TRIGGER_BYTES; ++i) mTriggers[mCode - 3][i] = mFile.U8(at + 1 + i);
        break;
      case 5:
        for (auto& set : mTriggers) {
          for (uint8_t& b : set) b = 0;
        }
        break;
      case 6:
        if (collision != nullptr) {
          // Does in one command what codes 7 and 8 do separately: sets the attack status and then
          // draws a new attack number.
          collision->SetAttackStatus(mFile.U8(at + 1));
          collision->NewAttackNo();
        }
        break;
      case 7:
        if (collision != nullptr) collision->SetAttackStatus(mFile.U8(at + 1));
        break;
      case 8:
        if (collision != nullptr) collision->NewAttackNo();
        break;
      case 32:
        // The command names a layer, and a manager playing another layer passes over it.
        if (collision != nullptr && mFile.U8(at + 1) == mLayer) ReleaseByMask(mFile.U8(at + 2));
        break;
      case 33:
        if (collision != nullptr) collision->mPushWeight = mFile.U8(at + 1);
        break;
      case 34:
        // StartMotion zeroes this mask and releases the volumes, so in a program this command and
        // the volume commands have to follow the motion command they belong to.
        if (collision != nullptr) collision->mHitMask = mFile.U32(at + 2);
        break;
      case 35:
        if (collision != nullptr) collision->mHitMask = 0;
        break;
      case 36:
        if (collision != nullptr && mFile.U8(at + 1) == mLayer) ReleaseByNumber(mFile.I16(at + 2));
        break;
      default:  // 16-31
        ActivateVolumes(at, mCode);
        break;
    }
  }
}

bool CCharTblMgr::StartMotion(uint32_t at) {
  // Hands out an override once and resets it to 255, so just the first motion command after
  // SetTableEx sees it; motions chained later use the values of their own commands.
  auto take = [](uint8_t* override, uint8_t fromCommand) {
    const uint8_t value = *override != CHARTBL_FROM_TABLE ? *override : fromCommand;
    *override = CHARTBL_FROM_TABLE;
    return value;
  };
  const uint8_t interpolation = take(&mInterpolationOverride, mFile.U8(at + 2));
  uint8_t loop = take(&mLoopOverride, mFile.U8(at + 1));
  uint8_t frames = take(&mFramesOverride, mFile.U8(at + 3));
  if (!KernelAssert(loop <= 1, "loop == 0 || loop == 1", SOURCE, __LINE__)) loop = 0;
  // Without interpolation the frame count must not reach SetMotion, even if the command or an
  // override gave one.
  if (interpolation == 0) frames = 0;

  // The motion set and its keys must lie in the table.
  const uint8_t setGroup = mFile.U8(at + 4);
  const uint8_t setIndex = mFile.U8(at + 5);
  // Group and set are found by the same two-step offsets as a program, here from the motion-set
  // table.
  const uint64_t groupAt = mMotionSetTable + 2ull * setGroup;
  if (!mFile.Has(groupAt, 2)) return Refuse("motion-set group inside the table", __LINE__);
  const uint64_t groupStart = mMotionSetTable + mFile.U16(groupAt);
  if (!mFile.Has(groupStart + 2ull * setIndex, 2)) return Refuse("motion set inside the table", __LINE__);
  const uint64_t set = groupStart + mFile.U16(groupStart + 2ull * setIndex);
  const uint32_t entries = mFile.U8(set);
  // The keys follow a 2-byte head and the 6-byte entries: three entries put the key section 20
  // bytes after the set.
  const uint64_t keySection = set + 2 + uint64_t{MT_SET_BYTES} * entries;
  if (!mFile.Has(set, 2) || !mFile.Has(keySection, 2)) return Refuse("motion set inside the table", __LINE__);
  const int32_t keyCount = mFile.U8(keySection);
  uint64_t key = keySection + 2;
  // Walks the records once to prove that they fit and have known codes. PlaceKeys, RunKeys and
  // FireKey rely on this and read keys unchecked.
  for (int i = 0; i < keyCount; ++i) {
    const uint8_t code = mFile.U8(key);
    if (code < '0' || code > '9' || !mFile.Has(key, KeyBytes(code))) return Refuse("keys inside the table", __LINE__);
    key += KeyBytes(code);
  }

  // Zero can stand for "not found" because an entry lies at least two bytes into the file. The
  // first entry for the layer wins.
  uint64_t entry = 0;
  for (uint32_t i = 0; i < entries && entry == 0; ++i) {
    const uint64_t e = set + 2 + uint64_t{MT_SET_BYTES} * i;
    if (mFile.U8(e) == mLayer) entry = e;
  }
  // A set without an entry for this layer is reported but does not stop the program: the current
  // motion and its keys stay as they are and the next command runs.
  if (!KernelAssert(entry != 0, "pMT_SET != NULL", SOURCE, __LINE__)) return true;

  mKeepRoot = mFile.U8(entry + 2) == 1 ? 1 : 0;
  // Motion number 250 means motion 50 of bank 2. A bank beyond the count hands a null motion to
  // SetMotion.
  const uint16_t motionNumber = mFile.U16(entry + 4);
  const int bank = motionNumber / MOTIONS_PER_BANK;
  uint32_t motionSize = 0;
  const void* motion = bank < mBankCount ? mpBanks[bank].GetMotion(motionNumber % MOTIONS_PER_BANK, &motionSize) : nullptr;
  mpMotion->SetMotion(mLayer, motion, motionSize, frames, loop);
  // Flags 0 and 1 set the loop state after SetMotion and so overrule the loop value passed to it;
  // flag 2 takes over what the motion reports.
  switch (mFile.U8(entry + 1)) {
    case 0:
      mLooping = 0;
      mpMotion->SetLoop(mLayer, 0);
      break;
    case 1:
      mLooping = 1;
      mpMotion->SetLoop(mLayer, 1);
      break;
    case 2:
      mLooping = mpMotion->IsLoop(mLayer) != 0 ? 1 : 0;
      break;
    default:
      KernelAssertMsg(false, "false", "pMT_SET->flag err", SOURCE, __LINE__);
      mLooping = mpMotion->IsLoop(mLayer) != 0 ? 1 : 0;
      break;
  }
  mMotionStatus = mpMotion->GetMotion(mLayer);
  // Volumes and hit mask belong to the motion being replaced; the commands after this one set up
  // the new ones.
  if (mpCollision != nullptr) {
    mpCollision->ReleaseAll();
    mpCollision->mHitMask = 0;
  }

  const int16_t commandStart = mFile.I16(at + 6);
  float start;
  // An override of 12 beats a command value of 5. With the override at -1 the command's 5 counts.
  // 0x7FFF as the override, or in the command without an override, picks the motion's own start
  // frame.
  if (mStartOverride != -1 && mStartOverride != CHARTBL_FRAME_OWN) {
    start = mStartOverride;
  } else if (mStartOverride == -1 && commandStart != CHARTBL_FRAME_OWN) {
    start = commandStart;
  } else {
    start = mpMotion->GetStartFrame(mLayer);
  }
  mStartOverride = -1;
  mpMotion->SetFrame(mLayer, start);
  if (!mKeepRoot) ResetRoot();
  mLoopCount = 0;
  mFrameCounter = 0.0f;
  mKeys = static_cast<uint32_t>(keySection + 2);
  mKeyCount = keyCount;
  // Keys before the start frame are skipped for this pass; one exactly on it still fires.
  PlaceKeys(start);
  // Tells Update not to advance in the frame that set the motion, so its start frame is shown
  // first.
  mMotionJustSet = 1;
  mSetGroup = setGroup;
  mSetIndex = setIndex;
  return true;
}

void CCharTblMgr::ActivateVolumes(uint32_t at, int code) {
  if (mpCollision == nullptr || mFile.U8(at + 1) != mLayer) return;
  const int frames = mFile.I16(at + 2);
  // Each volume takes two bytes, of which the first is its entry number: code 18 reads the numbers
  // at offsets 4, 6 and 8.
  for (int i = 0; i < code - 15; ++i) {
    const uint8_t number = mFile.U8(at + 4 + 2u * i);
    CCollision* volume = mppModels != nullptr ? mpCollision->SetCollisionModels(number, frames, mppModels, mModelCount)
                                              : ActivateOnJoint(mpCollision, number, frames);
    // Attack and defence volumes start afresh; just those with the push flag take over a released
    // position.
    if (volume == nullptr || !(volume->mpEntry[0] & COLLISION_ENTRY_PUSH)) continue;
    // A body set again in the frame it was released goes on from where the released one was.
    FVECTOR centre;
    FMATRIX matrix;
    if (mpCollision->FindReleased(number, &centre, &matrix)) volume->ContinueFrom(centre, matrix);
  }
}

// The mask is compared with the flag byte of each volume's entry, so one command can release
// several kinds at once.
void CCharTblMgr::ReleaseByMask(uint8_t mask) {
  for (int i = 0; i < COLLISION_MGR_SLOTS; ++i) {
    const CCollision* volume = mpCollision->GetVolume(i);
    if (volume != nullptr && volume->mpEntry != nullptr && (volume->mpEntry[0] & mask)) mpCollision->Release(i);
  }
}

void CCharTblMgr::ReleaseByNumber(int16_t number) {
  for (int i = 0; i < COLLISION_MGR_SLOTS; ++i) {
    // The search goes on after a match, since several slots may hold the same number.
    if (mpCollision->GetVolume(i) != nullptr && mpCollision->GetNumber(i) == number) mpCollision->Release(i);
  }
}

void CCharTblMgr::ResetRoot() {
  // The count is 0 for a null model list, so this test also covers tables bound to the owner's
  // joints.
  if (mModelCount > 0 && mppModels[0] != nullptr) Vu0UnitMatrix(&mppModels[0]->mWorldMatrix);
}

// ---- the frame ----

void CCharTblMgr::Update() {
  mFrameCounter += 1.0f;
  // Cleared before the pause and end check, so a paused or ended table does not keep reporting the
  // last frame's keys or wrap.
  for (uint8_t& flag : mKeyFired) flag = 0;
  mLoopedThisFrame = 0;
  if (mPaused || mEnded) return;
  mMotionJustSet = 0;
  // Each way out of RunCommands leaves the code at 0 between runs; another value would mean that a
  // run was broken off.
  if (!KernelAssert(mCode == 0, "false", SOURCE, __LINE__)) return;
  const float step = *mpStep;
  // The end is judged on the frame the motion is about to reach, before it is advanced, so that a
  // chained motion can replace the step.
  const float next = mpMotion->GetFrame(mLayer) + step;
  const float motionEnd = mpMotion->GetEndFrame(mLayer);
  const bool ownEnd = mEndThreshold == CHARTBL_FRAME_OWN;
  const float endPoint = ownEnd ? motionEnd : static_cast<float>(mEndThreshold);
  bool endAfterStep = false;
  if (mEndFlags & CHARTBL_END_STOP) {
    if (next > endPoint) {
      // At the motion's own end the last step is still taken and the table ends after it. At a
      // fixed point it ends without the step: with threshold 30, frame 29.5 and step 1, the motion
      // stays at 29.5.
      if (ownEnd) {
        endAfterStep = true;
      } else {
        mEnded = 1;
      }
    }
  } else if (mEndFlags == 0 || mEndFlags == CHARTBL_END_CHAIN) {
    // At the motion's own end a looping motion just wraps.
    if (next > endPoint && !(ownEnd && mLooping)) RunCommands();
  }
  // A motion set by the run above keeps its start frame this time. A run that set no motion lets
  // the current one advance as usual.
  if (!mEnded && !mMotionJustSet) {
    mMotionStatus = mpMotion->AdvanceMotion(mLayer, step);
    if (!mKeepRoot) ResetRoot();
    if (mLooping && mMotionStatus == MOTION_STATE_END) {
      mLoopedThisFrame = 1;
      ++mLoopCount;
    }
  }
  if (endAfterStep) mEnded = 1;
  // Read again because either the step or a newly set motion has changed them, and RunKeys
  // compares against mFrame.
  mFrame = mpMotion->GetFrame(mLayer);
  mEndFrame = mpMotion->GetEndFrame(mLayer);
  // RunKeys moves forward through the records, so after a wrap the cursor has to be put back for
  // the new pass.
  if (mLoopedThisFrame) PlaceKeys(mFrame);
  RunKeys();
}

// ---- keys ----

void CCharTblMgr::PlaceKeys(float frame) {
  mKeyIndex = 0;
  uint32_t key = mKeys;
  // With keys at frames 0, 10 and 20, a start at 10 stops on the second key. This works because
  // the records are sorted by frame.
  while (mKeyIndex < mKeyCount && static_cast<float>(mFile.U16(key + 4)) < frame) {
    key += KeyBytes(mFile.U8(key));
    ++mKeyIndex;
  }
  mNextKey = mKeyIndex < mKeyCount ? key : 0;
}

void CCharTblMgr::RunKeys() {
  // While keys are disabled the cursor stands still. Keys passed in that time fire together once
  // they are enabled again, unless a wrap or a new motion moves the cursor first.
  while (mKeysEnabled && mNextKey != 0) {
    const uint32_t key = mNextKey;
    // The sorted order allows stopping at the first key still ahead. A step from frame 9 to 12
    // fires keys at 10 and 12 in one call.
    if (static_cast<float>(mFile.U16(key + 4)) > mFrame) return;
    const uint8_t layer = mFile.U8(key + 1);
    if (layer == mLayer || layer == CHARTBL_ANY_LAYER) FireKey(key);
    // Keys for other layers are stepped over too, or they would block those behind them.
    ++mKeyIndex;
    mNextKey = mKeyIndex < mKeyCount ? key + KeyBytes(mFile.U8(key)) : 0;
  }
}

bool CCharTblMgr::ModelPosition(int index, FVECTOR* out) const {
  if (mppModels == nullptr) {
    // Bound to the owner's joints: the joint's translation.
    const FMATRIX* joint = OwnerJoint(mpCollision, index);
    if (joint == nullptr) return false;
    *out = MdlTranslation(*joint);
    return true;
  }
  // The indices come from key bytes and cannot be negative, so the upper bound is enough.
  if (!KernelAssert(index < mModelCount, "model < model count", SOURCE, __LINE__)) return false;
  const CModel* model = mppModels[index];
  // A model without matrices is no failure: the position becomes the origin and the key still
  // fires.
  const FMATRIX* world = model != nullptr ? model->GetWorldMatrices() : nullptr;
  *out = world != nullptr ? MdlTranslation(world[0]) : FVECTOR{0.0f, 0.0f, 0.0f, 1.0f};
  return true;
}

void CCharTblMgr::Footstep(int type, const FVECTOR& position) {
  // The first byte of the ground record selects the variant; FireKey has already made sure that
  // there is a record.
  gMseGrm.PlayRoomVariantSe3d(type, mpGround[0], position);
}

void CCharTblMgr::FireKey(uint32_t key) {
  const uint8_t code = mFile.U8(key);
  const uint8_t p1 = mFile.U8(key + 2);
  const uint8_t p2 = mFile.U8(key + 3);
  // Short records end after the frame, so parameter 3 must not be read for codes '0' to '3'; it
  // would belong to the next key.
  const uint16_t p3 = code <= '3' ? 0 : mFile.U16(key + 6);
  // Codes '0' to '3' sound at model 0, '4' to '7' at the model in the low byte of parameter 3, '8'
  // and '9' at the one in parameter 1. For code '5' with 3, 40 and 0x0102, sound 40 plays in slot
  // 3 at model 2.
  const int model = code <= '3' ? 0 : (code <= '7' ? (p3 & 0xFF) : p1);
  FVECTOR position;
  if (!ModelPosition(model, &position)) return;
  int flag = 0;
  switch (code) {
    case '0':
    case '4':
      gMseGrm.PlaySe3d(p1, p2, position, 0, 0, 0);
      flag = 0;
      break;
    case '1':
    case '5':
      gMseGrm.PlaySlotSe3d(p2, position, p1);
      flag = 1;
      break;
    case '2':
    case '6':
      gMseGrm.PlayEnemySe3d(p2, position, p1, 0);
      flag = 2;
      break;
    case '3':
    case '7':
      // Footsteps need the ground the actor stands on.
      if (mpGround == nullptr) return;
      // The step type moves from parameter 1 in the short record to parameter 2 in the long one.
      // The extra form sound belongs to the short code in table mode 0.
      Footstep(code == '3' ? p1 : p2, position);
      if (code == '3' && mMode == 0) PlayFormStep(p1, position);
      flag = 3;
      break;
    case '8':
      gMseGrm.PlayRandomSe3d(p3, position);
      flag = 4;
      break;
    default:  // '9'
      gMseGrm.PlayRandomSeIfIdle(p3, position);
      flag = 5;
      break;
  }
  // Reached after a sound request; a key left early for want of a position or ground sets no flag.
  mKeyFired[flag] = 1;
}

// ---- queries and settings ----

uint8_t CCharTblMgr::GetTrigger(int set, int n) const {
  if (!KernelAssert(set >= 0 && set < 2 && n >= 0 && n < CHARTBL_TRIGGER_BYTES, "n < 5", SOURCE, __LINE__)) return 0;
  return mTriggers[set][n];
}

void CCharTblMgr::ClearTrigger(int set, int n) {
  if (!KernelAssert(set >= 0 && set < 2 && n >= 0 && n < CHARTBL_TRIGGER_BYTES, "n < 5", SOURCE, __LINE__)) return;
  mTriggers[set][n] = 0;
}

// Unlike GetTrigger, an index out of range is answered with false and not reported.
bool CCharTblMgr::GetKeyFlag(int n) const { return n >= 0 && n < CHARTBL_KEY_FLAGS && mKeyFired[n] != 0; }

void CCharTblMgr::SetGroundInfo(const FVECTOR* position, const FVECTOR* ground, const uint8_t* record) {
  // An all-ones pointer is refused and the previous ground kept, whereas null is accepted and
  // silences the footstep keys. Both positions are dereferenced and must not be null.
  if (!KernelAssert(record != reinterpret_cast<const uint8_t*>(UINTPTR_MAX), "pPoly != -1", SOURCE, __LINE__)) return;
  mActorPos = *position;
  mGroundPoint = *ground;
  // Just the pointer is kept and it is read when a footstep fires, so the record has to stay valid
  // until the next call replaces it.
  mpGround = record;
}
