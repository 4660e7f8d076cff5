/*
 * Types a tagged message onto the screen over many frames, and draws or measures a whole tagged
 * text in one call. For the typed display, Begin points a cursor at the text; each Update then
 * runs the waits and fades, lets Type copy characters and layout tags into a display buffer, and
 * replays that buffer from its start through the shared font. DrawText skips the states and the
 * buffer and walks its text directly. Both paths share ReadTag, DrawLine and the two stored
 * numbers. The typed text is not copied, so it must stay in memory until its display has ended.
 */
#include "high/text/CMessage.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "high/screen/CDrawPrim.h"
#include "high/text/CFont.h"
#include "high/text/CMessageMgr.h"
#include "high/work/CWorkRate.h"
#include "low/CPad.h"
#include "low/GraphEnv.h"
#include "low/KernelAssert.h"
#include "low/KernelStep.h"
#include "low/Vu0.h"
#include "win32/WinKeyboard.h"
#include "win32/WinSettings.h"

constinit CMessage gMessage;

namespace {

constexpr const char* kSource = "high/CMessage";
// Type and Update both ask for the rate with this mask, so a wait is built up and counted down in
// the same unit.
constexpr uint32_t kRateMask = 0x87;
constexpr int kTagTextMax = TAG_STR_MAX - 2;  // 30 characters
constexpr int kLanguageCount = 11;
constexpr int kIconTexels = 20;

// One flag for all messages. It doubles the countdown of waits in Update; fades keep their speed.
bool gSpeedUp = false;

// Type acts on IT, AL, WI, WT, JP, FO, FI and NE and does not store them. The other known tags go
// into the display buffer and take effect each time DrawBuffer replays it; CL does both.
enum TagKind {
  TAG_UNKNOWN, TAG_PS, TAG_IT, TAG_FC, TAG_BC, TAG_BGON, TAG_BGOFF, TAG_AL, TAG_SZ, TAG_WI, TAG_WT,
  TAG_BR, TAG_HBR, TAG_JP, TAG_FO, TAG_FI, TAG_CL, TAG_BTN, TAG_N00, TAG_N01, TAG_NE,
};

struct TagName {
  const char* name;
  TagKind kind;
};
constexpr TagName kTags[] = {
    {"PS", TAG_PS},   {"IT", TAG_IT},   {"FC", TAG_FC}, {"BC", TAG_BC}, {"BGON", TAG_BGON}, {"BGOFF", TAG_BGOFF},
    {"AL", TAG_AL},   {"SZ", TAG_SZ},   {"WI", TAG_WI}, {"WT", TAG_WT}, {"BR", TAG_BR},     {"HBR", TAG_HBR},
    {"JP", TAG_JP},   {"FO", TAG_FO},   {"FI", TAG_FI}, {"CL", TAG_CL}, {"BTN", TAG_BTN},   {"N00", TAG_N00},
    {"N01", TAG_N01}, {"NE", TAG_NE},
};

struct Tag {
  TagKind kind;
  // Numbers absent from the tag read as 0, and any after the third are ignored.
  float args[3];
  int length;  // bytes from "<" through ">"
};

enum TagRead { TAG_OK, TAG_UNCLOSED, TAG_TOO_LONG, TAG_BAD_ARGUMENT };

// The arguments of a tag are positions, sizes, colours, numbers, frames and the fade level:
// every one is a finite value within 16 bits, a fade level within 0..128. Anything else would
// reach the arithmetic of the drawing out of its range.
constexpr float kTagArgumentMax = 32767.0f;

bool ArgumentsInRange(const Tag& tag) {
  for (const float a : tag.args) {
    // Written as a negated test so that a NaN, which strtof accepts as text, fails it too.
    if (!(a >= -kTagArgumentMax && a <= kTagArgumentMax)) return false;
  }
  return tag.kind != TAG_AL || (tag.args[0] >= 0.0f && tag.args[0] <= 128.0f);
}

// Reads the tag at p ("<"). A tag whose text ends before its ">" is unclosed; one longer than 30
// characters is too long (its length still says where it ends); one with an argument out of
// range is refused the same way.
TagRead ReadTag(const char* p, Tag* tag) {
  const char* close = p + 1;
  while (*close != '>' && *close != '\0') ++close;
  // Nothing has been written to the tag yet, so its length cannot be used to step over it.
  if (*close == '\0') return TAG_UNCLOSED;
  tag->length = static_cast<int>(close - p) + 1;
  const int textLength = tag->length - 2;
  // Kind and arguments stay unset here. The limit also bounds each word to 30 characters, which
  // with a terminator fits the digits buffer below.
  if (textLength > kTagTextMax) return TAG_TOO_LONG;
  // The name, then up to three numbers, separated by blanks.
  const char* end = close;
  const char* word = p + 1;
  auto nextWord = [&](const char** start) {
    while (word < end && *word == ' ') ++word;
    *start = word;
    while (word < end && *word != ' ') ++word;
    return static_cast<size_t>(word - *start);
  };
  const char* name;
  const size_t nameLength = nextWord(&name);
  tag->kind = TAG_UNKNOWN;
  for (const TagName& t : kTags) {
    // The whole name must match, in capitals: comparing lengths first keeps "B" from matching
    // "BR".
    if (std::strlen(t.name) == nameLength && std::memcmp(name, t.name, nameLength) == 0) tag->kind = t.kind;
  }
  for (float& a : tag->args) {
    const char* number;
    char digits[TAG_STR_MAX];
    const size_t length = nextWord(&number);
    // The number is copied out because strtof needs a terminator, which the message text does not
    // have at the word's end. An empty or non-numeric word gives 0.
    std::memcpy(digits, number, length);
    digits[length] = '\0';
    a = std::strtof(digits, nullptr);
  }
  return ArgumentsInRange(*tag) ? TAG_OK : TAG_BAD_ARGUMENT;
}

// A whole-number argument (the reader has kept it within 16 bits).
int Arg(const Tag& t, int i) { return Vu0FloatToInt(t.args[i]); }

// Packs arguments 0, 1, 2 as red, green, blue, each cut to its low byte. Arguments 255 128 0 with
// alpha 128 give 0x800080FF.
uint32_t Rgb(const Tag& t, uint32_t alpha) {
  return alpha << 24 | (Arg(t, 2) & 0xFFu) << 16 | (Arg(t, 1) & 0xFFu) << 8 | (Arg(t, 0) & 0xFFu);
}

int Language() {
  const int language = WinGetLanguage();
  KernelAssert(language != -1, "Language != -1", kSource, __LINE__);
  KernelAssert(language < kLanguageCount, "Language < LANGUAGE_NUM", kSource, __LINE__);
  return language;
}

// Icons 16, 17 and 18 are the decide, cancel and third menu buttons of the language.
int MenuIcon(int icon, bool circleDecides) {
  static constexpr int kCircle[3] = {0, 3, 1};
  static constexpr int kCross[3] = {3, 1, 2};
  if (icon < 16 || icon > 18) return icon;
  return (circleDecides ? kCircle : kCross)[icon - 16];
}

int IconWidth(int icon, int width) { return icon == 14 || icon == 15 ? width * 2 : width; }

// Icons are placed in the drawing area's lines: the 448-line layout is halved in field mode.
int IconY(int y) { return gGraphEnv.interlace != 0 ? y / 2 : y; }

// Draws a line of text from (x, y), first as a shadow one pixel right and down; returns the pen
// x after it.
int DrawLine(const char* line, int x, int y, uint32_t colour, uint32_t shadowColour, bool shadow) {
  if (shadow) {
    gFont.SetPos(x + 1, y + 1);
    gFont.SetColor(shadowColour);
    gFont.DrawString(line);
  }
  // The shadow pass has moved the pen, so it is set again; the shadow goes first so that the text
  // covers it.
  gFont.SetPos(x, y);
  gFont.SetColor(colour);
  gFont.DrawString(line);
  return gFont.GetPosX();
}

}  // namespace

void CMessage::SetSpeedUp(int flag) { gSpeedUp = flag != 0; }

void CMessage::SetNumber(int index, int32_t value) {
  // Other indexes are ignored. The values are read when drawn, not when typed, so a change shows
  // on text already on screen.
  if (index >= 0 && index < 2) mNumbers[index] = value;
}

// Restarts the display with an empty buffer. With keep, the typing interval and font size of the
// text before carry over, as they do for a JP jump.
void CMessage::Begin(const char* text, int number, int x, int y, bool keep) {
  mpCursor = text;
  mNumber = number;
  mOriginX = static_cast<int16_t>(x);
  mOriginY = static_cast<int16_t>(y);
  mDispLength = 0;
  mDispBuff[0] = '\0';
  mClearMark = 0;
  mState = MSG_STATE_TYPING;
  mWait = 0.0f;
  mFadeLevel = 128.0f;
  mEnded = 0;
  mShadow = 1;
  if (!keep) {
    mInterval = 1.0f;
    mFontSize = 22;
  }
}

bool CMessage::StartEx(int number, int x, int y, bool keep) {
  const char* text = gMessageMgr.Find(number);
  // A number without text leaves the display in progress as it was.
  if (text == nullptr) return false;
  Begin(text, number, x, y, keep);
  return true;
}

bool CMessage::StartText(const char* text, int x, int y) {
  if (text == nullptr) return false;
  // -1 marks a text that came without a message number.
  Begin(text, -1, x, y, false);
  return true;
}

void CMessage::Append(const char* bytes, int length) {
  // The buffer keeps its terminator and one byte more.
  if (!KernelAssert(mDispLength + length < MSG_DISP_BUFF_SIZE - 1, "strlen(mDispBuff) < (MSG_DISP_BUFF_SIZE - 1)",
                    kSource, __LINE__)) {
    return;
  }
  std::memcpy(mDispBuff + mDispLength, bytes, static_cast<size_t>(length));
  mDispLength += length;
  mDispBuff[mDispLength] = '\0';
}

// Types until the wait covers a frame's step or a tag stops it. Each byte adds mInterval to mWait:
// with a step of 1 and an interval of 0.5, the first byte gives 0.5 and typing goes on, the second
// gives 1.0 and the state turns to waiting. With cancel no byte waits, so the text runs on to the
// next WI, FO, FI or NE tag or to its end.
void CMessage::Type(bool cancel) {
  static const char kEnd[] = "";
  const float step = gWorkRate.GetRate(kRateMask);
  while (mState == MSG_STATE_TYPING) {
    const char* p = mpCursor;
    if (*p == '\0') {
      // Without NE the display ends here; with it the text stays.
      if (mEnded == 0) mState = MSG_STATE_IDLE;
      return;
    }
    if (*p != '<') {
      Append(p, 1);
      ++mpCursor;
      if (cancel) continue;
      mWait += mInterval;
      if (mWait < step) continue;
      mState = MSG_STATE_WAIT;
      return;
    }
    Tag tag;
    const TagRead read = ReadTag(p, &tag);
    if (read == TAG_UNCLOSED) {
      KernelAssert(false, "'>'", kSource, __LINE__);
      mpCursor = kEnd;
      continue;
    }
    // The cursor passes the tag before it is acted on, so typing resumes behind it after a return,
    // and a refused tag is skipped whole.
    mpCursor += tag.length;
    if (!KernelAssert(read != TAG_TOO_LONG, "strlen(tag) < TAG_STR_MAX - 1", kSource, __LINE__)) continue;
    if (!KernelAssert(read != TAG_BAD_ARGUMENT, "tag arguments in range", kSource, __LINE__)) continue;
    switch (tag.kind) {
      case TAG_IT: mInterval = tag.args[0]; break;
      case TAG_AL: mFadeLevel = tag.args[0]; break;
      case TAG_WI: mState = MSG_STATE_WAIT_BUTTON; return;
      case TAG_WT:
        if (cancel) break;
        mWait += tag.args[0];
        mState = MSG_STATE_WAIT;
        return;
      case TAG_FO:
      case TAG_FI:
        mState = tag.kind == TAG_FO ? MSG_STATE_FADE_OUT : MSG_STATE_FADE_IN;
        mFadeLevel = tag.kind == TAG_FO ? 128.0f : 0.0f;
        // Fade change per unit of step: an argument of 32 gives 4, so 128 levels take 32 units.
        // Zero or less fades fully in one unit.
        mFadeSpeed = tag.args[0] > 0.0f ? 128.0f / tag.args[0] : 128.0f;
        return;
      case TAG_NE:
        // The state stays at typing with nothing left to type, so Update keeps drawing the buffer.
        mEnded = 1;
        mpCursor = kEnd;
        return;
      case TAG_JP: {
        const char* next = gMessageMgr.Find(Arg(tag, 0));
        // Messages that jump to each other would otherwise keep this loop running forever. Past
        // the limit the text is cut off, which ends the display.
        if (!KernelAssert(++mJumps <= MSG_JUMPS_PER_FRAME, "jumps <= 8", kSource, __LINE__)) {
          mpCursor = kEnd;
        } else if (next != nullptr) {
          Begin(next, Arg(tag, 0), mOriginX, mOriginY, true);
        }
        break;
      }
      case TAG_CL:
        // The mark is taken before the tag is stored. Earlier text stays in the buffer but is
        // hidden, while its position, colour and size tags still apply.
        mClearMark = mDispLength;
        Append(p, tag.length);
        break;
      case TAG_UNKNOWN: KernelAssert(false, "tag", kSource, __LINE__); break;
      default: Append(p, tag.length); break;
    }
  }
}

void CMessage::Update() {
  KernelStep("CMessage::Update");
  ++mFrameCounter;
  if (mState == MSG_STATE_IDLE) return;
  mJumps = 0;
  const float step = gWorkRate.GetRate(kRateMask);
  // A cancel press during a button wait both ends that wait and types on without pauses, unless
  // skipping is off.
  const bool cancel = !gMessageMgr.IsNoSkip() && (CPad::GetTrg(0) & gPadCancelMask) != 0;
  bool promptMark = false;
  switch (mState) {
    case MSG_STATE_WAIT:
      if (cancel) {
        mWait = 0.0f;
        mState = MSG_STATE_TYPING;
        break;
      }
      mWait -= gSpeedUp ? step * 2.0f : step;
      // The remainder is carried into the next wait, so fractions average out. With a step of 1
      // and an interval of 2.5, the wait runs 2.5, 1.5, 0.5 and a byte is typed; the next starts
      // at 3.0 and takes three frames.
      if (mWait < step) mState = MSG_STATE_TYPING;
      break;
    case MSG_STATE_WAIT_BUTTON:
      if (CPad::GetTrg(0) != 0 || WinKeyGetTrg() != 0) {
        mState = MSG_STATE_TYPING;
      } else {
        // On for 32 frames, then off for 32.
        promptMark = (mFrameCounter & 0x20) != 0;
      }
      break;
    case MSG_STATE_FADE_OUT:
      mFadeLevel -= step * mFadeSpeed;
      if (mFadeLevel <= 0.0f) {
        mFadeLevel = 0.0f;
        mState = MSG_STATE_TYPING;
      }
      break;
    case MSG_STATE_FADE_IN:
      mFadeLevel += step * mFadeSpeed;
      if (mFadeLevel >= 128.0f) {
        mFadeLevel = 128.0f;
        mState = MSG_STATE_TYPING;
      }
      break;
    default: break;
  }
  // A wait or fade that has just ended goes on typing in the same frame.
  if (mState == MSG_STATE_TYPING) Type(cancel);
  if (mState == MSG_STATE_IDLE) return;
  DrawBuffer();
  if (promptMark) DrawPromptMark();
}

// Replays the whole buffer each frame. Colours, shadow, size and pen start from the message's own
// values every time and change only as the stored tags are met.
void CMessage::DrawBuffer() {
  const int level = mFadeLevel < 0.0f ? 0 : mFadeLevel > 128.0f ? 128 : static_cast<int>(mFadeLevel);
  const auto fade = static_cast<uint32_t>(level);
  uint32_t colour = fade << 24 | 0x585858u;
  uint32_t shadowColour = fade << 24;
  bool shadow = mShadow != 0;
  int size = mFontSize;
  gFont.SetHeight(size);
  int x = mOriginX;
  int y = mOriginY;
  int lineX = x;
  char line[MSG_DISP_BUFF_SIZE];
  int length = 0;
  const bool circleDecides = [] {
    const int language = Language();
    return language == 0 || language == 7 || language == 8;
  }();
  const SVramTex* icons = gMessageMgr.GetIconTexture();
  auto flush = [&] {
    if (length == 0) return;
    line[length] = '\0';
    x = DrawLine(line, x, y, colour, shadowColour, shadow);
    length = 0;
  };
  for (int i = 0; i < mDispLength;) {
    if (mDispBuff[i] != '<') {
      if (i >= mClearMark) line[length++] = mDispBuff[i];
      ++i;
      continue;
    }
    // Text collected so far must be drawn with the settings in force before this tag changes them.
    flush();
    Tag tag;
    const int at = i;
    if (ReadTag(mDispBuff + i, &tag) != TAG_OK) break;  // only whole tags are typed in
    i += tag.length;
    const bool shown = at >= mClearMark;
    switch (tag.kind) {
      case TAG_PS:
        // PS counts from the message's origin and also sets the column that later line breaks
        // return to.
        x = lineX = mOriginX + Arg(tag, 0);
        y = mOriginY + Arg(tag, 1);
        break;
      case TAG_FC: colour = Rgb(tag, fade); break;
      case TAG_BC: shadowColour = Rgb(tag, fade); break;
      case TAG_BGON: shadow = true; break;
      case TAG_BGOFF: shadow = false; break;
      case TAG_SZ:
        size = Arg(tag, 0);
        gFont.SetHeight(size);
        break;
      case TAG_BR:
      case TAG_HBR:
        // HBR moves half a character height, 11 lines at size 22, but a full one once a CL has
        // been typed.
        y += tag.kind == TAG_BR || mClearMark > 0 ? gFont.GetCharHeight() : gFont.GetCharHeight() / 2;
        x = lineX;
        break;
      case TAG_BTN: {
        const int icon = MenuIcon(Arg(tag, 0), circleDecides);
        // An icon hidden by a clear takes no room either; the numbers below do the same.
        if (!shown || icon < 0 || icon >= DRAW_PRIM_ICON_COUNT) break;
        const int width = IconWidth(icon, size);
        if (icons != nullptr) {
          CDrawPrim::DrawFontIcon(x, IconY(y), width, size, level, icons, icon, static_cast<uint32_t>(gFont.GetPriority()));
        }
        // The pen moves on even without an icon texture, so the layout does not depend on it.
        x += width + 2;
        break;
      }
      case TAG_N00:
      case TAG_N01: {
        if (!shown) break;
        char number[16];
        std::snprintf(number, sizeof number, "%d", mNumbers[tag.kind == TAG_N00 ? 0 : 1]);
        x = DrawLine(number, x, y, colour, shadowColour, shadow);
        break;
      }
      default: break;
    }
  }
  flush();
}

// The mark has a fixed place on the screen, whatever the message's origin, and fades with the
// text.
void CMessage::DrawPromptMark() {
  const int language = Language();
  // In the font of the language: the Japanese and English font is Shift-JIS, the others UTF-8.
  const char* mark = language == 0 || language == 1 ? "\x81\xA5"
                     : language == 9 || language == 10 ? "\xE2\x96\xBC"
                     : language == 6                  ? "~"
                                                      : "_";
  gFont.SetHeight(16);
  gFont.SetPos(458, 440);
  gFont.SetColor(static_cast<uint32_t>(mFadeLevel) << 24 | 0x585858u);
  gFont.DrawString(mark);
}

// Draws the text at once and returns its size: height in the low 16 bits, width in the high 16. It
// leaves its size and priority set in the shared font.
uint32_t CMessage::DrawText(const char* text, int x, int y, uint32_t colour, int size, int priority, bool shadow) {
  if (text == nullptr) return 0;
  if (!KernelAssert(std::strlen(text) <= MSG_DRAW_TEXT_MAX, "strlen(pText) <= 420", kSource, __LINE__)) {
    return static_cast<uint32_t>(y);
  }
  // The screens give texts rows in the display's line count (224 in field mode); the font lays
  // text out on a 448-line frame, which it halves into the 224-line field in field mode.
  const bool halfHeight = gGraphEnv.interlace != 0;
  y = halfHeight ? (y + gGraphEnv.offsetY) * 2 : y + gGraphEnv.offsetY;
  const int language = Language();
  if (size == 0) size = language == 0 || (language >= 6 && language <= 8) ? 16 : 20;
  gFont.SetHeight(size);
  gFont.SetPriority(priority);
  // Alpha is raised to at least 0x80, so a plain RGB colour is not drawn transparent.
  colour |= 0x80000000u;
  const uint32_t shadowColour = 0x80000000u;
  const SVramTex* icons = gMessageMgr.GetIconTexture();
  int cx = x;
  int cy = y;
  int widest = x;
  char line[MSG_DRAW_TEXT_MAX + 1];
  int length = 0;
  auto flush = [&] {
    if (length > 0) {
      line[length] = '\0';
      cx = DrawLine(line, cx, cy, colour, shadowColour, shadow);
      length = 0;
    }
    // Checked even with no text pending, because an icon or number may have moved the pen since
    // the last flush.
    if (cx > widest) widest = cx;
  };
  for (const char* p = text; *p != '\0';) {
    if (*p != '<') {
      line[length++] = *p++;
      continue;
    }
    flush();
    Tag tag;
    const TagRead read = ReadTag(p, &tag);
    if (!KernelAssert(read != TAG_UNCLOSED, "'>'", kSource, __LINE__)) break;
    p += tag.length;
    if (!KernelAssert(read != TAG_TOO_LONG, "strlen(tag) < TAG_STR_MAX - 1", kSource, __LINE__)) continue;
    if (!KernelAssert(read != TAG_BAD_ARGUMENT, "tag arguments in range", kSource, __LINE__)) continue;
    switch (tag.kind) {
      case TAG_BR:
      case TAG_HBR:
        // Line breaks are 20 or 10 lines here, whatever the font size.
        cy += tag.kind == TAG_BR ? 20 : 10;
        cx = x;
        break;
      case TAG_BTN: {
        const int icon = MenuIcon(Arg(tag, 0), language == 0);
        if (icon < 0 || icon >= DRAW_PRIM_ICON_COUNT) break;
        const int width = IconWidth(icon, kIconTexels);
        if (icons != nullptr) {
          CDrawPrim::DrawFontIcon(cx, IconY(cy), width, kIconTexels, static_cast<int>(colour >> 24), icons, icon,
                                  static_cast<uint32_t>(priority));
        }
        cx += width + 2;
        break;
      }
      case TAG_N00:
      case TAG_N01: {
        char number[16];
        std::snprintf(number, sizeof number, "%d", mNumbers[tag.kind == TAG_N00 ? 0 : 1]);
        cx = DrawLine(number, cx, cy, colour, shadowColour, shadow);
        break;
      }
      // Known tags that only the typed display handles, such as FC, are reported here and skipped.
      default: KernelAssert(false, "tag", kSource, __LINE__); break;
    }
  }
  flush();
  const int height = cy - y + 20 + (halfHeight ? 10 : 0);
  return (static_cast<uint32_t>(height) & 0xFFFF) | static_cast<uint32_t>(widest - x) << 16;
}

uint32_t CMessage::DrawMessage(int number, int x, int y, uint32_t colour, int size, int priority, bool shadow) {
  const char* text = gMessageMgr.Find(number);
  // A number without text gives 0, as a null text does.
  return text != nullptr ? DrawText(text, x, y, colour, size, priority, shadow) : 0;
}

// Measures a message: with the font's drawing off, strings only move the pen, from which DrawText
// works out the size. The caller's setting is put back afterwards.
uint32_t CMessage::DrawMessageNoUpload(int number, int size) {
  const bool drawing = gFont.GetDrawEnable();
  gFont.SetDrawEnable(false);
  const uint32_t result = DrawMessage(number, 0, 0, 0, size, 0xFFFFF2, true);
  gFont.SetDrawEnable(drawing);
  return result;
}

uint32_t CMessage::DrawTextNoUpload(const char* text, int size) {
  const bool drawing = gFont.GetDrawEnable();
  gFont.SetDrawEnable(false);
  const uint32_t result = DrawText(text, 0, 0, 0, size, 0xFFFFF2, true);
  gFont.SetDrawEnable(drawing);
  return result;
}
