/*
 * Opens fonts through SDL_ttf, measures and wraps text with them, and blends it into a picture. A
 * count of open fonts ties the library's life to them: opening starts it when needed and closing
 * the last font shuts it down. Wrapping and cutting words rest on the same measuring call that
 * callers use, so a wrapped line fits by that measure. Drawing does no wrapping; it renders its
 * text as one line.
 */
#include "host/TextFont.h"

#include <SDL_ttf.h>

#include <algorithm>
#include <cstdlib>
#include <string>

#ifndef GRM_FONT_FILE
#define GRM_FONT_FILE "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf"
#endif

namespace host {

struct TextFont {
  TTF_Font* ttf;
  int averageCharWidth;
};

namespace {

std::vector<DrawnText>* gRecorder = nullptr;
int gOpenFonts = 0;

}  // namespace

std::string TextFontPath() {
  const char* overridden = std::getenv("GRM3SE_FONT");
  // An empty variable counts as unset.
  return overridden != nullptr && overridden[0] != '\0' ? overridden : GRM_FONT_FILE;
}

TextFont* OpenTextFont(int points, std::string* error) {
  const std::string path = TextFontPath();
  if (TTF_WasInit() == 0 && TTF_Init() != 0) {
    if (error) *error = std::string("the font library cannot start: ") + TTF_GetError();
    return nullptr;
  }
  // At 96 dots per inch a point is 4/3 of a pixel, so 12 points give 16 pixels.
  TTF_Font* ttf = TTF_OpenFontDPI(path.c_str(), points, 96, 96);
  if (ttf == nullptr) {
    if (error) {
      *error = "the font " + path +
               " cannot be opened; install the package fonts-dejavu-core or name a TrueType font file in "
               "GRM3SE_FONT";
    }
    // The library is shut down only if no other font is open, since those still need it.
    if (gOpenFonts == 0) TTF_Quit();
    return nullptr;
  }
  ++gOpenFonts;
  int width = 0;
  TTF_SizeUTF8(ttf, "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz", &width, nullptr);
  // Rounded to the nearest pixel, as dialog layouts have always measured it.
  return new TextFont{ttf, (width / 26 + 1) / 2};
}

void CloseTextFont(TextFont* font) {
  if (font == nullptr) {
    return;
  }
  TTF_CloseFont(font->ttf);
  delete font;
  if (--gOpenFonts == 0) {
    TTF_Quit();
  }
}

int TextLineHeight(const TextFont* font) { return font ? TTF_FontHeight(font->ttf) : 0; }

int TextAverageCharWidth(const TextFont* font) { return font ? font->averageCharWidth : 0; }

void MeasureText(const TextFont* font, std::string_view text, int* width, int* height) {
  int w = 0;
  int h = 0;
  if (font != nullptr && !text.empty()) {
    // A string_view need not end in a zero, which the library expects, so the text is copied
    // first.
    const std::string line(text);
    TTF_SizeUTF8(font->ttf, line.c_str(), &w, &h);
  }
  if (width) *width = w;
  if (height) *height = h;
}

namespace {

int TextWidth(const TextFont* font, std::string_view text) {
  int width = 0;
  MeasureText(font, text, &width, nullptr);
  return width;
}

// The length of the longest start of a word that fits the width (at least one letter): up to its
// last '/', '\\' or '-' when one fits, else up to the last whole UTF-8 letter.
size_t FittingPart(const TextFont* font, std::string_view word, int width) {
  // With room for "ab/cd", the word "ab/cdef" reaches fits 5 and breakAfter 3, so "ab/" is cut
  // off. A word that fits whole is returned whole, whatever separators it has.
  size_t fits = 0;
  size_t breakAfter = 0;
  for (size_t end = 1; end <= word.size(); ++end) {
    if (end < word.size() && (static_cast<unsigned char>(word[end]) & 0xC0) == 0x80) continue;  // inside a letter
    if (TextWidth(font, word.substr(0, end)) > width) break;
    fits = end;
    const char last = word[end - 1];
    if (last == '/' || last == '\\' || last == '-') breakAfter = end;
  }
  if (fits == 0) {
    // Not even one letter fits: take the first whole one.
    fits = 1;
    while (fits < word.size() && (static_cast<unsigned char>(word[fits]) & 0xC0) == 0x80) ++fits;
    return fits;
  }
  return fits < word.size() && breakAfter > 0 ? breakAfter : fits;
}

}  // namespace

std::vector<std::string> WrapText(const TextFont* font, std::string_view text, int width) {
  std::vector<std::string> lines;
  size_t start = 0;
  // The test includes the text's size so that an empty text still gives one empty line.
  while (start <= text.size()) {
    const size_t end = std::min(text.find('\n', start), text.size());
    std::string_view paragraph = text.substr(start, end - start);
    if (!paragraph.empty() && paragraph.back() == '\r') paragraph.remove_suffix(1);
    std::string line;
    size_t at = 0;
    while (true) {
      // Leading spaces are skipped and a run of spaces between words becomes one.
      const size_t wordStart = paragraph.find_first_not_of(' ', at);
      if (wordStart == std::string_view::npos) break;
      const size_t wordEnd = std::min(paragraph.find(' ', wordStart), paragraph.size());
      std::string_view word = paragraph.substr(wordStart, wordEnd - wordStart);
      at = wordEnd;
      if (!line.empty() && TextWidth(font, line + " " + std::string(word)) <= width) {
        line += " ";
        line += word;
        continue;
      }
      if (!line.empty()) lines.push_back(std::move(line));
      // A moved-from string has no promised content, so it is emptied before reuse.
      line.clear();
      // A word wider than a line is cut into lines of its own, its rest starting the next line.
      while (TextWidth(font, word) > width) {
        // At least one letter is taken each time, so the word shrinks even when the width is less
        // than a letter.
        const size_t part = FittingPart(font, word, width);
        lines.emplace_back(word.substr(0, part));
        word.remove_prefix(part);
      }
      line = std::string(word);
    }
    lines.push_back(std::move(line));
    if (end == text.size()) break;
    start = end + 1;
  }
  // A text ending in a line end has no empty line after it.
  if (lines.size() > 1 && lines.back().empty() && text.back() == '\n') lines.pop_back();
  return lines;
}

void DrawText(Picture& picture, const TextFont* font, std::string_view text, int x, int y, uint32_t colour,
              const PictureRect& clip) {
  if (font == nullptr || text.empty()) {
    return;
  }
  // Recorded before rendering and clipping, so text that ends up outside the clip is recorded too.
  // Drawing then goes on as usual.
  if (gRecorder != nullptr) {
    gRecorder->push_back(DrawnText{std::string(text), x, y, colour});
  }
  const std::string line(text);
  // Only the alpha of the rendered text is used; the wanted colour comes in during blending.
  const SDL_Color white{255, 255, 255, 255};
  SDL_Surface* rendered = TTF_RenderUTF8_Blended(font->ttf, line.c_str(), white);
  if (rendered == nullptr) {
    return;
  }
  // This format puts alpha in the top byte of a 32-bit pixel, where the loop below reads it.
  SDL_Surface* glyphs = SDL_ConvertSurfaceFormat(rendered, SDL_PIXELFORMAT_ARGB8888, 0);
  SDL_FreeSurface(rendered);
  if (glyphs == nullptr) {
    return;
  }
  // The area is the overlap of clip, text and picture, which keeps both pixel accesses in bounds.
  // Without an overlap the loops do not run.
  const int left = std::max({clip.left, x, 0});
  const int top = std::max({clip.top, y, 0});
  const int right = std::min({clip.right, x + glyphs->w, picture.width});
  const int bottom = std::min({clip.bottom, y + glyphs->h, picture.height});
  SDL_LockSurface(glyphs);
  for (int py = top; py < bottom; ++py) {
    // Rows are stepped by pitch, in bytes, because a surface row may be longer than its pixels.
    const auto* row = reinterpret_cast<const uint32_t*>(static_cast<const uint8_t*>(glyphs->pixels) +
                                                        static_cast<size_t>(py - y) * glyphs->pitch);
    for (int px = left; px < right; ++px) {
      const uint32_t alpha = row[px - x] >> 24;
      if (alpha == 0) continue;
      uint32_t& target = picture.At(px, py);
      uint32_t blended = 0;
      for (int shift = 0; shift <= 16; shift += 8) {
        const uint32_t under = (target >> shift) & 0xFF;
        const uint32_t over = (colour >> shift) & 0xFF;
        // Adding 127 rounds to nearest: 200 over 100 at alpha 128 gives 38427 / 255, which is 150.
        // Only the three low bytes are blended, so the top byte becomes 0.
        blended |= ((over * alpha + under * (255 - alpha) + 127) / 255) << shift;
      }
      target = blended;
    }
  }
  SDL_UnlockSurface(glyphs);
  SDL_FreeSurface(glyphs);
}

// The list stays the caller's and must outlive its use here; null ends the recording.
void SetTextRecorder(std::vector<DrawnText>* recorder) { gRecorder = recorder; }

}  // namespace host
