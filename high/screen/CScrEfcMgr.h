#pragma once
// The screen-effect manager: sixteen effect records rendered once per frame after the scene.
//
// Each effect kind has a renderer that builds the effect's packet for the emulated draw
// environment (A+D register writes and sprites in a DMA chain). Packets are cached per buffer
// index, patched by the kinds' per-frame steps and called from a frame chain that is linked,
// group by group, into the draw buckets. Nothing draws those packets on this host: an effect
// reaches the screen only through the Gs_ screen-pass hooks that nine of the kinds feed.
//
// Packets, the frame chains and the depth-source packets live in the emulated address space
// (heap packets in engine memory, the fixed areas in the draw environment's area), so every
// DMA tag holds a 28-bit address.
#include <cstdint>

#include "high/screen/CScrEfcParam.h"
#include "low/KernelCHeapFrame.h"
#include "low/Vu0.h"

constexpr int SCREFC_EFFECT_COUNT = 16;
constexpr int SCREFC_GROUP_COUNT = 6;
constexpr int SCREFC_PATCH_MAX = 256;
constexpr uint32_t SCREFC_BUILD_QUADWORDS = 4096;  // the 64 KB build buffer
constexpr uint32_t SCREFC_FIXED_QUADWORDS = 1024;  // a 16 KB fixed area
constexpr int SCREFC_CLUT_ENTRIES = 256;

// Effect flags.
enum : uint16_t {
  SCREFC_PAUSED = 1u << 0,
  SCREFC_NEEDS_DEPTH = 1u << 1,  // needs its group's depth source pass
  SCREFC_ENDING = 1u << 2,
  SCREFC_HIDDEN = 1u << 3,       // the cached packet is not called this frame
};

// GIF tag data formats.
enum : uint32_t {
  SCREFC_GIF_PACKED = 0,
  SCREFC_GIF_REGLIST = 1,
  SCREFC_GIF_IMAGE = 2,
};

struct SScrEfcPacket;

// An effect record.
struct SScrEfc {
  uint8_t kind;       // 0: free
  uint8_t group;      // 0..5, the draw bucket group (`OtType`)
  uint8_t priority;   // ascending within a group
  uint8_t active;
  uint16_t flags;
  uint16_t words;     // parameter words covered by the change check
  uint32_t checksum;  // of those words at the last render
  uint16_t dirty;     // bit b: the packet of buffer index b is stale
  SScrEfcPacket* packet;
  SScrEfcParams param;
};

// A packet record: the effect's packet per buffer index, the patch list of the per-frame step.
struct SScrEfcPacket {
  CHeapFrame frame[2];  // the heap blocks of the packets, per buffer index
  uint8_t* data[2];     // the packet per buffer index (heap or fixed area); null: none
  uint8_t* buildBase;
  uint16_t size[2];     // quadwords, the closing tag included
  uint16_t patchCount;
  uint16_t patch[SCREFC_PATCH_MAX];  // quadword offsets of the values a per-frame step rewrites
  uint8_t emptyMask;    // bit b: built for buffer index b with nothing to draw
  bool owned;           // an effect's, until that effect is cleared
};

class CScrEfcMgr {
 public:
  void Init();

  SScrEfc* Create(int kind);
  void End(SScrEfc* effect);
  void ReleaseAll();
  void Pause(SScrEfc* effect);
  bool Resume(SScrEfc* effect);
  bool IsPaused(const SScrEfc* effect) const;
  bool IsReady(const SScrEfc* effect) const;
  bool IsAllReady() const;
  // Returns the quadwords written to the frame chain.
  int Render();

  // The colour and alpha curves at position 0..255 (0 with fewer than two keys in either).
  static uint32_t EvalCurveColor(int position, const uint32_t* colours, const uint8_t* keys, int count,
                                 const uint8_t* alphas, const uint8_t* alphaKeys, int alphaCount);

  // ---- Packet building ----
  void OpenGifTag(uint32_t format, uint32_t regCount, uint32_t regsLow, uint32_t regsHigh);
  void CloseGifTag(bool endOfPacket);
  // Null takes the first free packet record of the effects.
  void BeginPacket(SScrEfcPacket* record);
  // Stores the packet under construction into the heap (or the record's preset fixed area) for
  // the current buffer index. Returns the record, or null when nothing was stored.
  SScrEfcPacket* EndPacket(bool fixed);
  void CallPacket(SScrEfcPacket* record);
  // The record's packet of the current buffer index is patched from its first patch entry on;
  // null ends the patch.
  void ReopenPacket(SScrEfcPacket* record);
  void FreePacket(SScrEfcPacket* record, int index);
  void OpenChain();
  void CloseChain(int group);
  void WriteGroupHeader();
  void WriteGroupTrailer();
  void CallGroupSource(int group, int sub);
  // One A+D register write into the current chain or packet.
  void Ad(uint8_t reg, uint64_t value);
  // Enters the next quadword in the current packet record's patch list.
  void AddPatch();
  // The next patch entry's quadwords (count of them) in the packet being patched, or null.
  uint8_t* NextPatch(uint32_t quadwords);
  // The packet under construction cannot be stored: it is dropped when it ends.
  void Refuse();
  bool BuildFailed() const { return mChain.overflow; }

  // ---- Shared passes and lookup tables ----
  // Areas of video memory are given in pages (32 blocks), the lookup area in blocks.
  void WriteDepthToAlpha();
  void UploadClut(uint32_t address, const uint32_t* entries, bool patchable);
  void PatchClut(const uint32_t* entries);
  void CopyFrame(uint32_t destination, uint32_t source, int width, int height);
  // A frame-sized 32-bit picture re-laid into the work area as a 16-bit picture of twice the
  // height, so that the upper byte of each pixel reads as an 8-bit index.
  void RelayAsIndices(uint32_t source, uint32_t sourcePsm);
  // The 8-bit indices of `source` through the uploaded table into the alpha of `destination`.
  void AlphaThroughClut(uint32_t destination, int width, int height, uint32_t source, int sourceWidth,
                        int sourceHeight);
  // A 64 x 32 grey grain tile at `pages`, drawn from the global random generator.
  void UploadNoiseTile(uint32_t pages);
  void ScalePass(uint32_t destination, uint32_t source, int destinationWidth, int destinationHeight, int sourceWidth,
                 int sourceHeight, int mode, uint32_t secondDestination);
  static uint32_t DepthOfDistance(float distance);
  static void ToWorldFromView(FVECTOR* out, const FVECTOR* in);
  // The view distance of a depth value (0 without a view).
  static float ViewDistance(float depth);
  static void BuildObjectClut(uint32_t* out, const uint8_t* objectTable);
  static void BuildGrayClut(uint32_t* out, const uint8_t* values, const uint8_t* keys, int count);
  static void BuildColorClut(uint32_t* out, const uint32_t* colours, const uint8_t* keys, int count);
  static void BuildColorAlphaClut(uint32_t* out, const uint32_t* colours, const uint8_t* colourKeys, int colourCount,
                                  const uint8_t* alphas, const uint8_t* alphaKeys, int alphaCount);

  // ---- Renderers and per-frame steps ----
  void RenderAntiFlicker(SScrEfc* effect);
  void RenderDepthField(SScrEfc* effect);
  void DepthFieldStep(uint32_t nearDepth, uint32_t farDepth, uint32_t colour);
  void RenderFocus(SScrEfc* effect);
  void UpdateFocus(SScrEfc* effect);
  void RenderGradationFog(SScrEfc* effect);
  void RenderColorCorrection(SScrEfc* effect);
  // The draw frame (the channels of keep untouched) drawn over from a frame-sized picture in one
  // pass of the primitive.
  void RecolourFrame(uint64_t picture, uint64_t prim, uint32_t keep);
  void RenderLightGlare(SScrEfc* effect);
  void UpdateLightGlare(SScrEfc* effect);
  void RenderStarGlare(SScrEfc* effect);
  void RenderBloomGlare(SScrEfc* effect);
  void RenderBloomGlow(SScrEfc* effect);
  void RenderDirectionalGlow(SScrEfc* effect);
  void UpdateDirectionalGlow(SScrEfc* effect);
  void RenderHeatHaze(SScrEfc* effect);
  void UpdateHeatHaze(SScrEfc* effect);
  void RenderRandomNoise(SScrEfc* effect);
  void UpdateRandomNoise(SScrEfc* effect);
  void RenderProceduralMist(SScrEfc* effect);
  void UpdateProceduralMist(SScrEfc* effect);
  void RenderEdgeDetect(SScrEfc* effect);
  void RenderEdgeAntialias(SScrEfc* effect);
  void WriteLookupCopy(uint32_t work, int width, int height);

  // The kind's defaults (Create writes them).
  static void SetDefaults(SScrEfc* effect);
  // The kind's log text, null for kinds outside 1..16.
  static const char* KindText(int kind);

  // Inspection.
  SScrEfc* GetEffect(int index) { return &mEffect[index & 15]; }
  SScrEfcPacket* GetPacket(int index) { return &mPacket[index & 15]; }
  SScrEfcPacket* GetSource(int group) { return &mSource[group % SCREFC_GROUP_COUNT]; }
  int frameWidth() const { return mFrameWidth; }
  int frameHeight() const { return mFrameHeight; }
  uint32_t clutAddress() const { return mClutAddress; }

  // The chain being written: the frame chain of the current buffer index, or a packet.
  struct ChainState {
    uint8_t* area;
    uint32_t capacity;  // quadwords
    uint32_t cursor;    // next quadword
    int32_t gifTag;     // quadword of the open GIF tag, -1 none
    uint32_t gifFormat, gifRegCount, gifRegsLow, gifRegsHigh;
    int32_t block;       // quadword of the current DMA tag, -1 none
    int32_t groupStart;  // first quadword of the open group chain, -1 none
    bool overflow;       // a write did not fit
  };
  static_assert(sizeof(ChainState) <= 64);

  // Texture-coordinate strips: sprites `strip` pixels wide over a width x height destination,
  // reading a source of sourceWidth x sourceHeight; offsets in 1/16 pixel or texel.
  struct Strips {
    int width = 0, height = 0;
    int strip = 32;
    int sourceWidth = 0, sourceHeight = 0;
    int u = 0, v = 0;        // texture start offset
    int uEnd = 0, vEnd = 0;  // added to the texture end
    int x = 0, y = 0;        // position offset
    uint32_t z = 0;
    bool textured = true;
    bool patch = false;      // each strip's first quadword enters the patch list
  };
  void DrawStrips(const Strips& strips);

 private:
  void RenderEffect(SScrEfc* effect);
  void RunRenderer(SScrEfc* effect);
  void RunStep(SScrEfc* effect);
  void ClearRecord(SScrEfc* effect);
  uint8_t* Quadword(uint32_t index);
  uint8_t* NextQuadword();
  void WriteTag(uint32_t index, uint32_t id, uint32_t quadwords, uint32_t address);
  void ColorCorrectionHook(const SScrEfc* effect);
  // A half-size copy of the frame at `half`, kept where the curve and the object weights let it.
  // The heat-haze grid: Gs_ screen vertices, and the same into the packet built or patched.
  void HeatHazeGrid(SScrEfc* effect, bool building);
  void CopyBrightParts(uint32_t half, const SScrEfcLevelCurve& alpha, const uint8_t* objects);

  SScrEfc mEffect[SCREFC_EFFECT_COUNT] = {};
  SScrEfcPacket mPacket[SCREFC_EFFECT_COUNT] = {};
  SScrEfcPacket mSource[SCREFC_GROUP_COUNT] = {};
  alignas(16) uint8_t mBuild[SCREFC_BUILD_QUADWORDS * 16] = {};
  ChainState mChain = {};
  SScrEfcPacket* mCurrent = nullptr;  // the record being built or patched
  uint16_t mPatchRead = 0;
  uint8_t mSourceCalled[SCREFC_GROUP_COUNT] = {};
  ChainState mSaved = {};
  bool mRefused = false;  // the last EndPacket dropped an oversized packet
  int32_t mClutBlocks = 8;  // 32-entry blocks in a lookup table
  int16_t mScissorTop = 0, mScissorBottom = 0, mScissorLeft = 0, mScissorRight = 0;
  uint32_t mClutAddress = 0;  // lookup area, in video-memory blocks
  int16_t mFrameWidth = 0, mFrameHeight = 0;
  uint8_t mHeapChoice = 0;  // 0: packets from heap 1, else heap 2
};

extern CScrEfcMgr gScrEfcMgr;
