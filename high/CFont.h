#pragma once
// The system font.

class CFont {
 public:
  // Ends and sends the frame's glyph packets and swaps the halves.
  void Flush();
};

extern CFont gFont;
