/*
 * Runs the skill page of the shop: it lists the skills of the chosen weapon, sells them for red
 * orbs and shows a weapon picture and a preview of the skill under the cursor. Move() steps the
 * page through mStep, then advances two separate picture machines, which the page steers by
 * mWeaponRequest and mPreviewRequest. BuildSkillList() must run before the list is coloured or
 * flashed, because it fills the slots and the bit sets that ColorSkillList() and FlashNewSkills()
 * read. A change of weapon only marks the list as stale; it is rebuilt after a short wait.
 */
#include "game/core/CAppli.h"
#include "game/core/CLoadCtrl.h"
#include "game/core/CSystemData.h"
#include "game/core/GameFileId.h"
#include "game/player/CCustomizeData.h"
#include "game/ui/UIDCommon.h"
#include "game/ui/shop/CUIDCustom.h"
#include "high/model/CModel.h"
#include "high/screen/CDrawPrim.h"
#include "high/text/CMessage.h"
#include "high/work/CWorkTrans.h"
#include "low/CPad.h"
#include "low/KernelAssert.h"

namespace {

constexpr char kSource[] = "game/CUIDCustomSkill";
constexpr int kFrontLevel[CUIDCustomSkill::kLayouts] = {4, 2, 2};
constexpr int kAnyJoints = 0xFF;
constexpr int kWindowChunk = 7;
constexpr int kWeaponLayout = 1;
constexpr int kMarkLayout = 2;
constexpr int kPictureAlpha = 64;
constexpr uint8_t kNone = 15;

// One skill of a weapon's row: its bit in the learned-skill set, whether a successor takes its
// list slot once it is learned, the entry it needs learned first, its list slot, the least level
// of style 2 it needs, its price, description and preview picture.
struct SSkill {
  int16_t skill;  // -1 none
  bool successor;
  // Has to name an earlier entry of the same row, because BuildSkillList() tests it against the
  // skills learned so far in its one pass.
  uint8_t prerequisite;
  // At most 3 here, as the marks for the slots are parts 5 to 8 of the mark layout.
  uint8_t slot;
  int32_t minLevel;
  int32_t price;
  int32_t description;
  int32_t preview;
};
constexpr int kRows = 8;
constexpr SSkill kNoSkill{-1, false, kNone, 0, 0, 0, 0, 0};
// Entries that follow each other share a slot: in row 0, skill 8 takes slot 0 once skill 7 is
// learned. Rows 5 to 7 are reached with the row offset 5 of character 3.
constexpr SSkill kSkills[kRows][CUIDCustomSkill::kEntries] = {
    {{7, true, kNone, 0, 0, 2500, 20010, 740},
     {8, false, 0, 0, 0, 10000, 20011, 741},
     {13, false, kNone, 1, 0, 10000, 20012, 742},
     {210, false, kNone, 2, 0, 20000, 20013, 743},
     kNoSkill},
    {{39, false, kNone, 0, 0, 15000, 20020, 745}, {37, false, kNone, 1, 0, 7500, 20021, 746}, kNoSkill, kNoSkill, kNoSkill},
    {{59, true, kNone, 0, 0, 10000, 20030, 748},
     {60, false, 0, 0, 0, 15000, 20031, 749},
     {62, false, kNone, 1, 0, 7500, 20032, 750},
     {211, false, kNone, 2, 0, 20000, 20033, 751},
     kNoSkill},
    {{86, true, kNone, 0, 0, 7500, 20040, 753},
     {87, false, 0, 0, 0, 15000, 20041, 754},
     {85, false, kNone, 1, 0, 10000, 20042, 755},
     {98, false, kNone, 2, 0, 20000, 20043, 756},
     {97, false, kNone, 3, 0, 20000, 20044, 757}},
    {{122, false, kNone, 0, 0, 10000, 20050, 758},
     {117, true, kNone, 1, 0, 7500, 20051, 759},
     {118, false, 1, 1, 0, 15000, 20052, 760},
     {212, false, kNone, 2, 0, 20000, 20053, 761},
     kNoSkill},
    {{4, true, kNone, 0, 0, 5000, 20070, 6220},
     {5, false, 0, 0, 2, 15000, 20071, 6221},
     {9, true, kNone, 1, 0, 10000, 20072, 6222},
     {10, false, 2, 1, 1, 20000, 20073, 6223},
     kNoSkill},
    {{24, false, kNone, 0, 1, 7500, 20080, 6224},
     {25, false, kNone, 1, 0, 5000, 20081, 6225},
     {27, false, kNone, 2, 2, 15000, 20082, 6226},
     kNoSkill,
     kNoSkill},
    {{35, false, kNone, 0, 2, 13000, 20090, 6227},
     {38, true, kNone, 1, 0, 5000, 20091, 6228},
     {39, false, 1, 1, 1, 10000, 20092, 6229},
     {40, false, kNone, 2, 0, 10000, 20093, 6230},
     kNoSkill},
};
// Every requirement names the level of style 2.
constexpr int kRequirementStyle = 2;
constexpr int kWeaponPictureFile[kRows] = {730, 731, 732, 733, 734, 6236, 6237, 6238};
constexpr int kAlternateSwordPicture = 720;

// The melee weapons of each character: the first weapon number and the count.
constexpr int kRangeFirst[4] = {0, 11, 15, 11};
constexpr int kRangeCount[4] = {5, 3, 1, 3};
constexpr int kRivalRowOffset = 5;

constexpr int kAskMessage = 20000;
constexpr int kFewOrbsMessage = 20001;
constexpr int kLearnedMessage = 20002;
constexpr int kRevealMessage = 20003;
constexpr int kLockedMessage = 20004;
constexpr int kGuideMessage = 12551;
constexpr int kDeniedSound = 19;
constexpr int kBuySound = 25;
constexpr int kWeaponSound = 12;
constexpr int kFlashFrames = 24;
constexpr int kArrowHoldFrames = 25;
constexpr int kArrowLitFrames = 20;
constexpr int kMessageRight = 448;
constexpr int kMessageY = 144;

constexpr uint16_t kPadL2 = 0x0001;
constexpr uint16_t kPadR2 = 0x0002;
constexpr uint16_t kPadL1 = 0x0004;
constexpr uint16_t kPadR1 = 0x0008;
constexpr uint32_t kArrowLit = 0x80e0e0e0;
constexpr uint32_t kArrowDim = 0x80808080;

// These codes index kNext in Move(), so both orders must agree.
enum : int { LIST_STAY, LIST_WEAPON, LIST_BUILD, LIST_CURSOR, LIST_DECIDE, LIST_INFO, LIST_LEAVE };

bool Settled(const SLoadOne* record) {
  return record == nullptr || record->state == LD_STATE_FREE || record->state == LD_STATE_LOADED;
}

bool NewPressOfCloseKeys(uint16_t pressed) {
  return UidIsDecide(pressed) || UidIsCancel(pressed) || (pressed & gPadThirdMask) != 0;
}

void ReleaseRecord(SLoadOne*& record) {
  if (record != nullptr && !gLoadCtrl.ReleaseLoadOne(record)) KernelAssert(false, "false", kSource, __LINE__);
  record = nullptr;
}

// The next (step 1) or previous (step -1) set bit of a ring of `bits` after `from`; `from` when no
// other bit is set (one turn at most).
int NextInRing(uint32_t mask, int from, int step, int bits) {
  for (int i = 1; i <= bits; ++i) {
    // The second modulo keeps the result positive for backward steps: from 0 with step -1 in a
    // ring of 8, -1 becomes 7. With bits 0 and 2 set, forward from 2 passes 3 to 7 and finds 0.
    const int bit = ((from + step * i) % bits + bits) % bits;
    if (bit != from && (mask & (1u << bit)) != 0) return bit;
  }
  return from;
}

}  // namespace

CUIDCustomSkill* CUIDCustomSkill::Create(SLoadOne* file, CCustomizeData* custom) {
  CWorkPull pull;
  CUIDCustomSkill* screen = pull.Start<CUIDCustomSkill>(UID_WORK_LIST, file, custom);
  if (screen == nullptr) return nullptr;
  return pull.End() ? screen : nullptr;
}

CUIDCustomSkill::CUIDCustomSkill(SLoadOne* file, CCustomizeData* custom) : mpFile(file), mpCustom(custom) {
  int character = gSystemData.GetU8(SYSTEM_DATA_CHARACTER);
  if (!KernelAssert(character <= 3, "character <= 3", kSource, __LINE__)) character = 0;
  mFirstWeapon = kRangeFirst[character];
  mWeaponCount = static_cast<uint8_t>(kRangeCount[character]);
  mRowOffset = static_cast<uint8_t>(character == 3 ? kRivalRowOffset : 0);
}

// Character 3 with weapon 1 gives row 6. Callers must test for -1 before they index kSkills.
int CUIDCustomSkill::Row(int weapon) const {
  const int row = mRowOffset + weapon;
  // A row past the table (a damaged weapon cursor) has no skills.
  return KernelAssert(row >= 0 && row < kRows, "row < 8", kSource, __LINE__) ? row : -1;
}

int CUIDCustomSkill::CursorEntry() const { return mListCursor < kSlots ? mSlot[mListCursor] : kEmpty; }

// Rebuilds the slots and bit sets in one pass over the row. With nothing learned in row 0, slots 0
// to 2 hold entries 0, 2 and 3, and entry 1 is hidden. Once skill 7 is learned, entry 0 is hidden,
// entry 1 takes slot 0, and mChanged has bit 0 set.
void CUIDCustomSkill::BuildSkillList(int weapon) {
  mLearned = mHidden = mLocked = mChanged = 0;
  uint8_t kept[kSlots];
  for (int s = 0; s < kSlots; ++s) {
    kept[s] = mSlot[s];
    mSlot[s] = kEmpty;
  }
  const int row = Row(weapon);
  if (row >= 0) {
    const int32_t styleLevel = mpCustom->GetStyleLevel(kRequirementStyle);
    for (int j = 0; j < kEntries; ++j) {
      const SSkill& entry = kSkills[row][j];
      if (entry.skill < 0) continue;
      const uint8_t bit = static_cast<uint8_t>(1u << j);
      // A locked skill is still listed; only its colour and the refusal in MoveBuy() differ.
      if (styleLevel < entry.minLevel) mLocked |= bit;
      bool listed = false;
      if (mpCustom->IsLearned(entry.skill)) {
        mLearned |= bit;
        listed = !entry.successor;
      } else {
        listed = entry.prerequisite == kNone || (mLearned & (1u << entry.prerequisite)) != 0;
      }
      if (listed) mSlot[entry.slot] = static_cast<uint8_t>(j);
      else mHidden |= bit;
    }
  }
  // Compared with the slots before this call, so mChanged means a newly revealed skill only when
  // the same weapon is rebuilt, as MoveBuy() does.
  for (int s = 0; s < kSlots; ++s) {
    if (mSlot[s] != kept[s]) mChanged |= static_cast<uint8_t>(1u << s);
  }
}

// The labels are parts of the weapon picture, so nothing can be done before it is loaded. A
// nonzero dim leaves the cursor's slot without highlight.
void CUIDCustomSkill::ColorSkillList(int slot, int weapon, int dim) {
  if (mWeaponLoaded == 0) return;
  CModel* marks = mLayout[kMarkLayout].GetModel();
  for (int part = 5; part <= 8; ++part) marks->HidePart(part);
  const int row = Row(weapon);
  if (row < 0) return;
  CModel* labels = mPictureA.GetModel();
  for (int i = 0; i < kEntries; ++i) {
    const SSkill& entry = kSkills[row][i];
    if (entry.skill < 0) continue;
    const uint8_t bit = static_cast<uint8_t>(1u << i);
    if ((mHidden & bit) != 0) {
      labels->HidePart(i);
      continue;
    }
    const bool lit = entry.slot == slot && dim == 0;
    uint32_t colour = 0;
    // Learned is tested before locked: a learned skill keeps its colour even when the style level
    // is below minLevel.
    if ((mLearned & bit) != 0) {
      colour = lit ? 0x806060e0 : 0x80202050;
    } else if ((mLocked & bit) != 0) {
      colour = lit ? 0x8060b0c0 : 0x80205060;
    } else if (mSlot[entry.slot] == kEmpty) {
      labels->HidePart(i);
      continue;
    } else {
      colour = lit ? 0x80e0e0e0 : 0x80505050;
    }
    labels->ShowPart(i);
    labels->SetPartColor(i, colour);
    marks->ShowPart(entry.slot + 5);
  }
}

// Recolours only visible, unlearned entries in slots marked by the last rebuild. ColorSkillList()
// has to run afterwards to put the usual colours back.
void CUIDCustomSkill::FlashNewSkills(int weapon) {
  if (mWeaponLoaded == 0) return;
  const int row = Row(weapon);
  if (row < 0) return;
  const uint32_t colour = UidCycleColour();
  for (int i = 0; i < kEntries; ++i) {
    const SSkill& entry = kSkills[row][i];
    const uint8_t bit = static_cast<uint8_t>(1u << i);
    if (entry.skill < 0 || (mHidden & bit) != 0 || (mLearned & bit) != 0) continue;
    if (mSlot[entry.slot] == kEmpty || (mChanged & (1u << entry.slot)) == 0) continue;
    mPictureA.GetModel()->SetPartColor(i, colour);
  }
}

bool CUIDCustomSkill::Setup() {
  mOwned = 0;
  mOwnedCount = 0;
  for (int i = 0; i < mWeaponCount; ++i) {
    if (mpCustom->GetItemNum(CCustomizeData::GetWeaponItemId(mFirstWeapon + i)) == 0) continue;
    // Bits count from mFirstWeapon, as does mWeaponCursor, so bit 2 with a first weapon of 11 is
    // weapon 13.
    mOwned |= static_cast<uint8_t>(1u << i);
    ++mOwnedCount;
  }
  const SPlayerStatus& record = mpCustom->mStatus;
  // The page opens on the weapon in hand. With row offset 0 it is read through the melee slot, and
  // a slot other than 0 or 1 falls back to the first; with no match the cursor stays at 0.
  uint8_t inHand = record.weaponInHand;
  if (mRowOffset == 0) {
    const int index = record.meleeSlot;
    inHand = KernelAssert(index == 0 || index == 1, "melee index < 2", kSource, __LINE__) ? record.weaponId[index] : record.weaponId[0];
  }
  mWeaponCursor = 0;
  for (int i = 0; i < mWeaponCount; ++i) {
    if (CCustomizeData::GetWeaponSlot(mFirstWeapon + i) == inHand) mWeaponCursor = static_cast<uint8_t>(i);
  }
  for (int i = 0; i < kLayouts; ++i) {
    CUIDLayout& layout = mLayout[i];
    if (!layout.SetUpOwnModel(mpFile, 2 * i, 2 * i + 1, kAnyJoints)) return false;
    layout.SetFrontLevel(kFrontLevel[i]);
  }
  ColourWeapons();
  CModel* weapons = mLayout[kWeaponLayout].GetModel();
  for (int i = 0; i < mWeaponCount; ++i) {
    if ((mOwned & (1u << i)) == 0) weapons->HidePart(i);
  }
  CModel* marks = mLayout[kMarkLayout].GetModel();
  // With one weapon or none there is nothing to change to, so the arrows are hidden.
  if (mOwnedCount <= 1) {
    for (int part = 1; part <= 4; ++part) marks->HidePart(part);
  }
  for (int part = 5; part <= 8; ++part) marks->HidePart(part);
  LoadWindow(mpFile, kWindowChunk, &mpWindow);
  return true;
}

void CUIDCustomSkill::ColourWeapons() {
  CModel* weapons = mLayout[kWeaponLayout].GetModel();
  for (int i = 0; i < mWeaponCount; ++i) weapons->SetPartColor(i, i == mWeaponCursor ? UID_GREY_BRIGHT : UID_GREY_DIM);
}

void CUIDCustomSkill::Fail() { FailPage(kSource, __LINE__, STEP_DONE); }

void CUIDCustomSkill::RequestPreview() {
  if (mPreviewRequest == 0 && (mShownSlot != mListCursor || mPreviewLoaded == 0)) mPreviewRequest = 1;
}

// The request is cleared at the end of the fade-in, so this is true only for a complete preview of
// the slot under the cursor.
bool CUIDCustomSkill::PreviewShown() const {
  return mShownSlot == mListCursor && mPreviewLoaded != 0 && mPreviewRequest == 0;
}

void CUIDCustomSkill::Move() {
  if (mFailed != 0) return;
  switch (mStep[0]) {
    case STEP_SETUP:
      if (!Setup()) {
        Fail();
        return;
      }
      mStep[0] = STEP_BUILD;
      mStep[1] = 0;
      break;
    case STEP_LIST: {
      static constexpr uint8_t kNext[] = {STEP_LIST, STEP_WEAPON_STEPPED, STEP_BUILD, STEP_COLOUR, STEP_BUY, STEP_INFO, STEP_SETTLE};
      const int code = MoveList();
      // Bit 0 marks the list as out of date for the chosen weapon, until MoveBuild() clears it.
      if (code == LIST_WEAPON) mWeaponChange |= 1;
      if (code == LIST_LEAVE) mPreviewRequest = 0;
      if (code != LIST_STAY) {
        mStep[0] = kNext[code];
        mStep[1] = 0;
      }
      break;
    }
    // Each change of weapon restarts the wait, so stepping quickly past several weapons loads no
    // pictures for those in between.
    case STEP_WEAPON_STEPPED:
      ColourWeapons();
      mArrowHold = kArrowHoldFrames;
      mStep[0] = STEP_LIST;
      break;
    case STEP_BUILD:
      MoveBuild();
      if (mStep[0] != STEP_COLOUR) break;
      [[fallthrough]];
    case STEP_COLOUR:
      ColorSkillList(mListCursor, mWeaponCursor, 0);
      mStep[0] = STEP_LIST;
      mStep[1] = 0;
      break;
    case STEP_BUY: MoveBuy(); break;
    case STEP_INFO: MoveInfo(); break;
    case STEP_SETTLE:
      // Both loads must have settled before the result is published, because OnExit() releases
      // their records.
      if (Settled(mpWeaponFile) && Settled(mpPreviewFile)) {
        mResult = mPageResult;
        mStep[0] = STEP_DONE;
      }
      break;
    case STEP_DONE: break;
    default:
      KernelAssert(false, "false", kSource, __LINE__);
      break;
  }
  if (!UpdateWeaponPicture() || !UpdatePreview()) {
    Fail();
    return;
  }
  UidDrawMessage(kGuideMessage, UidCentredX(kGuideMessage, 16), UidBottomLineY(), 16);
  CWorkTrans::RequestDraw(this);
}

void CUIDCustomSkill::MoveBuild() {
  if (mStep[1] == 0) {
    // While the change bit is set, UpdatePreview() goes from state 3 to 0, so this wait ends even
    // if the preview was dropped halfway. The bit may therefore be cleared only after it.
    if (mPreviewState != 0) return;
    mListCursor = 0;
    BuildSkillList(mWeaponCursor);
    mWeaponChange &= static_cast<uint8_t>(~1u);
    mWeaponRequest = 1;
    if (mShownWeapon != mWeaponCursor || mPreviewLoaded == 0) {
      // The new weapon's slot 0 may have the same number as the slot shown before; kEmpty makes
      // them differ and forces a load.
      mShownSlot = kEmpty;
      CModel* marks = mLayout[kMarkLayout].GetModel();
      for (int part = 5; part <= 8; ++part) marks->HidePart(part);
    }
    mPreviewRequest = 1;
    mStep[1] = 1;
  }
  if (mWeaponLoaded != 0 && mWeaponRequest == 0 && mPreviewLoaded != 0 && mPreviewRequest == 0) {
    mStep[0] = STEP_COLOUR;
    mStep[1] = 0;
  }
}

// Returns one LIST_ code per frame. While stepping is true the weapon has changed but the list has
// not, so cancel, description and cursor keys are ignored, and only weapon keys, decide and the
// page keys act.
int CUIDCustomSkill::MoveList() {
  const uint16_t held = CPad::GetOnWithStick(0);
  const uint16_t pressed = CPad::GetTrgWithStick(0);
  const uint16_t moved = static_cast<uint16_t>(pressed | CPad::GetRepWithStick(0));
  const bool stepping = (mWeaponChange & 1) != 0;
  // The wait runs only while L1 and R1 are up: from 25 it reaches 0 on the 25th such frame, and
  // the list is rebuilt.
  if ((held & (kPadL1 | kPadR1)) == 0) {
    if (mArrowHold > 0) --mArrowHold;
    if (mArrowHold == 0 && stepping) return LIST_BUILD;
  }
  if ((held & (UID_PAD_UP | UID_PAD_DOWN)) != 0 || stepping) mPreviewRequest = 0;
  else RequestPreview();
  int code = LIST_STAY;
  CModel* marks = mLayout[kMarkLayout].GetModel();
  if (UidIsDecide(pressed)) {
    if (stepping) mArrowHold = 0;  // the new list at once
    else code = LIST_DECIDE;
  } else if (UidIsCancel(pressed)) {
    if (!stepping) {
      UidPlaySe(UID_SE_CANCEL);
      mPageResult = 2;
      code = LIST_LEAVE;
    }
  } else if ((pressed & gPadThirdMask) != 0) {
    if (!stepping) {
      UidPlaySe(UID_SE_DECIDE);
      code = LIST_INFO;
    }
  } else if ((moved & (kPadR1 | kPadL1)) != 0) {
    const bool next = (moved & kPadR1) != 0;
    const int weapon = NextInRing(mOwned, mWeaponCursor, next ? 1 : -1, 8);
    if (weapon != mWeaponCursor) {
      mWeaponCursor = static_cast<uint8_t>(weapon);
      marks->SetPartColor(1, next ? kArrowLit : kArrowDim);
      marks->SetPartColor(4, next ? kArrowDim : kArrowLit);
      UidPlaySe(kWeaponSound);
      code = LIST_WEAPON;
    }
  } else if ((moved & (UID_PAD_DOWN | UID_PAD_UP)) != 0) {
    if (!stepping) {
      uint32_t listed = 0;
      // Only filled slots join the ring, so with slots 0 and 2 filled, down from 0 goes to 2.
      for (int s = 0; s < kSlots; ++s) {
        if (mSlot[s] != kEmpty) listed |= 1u << s;
      }
      // An empty list (a row without skills) keeps the cursor, silently.
      if (listed != 0) {
        mListCursor = static_cast<uint8_t>(NextInRing(listed, mListCursor, (moved & UID_PAD_DOWN) != 0 ? 1 : -1, kSlots));
        UidPlaySe(UID_SE_CURSOR);
        code = LIST_CURSOR;
      }
    }
  } else if ((pressed & (kPadL2 | kPadR2)) != 0) {
    mPageResult = (pressed & kPadL2) != 0 ? 3 : 4;
    UidPlaySe(UID_SE_CANCEL);
    code = LIST_LEAVE;
  }
  // From 25, the arrows go dim on the sixth frame with L1 and R1 up. LIST_WEAPON is left out so
  // that an arrow lit in this very call stays lit.
  if (mArrowHold < kArrowLitFrames && code != LIST_WEAPON) {
    marks->SetPartColor(1, kArrowDim);
    marks->SetPartColor(4, kArrowDim);
  }
  return code;
}

// Substeps: 0 checks, 1 and 2 ask, 3 buys, 4 and 5 announce and flash a revealed skill, 10 shows a
// refusal, 6 goes back to the list.
void CUIDCustomSkill::MoveBuy() {
  const uint16_t pressed = CPad::GetTrgWithStick(0);
  RequestPreview();
  const int entryIndex = CursorEntry();
  const int row = Row(mWeaponCursor);
  // An empty slot or a bad row gives kNoSkill, whose skill of -1 sends substep 0 back to the list.
  const SSkill& entry = row >= 0 && entryIndex < kEntries ? kSkills[row][entryIndex] : kNoSkill;
  // Right-aligned: a text 200 wide starts at x 248.
  const int x = kMessageRight - UidTextWidth(gMessage.DrawMessageNoUpload(mMessage, 0));
  switch (mStep[1]) {
    case 0:
      if (!PreviewShown()) return;
      if (entry.skill < 0) {
        // Nothing listed under the cursor: nothing to buy.
        mStep[0] = STEP_LIST;
        return;
      }
      if (mpCustom->IsLearned(entry.skill)) mMessage = kLearnedMessage;
      else if (mpCustom->GetStyleLevel(kRequirementStyle) < entry.minLevel) mMessage = kLockedMessage;
      else if (mpCustom->mRedOrb < entry.price) mMessage = kFewOrbsMessage;  // signed: a negative count buys nothing
      else mMessage = kAskMessage;
      if (mMessage == kAskMessage) {
        UidPlaySe(UID_SE_DECIDE);
        mStep[1] = 1;
      } else {
        UidPlaySe(kDeniedSound);
        mStep[1] = 10;
      }
      return;
    case 1:
      gAppli.StartYesNo(x, kMessageY, mMessage);
      mStep[1] = 2;
      return;
    case 2: {
      const uint32_t drawn = gMessage.DrawMessage(mMessage, x, kMessageY, UID_TEXT_COLOUR, 0, UID_DEPTH_TEXT, true);
      UidDrawBox(x, kMessageY, UidTextWidth(drawn), UidTextHeight(drawn) + 10, UID_BOX_COLOUR, mpWindow);
      UidDrawVeil();
      const int answer = gAppli.MoveYesNo();
      if (answer == YESNO_YES) {
        UidPlaySe(kBuySound);
        mStep[1] = 3;
      } else if (answer == YESNO_NO || answer == YESNO_CANCEL) {
        UidPlaySe(UID_SE_CANCEL);
        mStep[1] = 6;
      }
      return;
    }
    case 3:
      if (mPreviewLoaded == 0 || mPreviewRequest != 0) return;
      // The price was checked in substep 0, and the cursor has not moved since. Learn() comes
      // before the rebuild, which reads the learned skills.
      mpCustom->mRedOrb -= entry.price;
      mpCustom->Learn(entry.skill);
      BuildSkillList(mWeaponCursor);
      // Set when the slot passes to a successor: buying entry 0 of row 0 brings entry 1 into slot
      // 0, while buying entry 2 leaves the slots as they are.
      if (mChanged != 0) {
        mMessage = kRevealMessage;
        mStep[1] = 4;
      } else {
        ColorSkillList(mListCursor, mWeaponCursor, 1);
        mStep[1] = 6;
      }
      return;
    case 4:
    case 10:
      UidDrawMessageOnBox(mMessage, x, kMessageY, mpWindow);
      UidDrawVeil();
      if (!UidIsDecide(pressed) && !UidIsCancel(pressed)) return;
      if (mStep[1] == 4) {
        mMessage = -1;
        ColorSkillList(mListCursor, mWeaponCursor, 1);
        mPreviewRequest = 1;
        // The slot number is the same but holds another skill now; without kEmpty the preview
        // would count as already shown.
        mShownSlot = kEmpty;
        mFlashTimer = kFlashFrames;
        UidPlaySe(kBuySound);
        mStep[1] = 5;
      } else {
        UidPlaySe(UID_SE_CANCEL);
        mStep[1] = 6;
      }
      return;
    case 5:
      FlashNewSkills(mWeaponCursor);
      if (--mFlashTimer <= 0) mStep[1] = 6;
      return;
    // Waits for the preview and restores the highlight, which a purchase switches off.
    case 6:
      if (mPreviewLoaded == 0 || mPreviewRequest != 0) return;
      ColorSkillList(mListCursor, mWeaponCursor, 0);
      mStep[0] = STEP_LIST;
      mStep[1] = 0;
      return;
    default:
      KernelAssert(false, "false", kSource, __LINE__);
      return;
  }
}

void CUIDCustomSkill::MoveInfo() {
  const uint16_t pressed = CPad::GetTrgWithStick(0);
  RequestPreview();
  switch (mStep[1]) {
    case 0:
      mStep[1] = 1;
      return;
    case 1: {
      const int entryIndex = CursorEntry();
      const int row = Row(mWeaponCursor);
      // An empty slot gives only the veil, and a key still closes it.
      if (row >= 0 && entryIndex < kEntries) UidDrawMessageOnBox(kSkills[row][entryIndex].description, 32, 128, mpWindow);
      UidDrawVeil();
      if (NewPressOfCloseKeys(pressed)) {
        UidPlaySe(UID_SE_CANCEL);
        mStep[1] = 2;
      }
      return;
    }
    case 2:
      if (!PreviewShown()) return;
      mStep[0] = STEP_LIST;
      mStep[1] = 0;
      return;
    default:
      KernelAssert(false, "false", kSource, __LINE__);
      return;
  }
}

// States: 0 rest, 1 fade-out, 2 delay before release, 3 load, 4 waiting for the file, 5 fade-in.
// False fails the page.
bool CUIDCustomSkill::UpdateWeaponPicture() {
  switch (mWeaponState) {
    case 0:
      if (mWeaponRequest == 0) break;
      if (mShownWeapon == mWeaponCursor) {
        mWeaponRequest = 0;
        break;
      }
      // Noted once here and used for the load, so a cursor that moves on in the meantime does not
      // change which file is loaded.
      mShownWeapon = mWeaponCursor;
      if (mWeaponLoaded != 0) {
        mWeaponAlpha = kPictureAlpha;
        mWeaponState = 1;
      } else {
        mWeaponState = 3;
      }
      break;
    case 1:
      if (mWeaponAlpha > 0) {
        mPictureA.mDraw.SetAlpha(mWeaponAlpha, 1);
        mPictureB.mDraw.SetAlpha(mWeaponAlpha, 1);
        mWeaponAlpha = static_cast<uint8_t>(mWeaponAlpha > 16 ? mWeaponAlpha - 16 : 0);
        break;
      }
      mPictureA.mDraw.ResetAlpha();
      mPictureB.mDraw.ResetAlpha();
      mWeaponLoaded = 0;
      mWeaponWait = 2;
      mWeaponState = 2;
      break;
    case 2:
      if (mWeaponWait > 0 && --mWeaponWait > 0) break;
      mPictureA.Release();
      mPictureB.Release();
      mWeaponState = 3;
      [[fallthrough]];
    case 3: {
      ReleaseRecord(mpWeaponFile);
      const int row = Row(mShownWeapon);
      if (row < 0) return false;
      const int file = row == 0 && mpCustom->mStatus.costumeExtra == 1 ? kAlternateSwordPicture : kWeaponPictureFile[row];
      mpWeaponFile = gLoadCtrl.LoadFileById(file, 0, LANGUAGE_CURRENT);
      if (mpWeaponFile == nullptr) return false;
      mWeaponState = 4;
      [[fallthrough]];
    }
    case 4:
      if (mpWeaponFile->state != LD_STATE_FREE && mpWeaponFile->state != LD_STATE_LOADED) break;
      // Chunks 0 and 1 make the first half, 2 and 3 the second; both start at alpha 0 to fade in
      // together.
      for (int half = 0; half < 2; ++half) {
        CUIDLayout& picture = half == 0 ? mPictureA : mPictureB;
        if (!picture.SetUpOwnModel(mpWeaponFile, 2 * half, 2 * half + 1, kAnyJoints)) return false;
        picture.SetFrontLevel(1);
        picture.mDraw.SetAlpha(0, 1);
      }
      mWeaponAlpha = 0;
      mWeaponLoaded = 1;
      // mWeaponLoaded must already be set, or this call would return without doing anything. It
      // leaves the highlight off until STEP_COLOUR.
      ColorSkillList(mListCursor, mShownWeapon, 1);
      mWeaponState = 5;
      break;
    case 5:
      // 16, 32 and 48 are drawn; reaching 64 ends the fade on the fourth pass and clears the
      // request.
      mWeaponAlpha = static_cast<uint8_t>(mWeaponAlpha + 16);
      if (mWeaponAlpha >= kPictureAlpha) {
        mPictureA.mDraw.ResetAlpha();
        mPictureB.mDraw.ResetAlpha();
        mWeaponRequest = 0;
        mWeaponState = 0;
      } else {
        mPictureA.mDraw.SetAlpha(mWeaponAlpha, 1);
        mPictureB.mDraw.SetAlpha(mWeaponAlpha, 1);
      }
      break;
    default:
      KernelAssert(false, "false", kSource, __LINE__);
      break;
  }
  return true;
}

// StepPictureOut() handles states 0 to 2; here 3 loads, 4 waits for the file, 5 sets the picture
// up and 6 fades it in.
bool CUIDCustomSkill::UpdatePreview() {
  switch (mPreviewState) {
    case 0:
    case 1:
    case 2:
      StepPictureOut(&mPreview, &mPreviewState, &mPreviewRequest, &mPreviewLoaded, &mPreviewAlpha, &mPreviewWait,
                     mShownSlot == mListCursor);
      break;
    case 3: {
      // The slot belongs to the old weapon, so nothing is loaded for it; state 0 is what
      // MoveBuild() waits for.
      if ((mWeaponChange & 1) != 0) {
        mPreviewState = 0;
        break;
      }
      if (mPreviewRequest == 0) break;
      ReleaseRecord(mpPreviewFile);
      mShownSlot = mListCursor;
      const int entryIndex = CursorEntry();
      const int row = Row(mWeaponCursor);
      if (row < 0 || entryIndex >= kEntries || kSkills[row][entryIndex].skill < 0) return false;
      mpPreviewFile = gLoadCtrl.LoadFileById(kSkills[row][entryIndex].preview, 0, LANGUAGE_CURRENT);
      if (mpPreviewFile == nullptr) return false;
      mPreviewState = 4;
      break;
    }
    case 4:
      if (mpPreviewFile->state != LD_STATE_FREE && mpPreviewFile->state != LD_STATE_LOADED) break;
      // A request dropped during the load sends it back to 3, where a new request replaces the
      // file.
      mPreviewState = mPreviewRequest != 0 ? 5 : 3;
      break;
    case 5:
      if (!SetUpPicture(&mPreview, mpPreviewFile, 3, &mPreviewAlpha)) return false;
      mPreviewLoaded = 1;
      mPreviewState = 6;
      [[fallthrough]];
    case 6:
      if (FadePictureIn(&mPreview, &mPreviewAlpha)) {
        mPreviewRequest = 0;
        mPreviewState = 0;
      }
      break;
    default:
      KernelAssert(false, "false", kSource, __LINE__);
      break;
  }
  return true;
}

void CUIDCustomSkill::Draw() {
  for (CUIDLayout& layout : mLayout) layout.Draw();
  // One flag covers both halves: it is set after both have models and cleared before either is
  // released.
  if (mWeaponLoaded != 0) {
    mPictureA.Draw();
    mPictureB.Draw();
  }
  if (mPreviewLoaded != 0) mPreview.Draw();
}

void CUIDCustomSkill::OnExit() {
  ReleaseRecord(mpWeaponFile);
  ReleaseRecord(mpPreviewFile);
  FreeWindow(&mpWindow);
  for (CUIDLayout& layout : mLayout) layout.Release();
  mPictureA.Release();
  mPictureB.Release();
  mPreview.Release();
}
