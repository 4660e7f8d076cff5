#pragma once
// The letters of a page's bottom line as the glyph cache takes them, against those of a message
// drawn as the bottom line of the status and shop pages stands: size 16 whatever the language,
// right-aligned to x = 472 on the screen's bottom text line.
#include <algorithm>
#include <tuple>
#include <vector>

#include "game/ui/UIDCommon.h"
#include "high/text/CMessage.h"
#include "win32/WinGlyph.h"

namespace test {

// A queued glyph's screen rectangle: x0, y0, x1, y1 (y grows down the screen).
using GlyphRect = std::tuple<float, float, float, float>;

// Takes every queued glyph off the queue: their rectangles, sorted.
inline std::vector<GlyphRect> TakeGlyphRects() {
  std::vector<GlyphRect> rects;
  WinGlyphWork glyph{};
  while (WinGlyphTakeWork(1, &glyph)) rects.emplace_back(glyph.x0, glyph.y0, glyph.x1, glyph.y1);
  std::sort(rects.begin(), rects.end());
  return rects;
}

// The glyphs of message `message` drawn in size 16 right-aligned to x = 472 on the bottom text
// line (the queue emptied first).
inline std::vector<GlyphRect> Size16BottomLine(int message) {
  TakeGlyphRects();
  const int width = UidTextWidth(gMessage.DrawMessageNoUpload(message, 16));
  UidDrawMessage(message, 472 - width, UidBottomLineY(), 16);
  return TakeGlyphRects();
}

// Those of the drawn glyphs whose tops lie on or below the highest top of the line's glyphs: the
// letters drawn on the line's rows.
inline std::vector<GlyphRect> OnTheRowsOf(const std::vector<GlyphRect>& drawn, const std::vector<GlyphRect>& line) {
  float top = 2.0f;
  for (const GlyphRect& rect : line) top = std::min(top, std::get<1>(rect));
  std::vector<GlyphRect> found;
  for (const GlyphRect& rect : drawn) {
    if (std::get<1>(rect) >= top) found.push_back(rect);
  }
  return found;
}

}  // namespace test
