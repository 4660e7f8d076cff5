/*
 * Draws menu strings through the shared gFont, plain or over a shadow, and lays out the quit
 * prompt from tables indexed by language. The shadow goes first so that the text covers it. Size,
 * position and colour are set anew for each string and stay set on the font afterwards.
 */
#include "game/core/MenuText.h"

#include "high/text/CFont.h"
#include "win32/WinSettings.h"

namespace {

constexpr uint32_t kShadow = 0x80121212u;
constexpr int kLanguageCount = 11;

// By language index. Japanese is Shift-JIS (the font of languages 0 and 1 reads it), the
// others UTF-8.
constexpr const char* kQuestions[kLanguageCount] = {
    "\x83\x51\x81\x5B\x83\x80\x82\xF0\x8F\x49\x97\xB9\x82\xB5\x82\xDC\x82\xB7\x82\xA9\x81\x48",  // Quit the game?
    "Quit Game ?",
    "Quitter la partie?",
    "Spiel verlassen?",
    "Abbandona partita\u00A0?",
    "¿Abandonar partida?",
    "Quit Game ?",
    "结束游戏吗?",
    "結束遊戲嗎？",
    "Вы действительно хотите покинуть эту игру?",
    "Zakończyć grę?",
};
constexpr const char* kYes[kLanguageCount] = {
    "\x82\xCD\x82\xA2", "Yes", "Oui", "Ja", "Sì", "SÍ", "네", "Yes", "Yes", "ДА", "TAK",
};
constexpr const char* kNo[kLanguageCount] = {
    "\x82\xA2\x82\xA2\x82\xA6", "No", "Non", "Nein", "No", "NO", "아니오", "No", "No", "НЕТ", "NIE",
};

// Guards the look-ups in the three tables, which hold one entry for each index from 0 to 10.
bool Known(int language) { return language >= 0 && language < kLanguageCount; }

void Draw(int x, int y, int w, int h, uint32_t colour, const char* text) {
  gFont.SetSize(w, h);
  gFont.SetPos(x, y);
  gFont.SetColor(colour);
  gFont.DrawString(text);
}

}  // namespace

const char* QuitPromptQuestion(int language) { return Known(language) ? kQuestions[language] : nullptr; }
const char* QuitPromptYes(int language) { return Known(language) ? kYes[language] : nullptr; }
const char* QuitPromptNo(int language) { return Known(language) ? kNo[language] : nullptr; }

// The shadow's offset grows with the position, as the product is cut to a whole number: (210, 290)
// gives (212, 292), while a coordinate below 100 gets no offset.
void DrawMenuText(int x, int y, int w, int h, const char* text, bool selected) {
  Draw(static_cast<int>(x * 1.01), static_cast<int>(y * 1.01), w, h, kShadow, text);
  Draw(x, y, w, h, selected ? 0x80808080u : 0x80414141u, text);
}

void DrawShadowText(int x, int y, int w, int h, uint32_t colour, const char* text) {
  Draw(x + 2, y + 2, w, h, kShadow, text);
  Draw(x, y, w, h, colour, text);
}

void DrawPlainText(int x, int y, int w, int h, uint32_t colour, const char* text) { Draw(x, y, w, h, colour, text); }

void DrawQuitPrompt(int selection) {
  const int language = WinGetLanguage();
  if (!Known(language)) return;
  int w = 22;
  int h = 36;
  int dx = -28;
  // Japanese changes the character size but keeps dx at -28, so its question starts at x 182.
  if (language == 0) {
    w = 14;
    h = 25;
  } else if (language == 7) {
    dx = -10;
  } else if (language == 9) {
    dx = -160;
    w = 20;
    h = 32;
  }
  DrawMenuText(210 + dx, 210, w, h, kQuestions[language], false);
  // Any selection other than 0 lights "Yes", so exactly one answer is bright. At width 22 "No"
  // starts at x 276, in Japanese at 252.
  DrawMenuText(210, 290, w, h, kYes[language], selection != 0);
  DrawMenuText(210 + 3 * w, 290, w, h, kNo[language], selection == 0);
}

void FlushSystemFont() { gFont.Flush(); }
