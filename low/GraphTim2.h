#pragma once
// TIM2 pictures ("TIM2" picture files and "CLT2" CLUT-only files) and PTX packages of them,
// turned into texture entries of the VRAM manager. Entries point into the loaded file, which
// must stay in memory as long as they live. Every reader is given the file's size and checks
// each offset and count against it before touching the bytes.
#include <cstdint>

struct SVramTex;
struct SVramClutBank;
struct SPtxTable;

constexpr int TIM2_MAX_LEVELS = 4;
constexpr uint32_t PTX_PICTURE_START = 2048;

struct STim2Info {
  uint8_t* image;         // null: none
  uint8_t* clut;          // null: none
  int pixelFormat;
  int bufferWidth;
  int width;
  int height;
  int clutFormat;         // -1 none
  int clutCount;
  int clutWidth;
  int clutHeight;
  uint32_t levelBase[3];  // MIPTBP1 base pointers of levels 1 to 3
  uint32_t levelSize[4];
  int levels;
  int clutStorageMode;
  int clutColours;        // colour count of the picture header
  uint32_t imageSize;
  uint32_t clutSize;
};

int Tim2GetInfo(void* file, uint32_t size, STim2Info* info);
int Tim2LoadPicture(STim2Info* info, int clutSlot, SVramClutBank* bank);
SVramTex* Tim2UploadPicture(STim2Info* info, int clutSlot, SVramClutBank* bank);
SVramTex* Tim2LoadTexture(void* file, uint32_t size);
SVramTex* Tim2LoadTextureEx(void* file, uint32_t size, SVramClutBank* bank, int clutSlot);
int Tim2SetupEntry(const void* file, uint32_t size, SVramTex* entry, int base);
// Fills one free-standing entry per picture of a package into entries (room for maxEntries).
int Tim2DescribePackage(const void* package, uint32_t size, SVramTex* entries, int maxEntries, int* counts);
// The pictures of a PTX package: the info of each (all must be readable pictures) into infos.
// Returns the picture count (0 for an empty package), or -1 (reported) when the package cannot
// be read or holds more than maxPictures pictures.
int Tim2GetPackageInfo(const void* package, uint32_t size, STim2Info* infos, int maxPictures);
int Tim2FillColor(void* package, uint32_t size, int withAlpha, uint32_t colour, int picture);
bool Tim2LoadPackage(const void* package, uint32_t size, SPtxTable* table);
bool Tim2LoadPackageEx(const void* package, uint32_t size, SPtxTable* table, SVramClutBank* bank);

// The entries made by the last Tim2LoadPicture (up to four).
int Tim2LastEntryCount();
SVramTex* Tim2LastEntry(int level);

// The picture checker of the picture-stream player: whether an "ipum" stream of `size` bytes
// (header and picture data, IpuStream.h) may be played.
bool GraphCheckPicture(const void* stream, uint32_t size);

// The pixel format of the texture entry for a TIM2 format code; -1 (reported) otherwise.
int Tim2PixelFormat(int code);
