/*
 * Loads a still picture by its id and draws it as a textured quad. WinStillLoad finds the
 * picture's name in a table read at first need, reads the file and hands it to TakeBmp, which
 * fills gStill and sets its reload flag. WinStillDraw does nothing until WinStillShow has been
 * called; it then renews the texture if the flag is set and draws. The address of the image buffer
 * is the texture key, so all pictures share one texture entry.
 */
#include "win32/WinStill.h"

#include <cstdio>
#include <cstring>
#include <sstream>
#include <string>
#include <vector>

#include "gs/GsPrim.h"
#include "gs/GsTexture.h"
#include "low/KernelAssert.h"
#include "low/LittleEndian.h"
#include "win32/WinDebugLog.h"
#include "win32/WinInstallFiles.h"
#include "win32/WinMediaPath.h"
#include "win32/WinTextLines.h"

namespace {

constexpr const char* kSource = "win32/WinStill";
// Far above any picture of 65,536 pixels; a larger file is not read.
constexpr long kFileSizeMax = 4 * 1024 * 1024;
// The 14-byte BMP file header plus the 40-byte information header.
constexpr uint32_t kBmpHeaderSize = 54;

struct StillPair {
  int id;
  char name[16];  // "id5500.mpg"
};

struct StillTable {
  bool read = false;
  int count = 0;
  int refused = 0;
  StillPair pairs[STILL_TABLE_SIZE] = {};
};

struct Still {
  alignas(16) uint8_t image[STILL_PIXELS_MAX * 4];
  int width;
  int height;
  bool shown;
  bool reload;
};

Still gStill;
StillTable gTable;

// "<number> <name>": a number of the table's range and "id<4 digits>.mpg" within its range.
bool ParsePair(const std::string& line, StillPair* pair) {
  std::istringstream in(line);
  std::string idText;
  std::string name;
  std::string extra;
  // The line must hold exactly two words; a third one refuses it.
  if (!(in >> idText >> name) || (in >> extra)) return false;
  long id = 0;
  if (!WinTextInt(idText.c_str(), STILL_ID_FIRST, STILL_ID_LAST, &id)) return false;
  // The length check fixes where the digits stand, at positions 2 to 5, and makes the name fit: 10
  // characters and the terminator in a field of 16.
  if (name.size() != 10 || name.compare(0, 2, "id") != 0 || name.compare(6, 4, ".mpg") != 0) return false;
  int number = 0;
  for (size_t i = 2; i < 6; ++i) {
    if (name[i] < '0' || name[i] > '9') return false;
    number = number * 10 + (name[i] - '0');
  }
  if (number < STILL_NAME_FIRST || number > STILL_NAME_LAST) return false;
  pair->id = static_cast<int>(id);
  std::memcpy(pair->name, name.c_str(), name.size() + 1);
  return true;
}

void ReadTable() {
  gTable = StillTable{};
  // Set before the file is looked for, so a missing table is reported once and not searched for
  // again until WinStillInit clears the flag.
  gTable.read = true;
  std::string path;
  if (!WinFindInstallFile(STILL_TABLE_NAME, &path)) {
    WinDebugLog("WinStillLoad: data2/stilltable.txt is missing; no still picture is shown");
    return;
  }
  WinTextLines lines(path);
  while (lines.Next()) {
    StillPair pair;
    // Lines beyond the table's capacity are counted as refused, just like malformed ones.
    if (gTable.count >= STILL_TABLE_SIZE || !ParsePair(lines.Text(), &pair)) {
      ++gTable.refused;
      continue;
    }
    gTable.pairs[gTable.count++] = pair;
  }
}

const char* FindName(int id) {
  if (!gTable.read) ReadTable();
  for (int i = 0; i < gTable.count; ++i) {
    // When an id appears twice, the first line wins.
    if (gTable.pairs[i].id == id) return gTable.pairs[i].name;
  }
  return nullptr;
}

bool ReadWhole(const char* path, std::vector<uint8_t>* bytes) {
  std::FILE* file = std::fopen(path, "rb");
  if (file == nullptr) return false;
  bool ok = std::fseek(file, 0, SEEK_END) == 0;
  const long size = ok ? std::ftell(file) : -1;
  // The size is checked before memory is reserved. An empty file passes here and is turned away by
  // TakeBmp's header check.
  ok = ok && size >= 0 && size <= kFileSizeMax && std::fseek(file, 0, SEEK_SET) == 0;
  if (ok) {
    bytes->resize(static_cast<size_t>(size));
    ok = std::fread(bytes->data(), 1, bytes->size(), file) == bytes->size();
  }
  std::fclose(file);
  return ok;
}

// Takes the picture when the file is one; anything else changes nothing.
void TakeBmp(const std::vector<uint8_t>& file) {
  const uint8_t* b = file.data();
  // The length test comes first so that the header fields read here and below lie inside the file.
  // The other two ask for a 40-byte information header and no compression.
  if (file.size() < kBmpHeaderSize || ReadU32LE(b + 14) != 40 || ReadU32LE(b + 30) != 0) return;
  const int64_t width = ReadI32LE(b + 18);
  const int64_t height = ReadI32LE(b + 22);
  const int bits = ReadU16LE(b + 28);
  const int64_t offset = ReadU32LE(b + 10);
  // The product is formed in 64 bits, so large header values cannot overflow it. A negative
  // height, which BMP uses for top-down rows, is refused.
  if (!KernelAssert(width > 0 && height > 0 && width * height <= STILL_PIXELS_MAX, "width * height <= 65536", kSource,
                    __LINE__)) {
    return;
  }
  const int64_t pixels = width * height;
  if (bits == 24) {
    if (!KernelAssert(offset + pixels * 3 <= static_cast<int64_t>(file.size()), "pixels inside the file", kSource,
                      __LINE__)) {
      return;
    }
    const uint8_t* in = b + offset;
    uint8_t* out = gStill.image;
    for (int64_t i = 0; i < pixels; ++i, in += 3, out += 4) {
      out[0] = in[0];
      out[1] = in[1];
      out[2] = in[2];
      out[3] = 255;
    }
  }
  gStill.width = static_cast<int>(width);
  gStill.height = static_cast<int>(height);
  // Asks the next WinStillDraw to replace the texture; no texture call is made while loading.
  gStill.reload = true;
}

GsTextureKey StillKey() { return reinterpret_cast<GsTextureKey>(gStill.image); }

// Blue, green, red bytes with the alpha forced opaque: 0xFFRRGGBB words.
void DecodeStill(uint32_t* destination, const void* picture, const GsTexture* entry) {
  const auto* in = static_cast<const uint8_t*>(picture);
  const uint32_t n = entry->width * entry->height;
  // The stored bytes 0x10, 0x20, 0x30, 0xFF read as the little-endian word 0xFF302010, so blue
  // ends up in the lowest byte.
  for (uint32_t i = 0; i < n; ++i, in += 4) destination[i] = 0xFF000000u | ReadU32LE(in);
}

void UnloadStillTexture() {
  // Looks the texture up first, so the call can be made when none is loaded.
  if (Gs_FindTexture(StillKey()) != nullptr) Gs_UnloadTexture(StillKey());
}

}  // namespace

void WinStillInit() {
  gStill.width = 0;
  gStill.height = 0;
  gStill.shown = false;
  gStill.reload = false;
  // Drops the table too, so the next lookup reads the file again. WinStillRelease, by contrast,
  // keeps the table and unloads the texture.
  gTable = StillTable{};
}

void WinStillLoad(int id) {
  const char* name = FindName(id);
  if (name == nullptr) return;
  char path[4096];
  const size_t length = WinMakeStillPath(path, sizeof path, name);
  if (length < 3) return;
  // The table names the ".mpg" file, but the picture is in a file of the same name ending in
  // "bin": "id5500.mpg" becomes "id5500.bin". Both endings have three letters, so the terminator
  // stays in place.
  std::memcpy(path + length - 3, "bin", 3);
  std::vector<uint8_t> file;
  // If reading fails, the previous picture and its size stay as they are.
  if (ReadWhole(path, &file)) TakeBmp(file);
}

void WinStillShow() { gStill.shown = true; }

void WinStillDraw() {
  if (!gStill.shown) return;
  if (gStill.reload) {
    gStill.reload = false;
    // The key does not change between pictures, so the old texture has to go before the new pixels
    // are loaded under it.
    UnloadStillTexture();
    const GsTextureDesc desc{1, static_cast<uint32_t>(gStill.width), static_cast<uint32_t>(gStill.height)};
    Gs_LoadTexture(StillKey(), DecodeStill, gStill.image, &desc);
  }
  Gs_DrawGlyphQuad(0.0f, 0.6f, 0.7125f, -0.28125f, 0.0f, 0.0f, 1.0f, 1.0f, StillKey(), 0x80808080u);
}

void WinStillRelease() {
  UnloadStillTexture();
  gStill.width = 0;
  gStill.height = 0;
  gStill.reload = false;
  gStill.shown = false;
}

WinStillState WinStillGetState() {
  return WinStillState{gStill.width, gStill.height, gStill.shown, gStill.reload, gStill.image};
}

int WinStillTableCount() {
  // Reads the table on demand, so the count is right even before the first WinStillLoad.
  if (!gTable.read) ReadTable();
  return gTable.count;
}

int WinStillTableRefusedCount() {
  if (!gTable.read) ReadTable();
  return gTable.refused;
}
