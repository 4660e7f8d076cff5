/*
 * Keeps 4-bit glyphs as cells of texture pages and turns each accepted draw into a queued quad.
 * WinGlyphDraw finds or fills an entry, marks it requested and queues it; WinGlyphDrawQueue
 * empties the queue in one go, WinGlyphTakeWork piece by piece. Both deal with the changed pages
 * first, then free the entries left from the round before, then take quads from the end of the
 * queue. They share gCache, and a cell size must be set before a new glyph can be placed.
 */
#include "win32/WinGlyph.h"

#include <cstring>

#include "gs/GsPrim.h"
#include "gs/GsTexture.h"
#include "win32/WinMovie.h"

namespace {

// A draw makes an entry REQUESTED and emptying the queue makes it DRAWN. One still DRAWN at the
// next emptying was not asked for in between and becomes FREE.
enum : uint8_t { ENTRY_FREE = 0, ENTRY_DRAWN = 1, ENTRY_REQUESTED = 2 };

struct Entry {
  uint8_t state;
  uint8_t page;
  uint16_t key;
  int16_t x0, x1, y0, y1;  // the cell, pixels in its page
};

struct QueuedGlyph {
  int16_t x0, y0, x1, y1;  // pixels of the 512 x 256 drawing area
  uint16_t entry;
  uint8_t blue, green, red, alpha;
};

struct GlyphCache {
  alignas(16) uint8_t pages[WIN_GLYPH_PAGE_COUNT][WIN_GLYPH_PAGE_SIZE * WIN_GLYPH_PAGE_SIZE * 4];
  // Set by WriteCell, cleared by an upload or by WinGlyphTakeWork.
  bool changed[WIN_GLYPH_PAGE_COUNT];
  int cellWidth;
  int cellHeight;
  Entry entries[WIN_GLYPH_ENTRY_COUNT];
  QueuedGlyph queue[WIN_GLYPH_QUEUE_SIZE];
  int queued;
};

GlyphCache gCache;

constexpr float kPage = static_cast<float>(WIN_GLYPH_PAGE_SIZE);
// The 224 lines around the centre fill the screen height.
constexpr float kLineStretch = 1.142f;

// The page's address serves as its texture key; gCache is static, so the key never changes during
// a run.
GsTextureKey PageKey(int page) { return reinterpret_cast<GsTextureKey>(gCache.pages[page]); }

// The pages hold blue, green, red, alpha bytes: 0xAARRGGBB words as they lie.
void CopyPage(uint32_t* destination, const void* picture, const GsTexture* entry) {
  std::memcpy(destination, picture, static_cast<size_t>(entry->width) * entry->height * 4);
}

// A registered page texture is released and made again from the page at its next use.
void UploadPage(int page) {
  const GsTextureKey key = PageKey(page);
  if (Gs_FindTexture(key) != nullptr) {
    Gs_RestoreTexture(key);
  } else {
    const GsTextureDesc desc{1, WIN_GLYPH_PAGE_SIZE, WIN_GLYPH_PAGE_SIZE};
    Gs_LoadTexture(key, CopyPage, gCache.pages[page], &desc);
  }
  gCache.changed[page] = false;
}

// Places the entry's cell from its index and the current cell size; false when it would need a
// fourth page.
bool PlaceCell(int index, Entry& e) {
  const int w = gCache.cellWidth;
  const int h = gCache.cellHeight;
  if (w < 1 || h < 1 || w > WIN_GLYPH_PAGE_SIZE || h > WIN_GLYPH_PAGE_SIZE) return false;
  // Cells of 28 x 28 give 9 a row and 81 a page, so all 243 entries just fit. Index 100 is then
  // cell 19 of page 1: column 1, row 2, at x0 28 and y0 56.
  const int perRow = WIN_GLYPH_PAGE_SIZE / w;
  const int perPage = perRow * (WIN_GLYPH_PAGE_SIZE / h);
  const int page = index / perPage;
  if (page >= WIN_GLYPH_PAGE_COUNT) return false;
  const int cell = index % perPage;
  e.page = static_cast<uint8_t>(page);
  e.x0 = static_cast<int16_t>(cell % perRow * w);
  e.x1 = static_cast<int16_t>(e.x0 + w);
  e.y0 = static_cast<int16_t>(cell / perRow * h);
  e.y1 = static_cast<int16_t>(e.y0 + h);
  return true;
}

void WriteCell(const Entry& e, const uint32_t* clut, const uint8_t* pixels) {
  const int w = e.x1 - e.x0;
  const int h = e.y1 - e.y0;
  uint8_t* page = gCache.pages[e.page];
  for (int j = 0; j < h; ++j) {
    uint8_t* out = page + ((e.y0 + j) * WIN_GLYPH_PAGE_SIZE + e.x0) * 4;
    for (int k = 0; k < w; ++k, out += 4) {
      // Rows are packed without padding, so with an odd width a row can start in a high nibble: at
      // width 5, row 1 starts at n = 5, the high nibble of byte 2.
      const int n = j * w + k;
      const uint8_t byte = pixels[n >> 1];
      const uint32_t c = clut[(n & 1) == 0 ? (byte & 0xF) : (byte >> 4)];
      const uint32_t alpha = c >> 24;
      out[0] = static_cast<uint8_t>(c >> 16);
      out[1] = static_cast<uint8_t>(c >> 8);
      out[2] = static_cast<uint8_t>(c);
      // 0x80 doubled would wrap to 0, so it becomes 255; 0x40 becomes 0x80.
      out[3] = alpha == 0x80 ? 255 : static_cast<uint8_t>(alpha * 2);
    }
  }
  gCache.changed[e.page] = true;
}

// The queued glyph's rectangles, normalized.
void Normalize(const QueuedGlyph& q, WinGlyphWork* w) {
  const Entry& e = gCache.entries[q.entry];
  w->x0 = (q.x0 - 256.0f) / 256.0f;
  w->x1 = (q.x1 - 256.0f) / 256.0f;
  w->y0 = (q.y0 - 128.0f) / 128.0f * kLineStretch;
  w->y1 = (q.y1 - 128.0f) / 128.0f * kLineStretch;
  w->u0 = e.x0 / kPage;
  w->u1 = e.x1 / kPage;
  w->v0 = e.y0 / kPage;
  w->v1 = e.y1 / kPage;
  w->page = e.page;
  w->color = static_cast<uint32_t>(q.blue) | static_cast<uint32_t>(q.green) << 8 | static_cast<uint32_t>(q.red) << 16 |
             static_cast<uint32_t>(q.alpha) << 24;
}

void FreeUndrawnEntries() {
  for (Entry& e : gCache.entries) {
    if (e.state == ENTRY_DRAWN) e.state = ENTRY_FREE;
  }
}

}  // namespace

void WinGlyphSetCellSize(int width, int height) {
  gCache.cellWidth = width;
  gCache.cellHeight = height;
}

void WinGlyphDraw(uint16_t key, int x0, int y0, int x1, int y1, uint32_t colour, int flag, const uint32_t* clut,
                  int pixelFormat, const uint8_t* pixels) {
  if (pixelFormat != WIN_GLYPH_PSM_4BIT || flag != 0 || gCache.queued >= WIN_GLYPH_QUEUE_SIZE) return;
  int index = -1;
  // The key alone decides a match, so on a hit the CLUT, the pixels and the cell size go unused.
  for (int i = 0; i < WIN_GLYPH_ENTRY_COUNT; ++i) {
    if (gCache.entries[i].state != ENTRY_FREE && gCache.entries[i].key == key) {
      index = i;
      break;
    }
  }
  if (index < 0) {
    if (clut == nullptr || pixels == nullptr) return;
    for (int i = 0; i < WIN_GLYPH_ENTRY_COUNT && index < 0; ++i) {
      if (gCache.entries[i].state == ENTRY_FREE) index = i;
    }
    // PlaceCell does not touch the entry's state, so after a failure the slot is still free and
    // the glyph is dropped.
    if (index < 0 || !PlaceCell(index, gCache.entries[index])) return;
    gCache.entries[index].key = key;
    WriteCell(gCache.entries[index], clut, pixels);
  }
  gCache.entries[index].state = ENTRY_REQUESTED;
  QueuedGlyph& q = gCache.queue[gCache.queued++];
  // The shift drops the fraction: 32768 becomes pixel 2048, and less 1792 that is column 256, the
  // middle of the area.
  q.x0 = static_cast<int16_t>((x0 >> 4) - WIN_GLYPH_ORIGIN_X);
  q.x1 = static_cast<int16_t>((x1 >> 4) - WIN_GLYPH_ORIGIN_X);
  q.y0 = static_cast<int16_t>((y0 >> 4) - WIN_GLYPH_ORIGIN_Y);
  q.y1 = static_cast<int16_t>((y1 >> 4) - WIN_GLYPH_ORIGIN_Y);
  q.entry = static_cast<uint16_t>(index);
  q.blue = static_cast<uint8_t>(colour >> 16);
  q.green = static_cast<uint8_t>(colour >> 8);
  q.red = static_cast<uint8_t>(colour);
  q.alpha = static_cast<uint8_t>(colour >> 24);
}

void WinGlyphFlush() {
  if (MovieGetState() == 2) return;
  WinGlyphDrawQueue();
}

void WinGlyphDrawQueue() {
  for (int page = 0; page < WIN_GLYPH_PAGE_COUNT; ++page) {
    if (gCache.changed[page]) UploadPage(page);
  }
  // Must come before the loop below, which marks this round's entries DRAWN; after it, this would
  // free them too.
  FreeUndrawnEntries();
  for (int i = gCache.queued - 1; i >= 0; --i) {
    WinGlyphWork w;
    Normalize(gCache.queue[i], &w);
    Gs_DrawGlyphQuad(w.x0, w.y0, w.x1, w.y1, w.u0, w.v0, w.u1, w.v1, PageKey(w.page), w.color);
    gCache.entries[gCache.queue[i].entry].state = ENTRY_DRAWN;
  }
  gCache.queued = 0;
}

bool WinGlyphTakeWork(int mode, WinGlyphWork* work) {
  if (work == nullptr) return false;
  if (mode == 0) {
    for (int page = 0; page < WIN_GLYPH_PAGE_COUNT; ++page) {
      if (gCache.changed[page]) {
        gCache.changed[page] = false;
        work->image = gCache.pages[page];
        work->size = WIN_GLYPH_PAGE_SIZE;
        work->page = page;
        return true;
      }
    }
    // Mode 0 has to be asked until it returns false before mode 1 is used: this call would free
    // entries that mode 1 had just marked DRAWN.
    FreeUndrawnEntries();
    return false;
  }
  if (mode != 1 || gCache.queued == 0) return false;
  const QueuedGlyph& q = gCache.queue[--gCache.queued];
  if (q.entry >= WIN_GLYPH_ENTRY_COUNT) return false;
  Normalize(q, work);
  gCache.entries[q.entry].state = ENTRY_DRAWN;
  return true;
}

int WinGlyphQueueLength() { return gCache.queued; }

int WinGlyphEntryState(int index) {
  return index >= 0 && index < WIN_GLYPH_ENTRY_COUNT ? gCache.entries[index].state : -1;
}

bool WinGlyphPageChanged(int page) { return page >= 0 && page < WIN_GLYPH_PAGE_COUNT && gCache.changed[page]; }

uintptr_t WinGlyphPageKey(int page) { return page >= 0 && page < WIN_GLYPH_PAGE_COUNT ? PageKey(page) : 0; }

void WinGlyphResetForTest() {
  std::memset(gCache.pages, 0, sizeof gCache.pages);
  std::memset(gCache.changed, 0, sizeof gCache.changed);
  std::memset(gCache.entries, 0, sizeof gCache.entries);
  gCache.queued = 0;
  gCache.cellWidth = 0;
  gCache.cellHeight = 0;
}
