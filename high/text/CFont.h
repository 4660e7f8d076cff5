#pragma once
// The system font: one bitmap font at a time, chosen by font kind (the language index) and read
// from the data files; it turns the characters of a string into glyphs, lays them out with a
// pen, a character size and line breaks, decodes each glyph into 4-bit pixels and hands it to
// the glyph cache, which draws it. Each glyph also gets an image-transfer packet in a
// double-buffered packet area that the frame's end links into draw bucket 24.
//
// Pen x is in pixels of the 512-wide drawing area; pen y in lines of a 448-line layout, halved
// when drawn into the interlaced 224-line field. Colours are RGBA with red in the low byte.
#include <cstdint>
#include <vector>

constexpr int FONT_KIND_COUNT = 11;
constexpr int FONT_KIND_NONE = 255;
constexpr int FONT_DESC_COUNT = 9;
// Glyphs a frame half can take: the packet halves are laid out for this many.
constexpr int FONT_CAPACITY_MAX = 450;
constexpr int FONT_CLUT_ROWS = 2;
constexpr int FONT_PRINTF_SIZE = 256;
// Every font comes with this file; the font code does not read it.
constexpr int FONT_SECOND_FILE = 263;

// A font description.
struct SFontDesc {
  uint8_t encoding;    // 1 Shift-JIS bytes, 2 UTF-8
  uint8_t decoder;     // 0 packed 2-bit, 1 1-bit rows
  uint8_t cellWidth;   // pixels
  uint8_t cellHeight;
  uint8_t bitDepth;    // 1: 2-bit source pixels are widened to 4 bits
  uint8_t zero;
  uint8_t inPlace;     // 1: glyph data drawn where it lies
  int32_t slotSize;    // bytes of a glyph's slot in the glyph areas
  int32_t clutRows;
  int32_t glyphCount;
  int32_t stride;      // bytes of a glyph in the file
  int32_t fileSize;
  int32_t halfWidth;   // glyph indices below it are half width
  int32_t headerSize;  // units of 512 bytes: glyph data starts at header x 512 + 256
  int32_t fallback;    // 1: an absent character is drawn as "?"
};

extern const SFontDesc kFontDescs[FONT_DESC_COUNT];

class CFont {
 public:
  // Draw enable 1, everything else cleared, no kind loaded. A read still in flight keeps the
  // buffer it reads into.
  void Init();
  // Two-step load, called every frame until it returns true: the first call requests the kind's
  // font file (false), later calls return false while the loader is busy, then lay the font out
  // and return true. A kind of -1 or 255, or the kind already loaded, returns true at once. A
  // font that is missing or damaged is reported once and leaves the font not ready, and still
  // returns true. Capacities above 450 glyphs are taken as 450.
  [[nodiscard]] bool LoadFont(int kind, int capacity, int texturePage);

  void SetSize(int width, int height);
  // Height, and width = height x 8 / 10.
  void SetHeight(int height);
  void SetPos(int x, int y);
  // The shadow colour keeps its RGB and takes the new alpha.
  void SetColor(uint32_t rgba);
  // Draws from the pen, which ends after the last character; a line feed returns it to its x at
  // the start of the call and moves it down a character height.
  void DrawString(const char* text);
  // Formats into 256 bytes (longer results are cut) and draws.
  void Printf(const char* format, ...) __attribute__((format(printf, 2, 3)));
  // End of the frame: closes the current packet half, links it into draw bucket 24 when it holds
  // glyphs, and swaps the halves.
  void Flush();

  bool IsReady() const { return mReady != 0; }
  // Glyphs are drawn; otherwise strings are only measured (the pen still moves).
  bool IsDrawing() const { return mDrawEnable != 0 && mDrawSuppress == 0; }
  void SetDrawEnable(bool on) { mDrawEnable = on ? 1 : 0; }
  bool GetDrawEnable() const { return mDrawEnable != 0; }
  void SetDrawSuppress(bool on) { mDrawSuppress = on ? 1 : 0; }
  void SetPriority(int priority) { mPriority = priority; }
  int GetPriority() const { return mPriority; }
  // 0 or 1: the CLUT row the glyphs are drawn with.
  void SetClutRow(int row);

  int GetCharWidth() const { return mCharWidth; }
  int GetCharHeight() const { return mCharHeight; }
  int GetPosX() const { return mPosX; }
  int GetPosY() const { return mPosY; }
  uint32_t GetColor() const { return mColor; }
  uint32_t GetShadowColor() const { return mShadowColor; }
  int GetLoadedKind() const { return mLoadedKind; }
  int GetLoadStep() const { return mLoadStep; }
  int GetGlyphsThisHalf() const { return mGlyphsThisHalf; }
  int GetGlyphsLastHalf() const { return mGlyphsLastHalf; }
  int GetCurrentHalf() const { return mHalf; }
  const SFontDesc& GetDesc() const { return mDesc; }
  // The glyph index of a character, as the font's encoding finds it; -1 without one.
  int FindGlyph(int code) const;

 private:
  bool LayOut(int kind, int capacity, int texturePage);
  void DrawBytes(const uint8_t* text);
  void DrawUtf8(const uint8_t* text);
  // Decodes and draws one glyph; false when this half has no room left for it.
  bool DrawGlyph(int index, int code, bool halfWidth);
  const uint8_t* DecodeGlyph(int index, uint8_t* slot) const;
  int TableGlyph(int code) const;
  void WritePackets(uint8_t* half);

  uint8_t mReady = 0;
  uint8_t mDrawEnable = 1;
  uint8_t mDrawSuppress = 0;
  uint8_t mLoadStep = 0;
  uint8_t mDescIndex = 0;
  SFontDesc mDesc{};
  int32_t mCapacity = 0;
  int32_t mTexturePage = 0;
  int32_t mClutPage = 0;
  int32_t mAreaSize = 0;
  int32_t mHalf = 0;
  int32_t mGlyphsThisHalf = 0;
  int32_t mGlyphsLastHalf = 0;
  int32_t mCharWidth = 0;
  int32_t mCharHeight = 0;
  int32_t mPosX = 0;
  int32_t mPosY = 0;
  int32_t mPriority = 0;
  int32_t mClutRow = 0;
  uint32_t mColor = 0;
  uint8_t mLoadedKind = FONT_KIND_NONE;
  uint32_t mShadowColor = 0;

  // The font file, then (each start rounded up to 64 bytes) the two glyph areas and the CLUT
  // area (rows of 16 colours 0xAABBGGRR).
  std::vector<uint8_t> mBuffer;
  uint32_t mFileBytes = 0;
  uint32_t mGlyphArea[2] = {};
  uint32_t mClutArea = 0;
  std::vector<uint8_t> mSecondFile;  // file 263, empty when it was not requested
  uint32_t mPacket = 0;              // write position in the current packet half
  uint32_t mGlyphPackets = 0;        // where a half's glyph packets start
  bool mPacketOverflow = false;
  // The read requests: kind asked for, and the loader's result words.
  int32_t mRequestedKind = FONT_KIND_NONE;
  int32_t mRequestedCapacity = 0;
  int32_t mRequestedPage = 0;
  int32_t mFileNumber = 0;
  int mFontResult = 1;
  int mSecondResult = 1;
};

extern CFont gFont;
