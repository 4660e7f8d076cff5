/*
 * Runs a display-only weapons screen as a step machine advanced once a frame: set-up, waiting,
 * input, page change, closing. The steps do not ask for the picture and weapon model files
 * themselves. They raise request flags, and three small loaders, one for the page picture and two
 * for the weapon models, run later in the same Move and clear the flags when their work is done.
 * IsReady joins the two sides: input, the fade-in and closing wait until the loaders are at rest.
 * A failure in set-up or loading ends the screen with the "back" result.
 */
#include "game/ui/status/CUIDStatusWeapon.h"

#include <cmath>

#include "game/core/CLoadCtrl.h"
#include "game/core/GameFileId.h"
#include "game/player/CCustomizeData.h"
#include "game/player/CPlayer.h"
#include "game/ui/UIDCommon.h"
#include "game/ui/status/UIDStatusCommon.h"
#include "high/model/CModel.h"
#include "high/screen/CFadeControl.h"
#include "high/text/CMessage.h"
#include "high/work/CWorkTrans.h"
#include "low/CPad.h"
#include "low/GraphEnv.h"
#include "low/KernelAssert.h"

namespace {

constexpr char kSource[] = "game/CUIDStatusWeapon";
constexpr int kFrontLevel[CUIDStatusWeapon::kLayouts] = {4, 3, 0, 1, 1, 1, 2};
constexpr int kAnyJoints = 0xFF;
constexpr int kStyleLayout = 3;
enum { PAGE_GUNS = 0, PAGE_MELEE = 1 };
// The weapon numbers of each page: guns 5..9, melee weapons 0..4.
constexpr int kFirstWeapon[2] = {5, 0};
constexpr int kPageWeapons = 5;
constexpr int kPictureFile[2] = {6003, 6002};
// Indexed by weapon number: 0 gives 6033, 5 gives 6027, 10 gives 6032. Number 10 is on neither
// page's list of five, yet the model slots accept it.
constexpr int kModelFile[CUIDStatusWeapon::kWeaponModels] = {6033, 6034, 6035, 6036, 6037, 6027,
                                                             6028, 6029, 6030, 6031, 6032};
constexpr int kAlternativeFirstModel = 6038;
constexpr uint32_t kStyleColour[6] = {0x803142B0, 0x807C3D2F, 0x801E4A58, 0x80419A40, 0x80C040C0, 0x802060E0};
// Part numbers in the names layout, by style and page. The melee part is the gun part plus ten:
// style 2 uses part 1 for guns and part 11 for melee.
constexpr int kStyleNamePart[6][2] = {{2, 12}, {3, 13}, {1, 11}, {4, 14}, {5, 15}, {6, 16}};
constexpr int kStyles = 6;
// Styles 4 and 5 have a name part but no level, gauge or experience line, so code that reads
// levels tests against this bound and not against kStyles.
constexpr int kFirstStyleWithoutLevels = 4;
constexpr int kStyleParts = 20;
constexpr int kMarkers = 10;
constexpr uint32_t kEquippedColour = 0x8040C0C0;
constexpr uint32_t kBlack = 0x80000000;
constexpr int32_t kFadeDepth = 0xFFFFFF;
constexpr int kPageFadeFrames = 8;
constexpr int kPageSound = 12;
constexpr int kWeaponTab = 2;
constexpr uint16_t kPadL2 = 0x0001;
constexpr uint16_t kPadR2 = 0x0002;
constexpr uint16_t kPadL1 = 0x0004;
constexpr uint16_t kPadR1 = 0x0008;
constexpr int kGuideMessage = 12552;
constexpr int kStyleLine[3] = {12540, 12542, 12541};
constexpr int kStyleLineX[2] = {400, 176};
constexpr int kStyleLineY = 178;
constexpr float kOtherModelX[2] = {-78.0f, 78.0f};
constexpr float kOtherModelY = -156.0f;

enum : uint8_t { STEP_SETUP, STEP_WAIT, STEP_INPUT, STEP_PAGE, STEP_CLOSING, STEP_DONE };

// FREE ends a wait just as LOADED does, so a record that went back to FREE does not hold its
// loader in state 5; the result of SetModel then decides. A null record is never settled.
bool IsSettled(const SLoadOne* record) {
  return record != nullptr && (record->state == LD_STATE_FREE || record->state == LD_STATE_LOADED);
}

}  // namespace

int CUIDStatusWeapon::ModelFile(int weapon, bool alternative) {
  if (weapon < 0 || weapon >= kWeaponModels) return -1;
  return weapon == 0 && alternative ? kAlternativeFirstModel : kModelFile[weapon];
}

CUIDStatusWeapon* CUIDStatusWeapon::Create(SLoadOne* file, CCustomizeData* custom) {
  CWorkPull pull;
  CUIDStatusWeapon* screen = pull.Start<CUIDStatusWeapon>(UID_WORK_LIST, file, custom);
  if (screen == nullptr) return nullptr;
  // The bones pulled here are the ones SetUp attaches to the style layout, so the caller gets a
  // screen only when End() succeeds.
  pull.UseBoneFrames(&screen->mBoneFrames);
  pull.AllocBones(screen->mBones, kBones);
  return pull.End() ? screen : nullptr;
}

bool CUIDStatusWeapon::IsEquipped(int page, int weapon) const {
  const uint8_t slot = CCustomizeData::GetWeaponSlot(weapon);
  // Weapon slot bytes use 255 for an empty slot. Without this test a weapon that has no slot
  // number would match an empty hand and be marked as equipped.
  if (slot == 255) return false;
  const uint8_t* held = mpCustom->mStatus.weaponId;
  return page == PAGE_GUNS ? held[2] == slot || held[3] == slot : held[0] == slot || held[1] == slot;
}

bool CUIDStatusWeapon::SetUp() {
  for (int page = 0; page < 2; ++page) {
    mOwned[page] = 0;
    for (int i = 0; i < kPageWeapons; ++i) {
      const uint8_t item = CCustomizeData::GetWeaponItemId(kFirstWeapon[page] + i);
      // Item number 0 is counted by the red orbs and 255 counts as not owned; other numbers ask
      // for the item count. Owning melee weapons 0 and 3 gives mOwned[1] = 1 | 8 = 9.
      const int count = item == 0 ? mpCustom->mRedOrb : item == 255 ? 0 : mpCustom->GetItemNum(item);
      if (count != 0) mOwned[page] = static_cast<uint16_t>(mOwned[page] | 1u << i);
    }
  }
  for (int i = 0; i < kLayouts; ++i) {
    CUIDLayout& layout = mLayout[i];
    layout.ResetRoot();
    layout.mDraw.SetTexMode(DRAW_TEX_PACKAGE);
    // The style layout alone passes a real bone count, because its bones go into mBones, which has
    // room for exactly kBones.
    if (!layout.SetModel(mpFile, 2 * i, 2 * i + 1, i == kStyleLayout ? kBones : kAnyJoints)) return false;
    if (i == kStyleLayout) layout.mDraw.AttachMotion(nullptr, mBones);
    layout.SetFrontLevel(kFrontLevel[i]);
  }
  // Fetches the models of layouts 1 to 6, so it has to follow the loop that sets them. The gun
  // page matches the initial values of mPage and mShownPage.
  UpdatePieces(PAGE_GUNS);
  Vu0UnitMatrix(&mSlotMatrix);
  mPictureRequest = 1;
  mSlot[0].request = 1;
  mSlot[1].request = 1;
  return true;
}

void CUIDStatusWeapon::Fail(int line) {
  // Stopped and undrawn with "back": the menu reads it and removes the page.
  KernelAssert(false, "false", kSource, line);
  mFailed = 1;
  mPageResult = 2;
  mResult = 2;
  mStep[0] = STEP_DONE;
}

// A loader is at rest in state 0. The picture must also be loaded, while a model slot only needs
// its request cleared: an empty weapon slot clears it without showing a model, and the page must
// still become ready.
bool CUIDStatusWeapon::IsReady() const {
  if (mPictureState != 0 || mPictureLoaded == 0) return false;
  for (const SModelSlot& slot : mSlot) {
    if (slot.state != 0 || slot.request != 0) return false;
  }
  return true;
}

void CUIDStatusWeapon::Move() {
  if (mFailed != 0) return;
  switch (mStep[0]) {
    case STEP_SETUP:
      if (mpCustom == nullptr || !SetUp()) {
        Fail(__LINE__);
        return;
      }
      mStep[0] = STEP_WAIT;
      [[fallthrough]];
    case STEP_WAIT:
      if (IsReady()) mStep[0] = STEP_INPUT;
      break;
    case STEP_INPUT:
      MoveInput();
      break;
    case STEP_PAGE:
      MovePageChange();
      break;
    case STEP_CLOSING:
      // mResult is written only here and in Fail. The menu therefore sees a result once no load is
      // under way.
      if (IsReady()) {
        mResult = mPageResult;
        mStep[0] = STEP_DONE;
      }
      break;
    case STEP_DONE:
      break;
    default:
      KernelAssert(false, "false", kSource, __LINE__);
      break;
  }
  // The loaders run after the step, so a request raised in this Move is taken up in the same
  // frame. The first failure skips the remaining loaders and the draw request.
  if (!MovePicture() || !MoveSlot(0) || !MoveSlot(1)) {
    Fail(__LINE__);
    return;
  }
  DrawTexts();
  PulseMarkers();
  CWorkTrans::RequestDraw(this);
}

void CUIDStatusWeapon::MoveInput() {
  const uint16_t pressed = CPad::GetTrgWithStick(0);
  // Nothing can be chosen here, so decide closes the page just as cancel does. The order of the
  // tests settles simultaneous presses: cancel with R1 closes, and L2 with R2 gives 3, the
  // previous tab.
  if (UidIsDecide(pressed) || UidIsCancel(pressed)) {
    mPageResult = 2;
    UidPlaySe(UID_SE_CANCEL);
    mStep[0] = STEP_CLOSING;
  } else if ((pressed & kPadL1) != 0 && mPage == PAGE_MELEE) {
    // Only mPage changes now. mShownPage follows once the fade-out has ended, so the text stays in
    // the old page's place until then.
    mPage = PAGE_GUNS;
    UidPlaySe(kPageSound);
    mStep[0] = STEP_PAGE;
    mPhase = 0;
  } else if ((pressed & kPadR1) != 0 && mPage == PAGE_GUNS) {
    mPage = PAGE_MELEE;
    UidPlaySe(kPageSound);
    mStep[0] = STEP_PAGE;
    mPhase = 0;
  } else if (mpCustom->mDirectTab != kWeaponTab && (pressed & (kPadL2 | kPadR2)) != 0) {
    mPageResult = (pressed & kPadL2) != 0 ? 3 : 4;
    UidPlaySe(UID_SE_CANCEL);
    mStep[0] = STEP_CLOSING;
  }
}

// Phases: 0 starts the fade-out, 1 waits for its end and requests the new files, 2 waits for the
// loaders and starts the fade-in, 3 waits for that and returns to input. Buttons are not read
// meanwhile, so mPage cannot change under a running load.
void CUIDStatusWeapon::MovePageChange() {
  switch (mPhase) {
    case 0:
      gFadeControl.FadeOutEx(kBlack, kPageFadeFrames, kFadeDepth);
      mPhase = 1;
      return;
    case 1:
      if (gFadeControl.IsEnd() == 0) return;
      mPictureRequest = 1;
      mSlot[0].request = 1;
      mSlot[1].request = 1;
      mShownPage = mPage;
      mPhase = 2;
      return;
    case 2:
      if (!IsReady()) return;
      gFadeControl.FadeInEx(kBlack, kPageFadeFrames, kFadeDepth);
      // The layout pieces switch only after the new picture and models are in place, so the whole
      // page appears together in the fade-in.
      UpdatePieces(mShownPage);
      mPhase = 3;
      return;
    case 3:
      if (gFadeControl.IsEnd() == 0) return;
      gFadeControl.SetColorEx(0, 1, kFadeDepth);
      mStep[0] = STEP_INPUT;
      mPhase = 0;
      return;
    default:
      KernelAssert(false, "false", kSource, __LINE__);
      return;
  }
}

// Picture loader: 0 idle, 1 to 3 retire the old picture, 4 asks for the file, 5 waits and builds
// the model. Returns false only when the page cannot go on.
bool CUIDStatusWeapon::MovePicture() {
  switch (mPictureState) {
    case 0:
      if (mPictureRequest == 0) break;
      mPicturePage = mPage;
      if (mPictureLoaded != 0) {
        // Draw skips the picture from this frame on, while its model is released only three Moves
        // later, in state 3. A first load has nothing to retire and goes straight to 4.
        mPictureLoaded = 0;
        mPictureState = 1;
      } else {
        mPictureState = 4;
      }
      break;
    case 1:
    case 2:
      ++mPictureState;
      break;
    case 3:
      mPicture.Release();
      mPictureState = 4;
      [[fallthrough]];
    case 4:
      // The old record is given back before the next is asked for. If no record is free the
      // pointer stays null, the state stays 4 and the request is repeated next frame.
      if (mpPictureFile != nullptr) gLoadCtrl.ReleaseLoadOne(mpPictureFile);
      mpPictureFile = nullptr;
      if (!UidRequestFile(kPictureFile[mPicturePage], &mpPictureFile)) return false;
      if (mpPictureFile != nullptr) mPictureState = 5;
      break;
    case 5: {
      if (!IsSettled(mpPictureFile)) break;
      mPicture.ResetRoot();
      mPicture.mDraw.SetTexMode(DRAW_TEX_OWN);
      if (!mPicture.SetModel(mpPictureFile, 0, 1, kAnyJoints)) return false;
      mPicture.SetFrontLevel(0);
      CModel* model = mPicture.GetModel();
      for (int i = 0; i < kPageWeapons; ++i) {
        const int weapon = kFirstWeapon[mPicturePage] + i;
        // Bit i of mOwned and part i of the picture stand for the same weapon, kFirstWeapon + i.
        // Equipped weapons get their own tint here; weapons not owned are hidden.
        if ((mOwned[mPicturePage] >> i & 1) != 0) {
          model->ShowPart(i);
          model->SetPartColor(i, IsEquipped(mPicturePage, weapon) ? kEquippedColour : UID_GREY_NEUTRAL);
        } else {
          model->HidePart(i);
        }
      }
      mPictureLoaded = 1;
      mPictureRequest = 0;
      mPictureState = 0;
      break;
    }
    default:
      KernelAssert(false, "false", kSource, __LINE__);
      break;
  }
  return true;
}

// The same state sequence as MovePicture, for one weapon model. Index 0 shows the weapon in hand
// and index 1 the page's other one: with gunSlot 3, index 0 reads weapon slot 3 and index 1 slot
// 2.
bool CUIDStatusWeapon::MoveSlot(int index) {
  SModelSlot& slot = mSlot[index];
  const SPlayerStatus& status = mpCustom->mStatus;
  switch (slot.state) {
    case 0: {
      if (slot.request == 0) break;
      int weaponSlot;
      if (mPage == PAGE_MELEE) {
        const int active = status.meleeSlot == 1 ? 1 : 0;
        weaponSlot = index == 0 ? active : 1 - active;
      } else {
        const int active = status.gunSlot == 3 ? 3 : 2;
        weaponSlot = index == 0 ? active : (active == 2 ? 3 : 2);
      }
      slot.weaponSlot = static_cast<uint8_t>(weaponSlot);
      const uint8_t held = status.weaponId[weaponSlot];
      const int32_t weapon = held == 255 ? -1 : CCustomizeData::GetSlotWeapon(static_cast<int8_t>(held));
      // A weapon without a model file shows nothing.
      slot.weapon = ModelFile(weapon, false) >= 0 ? static_cast<uint8_t>(weapon) : 255;
      if (slot.shown != 0) {
        slot.shown = 0;
        slot.state = 1;
      } else {
        slot.state = 4;
      }
      break;
    }
    case 1:
    case 2:
      ++slot.state;
      break;
    case 3:
      slot.layout.Release();
      slot.state = 4;
      [[fallthrough]];
    case 4:
      if (slot.file != nullptr) gLoadCtrl.ReleaseLoadOne(slot.file);
      slot.file = nullptr;
      // An empty slot ends here, after the previous model and file are gone. Clearing the request
      // lets IsReady pass with nothing shown.
      if (slot.weapon == 255) {
        slot.request = 0;
        slot.state = 0;
        break;
      }
      if (!UidRequestFile(ModelFile(slot.weapon, status.costumeExtra == 1), &slot.file)) return false;
      if (slot.file != nullptr) slot.state = 5;
      break;
    case 5:
      if (!IsSettled(slot.file)) break;
      slot.layout.ResetRoot();
      slot.layout.mDraw.SetTexMode(DRAW_TEX_OWN);
      if (!slot.layout.SetModel(slot.file, 0, 1, kAnyJoints)) return false;
      slot.layout.SetFrontLevel(1);
      // Only the second model has a placement matrix: x is -78 on the gun page and 78 on the melee
      // page, y is -156 on both.
      if (index == 1) {
        Vu0UnitMatrix(&mSlotMatrix);
        mSlotMatrix.m[3][0] = kOtherModelX[mPage];
        mSlotMatrix.m[3][1] = kOtherModelY;
      }
      slot.shown = 1;
      slot.request = 0;
      slot.state = 0;
      break;
    default:
      KernelAssert(false, "false", kSource, __LINE__);
      break;
  }
  return true;
}

// Sets each switchable part for the given page, shown or hidden, so nothing is left over from the
// page before.
void CUIDStatusWeapon::UpdatePieces(int page) {
  const SPlayerStatus& status = mpCustom->mStatus;
  CModel* tabs = mLayout[1].GetModel();
  CModel* frame = mLayout[2].GetModel();
  CModel* corner = mLayout[6].GetModel();
  for (int part = 0; part < 4; ++part) {
    const bool onPage = (part < 2) == (page == PAGE_GUNS);
    if (onPage) {
      tabs->ShowPart(part);
      frame->ShowPart(part);
    } else {
      tabs->HidePart(part);
      frame->HidePart(part);
    }
  }
  if (page == PAGE_GUNS) {
    frame->ShowPart(8);
    frame->HidePart(7);
    corner->ShowPart(0);
    corner->HidePart(1);
  } else {
    frame->ShowPart(7);
    frame->HidePart(8);
    corner->ShowPart(1);
    corner->HidePart(0);
  }
  // The level parts are cleared first and stay hidden on the melee page. With gunSlot 3 at level 1
  // and slot 2 at level 2, parts 10 and 6 are shown.
  for (int part : {4, 5, 6, 9, 10, 11}) frame->HidePart(part);
  if (page == PAGE_GUNS) {
    const int active = status.gunSlot == 3 ? 3 : 2;
    const int other = active == 2 ? 3 : 2;
    // Levels 0..2 each: parts 9..11 for the gun in hand, 4..6 for the other one.
    if (status.weaponId[active] != 255 && status.weaponLevel[active] >= 0 && status.weaponLevel[active] <= 2) {
      frame->ShowPart(status.weaponLevel[active] + 9);
    }
    if (status.weaponId[other] != 255 && status.weaponLevel[other] >= 0 && status.weaponLevel[other] <= 2) {
      frame->ShowPart(status.weaponLevel[other] + 4);
    }
  }

  const int style = status.style;
  const bool validStyle = style >= 0 && style < kStyles;
  CModel* panel = mLayout[kStyleLayout].GetModel();
  if (!validStyle || style >= kFirstStyleWithoutLevels) {
    for (int part = 0; part < 4; ++part) panel->HidePart(part);
  } else {
    const int shown = page == PAGE_GUNS ? 0 : 2;
    for (int part = 0; part < 4; ++part) {
      if (part == shown || part == shown + 1) {
        panel->ShowPart(part);
      } else {
        panel->HidePart(part);
      }
    }
    // Parts 0 and 1 belong to the gun page, 2 and 3 to the melee page; the second of the pair
    // takes the style's colour.
    panel->SetPartColor(shown + 1, kStyleColour[style]);
    const float next = GetStyleNextExp(style, status.styleLevel);
    // The share of experience towards the next level, used as the x-scale of both gauge bones: 300
    // of 1000 gives 0.3. A next value of 0 or less gives an empty gauge and avoids the division.
    const float gauge = next > 0.0f ? status.styleExp / next : 0.0f;
    UidSetBoneScale(mBones[1], gauge, 1.0f);
    UidSetBoneScale(mBones[2], gauge, 1.0f);
    mLayout[kStyleLayout].Pose();
  }

  CModel* names = mLayout[4].GetModel();
  for (int part = 0; part < kStyleParts; ++part) names->HidePart(part);
  if (validStyle) {
    names->ShowPart(kStyleNamePart[style][page]);
    names->ShowPart(page == PAGE_MELEE ? 10 : 0);
    if (style < kFirstStyleWithoutLevels && status.styleLevel >= 0 && status.styleLevel <= 2) {
      // Levels 0..2 map to parts 7..9 for guns and 17..19 for melee, so level 1 shows part 8 or
      // 18.
      names->ShowPart(status.styleLevel + (page == PAGE_MELEE ? 17 : 7));
    }
  }

  CModel* markers = mLayout[5].GetModel();
  // Marker parts are numbered by weapon over both pages, unlike the picture's parts, which restart
  // at 0 on each page.
  for (int weapon = 0; weapon < kMarkers; ++weapon) {
    if (IsEquipped(page, weapon)) {
      markers->ShowPart(weapon);
    } else {
      markers->HidePart(weapon);
    }
  }
}

void CUIDStatusWeapon::DrawTexts() {
  UidDrawMessage(kGuideMessage, 175, UidBottomLineY(), 0);
  const SPlayerStatus& status = mpCustom->mStatus;
  if (status.style < 0 || status.style >= kFirstStyleWithoutLevels) return;
  gMessage.SetNumber(0, static_cast<int32_t>(status.styleExp));
  gMessage.SetNumber(1, static_cast<int32_t>(GetStyleNextExp(status.style, status.styleLevel)));
  int x = kStyleLineX[mShownPage];
  // Each message starts where the one before ended: from x 400, widths of 50 and 30 put the second
  // at 450 and the third at 480.
  for (int message : kStyleLine) x += UidTextWidth(UidDrawMessage(message, x, kStyleLineY, 16));
}

void CUIDStatusWeapon::PulseMarkers() {
  constexpr float kDegree = 3.14159265358979f / 180.0f;
  const float angle = static_cast<float>((gGraphEnv.frameCounter * 2) % 360) * kDegree;
  // A grey that swings between 80 and 144. The angle moves two degrees a frame, so a cycle takes
  // 180 frames: frame 45 gives 144 and frame 135 gives 80.
  const uint32_t v = static_cast<uint32_t>(static_cast<int>(112.0f + 32.0f * std::sin(angle)));
  const uint32_t colour = 0x80000000u | v << 16 | v << 8 | v;
  CModel* markers = mLayout[5].GetModel();
  for (int part = 0; part < markers->GetPartNum(); ++part) {
    if (markers->IsPartVisible(part)) markers->SetPartColor(part, colour);
  }
}

void CUIDStatusWeapon::Draw() {
  for (CUIDLayout& layout : mLayout) layout.Draw();
  // The loaded and shown flags keep a model out of drawing from the moment its replacement begins
  // until the new one is built.
  if (mPictureLoaded != 0) mPicture.Draw();
  if (mSlot[0].shown != 0) mSlot[0].layout.Draw();
  if (mSlot[1].shown != 0) mSlot[1].layout.Draw(&mSlotMatrix);
}

// May come in the middle of a load, so the file pointers are tested singly. The layout file in
// mpFile came from the caller and is not released here.
void CUIDStatusWeapon::OnExit() {
  if (mpPictureFile != nullptr) gLoadCtrl.ReleaseLoadOne(mpPictureFile);
  mpPictureFile = nullptr;
  for (SModelSlot& slot : mSlot) {
    if (slot.file != nullptr) gLoadCtrl.ReleaseLoadOne(slot.file);
    slot.file = nullptr;
    slot.layout.Release();
  }
  for (CUIDLayout& layout : mLayout) layout.Release();
  mPicture.Release();
  mBoneFrames.Release();
}
