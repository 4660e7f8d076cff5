#pragma once
// Text of the menus, drawn with the system font (a caller then flushes it with FlushSystemFont).
// Positions are those of the font: x in the 512-wide drawing area, y in the 448-line layout.
#include <cstdint>

// A shadow (0x80121212) at (x x 1.01, y x 1.01), then the text at (x, y), w x h pixels a
// character, bright (0x80808080) when selected and dimmed (0x80414141) otherwise.
void DrawMenuText(int x, int y, int w, int h, const char* text, bool selected);
// A shadow (0x80121212) at (x + 2, y + 2), then the text in the colour.
void DrawShadowText(int x, int y, int w, int h, uint32_t colour, const char* text);
void DrawPlainText(int x, int y, int w, int h, uint32_t colour, const char* text);
// Ends and sends the text queued on the system font.
void FlushSystemFont();

// The quit question of the current language at (210 + dx, 210), "Yes" at (210, 290) and "No"
// three character widths to its right, the answer of the selection (0 No, 1 Yes) bright.
// Characters are 22 x 36 with dx -28; Japanese 14 x 25; language 7 dx -10; language 9 dx -160
// at 20 x 32.
void DrawQuitPrompt(int selection);

// The quit question and its "Yes" and "No" of a language index (0 to 10); null outside.
const char* QuitPromptQuestion(int language);
const char* QuitPromptYes(int language);
const char* QuitPromptNo(int language);
