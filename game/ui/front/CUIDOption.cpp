/*
 * Drives the option list: after set-up, each Move reads the pad or the yes/no question and then
 * rewrites the colours, the help text, the resolution name and the row heights from the current
 * state. The helpers at the top give the option screens a common way to set layouts, come back to
 * the menu, fail and show help. Subtitles, sound and volume take effect as they are changed, while
 * a resolution is first chosen and then applied by a confirm. Confirming a page or the exit closes
 * the menu, and the item's number then appears in mValue for the owner.
 */
#include "game/ui/front/CUIDOption.h"

#include <cstdio>
#include <cstring>
#include <iterator>

#include "game/core/CAppli.h"
#include "game/ui/UIDCommon.h"
#include "high/text/CFont.h"
#include "high/model/MdlJointBound.h"
#include "high/text/CMessage.h"
#include "high/work/CWorkPull.h"
#include "high/work/CWorkTrans.h"
#include "low/CPad.h"
#include "low/GraphEnv.h"
#include "low/KernelAssert.h"
#include "low/KernelCConfigData.h"
#include "win32/WinSettings.h"
#include "win32/WinWindow.h"

// The shared part of the option screens.

bool CUIDOptionScreen::SetUpLayouts(SLoadOne* file, CUIDLayout* layouts, int count) {
  // Layout k takes the file's entries 2k+1 and 2k, so layout 3 takes 7 and 6. The first failure
  // ends the loop and leaves the later layouts without a model.
  for (int k = 0; k < count; ++k) {
    layouts[k].ResetRoot();
    if (!layouts[k].SetModel(file, 2 * k + 1, 2 * k, 255)) return false;
    layouts[k].SetFrontLevel(0);
    layouts[k].CalcRoot();
  }
  return true;
}

// The request is used up whatever the step is. Before set-up it has no further effect, and on a
// failed screen it gives the failure answer again, so the owner is not left waiting. Otherwise the
// menu restarts with the layouts it already has.
bool CUIDOptionScreen::TakeReopen(int32_t failedValue) {
  if (mReopen == 0) return false;
  mReopen = 0;
  if (mStep[0] == STEP_FAILED || mStep[0] == STEP_INIT) {
    if (mStep[0] == STEP_FAILED) mValue = failedValue;
    return false;
  }
  mStep[0] = STEP_MENU;
  mStep[1] = 0;
  mCursor = 0;
  // Cleared here as in set-up, so the in-mission flag has to be set after the Move that handles
  // the reopening.
  mInMission = 0;
  mHelpShown = -1;
  mpHelpText = nullptr;
  return true;
}

void CUIDOptionScreen::Fail(const char* source, int line, int32_t value) {
  KernelAssert(false, "false", source, line);
  mStep[0] = STEP_FAILED;
  mStep[1] = 0;
  mValue = value;
}

// Called every frame, so it starts a message just when the number changes, a text was shown last
// or the window has gone. One of mHelpShown and mpHelpText is reset whenever the other is set;
// otherwise a return to the earlier help would look as if it were still up.
void CUIDOptionScreen::ShowHelp(int message) {
  if (mHelpShown == message && mpHelpText == nullptr && UidIsMessageShown()) return;
  mHelpShown = message;
  mpHelpText = nullptr;
  // Dropped: a help text: nothing waits for its window.
  (void)gMessage.Start(message);
}

void CUIDOptionScreen::ShowHelpText(const char* text) {
  // Compares the pointer and not the characters, so callers must pass a string that stays in
  // place, such as an entry of a constant table. A text rebuilt in a new buffer each frame would
  // restart the message each time.
  if (mpHelpText == text && UidIsMessageShown()) return;
  mHelpShown = -1;
  mpHelpText = text;
  // Dropped: a help text: nothing waits for its window.
  (void)gMessage.StartText(text, 0, 0);
}

namespace {

constexpr char kSource[] = "game/CUIDOption";
constexpr int kItems = 11;
constexpr int kExitItem = 10;
constexpr uint32_t kLit = 0x80A0A0A0;
constexpr uint32_t kDim = 0x80404040;
constexpr uint32_t kLocked = 0x800000A0;
constexpr uint32_t kBarOff = 0x80101010;
constexpr uint32_t kMissing = 0x80282828;  // an item whose page the installation lacks
constexpr uint32_t kShadow = 0x80121212;
constexpr int kFontSize = 30;

// Values of mStep[1]. SUB_MENU has to stay 0, because TakeReopen writes a plain 0 there to get
// back to the menu.
enum : uint8_t { SUB_MENU = 0, SUB_PROMPT = 1 };
enum : int { I_GAME = 0, I_SUBTITLES = 2, I_SOUND = 3, I_VOLUME = 4, I_RESOLUTION = 5, I_KEYBOARD = 7,
             I_CONTROL = 8, I_DEFAULTS = 9 };

// The label part of each item in layout 1.
constexpr int kLabelPart[kItems] = {26, 19, 2, 1, 21, 3, 4, 5, 6, 7, 8};
constexpr int kSubtitleParts[] = {10, 13, 14, 15, 20, 22, 23, 24, 25};
constexpr int kSoundTypeParts[] = {16, 9, 17, 18};

// The rows below item 0 are held at these heights: the measured part, and the parts moved with it.
struct SRowPart {
  int layout;
  int part;
};
// One row of the list: the bottom edge of `labelPart` in layout 1 is measured against `target`,
// and the same shift is given to the first `count` parts of `moved`. A part that belongs to the
// row but is not listed would stay behind.
struct SRow {
  int labelPart;
  float target;
  SRowPart moved[14];
  int count;
};
const SRow kRows[] = {
    {2, 103.039f, {{1, 2}, {1, 10}, {1, 13}, {1, 14}, {1, 15}, {1, 20}, {1, 21}, {1, 22}, {1, 23}, {1, 24}, {1, 25}, {3, 0}, {3, 1}}, 13},
    {1, 75.2321f, {{1, 1}, {1, 9}, {1, 16}, {1, 17}, {1, 18}, {3, 2}, {3, 3}, {3, 8}, {3, 9}, {3, 10}, {3, 11}, {3, 12}, {3, 13}, {3, 14}}, 14},
    {21, 47.4253f, {{1, 21}}, 1},
    {3, 19.6185f, {{1, 3}}, 1},
    {5, -8.18831f, {{1, 5}}, 1},
    {6, -35.4683f, {{1, 6}}, 1},
    {7, -63.2989f, {{1, 7}}, 1},
    {8, -91.1057f, {{1, 8}}, 1},
};
constexpr int kVolumeRow = 2;
constexpr float kVolumeLabelsTarget = 75.2321f;

// The resolution help text by language index (UTF-8; the spelling of language 5 is kept as it ships).
constexpr const char* kResolutionHelp[11] = {
    nullptr,
    "<PS 200 350><IT 0><SZ 22>To change screen resolutions.<NE>",
    "<PS 200 350><IT 0><SZ 22>Modifier la résolution d'écran<NE>",
    "<PS 200 350><IT 0><SZ 22>Bildschirmauflösung ändern<NE>",
    "<PS 200 350><IT 0><SZ 22>Cambia la risoluzione dello schermo<NE>",
    "<PS 200 350><IT 0><SZ 22>Cambiar la resolucóin de pantalla<NE>",
    "<PS 200 350><IT 0><SZ 22>To change screen resolutions.<NE>",
    "<PS 200 350><IT 0><SZ 22>变更画面清晰度的设定    <NE>",
    "<PS 200 350><IT 0><SZ 22>變更畫面清晰度的設定<NE>",
    "<PS 200 350><IT 0><SZ 22>Изменить разрешение экрана.<NE>",
    "<PS 200 350><IT 0><SZ 22>Zmień rozdzielczość ekranu.<NE>",
};
constexpr int kResolutionHelpLanguageZero = 12701;

}  // namespace

CUIDOption* CUIDOption::Create(SLoadOne* file) {
  CWorkPull pull;
  CUIDOption* screen = pull.Start<CUIDOption>(UID_WORK_LIST, file);
  if (screen == nullptr) return nullptr;
  return pull.End() ? screen : nullptr;
}

const char* CUIDOption::ResolutionHelp(int language) {
  // A language outside 1..10 gets entry 1, so the null entry 0 is never returned.
  return language >= 1 && language <= 10 ? kResolutionHelp[language] : kResolutionHelp[1];
}

// A negative index stands for a mode that is not in the list and gives the size now being
// rendered. The result is the text's length, 9 for 1920x1080, which the caller needs for centring;
// a text that does not fit counts as 0.
int CUIDOption::ResolutionName(int index, char* out, int capacity) {
  if (index >= 0) return WinGetDisplayModeText(index, out, static_cast<size_t>(capacity));
  const int written = std::snprintf(out, static_cast<size_t>(capacity), "%dx%d", static_cast<int>(WinGetRenderWidth()),
                                    static_cast<int>(WinGetRenderHeight()));
  return written < 0 || written >= capacity ? 0 : written;
}

void CUIDOption::Move() {
  TakeReopen(kExitItem);
  switch (mStep[0]) {
    case STEP_INIT:
      if (!SetUpLayouts(mpFile, mLayout, kLayouts)) {
        Fail(kSource, __LINE__, kExitItem);
        return;
      }
      mCursor = 0;
      mValue = -1;
      mVisible = 1;
      mInMission = 0;
      mResolutionChanged = 0;
      // Three indices are kept apart: the mode at the start, the one shown in the list and the one
      // last applied. Left and right change just the second.
      mModeStart = WinFindDisplayMode();
      mModeChosen = mModeStart;
      mModeApplied = mModeStart;
      mModeCount = WinGetDisplayModeNum();
      mStep[0] = STEP_MENU;
      mStep[1] = SUB_MENU;
      // The menu runs in the set-up call too, so colours, hidden parts and rows are in place
      // before the first draw.
      Menu();
      break;
    case STEP_MENU:
      Menu();
      break;
    case STEP_CLOSED:
      // The confirm only changes the step; the answer appears one Move later, and the screen goes
      // on being drawn until its owner ends it.
      mValue = mCursor;
      break;
    case STEP_FAILED:
      return;
    default:
      KernelAssert(false, "false", kSource, __LINE__);
      break;
  }
  if (mVisible == 1) CWorkTrans::RequestDraw(this);
}

void CUIDOption::Menu() {
  if (mStep[1] == SUB_PROMPT) {
    Prompt();
  } else {
    MenuInput();
  }
  UpdateParts();
}

// Wraps at both ends and passes over the items that cannot be chosen: down from 5 gives 7, and up
// from 0 gives 10. The count of tries ends the search when everything is missing; eleven steps
// then lead back to the starting item.
int8_t CUIDOption::NextItem(int item, int direction) const {
  for (int tries = 0; tries < kItems; ++tries) {
    item = direction > 0 ? (item >= kExitItem ? 0 : item + 1) : (item <= 0 ? kExitItem : item - 1);
    // Items 1 and 6 are never offered.
    if (item != 1 && item != 6 && (mMissing >> item & 1u) == 0) break;
  }
  return static_cast<int8_t>(item);
}

void CUIDOption::MenuInput() {
  // The mask may cover the item the cursor stands on, so the cursor moves off it before any input
  // is read.
  if ((mMissing >> mCursor & 1u) != 0) mCursor = NextItem(mCursor, 1);
  const uint16_t moved = static_cast<uint16_t>(CPad::GetTrgWithStick(0) | CPad::GetRepWithStick(0));
  if (moved & UID_PAD_DOWN) {
    mCursor = NextItem(mCursor, 1);
    UidPlaySe(UID_SE_CURSOR, 64);
  }
  if (moved & UID_PAD_UP) {
    mCursor = NextItem(mCursor, -1);
    UidPlaySe(UID_SE_CURSOR, 64);
  }
  if (moved & UID_PAD_RIGHT) ChangeValue(1);
  if (moved & UID_PAD_LEFT) ChangeValue(-1);
  // Confirm and cancel take fresh presses only, without the repeat used for moving, so a held
  // button cannot confirm twice.
  const uint16_t pressed = CPad::GetTrg(0);
  if ((pressed & UID_PAD_START) != 0 || UidIsDecide(pressed)) {
    switch (mCursor) {
      case I_GAME:
      case I_KEYBOARD:
      case I_CONTROL:
      case kExitItem:
        mStep[0] = STEP_CLOSED;
        UidPlaySe(UID_SE_DECIDE, 64);
        break;
      case I_RESOLUTION:
        if (mModeChosen != mModeApplied) {
          mResolutionChanged = 1;
          WinSelectDisplayMode(mModeChosen);
          mModeApplied = mModeChosen;
        }
        break;
      case I_DEFAULTS:
        mStep[1] = SUB_PROMPT;
        gAppli.StartYesNo(350, 180, 0);
        break;
      default:
        break;
    }
  } else if (UidIsCancel(pressed)) {
    // Cancel does not close the menu: it puts the cursor on the exit item, which then has to be
    // confirmed.
    mCursor = kExitItem;
  }
}

// A change that is not allowed returns early and so skips the cursor sound at the end.
void CUIDOption::ChangeValue(int direction) {
  switch (mCursor) {
    case I_SUBTITLES:
      if (mInMission != 0) return;
      WinSetSubtitles(WinIsSubtitlesOn() ? 0 : 1);
      break;
    case I_SOUND:
      gConfigData.soundType = static_cast<int8_t>(direction > 0 ? (gConfigData.soundType >= 1 ? 0 : gConfigData.soundType + 1)
                                                                : (gConfigData.soundType <= 0 ? 1 : gConfigData.soundType - 1));
      CAppli::ApplySoundType();
      break;
    case I_VOLUME:
      // The level runs through 0..8 and wraps: right from 8 gives 0, left from 0 gives 8.
      gConfigData.volumeLevel = static_cast<int8_t>(direction > 0 ? (gConfigData.volumeLevel >= 8 ? 0 : gConfigData.volumeLevel + 1)
                                                                  : (gConfigData.volumeLevel <= 0 ? 8 : gConfigData.volumeLevel - 1));
      CAppli::ApplyVolume();
      break;
    case I_RESOLUTION:
      // Without this test an empty mode list would make the remainder below divide by zero. An
      // index of -1 still works: with 5 modes, right gives 0 and left gives 4.
      if (mModeCount <= 0) return;
      mModeChosen = direction > 0 ? (mModeChosen + 1) % mModeCount : (mModeChosen - 1 < 0 ? mModeCount - 1 : mModeChosen - 1);
      break;
    default:
      return;
  }
  UidPlaySe(UID_SE_CURSOR, 64);
}

void CUIDOption::Prompt() {
  const int answer = gAppli.MoveYesNo();
  switch (answer) {
    case YESNO_NONE:
      return;
    case YESNO_YES:
      if (mInMission == 0) {
        gConfigData.SetDefault(0xFF);
        // The defaults have changed the stored offsets, so the display must be given them again.
        // The in-mission branch keeps the screen position and needs no such call.
        GraphSetScreenOffset(-gConfigData.screenOffsetX, -gConfigData.screenOffsetY);
      } else {
        // The screen position, the keyboard table, the language and the turbo option stay.
        for (int group : {1, 2, 8, 16, 32}) gConfigData.SetDefault(group);
      }
      CAppli::ApplyVolume();
      UidPlaySe(UID_SE_DECIDE, 64);
      mStep[1] = SUB_MENU;
      return;
    case YESNO_NO:
    case YESNO_CANCEL:
      mStep[1] = SUB_MENU;
      return;
    default:
      KernelAssert(false, "false", kSource, __LINE__);
      return;
  }
}

int CUIDOption::HelpMessage() const {
  const bool languageZero = WinGetLanguage() == 0;
  switch (mCursor) {
    case I_GAME: return 12041;
    case I_SUBTITLES: return 12002;
    case I_SOUND: return 12000;
    case I_VOLUME: return 12036;
    // Reached for language 0 only, as UpdateParts shows the text from the table for the others.
    case I_RESOLUTION: return kResolutionHelpLanguageZero;
    case I_KEYBOARD: return languageZero ? 12702 : 12004;
    case I_CONTROL: return 12004;
    case I_DEFAULTS:
      if (mStep[1] == SUB_PROMPT) return 12037;
      return mInMission != 0 || languageZero ? 12007 : 12040;
    case kExitItem: return mInMission != 0 ? 12039 : 12008;
    default: return -1;
  }
}

void CUIDOption::UpdateParts() {
  CModel* list = mLayout[1].GetModel();
  for (int item = 0; item < kItems; ++item) {
    uint32_t colour = kDim;
    if (item == mCursor) colour = mInMission != 0 && (item == 1 || item == I_SUBTITLES) ? kLocked : kLit;
    // Tested last, so a missing item stays dark even under the cursor.
    if ((mMissing >> item & 1u) != 0) colour = kMissing;
    list->SetPartColor(kLabelPart[item], colour);
  }
  const uint32_t subtitles = mCursor == I_SUBTITLES ? kLit : kDim;
  for (int part : kSubtitleParts) {
    list->HidePart(part);
    list->SetPartColor(part, subtitles);
  }
  // All the subtitle parts were hidden above, so just one word is left showing: part 14 for on,
  // part 15 for off.
  list->ShowPart(WinIsSubtitlesOn() ? 14 : 15);
  const uint32_t sound = mCursor == I_SOUND ? kLit : kDim;
  for (int value = 0; value < 4; ++value) {
    const int part = kSoundTypeParts[value];
    if (value == gConfigData.soundType) {
      list->ShowPart(part);
    } else {
      list->HidePart(part);
    }
    list->SetPartColor(part, sound);
  }
  CModel* bars = mLayout[3].GetModel();
  for (int bar = 0; bar < 8; ++bar) {
    const bool below = bar < gConfigData.volumeLevel;
    // Parts 8..15 are the eight bars. At level 3, parts 8 to 10 are the brighter ones and 11 to 15
    // the darker; off the cursor both shades drop a step.
    bars->SetPartColor(8 + bar, mCursor == I_VOLUME ? (below ? kLit : kDim) : (below ? kDim : kBarOff));
  }
  // Parts 19 and 4 are the labels of items 1 and 6, which the cursor never stops on.
  for (int part : {19, 4, 11, 12}) list->HidePart(part);
  const int language = WinGetLanguage();
  if (mCursor == I_RESOLUTION && language != 0) {
    ShowHelpText(ResolutionHelp(language));
  } else {
    ShowHelp(HelpMessage());
  }
  char name[32] = {};
  const int length = ResolutionName(mModeChosen, name, sizeof name);
  // Centres the name on x 345, counting each character as 30 wide: nine characters give a half of
  // 135 and a start at 210. The shadow is printed first, two units right and down, so the name
  // lies over it.
  const int half = length * kFontSize / 2;
  gFont.SetSize(kFontSize, kFontSize);
  gFont.SetPos(347 - half, 232);
  gFont.SetColor(kShadow);
  gFont.Printf("%s", name);
  gFont.SetPos(345 - half, 230);
  gFont.SetColor(mCursor == I_RESOLUTION ? kLit : kDim);
  gFont.Printf("%s", name);
  PlaceRows();
}

// Finds the lowest y among the part's vertices, with positions packed as three floats, y at byte 4
// of each 12. The first vertex is taken as it is, since starting from 0 would give 0 for a part
// that lies wholly above it. A part that does not exist or has no positions gives 0.
float CUIDOption::GetPartBottom(CModel* model, int part) {
  float bottom = 0.0f;
  bool any = false;
  if (part < 0 || part >= model->GetPartNum()) return bottom;
  SMdlPart* record = model->GetPart(part);
  for (int m = 0; m < record->materialCount; ++m) {
    const SMdlMaterial& material = record->materials[m];
    const uint8_t* positions = material.Buffer(0).positions;
    if (positions == nullptr) continue;
    for (uint32_t v = 0; v < material.vertexCount; ++v) {
      float y = 0.0f;
      std::memcpy(&y, positions + 12 * v + 4, sizeof y);
      if (!any || y < bottom) bottom = y;
      any = true;
    }
  }
  return bottom;
}

void CUIDOption::MovePart(CModel* model, int part, float dy) {
  if (part < 0 || part >= model->GetPartNum()) return;
  SMdlPart* record = model->GetPart(part);
  for (int m = 0; m < record->materialCount; ++m) {
    const SMdlMaterial& material = record->materials[m];
    for (int b = 0; b < 2; ++b) {
      const uint8_t* stream = material.Buffer(b).positions;
      // Both buffers must move or they would disagree, but when they share the same memory a
      // second pass would shift the vertices twice.
      if (stream == nullptr || (b == 1 && stream == material.Buffer(0).positions)) continue;
      // The positions are the loaded model's own bytes, which the screen may move.
      uint8_t* positions = const_cast<uint8_t*>(stream);
      for (uint32_t v = 0; v < material.vertexCount; ++v) {
        float y = 0.0f;
        std::memcpy(&y, positions + 12 * v + 4, sizeof y);
        y += dy;
        std::memcpy(positions + 12 * v + 4, &y, sizeof y);
      }
    }
  }
  MdlForgetJointBound(model->GetFile());  // its vertices' bounds moved with them
}

void CUIDOption::PlaceRows() {
  CModel* list = mLayout[1].GetModel();
  float difference[std::size(kRows)] = {};
  // Every row is measured before any part moves, so all shifts of this call rest on the same
  // starting heights.
  for (size_t row = 0; row < std::size(kRows); ++row) difference[row] = kRows[row].target - GetPartBottom(list, kRows[row].labelPart);
  for (size_t row = 0; row < std::size(kRows); ++row) {
    // MovePart changes the model itself, so the shift lasts; a row already at its height is left
    // alone in this per-frame call.
    if (difference[row] == 0.0f) continue;
    for (int i = 0; i < kRows[row].count; ++i) {
      MovePart(mLayout[kRows[row].moved[i].layout].GetModel(), kRows[row].moved[i].part, difference[row]);
    }
    if (row == kVolumeRow) {
      // Measured on part 4 of layout 1, which no row moves, so the shift comes out the same each
      // time. It must stay inside the row's test: applied every frame, parts 6 and 7 would drift
      // away.
      const float labels = kVolumeLabelsTarget - GetPartBottom(list, 4);
      MovePart(mLayout[3].GetModel(), 6, labels);
      MovePart(mLayout[3].GetModel(), 7, labels);
    }
  }
}

void CUIDOption::Draw() {
  // A failed set-up can leave layouts without a model, so nothing is drawn.
  if (mStep[0] == STEP_FAILED) return;
  for (int i : {3, 1, 0, 2}) mLayout[i].Draw();
}

void CUIDOption::OnExit() {
  for (CUIDLayout& layout : mLayout) layout.Release();
}
