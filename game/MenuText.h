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

// The quit question and its "Yes" and "No" of a language index (0 to 10); null outside.
const char* QuitPromptQuestion(int language);
const char* QuitPromptYes(int language);
const char* QuitPromptNo(int language);
