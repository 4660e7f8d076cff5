/*
 * Runs the customize shop as a state machine that Update advances one step per frame. The player's
 * equipment is copied into mData, the shared picture is loaded, and then one page at a time is
 * opened, run and closed by RunPage or RunStylePage. A page reports its outcome through
 * mShownPage: if that differs from mRequestedPage, another page follows from the other file
 * buffer. At the end the screens, files and picture go in that order, ApplyEquipment requests new
 * player data if needed, and mData is copied back to the mission record.
 */
#include "game/item/CCustomize.h"

#include <cstring>

#include "game/core/CGameW.h"
#include "game/core/CLoadCtrl.h"
#include "game/core/GameFileId.h"
#include "game/player/CPlayer.h"
#include "game/player/CPlayerWeapon.h"
#include "game/core/CSystemData.h"
#include "game/player/SPlayerDataRequest.h"
#include "game/ui/hud/CUIDCockpit00.h"
#include "game/ui/shop/CUIDCustom.h"
#include "game/ui/status/CUIDKesrinWeapon.h"
#include "game/ui/popup/CUIDSmorkBg.h"
#include "game/core/GameTables.h"
#include "win32/WinDebugLog.h"
#include "high/screen/CFadeControl.h"
#include "high/text/CMessageMgr.h"
#include "low/GraphCVram.h"
#include "low/GraphTim2.h"
#include "low/KernelAssert.h"
#include "low/LittleEndian.h"

namespace {

constexpr const char* kSource = "game/CCustomize";

struct SPage {
  int16_t file[2];     // character type 0, other types
  int16_t second;      // the index's smoke background file, else -1
  int8_t message[2];   // message text item by character type, -1 none
  int16_t releaseTo;   // the message ids 20000..releaseTo are released on closing, -1 none
  uint8_t cockpit;     // 0 none, 1 both gauge parts, 2 the second only
};
// Rows are indexed by page number, so their order must match the page enum. For example, page 4
// for a character type other than 0 reads file 6210, registers text item 6, releases ids
// 20000..20199 on closing and shows only the second cockpit part.
constexpr SPage kPage[CUSTOMIZE_LEAVE] = {
    {{600, 600}, 820, {10, 10}, 20099, 0},
    {{300, 6500}, -1, {-1, -1}, -1, 0},
    {{620, 6200}, -1, {17, 16}, 20100, 0},
    {{822, 822}, -1, {14, 14}, 20999, 1},
    {{700, 6210}, -1, {6, 6}, 20199, 2},
    {{3000, 6400}, -1, {14, 14}, 20100, 2},
};
constexpr int kMessageFirst = 20000;
constexpr int kSmokeFront = 3;
constexpr int kCockpitFileType = 3;
constexpr int kPictureItem = 1;
constexpr int kFadeInFrames = 12;
constexpr int kFadeOutFrames = 24;
constexpr uint32_t kBlack = 0x80000000;

// The shop's picture file, from the tables file; fileNo -1 when it gives none.
SFileDesc gPictureDesc{0, -1};
bool gNoPictureLogged = false;

int CharType() { return gSystemData.GetU8(SYSTEM_DATA_CHARACTER); }
// Column of the per-type arrays in kPage: every type other than 0 shares column 1.
int ByType() { return CharType() == 0 ? 0 : 1; }

// A page's texts lie in its file: they are released before the file is.
void ReleasePageMessages(int page) {
  if (kPage[page].releaseTo >= 0) gMessageMgr.ReleaseRange(kMessageFirst, kPage[page].releaseTo);
}

// A missing record counts as settled, so an unused slot does not hold up the waits in RunPage and
// in state 10.
bool Settled(const SLoadOne* record) {
  return record == nullptr || record->state == LD_STATE_FREE || record->state == LD_STATE_LOADED;
}

}  // namespace

// Accepts exactly two words, "picture" and a file description. The result is stored only after the
// whole line has parsed, so a bad line leaves the earlier setting in place.
bool CustomizeTableParseLine(const GameTablesLine& line) {
  SFileDesc desc{};
  if (line.Count() != 2 || std::strcmp(line.Word(0), "picture") != 0 || !line.Desc(1, &desc)) return false;
  gPictureDesc = desc;
  return true;
}

// Clears the logged flag as well, so tables that still give no picture are reported once more.
void CustomizeTableReset() {
  gPictureDesc = SFileDesc{0, -1};
  gNoPictureLogged = false;
}

// The tables are read first because gPictureDesc is filled by their parsing. The language argument
// is ignored: each language gets the same file. A null result makes LoadTexture finish without a
// picture, and Update then goes straight to the closing states.
const SFileDesc* CustomizePictureDesc(int) {
  GameTablesRead();
  if (gPictureDesc.fileNo >= 0) return &gPictureDesc;
  if (!gNoPictureLogged) {
    gNoPictureLogged = true;
    WinDebugLog("data2/gametables.txt [customize] gives no picture file: the customize shop closes at once");
  }
  return nullptr;
}

void CCustomize::Start(int page, uint8_t preload) {
  mState = 0;
  mSubState = 0;
  mStartPage = page;
  mRequestedPage = page;
  // The index opens with its cursor on the first page entry; state 5 later moves it to the page
  // last chosen.
  mCursorPage = 1;
  mPreload = preload;
  // The style page explains itself on its first visit, as the help pages do while the help switch
  // is on; once it has been shown, no later shop of the run shows it again.
  mStyleVariant = gSystemData.mStyleExplained == 0 && gSystemData.GetU8(SYSTEM_DATA_HELP) == 1 ? 1 : 0;
  // Fills the current buffer now, which is why state 3 skips its own load when preloading is on.
  if (preload != 0) LoadPageFiles(page, false, false);
}

// Results 1 and 2 stay on the page, 3 steps back and 4 steps forward, wrapping within pages 1..5:
// result 3 on page 1 gives 5, and result 4 on page 5 gives 1. The index and the leave value map to
// themselves. Other input asserts and keeps the page.
int32_t CCustomize::NextPage(int32_t result) const {
  const int32_t page = mRequestedPage;
  if (page == CUSTOMIZE_INDEX || page == CUSTOMIZE_LEAVE) return page;
  if (page >= CUSTOMIZE_STYLE && page <= CUSTOMIZE_GUN) {
    switch (result) {
      case 1:
      case 2: return page;
      case 3: return page == CUSTOMIZE_STYLE ? CUSTOMIZE_GUN : page - 1;
      case 4: return page == CUSTOMIZE_GUN ? CUSTOMIZE_STYLE : page + 1;
      default: break;
    }
  }
  KernelAssert(false, "false", kSource, __LINE__);
  return page;
}

bool CCustomize::LoadPageFiles(int32_t page, bool releaseOnly, bool otherBuffer) {
  if (page < 0 || page >= CUSTOMIZE_LEAVE) return false;
  SLoadOne** slot = mpPage[otherBuffer ? mBuffer ^ 1 : mBuffer];
  // Only the index has a second file, so slot 1 is touched for that page alone.
  const int count = kPage[page].second >= 0 ? 2 : 1;
  for (int i = 0; i < count; ++i) {
    // The old records are released before the new loads reuse their slots; clearing the pointer
    // keeps state 13 from releasing a record twice.
    if (slot[i] != nullptr) gLoadCtrl.ReleaseLoadOne(slot[i]);
    slot[i] = nullptr;
  }
  if (releaseOnly) return true;
  slot[0] = gLoadCtrl.LoadFileById(kPage[page].file[ByType()], 0, LANGUAGE_CURRENT);
  if (slot[0] == nullptr) return false;
  if (count == 2) {
    slot[1] = gLoadCtrl.LoadFileById(kPage[page].second, 0, LANGUAGE_CURRENT);
    // The first file stays in its slot when the second cannot be started; state 13 releases it.
    if (slot[1] == nullptr) return false;
  }
  return true;
}

// Called each frame in state 1 until it returns true. True means only that the attempt is over;
// whether there is a picture is told by mpPicture, which state 1 tests next. False means the file
// is still being read.
bool CCustomize::LoadTexture() {
  if (mpPictureFile == nullptr) {
    mpPictureFile = gLoadCtrl.LoadGeneral(CustomizePictureDesc(LANGUAGE_CURRENT), 0, nullptr);
    if (mpPictureFile == nullptr) return true;  // no picture: the upload below fails
  }
  if (mpPictureFile->state != LD_STATE_LOADED) return false;
  uint32_t size = 0;
  void* item = mpPictureFile->GetChunk(kPictureItem, &size);
  mpPicture = item != nullptr ? Tim2LoadTexture(item, size) : nullptr;
  // The file record is given back whether or not its item yielded a texture.
  gLoadCtrl.ReleaseLoadOne(mpPictureFile);
  mpPictureFile = nullptr;
  return true;
}

bool CCustomize::PageRecordsSettled(int buffer) const { return Settled(mpPage[buffer][0]) && Settled(mpPage[buffer][1]); }

// Copes with a partly opened page, and a second call does nothing because the pointers are
// cleared. State 10 relies on that cleared mpScreen to tell that ClosePage has already released
// the texts.
void CCustomize::RemoveScreens() {
  if (mpScreen != nullptr) mpScreen->RequestKill();
  if (mpSmoke != nullptr) mpSmoke->RequestKill();
  if (mpCockpit != nullptr) mpCockpit->RequestKill();
  mpScreen = nullptr;
  mpSmoke = nullptr;
  mpCockpit = nullptr;
}

void CCustomize::Update() {
  switch (mState) {
    case 0:
      mData.CopyInFromGameW();
      mState = 1;
      break;
    case 1:
      if (!LoadTexture()) break;
      mState = mpPicture != nullptr ? 2 : 10;
      break;
    case 2:
      // Making both pages equal is the starting assumption that the page leads nowhere; state 5
      // compares them to see whether another page was chosen.
      mShownPage = mRequestedPage;
      mState = 3;
      break;
    case 3:
      if (!gLoadCtrl.IsAllIdle()) break;
      // With preloading the files are already in this buffer, put there by Start or by state 6
      // before the buffers were swapped.
      if (mPreload == 0 && !LoadPageFiles(mRequestedPage, false, false)) {
        KernelAssert(false, "false", kSource, __LINE__);
        mState = 10;
        break;
      }
      mSubState = 0;
      mState = 4;
      break;
    case 4:
    // State 4 runs the page and state 7 closes it; RunPage itself turns state 7 into the closing
    // sub-states.
    case 7:
      RunPage();
      break;
    case 5:
      // Decides what follows while the old page is still on screen. Choosing page 3 on the index
      // gives shown 3 against requested 0, so page 3 is next. Leaving page 3 without another
      // choice finds both at 3, so the index is next. Both at 0 means the index was left, and the
      // shop closes. A page started alone closes in each case.
      if (mStartPage == CUSTOMIZE_INDEX) {
        if (mShownPage != mRequestedPage) {
          if (mShownPage != CUSTOMIZE_INDEX) mCursorPage = mShownPage;
          mState = 6;
        } else if (mRequestedPage != CUSTOMIZE_INDEX) {
          mShownPage = CUSTOMIZE_INDEX;
          mState = 6;
        } else {
          mState = 7;
        }
      } else {
        mState = 7;
      }
      break;
    case 6:
      if (!gLoadCtrl.IsAllIdle()) break;
      // The next page goes into the other buffer because the current one still feeds the open
      // screen. On failure the page is still open when state 10 is reached, so its texts are
      // released there.
      if (mPreload != 0 && !LoadPageFiles(mShownPage, false, true)) {
        KernelAssert(false, "false", kSource, __LINE__);
        mState = 10;
        break;
      }
      mState = 7;
      break;
    case 8:
      // ClosePage has run by now and mRequestedPage still names the closed page, so it can move on
      // to the next one.
      if (mStartPage == CUSTOMIZE_INDEX && mShownPage != mRequestedPage) {
        mRequestedPage = mShownPage;
        mState = 9;
      } else if (mStartPage == CUSTOMIZE_INDEX && mRequestedPage != CUSTOMIZE_INDEX) {
        mRequestedPage = CUSTOMIZE_INDEX;
        mState = 9;
      } else {
        mState = 10;
      }
      break;
    case 9:
      // The closed page's buffer was emptied by ClosePage; the other one holds the preloaded page,
      // if preloading is on.
      mBuffer ^= 1;
      mState = 2;
      break;
    case 10:
      // Waits until no record is still loading, since state 13 releases them all.
      if (!PageRecordsSettled(0) || !PageRecordsSettled(1)) break;
      // A page ended without closing it (the next page's file could not be loaded) still has its
      // texts registered.
      if (mpScreen != nullptr) ReleasePageMessages(mRequestedPage);
      RemoveScreens();
      mState = 11;
      break;
    case 11:
    // Counts idle frames: the files and the picture are released three updates after the screens
    // were asked to end.
    case 12:
      ++mState;
      break;
    case 13:
      for (auto& buffer : mpPage) {
        for (SLoadOne*& record : buffer) {
          if (record != nullptr && !gLoadCtrl.ReleaseLoadOne(record)) KernelAssert(false, "false", kSource, __LINE__);
          record = nullptr;
        }
      }
      if (mpPicture != nullptr) gVram.Free(mpPicture);
      mpPicture = nullptr;
      mState = 14;
      break;
    case 14:
      // ApplyEquipment must come before the copy out. It compares mData with the mission record,
      // and after the copy the two would agree and no reload would be requested.
      mState = ApplyEquipment() ? 15 : CUSTOMIZE_END;
      mData.CopyOutToGameW();
      break;
    case 15:
      // WeaponLoad is called again each frame until it reports completion; the shop ends only when
      // the loader is idle too.
      if (mLoadSE.WeaponLoad() && gLoadCtrl.IsAllIdle()) mState = CUSTOMIZE_END;
      break;
    default:
      break;
  }
}

// Sub-states of a page: 0 open, 1 fade in, 2 run, 10 start closing, 11 fade out.
// Registers the page's messages and makes its screens; a screen that cannot be made closes the page.
bool CCustomize::OpenPage() {
  const int page = mRequestedPage;
  SLoadOne* file = mpPage[mBuffer][0];
  const int message = kPage[page].message[ByType()];
  // The texts are registered before the screens are created below.
  if (message >= 0 && file != nullptr) {
    uint32_t size = 0;
    void* text = file->GetChunk(message, &size);
    if (text == nullptr || !gMessageMgr.Entry(static_cast<char*>(text), size)) KernelAssert(false, "false", kSource, __LINE__);
  }
  CCustomizeData* data = &mData;
  switch (page) {
    case CUSTOMIZE_INDEX: {
      mpSmoke = CUIDSmorkBg::Create(mpPage[mBuffer][1], kSmokeFront);
      CUIDCustomIndex* index = CUIDCustomIndex::Create(file, mCursorPage);
      // A page whose file the installation lacks is greyed on the index, never opened.
      for (int entry = CUSTOMIZE_STYLE; index != nullptr && entry < CUSTOMIZE_LEAVE; ++entry) {
        if (!HasFileById(kPage[entry].file[ByType()], LANGUAGE_CURRENT)) {
          // The bit number is the page number: a missing file for page 5 sets bit 5, value 32.
          index->mMissing = static_cast<uint16_t>(index->mMissing | 1u << entry);
        }
      }
      mpScreen = index;
      break;
    }
    case CUSTOMIZE_STYLE:
      if (CharType() == 0) {
        mpScreen = CUIDStyleSelect::Create(file, data, mStyleVariant);
        // The explanation counts as seen only if its screen was really made. The variant is
        // cleared below, so a return to this page in the same shop gets the plain form.
        if (mpScreen != nullptr && mStyleVariant != 0) gSystemData.mStyleExplained = 1;
        mStyleVariant = 0;
      } else {
        mpScreen = CUIDStyleSelectV::Create(file, data);
      }
      break;
    case CUSTOMIZE_WEAPON:
      if (CharType() == 0) mpScreen = CUIDCustomWeapon::Create(file, data);
      else mpScreen = CUIDKesrinWeapon::Create(file, data);
      break;
    case CUSTOMIZE_ITEM: mpScreen = CUIDCustomItem::Create(file, mpPicture, data); break;
    case CUSTOMIZE_SKILL: mpScreen = CUIDCustomSkill::Create(file, data); break;
    case CUSTOMIZE_GUN:
      if (CharType() == 0) mpScreen = CUIDCustomGun::Create(file, data);
      else mpScreen = CUIDCustomGunV::Create(file, data);
      break;
    default: break;
  }
  if (kPage[page].cockpit != 0) {
    mpCockpit = CUIDCockpit00::Create(gLoadCtrl.GetLoadOne(LD_KIND_STAY, kCockpitFileType), data);
  }
  // Every part the page calls for must exist, because RunPage uses mpScreen and mpCockpit without
  // testing them.
  const bool opened = mpScreen != nullptr && (page != CUSTOMIZE_INDEX || mpSmoke != nullptr) &&
                      (kPage[page].cockpit == 0 || mpCockpit != nullptr);
  if (!opened) {
    // What was made is removed by the closing steps.
    KernelAssert(false, "false", kSource, __LINE__);
    // Enters the closing path directly, so the caller must return at once without setting its own
    // next sub-state.
    mState = 7;
    mSubState = 10;
  }
  return opened;
}

// Relies on mRequestedPage still naming the open page. The texts go first, then the screens, then
// the file both draw on. Only the current buffer is released, which leaves a preloaded next page
// alone.
void CCustomize::ClosePage() {
  const int page = mRequestedPage;
  ReleasePageMessages(page);
  RemoveScreens();
  LoadPageFiles(page, true, false);
  mSubState = 0;
  mState = 8;
}

// Uses the same sub-state numbers as RunPage but times its fades with mCounter: 12 updates in and
// 24 out.
void CCustomize::RunStylePage() {
  switch (mSubState) {
    case 0:
      if (!PageRecordsSettled(mBuffer)) return;
      if (!OpenPage()) return;
      gFadeControl.FadeIn(kBlack, kFadeInFrames);
      mCounter = kFadeInFrames;
      mSubState = 1;
      return;
    case 1:
      if (--mCounter > 0) return;
      gFadeControl.Reset();
      mSubState = 2;
      return;
    case 2:
      if (mpScreen->mResult != 1) return;
      // Here the screen's choice, not its result, is the code passed to NextPage; the result only
      // says that the screen has finished.
      mShownPage = NextPage(mpScreen->mChoice);
      mState = 5;
      return;
    case 10:
      gFadeControl.FadeOut(kBlack, kFadeOutFrames);
      mCounter = kFadeOutFrames;
      mSubState = 11;
      return;
    case 11:
      if (--mCounter > 0) return;
      ClosePage();
      return;
    default: return;
  }
}

void CCustomize::RunPage() {
  // Sub-states 10 and 11 are left alone so that a fade-out already under way is not restarted
  // every frame.
  if (mState == 7 && mSubState < 10) mSubState = 10;
  if (mRequestedPage == CUSTOMIZE_STYLE) {
    RunStylePage();
    return;
  }
  // The weapon page of the other character types fades in only after its screen reports that it
  // has opened; until then the fade colour is set to black.
  const bool lateFade = mRequestedPage == CUSTOMIZE_WEAPON && CharType() != 0;
  switch (mSubState) {
    case 0:
      if (!PageRecordsSettled(mBuffer)) return;
      if (!OpenPage()) return;
      if (lateFade) gFadeControl.SetColor(kBlack, 0);
      else gFadeControl.FadeIn(kBlack, kFadeInFrames);
      mSubState = 1;
      return;
    case 1:
      if (lateFade) {
        if (!mpScreen->IsOpened()) return;
        gFadeControl.FadeIn(kBlack, kFadeInFrames);
        mSubState = 2;
        return;
      }
      [[fallthrough]];
    case 2: {
      if (!gFadeControl.IsEnd()) return;
      const uint8_t cockpit = kPage[mRequestedPage].cockpit;
      // The orbs are shown for both cockpit values, the gauges for value 1 only.
      if (cockpit != 0) {
        if (mpCockpit->mStep[0] < 1) return;  // still setting up
        if (cockpit == 1) mpCockpit->mGaugesShown = 1;
        mpCockpit->mOrbsShown = 1;
      }
      if (mRequestedPage == CUSTOMIZE_INDEX && !mpScreen->IsOpened()) return;
      gFadeControl.Reset();
      mSubState = 3;
      return;
    }
    case 3: {
      const int32_t result = mpScreen->mResult;
      if (result == 0) return;
      if (mRequestedPage == CUSTOMIZE_INDEX) {
        // Leaving is recorded as the index itself, which equals mRequestedPage and so reads as the
        // end of the shop in state 5.
        if (result == 1) mShownPage = mpScreen->mChoice == CUSTOMIZE_LEAVE ? CUSTOMIZE_INDEX : mpScreen->mChoice;
      } else if (result == 3 || result == 4) {
        mShownPage = NextPage(result);
      }
      mState = 5;
      return;
    }
    case 10:
      gFadeControl.FadeOut(kBlack, kFadeOutFrames);
      mSubState = 11;
      return;
    case 11:
      if (!gFadeControl.IsEnd()) return;
      ClosePage();
      return;
    default: return;
  }
}

// Only the four weapon ids and the style are compared; a change to items or skills alone returns
// false, and Update ends without state 15. A weapon change releases and requests the player's
// data. The style and sound requests follow for either kind of change.
bool CCustomize::ApplyEquipment() {
  const CGameW* gameW = GameGetMissionData();
  if (gameW == nullptr) return false;
  // The mission's stored record still holds the equipment from before the shop.
  const SPlayerStatus& record = mData.mStatus;
  bool weaponChanged = false;
  for (int i = 0; i < 4; ++i) weaponChanged |= record.weaponId[i] != gameW->mEquip[EQUIP_OFS_WEAPON_ID + i];
  if (weaponChanged) {
    // The old player, motion, form and weapon data are released before the new set is requested.
    gLoadCtrl.PlayerRelease(0, 0);
    for (int i = 0; i < LD_WEAPONS_PER_PLAYER; ++i) {
      gLoadCtrl.PlayerMotionRelease(0, i);
      gLoadCtrl.PlayerFormRelease(0, i);
      gLoadCtrl.WeaponRelease(0, i);
    }
    RequestPlayerData(0, &record);
  }
  if (!weaponChanged && record.style == ReadI32LE(gameW->mEquip + EQUIP_OFS_STYLE)) return false;
  RequestStyleData(0, &record);
  // The sound banks read the stored record: bring it up to the screens' changes first.
  CopyEquipSet(mData.mEquip, &record);
  mLoadSE.WeaponReq(mData.mEquip);
  return true;
}
