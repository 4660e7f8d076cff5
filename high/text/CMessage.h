#pragma once
// The message display: types one registered message (or a direct text) character by character
// through the system font, with inline tags; and an immediate path that draws a tagged text in
// one call, for menus and labels.
//
// Tags are written "<" tag ">", at most 30 characters: a name and its numeric arguments.
//   PS x y    the following text starts at (origin x + x, origin y + y)
//   IT t      typing interval: t is added to the wait for every character
//   FC r g b  text colour      BC r g b  shadow colour     BGON, BGOFF  shadow on, off
//   AL a      fade level := a  SZ n      font size          WI  wait for a button
//   WT t      wait t frames    BR, HBR   a new line, half a new line
//   JP n      continue with message n (keeping interval and size)
//   FO t, FI t  fade out, in over t frames                  CL  clear what was typed before
//   BTN n     button icon n (0..22; 16, 17, 18: the decide, cancel and third menu buttons)
//   N00, N01  number 0, 1 of the display                    NE  the message ends and stays shown
#include <cstdint>

constexpr int MSG_DISP_BUFF_SIZE = 2000;
constexpr int TAG_STR_MAX = 32;
// Longer texts are refused by the immediate path.
constexpr int MSG_DRAW_TEXT_MAX = 420;
// Jumps one update follows before it stops a chain that runs in a circle.
constexpr int MSG_JUMPS_PER_FRAME = 8;

enum : int {
  MSG_STATE_IDLE = 0,
  MSG_STATE_TYPING = 1,
  MSG_STATE_WAIT = 2,
  MSG_STATE_WAIT_BUTTON = 3,
  MSG_STATE_FADE_OUT = 4,
  MSG_STATE_FADE_IN = 5,
};

class CMessage {
 public:
  // Doubles the wait consumption while set; every game frame clears it.
  static void SetSpeedUp(int flag);

  [[nodiscard]] bool Start(int number) { return StartEx(number, 0, 0, false); }
  // Shows a registered message at the origin (false when the number is not registered); unless
  // `keep`, the interval becomes 1.0 and the size 22.
  [[nodiscard]] bool StartEx(int number, int x, int y, bool keep);
  [[nodiscard]] bool StartText(const char* text, int x, int y);
  // Once a frame: types on, then draws what is shown.
  void Update();
  // Closes the window: nothing is shown until the next start.
  void Close() { mState = MSG_STATE_IDLE; }

  // Draws a tagged text at once; returns its height (low 16 bits) and width (high 16 bits). A
  // size of 0 takes the language's size.
  uint32_t DrawText(const char* text, int x, int y, uint32_t colour, int size, int priority, bool shadow);
  // The same for a registered message; 0 when the number is not registered.
  uint32_t DrawMessage(int number, int x, int y, uint32_t colour, int size, int priority, bool shadow);
  // Measure at (0, 0) without drawing.
  uint32_t DrawMessageNoUpload(int number, int size);
  uint32_t DrawTextNoUpload(const char* text, int size);

  void SetNumber(int index, int32_t value);
  int GetState() const { return mState; }
  bool IsEnded() const { return mEnded != 0; }
  int GetFontSize() const { return mFontSize; }
  float GetInterval() const { return mInterval; }
  float GetFadeLevel() const { return mFadeLevel; }
  // The typed text with its tags, and where the last CL left it.
  const char* GetDisplayText() const { return mDispBuff; }
  int GetClearMark() const { return mClearMark; }

 private:
  void Begin(const char* text, int number, int x, int y, bool keep);
  // Types until something makes it wait or stop.
  void Type(bool cancel);
  void Append(const char* bytes, int length);
  void DrawBuffer();
  void DrawPromptMark();

  int32_t mState = MSG_STATE_IDLE;
  int32_t mNumbers[2] = {};
  int32_t mNumber = -1;   // -1 for a direct text
  int16_t mOriginX = 0;
  int16_t mOriginY = 0;
  const char* mpCursor = nullptr;
  uint32_t mFrameCounter = 0;
  uint8_t mEnded = 0;
  uint8_t mShadow = 0;
  int32_t mFontSize = 22;
  char mDispBuff[MSG_DISP_BUFF_SIZE] = {};
  int32_t mDispLength = 0;
  int32_t mClearMark = 0;
  float mInterval = 1.0f;
  float mWait = 0.0f;
  float mFadeLevel = 128.0f;  // 0..128, 128 opaque
  float mFadeSpeed = 0.0f;
  int32_t mJumps = 0;
};

extern CMessage gMessage;
