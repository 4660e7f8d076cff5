/*
 * Runs the key configuration page as a step machine. Move sets up the layouts in the first step
 * and from then on calls Run, which lets Navigate handle the pad, captures a key for the waiting
 * item, acts on decide and finally refreshes colours, help and names. Edits touch only mCopy; the
 * live table from WinKeyBindings is overwritten only by a confirm that passes IsValid. mCursor
 * ties the parts together: 0 to 14 are bindings, 15 is confirm and 16 is defaults.
 */
#include "win32/CUIDKeybord.h"

#include <algorithm>
#include <cstring>

#include "game/ui/UIDCommon.h"
#include "high/text/CFont.h"
#include "high/text/CMessage.h"
#include "high/work/CWorkPull.h"
#include "high/work/CWorkTrans.h"
#include "host/Keyboard.h"
#include "low/CPad.h"
#include "low/KernelAssert.h"
#include "win32/WinSettings.h"

namespace {

constexpr char kSource[] = "win32/CUIDKeybord";
constexpr int kFinishValue = 15;
constexpr int kBindingItems = 15;
constexpr uint32_t kMarker = 0x80616161;
constexpr uint32_t kMarkerLit = 0x80b1b1b1;
constexpr uint32_t kMarkerWaiting = 0x802082b3;
constexpr uint32_t kNameShadow = 0x80121212;
constexpr int kWaitingHelp = 12009;
constexpr int kError = 12028;
constexpr uint16_t kSelect = 0x100;

// The pad button of each binding item, its name's position and each item's help text.
constexpr int32_t kItemButton[kBindingItems] = {0x1,  0x4,  0x1000, 0x2000, 0x4000, 0x8000, 0x200, 0x100,
                                                0x2,  0x8,  0x10,   0x80,   0x20,   0x40,   0x400};
struct SPosition {
  int x;
  int y;
};
// Items 0 to 7 form the left column and 8 to 14 the right one, 31 units apart; Navigate's steps of
// 8 and the layout split in Colours rely on this division.
constexpr SPosition kItemPosition[kBindingItems] = {
    {220, 94}, {220, 125}, {220, 156}, {220, 187}, {220, 218}, {220, 249}, {220, 280}, {220, 311},
    {438, 94}, {438, 125}, {438, 156}, {438, 187}, {438, 218}, {438, 249}, {438, 280},
};
constexpr int kItemHelp[CUIDKeybord::kItems] = {12011, 12013, 12019, 12020, 12021, 12022, 12023, 12025, 12012,
                                                12014, 12015, 12016, 12017, 12018, 12024, 12027, 12026};

// Keys that can be bound, in the order a press is looked for.
constexpr uint32_t kBindable[] = {
    0x08, 0x09, 0x0D, 0x20, '0', '1', '2', '3', '4', '5', '6', '7', '8', '9', 'A', 'B', 'C', 'D',
    'E',  'F',  'G',  'H',  'I', 'J', 'K', 'L', 'N', 'M', 'O', 'P', 'Q', 'R', 'S', 'T', 'U', 'V',
    'W',  'X',  'Y',  'Z',  186, 187, 188, 189, 190, 191, 192, 219, 220, 221, 222, 226,
};
static_assert(std::size(kBindable) == 52);

// Key names, sorted by code.
struct SKeyName {
  uint16_t code;
  const char* name;
};
constexpr SKeyName kNames[] = {
    {0x08, "Backspace"}, {0x09, "Tab"}, {0x0D, "Enter"}, {0x10, "Shift"}, {0x11, "ctrl"}, {0x1B, "Esc"}, {0x20, "Space"},
    {'0', "0"}, {'1', "1"}, {'2', "2"}, {'3', "3"}, {'4', "4"}, {'5', "5"}, {'6', "6"}, {'7', "7"}, {'8', "8"}, {'9', "9"},
    {'A', "A"}, {'B', "B"}, {'C', "C"}, {'D', "D"}, {'E', "E"}, {'F', "F"}, {'G', "G"}, {'H', "H"}, {'I', "I"},
    {'J', "J"}, {'K', "K"}, {'L', "L"}, {'M', "M"}, {'N', "N"}, {'O', "O"}, {'P', "P"}, {'Q', "Q"}, {'R', "R"},
    {'S', "S"}, {'T', "T"}, {'U', "U"}, {'V', "V"}, {'W', "W"}, {'X', "X"}, {'Y', "Y"}, {'Z', "Z"},
    {186, ":"}, {187, ";"}, {188, ","}, {189, "-"}, {190, "."}, {191, "/"}, {192, "@"},
    {219, "["}, {220, "\\"}, {221, "]"}, {222, "^"}, {226, "\\"}, {255, "0xFF"},
};
// KeyName searches this table by bisection, so a new entry must go in at its place in ascending
// code order, and this count must change with it.
static_assert(std::size(kNames) == 56);
constexpr const char* kWideBackslash = "\xEF\xBC\xBC";  // full-width reverse solidus

}  // namespace

CUIDKeybord* CUIDKeybord::Create(SLoadOne* file) {
  CWorkPull pull;
  CUIDKeybord* screen = pull.Start<CUIDKeybord>(UID_WORK_LIST, file);
  if (screen == nullptr) return nullptr;
  // The screen is handed out only when End succeeds too, so callers must expect null from either
  // stage.
  return pull.End() ? screen : nullptr;
}

int CUIDKeybord::ItemSlot(int item) { return item >= 0 && item < kBindingItems ? WinPadMaskToSlot(kItemButton[item]) : -1; }

bool CUIDKeybord::IsBindable(uint32_t key) { return std::find(std::begin(kBindable), std::end(kBindable), key) != std::end(kBindable); }

bool CUIDKeybord::IsValid(const uint32_t* table) {
  const uint32_t* second = WinKeySecondKeys();
  for (int a = 0; a < KEY_BINDING_SLOTS; ++a) {
    // Starting b after a compares each pair once and never a slot with itself.
    for (int b = a + 1; b < KEY_BINDING_SLOTS; ++b) {
      if (table[a] == table[b]) return false;
    }
    for (int s = 0; s < KEY_BINDING_SLOTS; ++s) {
      // A zero second key is skipped, so it cannot clash with a slot.
      if (second[s] != 0 && second[s] == table[a]) return false;
    }
  }
  return true;
}

// Returns either a constant string or `own`, which needs room for two chars and must live as long
// as the result is used. Only the low 16 bits of the key take part in the table search.
const char* CUIDKeybord::KeyName(uint32_t key, char* own) {
  const uint16_t code = static_cast<uint16_t>(key);
  const SKeyName* found = std::lower_bound(std::begin(kNames), std::end(kNames), code,
                                           [](const SKeyName& entry, uint16_t c) { return entry.code < c; });
  if (found != std::end(kNames) && found->code == code) {
    if (code == 226 && WinHasMenu()) return kWideBackslash;
    return found->name;
  }
  const char c = static_cast<char>(key & 0xFF);
  // Fallback for codes without a table entry: 0x6B is the character 'k' and gives "K".
  own[0] = c >= 'a' && c <= 'z' ? static_cast<char>(c - 'a' + 'A') : c;
  own[1] = '\0';
  return own;
}

void CUIDKeybord::Move() {
  // Reopening reloads the copy from the live table, which drops edits that were never confirmed.
  // The cursor keeps its place.
  if (TakeReopen(kFinishValue)) {
    std::memcpy(mCopy, WinKeyBindings(), sizeof mCopy);
    mWaiting = 0;
    mErrorShown = 0;
  }
  switch (mStep[0]) {
    case STEP_INIT: {
      std::memcpy(mCopy, WinKeyBindings(), sizeof mCopy);
      if (!SetUpLayouts(mpFile, mLayout, kLayouts)) {
        // The table in use stays; the page is left.
        Fail(kSource, 571, kFinishValue);
        return;
      }
      mLayout[4].GetModel()->HideAllParts();
      mLayout[5].GetModel()->HidePart(0);
      mLayout[5].GetModel()->HidePart(1);
      // Parts 30 and 31 are left alone, because Colours uses them for the confirm and defaults
      // items.
      for (int part = 0; part < 30; ++part) mLayout[3].GetModel()->HidePart(part);
      mCursor = 0;
      mWaiting = 0;
      mDrawNames = 1;
      mErrorShown = 0;
      mVisible = 1;
      mStep[0] = STEP_MENU;
      Run();
      break;
    }
    case STEP_MENU:
      Run();
      break;
    case STEP_CLOSED:
      // Run only switches the step on a confirm, so the finish value is set by a later call of
      // Move.
      mValue = kFinishValue;
      break;
    case STEP_FAILED:
      return;
    default:
      KernelAssert(false, "false", kSource, __LINE__);
      break;
  }
  if (mVisible == 1) CWorkTrans::RequestDraw(this);
}

// Called only while no item waits for a key, so the cursor cannot leave an item during capture.
// `moved` drives the directions, while `pressed` supplies select and cancel.
void CUIDKeybord::Navigate(uint16_t moved, uint16_t pressed) {
  const bool select = (pressed & kSelect) != 0;
  const bool cancel = UidIsCancel(pressed);
  const uint16_t directions = UID_PAD_UP | UID_PAD_DOWN | UID_PAD_LEFT | UID_PAD_RIGHT;
  if ((moved & directions) == 0 && !select && !cancel) return;
  if (mErrorShown != 0) {
    // While the error shows, the first input only dismisses it and does not move the cursor.
    mErrorShown = 0;
    return;
  }
  if (moved & UID_PAD_DOWN) {
    mCursor = static_cast<int8_t>(mCursor >= kItems - 1 ? 0 : mCursor + 1);
  } else if (moved & UID_PAD_UP) {
    mCursor = static_cast<int8_t>(mCursor <= 0 ? kItems - 1 : mCursor - 1);
  } else if (moved & UID_PAD_RIGHT) {
    // Right adds 8, so 2 becomes 10, and 7 becomes 15, the confirm item, as the right column has
    // only seven bindings. From confirm it goes on to defaults; items 8 to 14 stay put.
    if (mCursor < 8) {
      mCursor = static_cast<int8_t>(mCursor + 8);
    } else if (mCursor == kConfirmItem) {
      mCursor = kDefaultsItem;
    }
  } else if (moved & UID_PAD_LEFT) {
    // The mirror of the step right: 15 goes back to 7, and 16 goes to 15.
    if (mCursor >= 8 && mCursor <= kConfirmItem) {
      mCursor = static_cast<int8_t>(mCursor - 8);
    } else if (mCursor == kDefaultsItem) {
      mCursor = kConfirmItem;
    }
  }
  if (select) {
    // Defaults go into the working copy only, so they still need a confirm to take effect.
    std::memcpy(mCopy, WinKeyDefaultBindings(), sizeof mCopy);
    UidPlaySe(UID_SE_DECIDE);
    return;
  }
  // Cancel does not leave the page; it jumps to confirm, overriding a direction pressed with it.
  if (cancel) mCursor = kConfirmItem;
  UidPlaySe(UID_SE_CURSOR);
}

void CUIDKeybord::Run() {
  const uint16_t moved = CPad::GetRepWithStick(0);
  const uint16_t pressed = CPad::GetTrg(0);
  if (mWaiting == 0) Navigate(moved, pressed);
  // The key just bound may also count as the pad's decide button in this call. Without this flag
  // the decide branch below would start waiting again at once.
  bool written = false;
  if (mWaiting != 0 && mCursor < kBindingItems) {
    // With several keys pressed together the first in kBindable order wins, so Backspace beats
    // 'A'. A key outside the list is ignored and the wait goes on.
    for (uint32_t key : kBindable) {
      if (!WinKeyPressed(key)) continue;
      const int slot = ItemSlot(mCursor);
      if (slot >= 0) mCopy[slot] = key;
      mWaiting = 0;
      written = true;
      UidPlaySe(UID_SE_DECIDE);
      break;
    }
  }
  if (UidIsDecide(pressed)) {
    // Decide first closes a shown error, so the same press cannot confirm again.
    if (mErrorShown != 0) {
      mErrorShown = 0;
    } else if (mCursor == kConfirmItem) {
      if (IsValid(mCopy)) {
        std::memcpy(WinKeyBindings(), mCopy, sizeof mCopy);
        mStep[0] = STEP_CLOSED;
      } else {
        // mCopy is kept as it is, so the player can correct the clash and confirm once more.
        mErrorShown = 1;
        mHelpShown = kError;
        mpHelpText = nullptr;
        // Dropped: a help text: nothing waits for its window.
        (void)gMessage.Start(kError);
        mLayout[5].GetModel()->ShowPart(0);
        mLayout[5].GetModel()->ShowPart(1);
      }
      UidPlaySe(UID_SE_DECIDE);
    } else if (mCursor == kDefaultsItem) {
      std::memcpy(mCopy, WinKeyDefaultBindings(), sizeof mCopy);
      UidPlaySe(UID_SE_DECIDE);
    } else if (!written) {
      // Set after the capture loop, so the press that starts the wait is not taken as the new
      // binding in the same call.
      mWaiting = 1;
    }
  }
  Colours();
  // Once the error flag is clear, this hides the two window parts again; while it is set, help and
  // names are left out.
  if (mErrorShown == 0) {
    ShowHelp(mWaiting != 0 ? kWaitingHelp : kItemHelp[mCursor]);
    mLayout[5].GetModel()->HidePart(0);
    mLayout[5].GetModel()->HidePart(1);
    if (mDrawNames != 0) DrawNames();
  }
}

void CUIDKeybord::Colours() {
  for (int item = 0; item < kItems; ++item) {
    uint32_t colour = kMarker;
    if (item == mCursor) colour = mWaiting != 0 ? kMarkerWaiting : kMarkerLit;
    if (item < 8) {
      mLayout[1].GetModel()->SetPartColor(item, colour);
    } else if (item < kBindingItems) {
      mLayout[2].GetModel()->SetPartColor(item - 8, colour);
    } else {
      // Confirm (15) maps to part 30 and defaults (16) to part 31.
      mLayout[3].GetModel()->SetPartColor(30 + item - kConfirmItem, colour);
    }
  }
}

void CUIDKeybord::DrawNames() {
  for (int item = 0; item < kBindingItems; ++item) {
    const int slot = ItemSlot(item);
    // The item waiting for a key shows no name until one is bound.
    if (slot < 0 || (mWaiting != 0 && item == mCursor)) continue;
    char own[2] = {};
    const char* name = KeyName(mCopy[slot], own);
    const bool lit = item == mCursor;
    float size = lit ? 29.0f : 27.0f;
    float width = size;
    float x = static_cast<float>(kItemPosition[item].x);
    float y = static_cast<float>(kItemPosition[item].y);
    const bool wide = std::strcmp(name, kWideBackslash) == 0;
    // The full-width backslash is three bytes in UTF-8, so strlen would treat it as a three-letter
    // name.
    const int length = wide ? 1 : static_cast<int>(std::strlen(name));
    if (wide) width /= 3.0f;
    // Short names move left by a quarter of the width per character: at width 27, "A" moves 6.75
    // and two characters 13.5. Longer names keep their x and are narrowed instead, to 24.3 for
    // three characters and 16.2 beyond, and moved down slightly.
    if (length <= 2) {
      x -= static_cast<float>(length) * width / 4.0f;
    } else if (length == 3) {
      width *= 0.9f;
      y += 1.0f;
    } else {
      width *= 0.6f;
      y += 2.0f;
    }
    // The shadow is drawn first so that the name covers it. Scaling the position makes its offset
    // grow with the coordinate: x 220 gives 222, x 438 gives 442.
    gFont.SetSize(static_cast<int>(width * 1.1f), static_cast<int>(size * 1.1f));
    gFont.SetPos(static_cast<int>(x * 1.01f), static_cast<int>(y * 1.01f));
    gFont.SetColor(kNameShadow);
    gFont.DrawString(name);
    gFont.SetSize(static_cast<int>(width), static_cast<int>(size));
    gFont.SetPos(static_cast<int>(x), static_cast<int>(y));
    gFont.SetColor(lit ? kMarkerWaiting : kMarker);
    gFont.DrawString(name);
  }
}

void CUIDKeybord::Draw() {
  // The failed step follows a layout set-up that did not succeed, so no layout is drawn in it.
  if (mStep[0] == STEP_FAILED) return;
  for (int i : {5, 3, 4, 2, 1}) mLayout[i].Draw();
  mLayout[0].Draw();
}
