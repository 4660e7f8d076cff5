#pragma once
// What every screen (the CUID works of list 44) shares besides its layouts: its work list, the
// depths and grey levels of its texts and parts, its menu sounds, its decide and cancel input,
// texts by message number and the message window.
//
// Colours given to layout parts are 0xAABBGGRR with 0x80 in the top byte (the model takes the
// three colour bytes); texts take 0xBBGGRR.
#include <cstdint>

class CWork;
struct SVramTex;

// The first work list drawn in the 2D view.
constexpr int UID_WORK_LIST = 44;

// Depths: a full-screen veil behind a popup, boxes behind texts, texts.
constexpr uint32_t UID_DEPTH_VEIL = 0xfffff0;
constexpr uint32_t UID_DEPTH_BOX = 0xfffff1;
constexpr uint32_t UID_DEPTH_TEXT = 0xfffff2;

// Grey levels as states: dim (not selected, not available), neutral, lit (selected).
constexpr uint32_t UID_GREY_DIM = 0x80404040;
constexpr uint32_t UID_GREY_NEUTRAL = 0x80808080;
constexpr uint32_t UID_GREY_LIT = 0x80a0a0a0;
constexpr uint32_t UID_GREY_BRIGHT = 0x80c0c0c0;
constexpr uint32_t UID_TEXT_COLOUR = 0x585858;
constexpr uint32_t UID_BOX_COLOUR = 0x80404040;
constexpr uint32_t UID_VEIL_COLOUR = 0x20000000;
// Alpha of a part written directly into the model: opaque.
constexpr int UID_PART_OPAQUE = 0x80;

// Menu sounds (the menu and system set).
enum : int {
  UID_SE_CURSOR = 2,
  UID_SE_CANCEL = 3,
  UID_SE_DECIDE = 4,
};

// Pad bits of port 0.
enum : uint16_t {
  UID_PAD_UP = 0x1000,
  UID_PAD_RIGHT = 0x2000,
  UID_PAD_DOWN = 0x4000,
  UID_PAD_LEFT = 0x8000,
  UID_PAD_L3 = 0x200,
  UID_PAD_START = 0x800,
};

// The colour cycle of a newly bought entry (0x80BBGGRR): each byte 128 + 64 sin(p + shift) for
// shifts 0, 60 and 120 degrees, p = (48 times the display frame counter) mod 360.
uint32_t UidCycleColour();

// A sound of the menu and system set (kind 0, set 0).
void UidPlaySe(int number, int pan = 0);

// Newly pressed buttons of port 0 with the left stick's new directions, and the same with the
// repeat of held buttons.
uint16_t UidPadTrg();
uint16_t UidPadRep();
// Newly pressed bits against the decide and cancel masks that the pad layer set by language.
bool UidIsDecide(uint16_t pressed);
bool UidIsCancel(uint16_t pressed);

// A text by message number in the text colour at the text depth with its shadow; size 0 takes
// the language's size. Returns the size word (width << 16 | height), 0 when not registered.
uint32_t UidDrawMessage(int message, int x, int y, int size = 0);
inline int UidTextWidth(uint32_t size) { return static_cast<int>(size >> 16); }
inline int UidTextHeight(uint32_t size) { return static_cast<int>(size & 0xFFFF); }
// The x that centres the message on the 512-wide screen: 256 - width / 2.
int UidCentredX(int message, int size = 0);
// Screens give every position in text rows: the rows of the display, in its line count (224 in
// field mode; UidFieldRowY). A text and a box or a rule at the same row start on the same line; a
// box's height counts the lines of the font's 448-line layout, as a text's size word does (halved
// in field mode, as the text is).
int UidDisplayHeight(int layoutHeight);
// A box from the box picture behind texts, at text row y, `height` lines of the text layout high.
void UidDrawBox(int x, int y, int width, int height, uint32_t colour, const SVramTex* picture);
// A text with a box of its size behind it at the same place, drawn from the box picture.
uint32_t UidDrawMessageOnBox(int message, int x, int y, const SVramTex* box, int size = 0);
// The veil behind a popup.
void UidDrawVeil();
// The y to draw the screen's bottom text line at: row 206 - v of the screen in field mode, else
// 413 - v, v being the display's vertical offset. A guide line's letters (8 rows high in field
// mode) then end above the display's last row, 16 rows (the drawing origin's centring) above the
// rows 222 and 445 that would put them below the screen's edge.
int UidBottomLineY();
// The y to draw at on a row placed apart for the two display heights: row `field` - v in field
// mode (the 224-line display), else `frame` - v (the 448-line one).
int UidFieldRowY(int field, int frame);
// A guide text on the bottom line in the language's size, right-aligned to x = 472.
void UidDrawGuideLine(int message);
// The bottom line of the status and shop pages: the same in size 16 whatever the language.
void UidDrawFooter(int message);

// The message window: shown while its state is not idle; a screen closes it.
bool UidIsMessageShown();
void UidCloseMessage();
// Starts message `number` in the message window for the popup named; a message the installation's
// texts lack starts nothing and is reported (naming the popup and the number): false.
[[nodiscard]] bool UidStartMessage(int number, const char* popup);

// The damage-lag bar of a vitality gauge: after a change it holds for 60 frames from the last
// change (300 at most from the first), then drains 20 a frame and snaps to the vitality once below
// it; healing snaps it at once.
struct SUidLagBar {
  // The frame's step from the previous to the current vitality.
  void Update(float previous, float current);

  float value = 0.0f;
  int32_t state = 0;  // 0 idle, 1 holding, 2 draining
  float hold = 0.0f;
  float cap = 0.0f;
};

// A gauge's shake: while the timer runs it loses the speed (stopping at 0) and the result is an
// offset of plus or minus (random mod amplitude), the sign from one random number's lowest bit;
// 0 once it has run out.
float UidShakeOffset(float* timer, int amplitude, float speed);

// Progress flag 0 to 127 of the system data (bit i % 32 of word i / 32); out of range is clear.
bool UidProgressFlag(int flag);
void UidSetProgressFlag(int flag);
// The yes/no words of a language index (the memory card's words; Shift-JIS for index 0).
const char* UidChoiceWord(int language, int which);

// The mission's head-up display screens are hidden: the room is frozen (the game context's
// suspended byte; false outside a room).
bool UidIsHudHidden();
// Requests the draw unless the head-up display screens are hidden.
void UidRequestHudDraw(CWork* work);
