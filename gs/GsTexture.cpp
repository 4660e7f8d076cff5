/*
 * Keeps a table from texture keys to pictures and turns each picture into a device texture when it
 * is first bound. Gs_LoadTexture only records the size, picture pointer and decode function;
 * GsTexture::Bind calls Load, which decodes to 32-bit colours, converts if needed and uploads.
 * Releasing a texture keeps its entry, so after a device loss it is decoded again from the same
 * picture, which must therefore stay in memory while registered. gCached remembers the texture on
 * stage 0, and code that changes that stage by other means must call Gs_ForgetTextureCache.
 */
#include "gs/GsTexture.h"

#include "gs/GsDevice.h"
#include "gs/GsReport.h"
#include "gs/GsSurface.h"
#include "high/work/CMtRandom.h"
#include "low/GraphCVram.h"

#include <cstdlib>
#include <cstring>
#include <new>

namespace {

struct Slot {
  GsTextureKey key;
  GsTexture* entry;
};
// Slots 0 to gCount - 1 are in use with no gaps; Gs_UnloadTexture keeps it so.
Slot gSlots[GS_TEXTURE_SLOTS];
int gCount = 0;
GsTexture* gCached = nullptr;

// The slot a key was last found in, by a hash of the key: a frame binds the same few textures
// over and over. An entry is only a guess, checked against the slot's key (an unload moves the last
// slot into the freed one), so nothing needs clearing; keys are registered once each.
constexpr int FOUND_SLOTS = 256;  // the top 8 bits of the hash below
int gFoundSlots[FOUND_SLOTS] = {};

// The shift leaves 8 bits, so the index is always 0 to 255. Key 1, for example, gives the top byte
// of the multiplier, 0x9E, which is entry 158.
int& FoundSlot(GsTextureKey key) {
  return gFoundSlots[(static_cast<uint64_t>(key) * 0x9E3779B97F4A7C15u) >> 56];
}

int FindSlot(GsTextureKey key) {
  int& found = FoundSlot(key);
  // The bound comes first: an entry may name a slot that has since been emptied, and with an empty
  // table even the initial 0 fails it.
  if (found < gCount && gSlots[found].key == key) return found;
  for (int i = 0; i < gCount; ++i) {
    if (gSlots[i].key == key) {
      found = i;
      return i;
    }
  }
  return -1;
}

// 0x80 is the console's full alpha: 2a, less one from 0x80 up, so 0x80 gives 0xFF.
uint32_t From32(const uint8_t* p) {
  const uint32_t a = p[3];
  const uint32_t alpha = (2 * a - (a >= 128 ? 1 : 0)) & 0xFF;
  // Bytes in the order r, g, b, a become one word with alpha on top: 10 20 30 80 (hex) gives
  // 0xFF102030.
  return (alpha << 24) | (uint32_t{p[0]} << 16) | (uint32_t{p[1]} << 8) | p[2];
}

uint32_t From24(const uint8_t* p) {
  return 0xFF000000u | (uint32_t{p[0]} << 16) | (uint32_t{p[1]} << 8) | p[2];
}

// 5 bits to 8: shift up and repeat the top three bits below.
uint32_t Expand5(uint32_t x) {
  x <<= 3;
  return x + (x >> 5);
}

// The low five bits go to the top colour byte, so 0x001F gives 0xFFFF0000. Bit 15 is ignored and
// alpha is always full.
uint32_t From16(const uint8_t* p) {
  const uint32_t v = p[0] | (uint32_t{p[1]} << 8);
  return 0xFF000000u | (Expand5(v & 0x1F) << 16) | (Expand5((v >> 5) & 0x1F) << 8) | Expand5((v >> 10) & 0x1F);
}

// Entries are four bytes in format 0 and two otherwise; the caller lets only formats 0 and 2
// through.
uint32_t FromTable(const uint8_t* table, int tableFormat, uint32_t index) {
  return tableFormat == 0 ? From32(table + index * 4) : From16(table + index * 2);
}

struct NoisePicture {
  uint32_t width, height;
} gNoise = {64, 32};
bool gNoiseRegistered = false;

// Takes one number per pixel from the shared generator, 2048 for the 64 x 32 picture, so each new
// decode gives different noise and moves the generator on. Greys stay within 0 to 127.
void DecodeNoise(uint32_t* destination, const void*, const GsTexture* entry) {
  const uint32_t n = entry->width * entry->height;
  for (uint32_t i = 0; i < n; ++i) {
    const uint32_t grey = gMtRandom.GetU32() & 0x7F;
    destination[i] = 0xFF000000u | (grey << 16) | (grey << 8) | grey;
  }
}

}  // namespace

// Writes every pixel of the entry's size, whatever the record holds: the opaque black laid down
// first remains wherever the record is smaller, has no pixels, or uses a format or colour table
// not handled below.
void Gs_DecodeVram(uint32_t* destination, const void* picture, const GsTexture* entry) {
  const auto* t = static_cast<const SVramTex*>(picture);
  const uint32_t w = entry->width;
  const uint32_t h = entry->height;
  const uint32_t n = w * h;
  for (uint32_t i = 0; i < n; ++i) destination[i] = 0xFF000000u;
  if (t == nullptr || t->pixels == nullptr) return;
  // The record's own size bounds what is read of its pixels; it may differ from the entry's
  // after the caller changed the record.
  const uint32_t rw = t->width > 0 ? static_cast<uint32_t>(t->width) : 0;
  const uint32_t rh = t->height > 0 ? static_cast<uint32_t>(t->height) : 0;
  const uint32_t cw = rw < w ? rw : w;
  const uint32_t ch = rh < h ? rh : h;
  const uint8_t* px = t->pixels;
  const int tableFormat = t->clutFormat & 0x7F;
  const bool linear = (t->clutFormat & 0x80) != 0;
  // Without a usable table the indexed formats are left black rather than read through a bad
  // pointer.
  const bool tableUsable = t->clut != nullptr && t->clutFormat >= 0 && (tableFormat == 0 || tableFormat == 2);
  for (uint32_t y = 0; y < ch; ++y) {
    uint32_t* row = destination + y * w;
    for (uint32_t x = 0; x < cw; ++x) {
      // Source rows are rw apart and destination rows w apart. With a record 32 wide and an entry
      // 64 wide, the second row is read from pixel 32 and written at 64.
      const uint32_t i = y * rw + x;  // index into the record's pixels
      switch (t->pixelFormat) {
        case 0: row[x] = From32(px + i * 4); break;
        // These pixels lie four bytes apart, and the fourth byte is not read.
        case 1: row[x] = From24(px + i * 4); break;
        case 2:
        case 10: row[x] = From16(px + i * 2); break;
        case 19: {
          if (!tableUsable) break;
          uint32_t index = px[i];
          // The console's colour tables hold their 8-colour blocks in the order 0, 2, 1, 3.
          static const int REORDER[4] = {0, 8, -8, 0};
          // Index 10 lies in block 1 and becomes 18; index 20 lies in block 2 and becomes 12.
          // Blocks 0 and 3 stay, and the pattern repeats every 32 entries.
          if (!linear) index = static_cast<uint32_t>(static_cast<int>(index) + REORDER[(index >> 3) & 3]);
          row[x] = FromTable(t->clut, tableFormat, index);
          break;
        }
        case 20: {
          if (!tableUsable) break;
          const uint8_t byte = px[i >> 1];
          // Two pixels share a byte, the even one in the low four bits: byte 0x52 gives index 2,
          // then 5.
          const uint32_t index = (i & 1) == 0 ? (byte & 0xF) : (byte >> 4);
          row[x] = FromTable(t->clut, tableFormat, index);
          break;
        }
        default: break;
      }
    }
  }
}

// Decodes into a lockable system-memory texture and has the device copy that to the default-pool
// one. Does nothing when already loaded. A texture created before a later step failed is kept and
// used by the next attempt.
int32_t GsTexture::Load() {
  host::GfxDevice* d = Gs_GetSceneDevice();
  if (d == nullptr) return host::GFX_INVALID_CALL;
  if (loaded != 0) return host::GFX_OK;
  if (gCached == this) gCached = nullptr;
  const uint32_t usage = Gs_GetAlphaTextureUsage();
  const auto f = static_cast<host::GfxFormat>(format);
  int32_t hr;
  if (texture == nullptr) {
    // A level count of 0 asks for the whole mipmap chain, which the device then fills itself;
    // otherwise there is a single level.
    hr = d->CreateTexture(width, height, usage == host::GFX_USAGE_AUTOGEN_MIPMAP ? 0 : 1, usage, f,
                          host::GFX_POOL_DEFAULT, &texture);
    if (hr < 0) return hr;
  }
  host::GfxTexture* staging = nullptr;
  hr = d->CreateTexture(width, height, 1, 0, f, host::GFX_POOL_SYSTEM_MEMORY, &staging);
  if (hr < 0) return hr;
  void* bits = nullptr;
  int32_t pitch = 0;
  hr = staging->LockRect(0, &bits, &pitch);
  if (hr < 0) {
    staging->Release();
    return hr;
  }
  // The decoders write rows without gaps, so they can write straight into the locked memory only
  // if its rows are exactly width x 4 bytes and the format is the one they produce.
  if (f == host::GFX_FORMAT_A8R8G8B8 && pitch == static_cast<int32_t>(width * 4)) {
    decode(static_cast<uint32_t*>(bits), picture, this);
  } else {
    auto* buffer = static_cast<uint32_t*>(std::malloc(static_cast<size_t>(width) * height * 4));
    if (buffer == nullptr) {
      Gs_Assert(0, "gs_texture.MyDecode; out of memory");
    } else {
      decode(buffer, picture, this);
      for (uint32_t y = 0; y < height; ++y) {
        // Rows start pitch bytes apart, which may be more than the pixels take up.
        uint8_t* row = static_cast<uint8_t*>(bits) + static_cast<size_t>(y) * static_cast<uint32_t>(pitch);
        const uint32_t* source = buffer + static_cast<size_t>(y) * width;
        if (f == host::GFX_FORMAT_A8R8G8B8) {
          std::memcpy(row, source, width * 4);
        } else if (f == host::GFX_FORMAT_A4R4G4B4) {
          for (uint32_t x = 0; x < width; ++x) {
            const uint32_t c = source[x];
            // Keeps the top four bits of each channel: 0xFF102030 becomes 0xF123.
            const uint16_t v = static_cast<uint16_t>(((c >> 16) & 0xF000) | ((c >> 12) & 0x0F00) |
                                                     ((c >> 8) & 0x00F0) | ((c >> 4) & 0x000F));
            std::memcpy(row + x * 2, &v, 2);
          }
        }
      }
      std::free(buffer);
    }
  }
  staging->UnlockRect(0);
  hr = d->UpdateTexture(staging, texture);
  staging->Release();
  // Set only after a successful upload, so a failed one is tried again at the next bind.
  if (hr >= 0) loaded = 1;
  return hr;
}

int32_t GsTexture::Bind() {
  int32_t hr = Load();
  if (hr < 0) return hr;
  // Checked after Load, which clears gCached when it has to load this texture, so a fresh upload
  // is always followed by SetTexture.
  if (gCached == this) return host::GFX_OK;
  host::GfxDevice* d = Gs_GetSceneDevice();
  if (d == nullptr) return host::GFX_INVALID_CALL;
  hr = d->SetTexture(0, texture);
  if (hr >= 0) gCached = this;
  return hr;
}

// Drops the device texture but not the picture or decode function, so the next Bind builds it
// again. gCached is cleared because it would otherwise make that Bind skip SetTexture.
void GsTexture::Release() {
  if (gCached == this) gCached = nullptr;
  if (texture != nullptr) {
    texture->Release();
    texture = nullptr;
  }
  loaded = 0;
}

// Returns 1 for a new entry, -1 for a key already registered and 0 on failure. Nothing is decoded
// here. With a known key the old texture is dropped in any case, but the entry takes the new
// picture and size only if they are valid.
int32_t Gs_LoadTexture(GsTextureKey key, GsDecodeFunction decode, const void* picture, const GsTextureDesc* desc) {
  // The size is checked before anything is taken: the decode writes width x height pixels.
  const bool valid = desc != nullptr && decode != nullptr && desc->width != 0 && desc->height != 0 &&
                     desc->width <= GS_TEXTURE_SIDE_MAX && desc->height <= GS_TEXTURE_SIDE_MAX;
  const int slot = FindSlot(key);
  if (slot >= 0) {
    // Registered again (an entry reused for another picture): the texture is made afresh from
    // what is registered now, at its size.
    Gs_RestoreTexture(key);
    GsTexture* entry = gSlots[slot].entry;
    if (valid && entry != nullptr) {
      entry->kind = desc->kind;
      entry->width = desc->width;
      entry->height = desc->height;
      entry->picture = picture;
      entry->decode = decode;
    }
    return -1;
  }
  if (!valid) {
    Gs_CheckResult(host::GFX_INVALID_ARGUMENT, "Gs_LoadTexture");
    return 0;
  }
  if (gCount >= GS_TEXTURE_SLOTS) {
    Gs_CheckResult(host::GFX_OUT_OF_MEMORY, "Gs_LoadTexture");
    return 0;
  }
  auto* entry = new (std::nothrow) GsTexture();
  if (entry == nullptr) {
    Gs_Assert(0, "Gs_LoadTexture: allocation failed.");
    return 0;
  }
  entry->kind = desc->kind;
  entry->width = desc->width;
  entry->height = desc->height;
  entry->picture = picture;
  entry->decode = decode;
  entry->format = Gs_GetAlphaTextureFormat() != 0 ? Gs_GetAlphaTextureFormat() : host::GFX_FORMAT_A8R8G8B8;
  gSlots[gCount].key = key;
  gSlots[gCount].entry = entry;
  ++gCount;
  return 1;
}

void Gs_RestoreTexture(GsTextureKey key) {
  const int i = FindSlot(key);
  if (i < 0) {
    Gs_CheckResult(host::GFX_INVALID_ARGUMENT, "Gs_RestoreTexture (not found)");
    return;
  }
  if (gSlots[i].entry == nullptr) {
    Gs_Assert(0, "Gs_RestoreTexture");
    return;
  }
  gSlots[i].entry->Release();
}

int Gs_UnloadTexture(GsTextureKey key) {
  const int i = FindSlot(key);
  if (i < 0) {
    Gs_CheckResult(host::GFX_INVALID_ARGUMENT, "Gs_RestoreTexture (not found)");
    return gCount;
  }
  if (gSlots[i].entry != nullptr) {
    gSlots[i].entry->Release();
    delete gSlots[i].entry;
  }
  // The last slot fills the gap: with five slots, unloading slot 1 moves slot 4 there and leaves
  // four. Slot numbers held across an unload may therefore name another texture.
  gSlots[i] = gSlots[gCount - 1];
  gSlots[gCount - 1] = Slot{0, nullptr};
  --gCount;
  return gCount;
}

// The record's address is the key and its contents are read at each decode, so the record must
// stay in place until it is unloaded. Negative sizes become 0, which Gs_LoadTexture refuses; a
// result of -1 is not a failure.
int32_t Gs_LoadTextureFromSVRAM(const SVramTex* record) {
  if (record == nullptr) {
    Gs_Assert(0, "Gs_LoadTextureFromSVRAM: loading failed");
    return 0;
  }
  GsTextureDesc desc{1, static_cast<uint32_t>(record->width > 0 ? record->width : 0),
                     static_cast<uint32_t>(record->height > 0 ? record->height : 0)};
  const int32_t result = Gs_LoadTexture(reinterpret_cast<GsTextureKey>(record), Gs_DecodeVram, record, &desc);
  if (result == 0) Gs_Assert(0, "Gs_LoadTextureFromSVRAM: loading failed");
  return result;
}

// Two keys are not looked up: 0 leaves stage 0 as it is and counts as success, and 1 stands for
// the movie surface.
bool Gs_BindTexture(GsTextureKey key) {
  if (key == 0) return true;
  if (key == 1) {
    Gs_BindMovieTexture();
    return true;
  }
  const int i = FindSlot(key);
  if (i < 0 || gSlots[i].entry == nullptr) return false;
  return gSlots[i].entry->Bind() >= 0;
}

// The entries stay registered, so each texture comes back through Load when it is next bound.
void Gs_ReleaseAllTextures() {
  for (int i = 0; i < gCount; ++i) {
    if (gSlots[i].entry != nullptr) gSlots[i].entry->Release();
  }
  gCached = nullptr;
}

// The address of gNoise serves as the key. On failure the result is 0, which Gs_BindTexture
// accepts without binding anything, and the next call tries to register again.
GsTextureKey Gs_NoiseTexture() {
  const auto key = reinterpret_cast<GsTextureKey>(&gNoise);
  if (!gNoiseRegistered) {
    GsTextureDesc desc{1, gNoise.width, gNoise.height};
    if (Gs_LoadTexture(key, DecodeNoise, &gNoise, &desc) == 0) return 0;
    gNoiseRegistered = true;
  }
  return key;
}

void Gs_ForgetTextureCache() { gCached = nullptr; }
int Gs_GetTextureCount() { return gCount; }

// Unloading from the end means no slot has to be moved. The noise flag must be cleared as well,
// since its entry goes with the others.
void Gs_TextureResetForTest() {
  while (gCount > 0) Gs_UnloadTexture(gSlots[gCount - 1].key);
  gNoiseRegistered = false;
  gCached = nullptr;
}

GsTexture* Gs_FindTexture(GsTextureKey key) {
  const int i = FindSlot(key);
  return i >= 0 ? gSlots[i].entry : nullptr;
}

// Textures are dropped when the device objects have to go. At the end of a frame only the memory
// of stage 0 is cleared, so the first bind of the next frame reaches the device.
void Gs_TextureListener(int event, host::GfxDevice*) {
  if (event == GS_EVENT_RELEASE || event == GS_EVENT_DESTROY) Gs_ReleaseAllTextures();
  if (event == GS_EVENT_FRAME_END) gCached = nullptr;
}
