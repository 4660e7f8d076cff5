#pragma once
// Textures registered by key and made on the device when first drawn inside a scene.
#include <cstdint>

#include "host/GraphicsDevice.h"

struct SVramTex;
class GsTexture;

// Writes width x height 0xAARRGGBB pixels, row after row.
using GsDecodeFunction = void (*)(uint32_t* destination, const void* picture, const GsTexture* entry);

struct GsTextureDesc {
  uint32_t kind;
  uint32_t width;
  uint32_t height;
};

class GsTexture {
 public:
  int32_t Bind();
  int32_t Load();
  void Release();

  uint32_t kind = 1;
  uint32_t width = 0;
  uint32_t height = 0;
  const void* picture = nullptr;
  GsDecodeFunction decode = nullptr;
  uint32_t format = 0;
  host::GfxTexture* texture = nullptr;
  uint8_t loaded = 0;
};

// A key is any pointer-sized value naming a picture; 0 keeps the bound texture and 1 is the
// movie texture.
using GsTextureKey = uintptr_t;
constexpr int GS_TEXTURE_SLOTS = 256;
// Largest side a registered picture may have.
constexpr uint32_t GS_TEXTURE_SIDE_MAX = 4096;

int32_t Gs_LoadTexture(GsTextureKey key, GsDecodeFunction decode, const void* picture, const GsTextureDesc* desc);
void Gs_RestoreTexture(GsTextureKey key);
int Gs_UnloadTexture(GsTextureKey key);
int32_t Gs_LoadTextureFromSVRAM(const SVramTex* record);
bool Gs_BindTexture(GsTextureKey key);
void Gs_ReleaseAllTextures();
GsTextureKey Gs_NoiseTexture();
void Gs_ForgetTextureCache();
int Gs_GetTextureCount();
// Unloads every registered texture, the noise picture's included, and empties the table
// (between tests).
void Gs_TextureResetForTest();
GsTexture* Gs_FindTexture(GsTextureKey key);

// The decoder of VRAM texture entries.
void Gs_DecodeVram(uint32_t* destination, const void* picture, const GsTexture* entry);

void Gs_TextureListener(int event, host::GfxDevice* device);
