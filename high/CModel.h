#pragma once
// The drawable instance of one MOD, EFM or SCM model file. The instance keeps addresses into
// the bound file (high/MdlFile.h) and builds everything that changes per object in one block of
// work memory from its owner: world and joint matrices, texture register blocks and records,
// part and material records, and per draw buffer the skinning matrices and the packet chain of
// the console draw path. Every per-frame record exists twice, one copy per half of the
// double-buffered draw environment; a two-bit dirty mask marks the copies to refresh.
//
// Owner sequence: InitRate, SetData, CalcWorkSize, allocate that many zeroed bytes, a builder,
// GetUnusedWorkSize (0); per frame lights, colours and texture offsets, then Draw. Clear gives
// back what the build took outside the work memory (the textures it uploaded).
#include <cstdint>

#include "low/Vu0.h"

struct SVramTex;
struct SPtxTable;
class CShadowModel;

// Model flags.
enum : uint32_t {
  MDL_FLAG_DRAWN = 1u << 0,
  MDL_FLAG_ALPHA = 1u << 1,           // an alpha override is active
  MDL_FLAG_STX = 1u << 4,             // drawn through the screen texture
  MDL_FLAG_STX_LIST = 1u << 5,        // screen-texture list select
  MDL_FLAG_STX_KEEP_FOG = 1u << 6,    // keep the part fog values while drawing through it
  MDL_FLAG_COLOR_FADE = 1u << 16,
  MDL_FLAG_SHADOW = 1u << 17,
  MDL_FLAG_VIEW_DEPENDENT = 1u << 21, // a part has view-dependent shading
};

// Part record flags.
enum : uint32_t {
  MDL_PART_VISIBLE = 1u << 0,
  MDL_PART_INSIDE = 1u << 1,          // inside the view (by culling or forced)
  MDL_PART_CRUSH = 1u << 2,           // break-apart running
  MDL_PART_NO_CULL = 1u << 4,
  MDL_PART_SCM_PROGRAM2 = 1u << 5,
  MDL_PART_NO_FOG = 1u << 7,
  MDL_PART_SEMI = 1u << 8,            // drawn in the semi-transparent pass
  MDL_PART_LIGHT_COLOR = 1u << 9,     // lit flat by its own light colour
  MDL_PART_NO_LIGHTS = 1u << 10,
  MDL_PART_EFM_ALT = 1u << 11,
  MDL_PART_VIEW_A = 1u << 12,         // view-dependent shading
  MDL_PART_VIEW_B = 1u << 13,
  MDL_PART_SCROLL = 1u << 15,         // bound to a texture-scroll entry
};

// Part flags of the file's part header.
enum : uint32_t {
  MDL_FILE_BLEND_MASK = 0xF,          // 0 opaque, 1 alpha, 2 additive, 3 subtractive, 4 alpha with its own test, 5-8 none
  MDL_FILE_EFM_ALT = 0x10,
  MDL_FILE_NO_LIGHTS = 0x20,
  MDL_FILE_VIEW_A = 0x200,
  MDL_FILE_VIEW_B = 0x400,
  MDL_FILE_NO_FOG = 0x10000,
  MDL_FILE_LIGHT_COLOR = 0x20000,
  MDL_FILE_NO_CULL = 0x40000,
  MDL_FILE_SCM_PROGRAM2 = 0x80000,
  MDL_FILE_ALPHA_TEST16 = 0x100000,   // semi-transparent parts test above 16; decides their depth writes
};
constexpr int MDL_FILE_SCROLL_SHIFT = 24;  // bits 24-27: scroll entry + 1

// Texture flags: bit 0 the instance places and uploads its own textures, bit 1 custom palettes.
enum : int16_t {
  MDL_TEX_OWN = 1,
  MDL_TEX_CUSTOM_CLUT = 2,
};

// Draw programs (indices into the 17 program descriptors).
enum : uint8_t {
  MDL_PROGRAM_SCM2 = 2,
  MDL_PROGRAM_SCM = 3,
  MDL_PROGRAM_MOD = 4,
  MDL_PROGRAM_EFM = 5,
  MDL_PROGRAM_EFM_ALT = 7,
  MDL_PROGRAM_EFM_ALT_VIEW = 8,
  MDL_PROGRAM_EFM_VIEW = 9,
  MDL_PROGRAM_STX_MOD = 10,
  MDL_PROGRAM_STX_EFM = 11,
  MDL_PROGRAM_MOD_VIEW = 12,
};
constexpr int MDL_PROGRAM_COUNT = 17;

// Vertices per batch of the packet chain.
constexpr int MDL_BATCH_VERTICES = 48;
constexpr int MDL_SCM_BATCH_VERTICES = 60;

// One draw program: where its upload packet lies (emulated address) and its size.
struct SMdlProgram {
  uint32_t address;
  uint32_t size;
};
extern SMdlProgram gMdlPrograms[MDL_PROGRAM_COUNT];

// Fills the draw-program descriptors and queues the two that every frame's models rely on.
void MdlInitPrograms();
// The draw program of a part of a model of that kind.
uint8_t MdlDrawProgram(uint32_t kind, uint32_t partFlags);

// Joint record in work memory.
struct alignas(16) SMdlJoint {
  FMATRIX inverseBind;         // MOD, EFM: inverse of the bind-pose world matrix
  FMATRIX local;               // bind pose relative to the parent
  const FMATRIX* parentWorld;  // the parent's world matrix, the model's for a root
  uint8_t parent;              // 255: none
  uint8_t index;
};

// Texture register block, one per texture of the model.
struct alignas(16) SMdlTexRegs {
  uint64_t tex0;      // base, buffer width, format, log2 width and height, CLUT
  uint64_t tex1;      // level count - 1, filtering
  uint64_t clamp;
  uint64_t miptbp1;   // bases and buffer widths of levels 1-3
  int32_t maxLevel;   // level count - 1
  int32_t width;
  const SVramTex* texture;  // base-level texture record, null without one
};

// Custom palette of one texture: the "from" and "to" colours (0xAABBGGRR) and the palette copy of
// each buffer.
struct alignas(16) SMdlClut {
  uint32_t from;
  uint32_t to;
  uint8_t dirty;
  uint8_t* palette[2];
};

// The colour register record: the fog colour 0xBBGGRR.
struct alignas(16) SMdlColorRecord {
  uint32_t fogColor;
  uint32_t unused[3];
};

// Register packet template of one buffer: a GIF tag, then a texture flush (or no-op) and the fog
// colour as register writes (value, register).
struct alignas(16) SMdlRegPacket {
  uint64_t tag[2];
  uint64_t flush[2];
  uint64_t fog[2];
};

// Shading constants of one buffer as the draw programs read them.
struct alignas(16) SMdlShadingRecord {
  uint32_t tag[4];
  float constants[4];
};

// The UV offset of a material as one buffer's draw reads it.
struct alignas(16) SMdlUvRecord {
  int32_t u;
  int32_t v;
  int32_t unused[2];
};

struct SMdlMaterial {
  SMdlUvRecord uvRecord[2];
  uint64_t texRegs[4];            // TEX0, TEX1, CLAMP, MIPTBP1
  uint64_t bufferTexRegs[2][4];
  uint32_t packetCount;           // batches
  uint32_t vertexCount;
  uint32_t textureKey;            // the file's texture number
  uint8_t texDirty;
  uint8_t uvDirty;
  int16_t u;                      // 12-bit offsets (4096 = one texture width)
  int16_t v;
  uint8_t* file;                  // the material record in the file
  // Per buffer the vertex streams (null when the file has none), first the file's own.
  const uint8_t* positions[2];
  const uint8_t* normals[2];
  const uint8_t* uvs[2];
  const uint8_t* skin[2];
  const uint8_t* flags[2];
  uint8_t* colors[2];
  const uint8_t* filePositions;
  void* crush;                    // its break-apart block
};

// What the draw of one buffer reads of a part.
struct alignas(16) SMdlPartBuffer {
  FMATRIX lightColors;       // rows: three light colours, the ambient colour
  FMATRIX lightDirections;   // three unit directions and (0, 0, 0, 1), transposed
  uint64_t regs[4];          // depth buffer, test, blend, primitive
  int32_t color[4];          // red, green, blue, fog value
  FVECTOR lightColor;
  int32_t alpha;
  uint8_t* programTag;       // the part's packets in this buffer's chain
  uint8_t* chainHead;
  uint8_t* chainTail;
};

// Part record of MOD and EFM instances.
struct alignas(16) SMdlPart {
  FVECTOR sphere;            // bounding sphere in the carrying joint's space: centre, radius
  FVECTOR lightColor;        // r, g, b, w
  FVECTOR crushOrigin;
  SMdlPartBuffer buffer[2];
  uint64_t regs[4];          // depth buffer, test, blend, primitive
  uint32_t flags;
  uint32_t curFlags;         // the file's flags with the blend mode an override sets
  uint32_t fileFlags;
  int32_t packetCount;
  uint8_t index;
  uint8_t program;
  uint8_t savedProgram;
  uint8_t materialCount;
  uint8_t scrollEntry;       // file nibble - 1
  uint8_t joint;             // SCM: the carrying joint
  uint8_t regDirty;
  int32_t color[3];          // 128 = unchanged
  int32_t fog;               // 4080 = 255 x 16
  int32_t alpha;             // 0..255
  uint32_t lightWords[2];    // the file's lighting words (view-dependent parts)
  uint8_t* header;           // the file's part header
  SMdlMaterial* materials;
  // Break-apart block.
  int32_t crushUsed;
  uint32_t crushFlags;
  int32_t crushJoint;
  uint8_t crushParams[64];
};

// The per-buffer packet of an SCM part: its head, the part's screen and clip matrices (screen or
// clip x joint world), its point-light record and the tail of its chain.
struct alignas(16) SMdlScmPartPacket {
  uint8_t head[64];
  FMATRIX screenWorld;
  FMATRIX clipWorld;
  FMATRIX lightColors;
  FMATRIX lightPositions;
  uint8_t tail[64];
};

// Part record of SCM instances: the leading fields of SMdlPart, then its per-buffer packets.
struct alignas(16) SMdlPartScm : SMdlPart {
  SMdlScmPartPacket* packet[2];
};

class CModel {
 public:

  // Time rate := the first global work rate.
  void InitRate();
  // Stores the bound model file, the texture package (own texture data; its first 16-bit word is
  // the texture count) with its size, and the texture flags. Nothing else.
  void SetData(void* file, const void* textures, uint32_t texturesSize, int16_t textureFlags);
  // The work bytes a build of the stored data needs; -1 when its own textures would not fit the
  // texture area; 0 (reported) for a file that is not bound or a texture package that cannot be
  // read when the flags need it. Other kinds: the texture part alone.
  int32_t CalcWorkSize() const;
  // Build the instance in `work` (CalcWorkSize zeroed bytes) with the instance's own textures
  // or with a package table; flags are OR-ed into the model flags. False (reported) when the
  // stored file is not a bound file of the builder's kinds.
  bool BuildWork(void* work, uint32_t flags);
  bool BuildWorkTex(void* work, const SPtxTable* textures, uint32_t flags);
  bool BuildWorkScm(void* work, uint32_t flags);
  bool BuildWorkScmTex(void* work, const SPtxTable* textures, uint32_t flags);
  int32_t GetUnusedWorkSize(int32_t size) const { return size - mWorkUsed; }
  // Releases the textures the build uploaded and forgets the model.
  void Clear();

  // World matrix := m; every joint's world matrix := its parent's x its local, in order.
  void SetWorldMatrix(const FMATRIX* m);
  void Draw(const FMATRIX* m);
  void DrawScm(const FMATRIX* m);
  // The draw step with the joint matrices as they stand.
  void DrawNoUpdate();
  void DrawScmNoUpdate();

  void SetShadingConstants(float a, float b);
  bool SetLightAnchor(CModel* model);
  CModel* GetLightAnchor() const { return mpLightAnchor; }
  // The shadow model that draws this instance's shadow (its binding calls this).
  void AttachShadow(CShadowModel* shadow) { mpShadow = shadow; }
  CShadowModel* EnableShadow();
  CShadowModel* DisableShadow();
  uint32_t GetDrawStatus() const;
  // Writes 0xBBGGRR into every vertex colour of the file (alpha kept): true, false when a
  // material has no colour stream, the model's kind code for another kind.
  uint32_t SetVertexColorEfm(uint32_t color);
  uint32_t SetVertexColorScm(uint32_t color);

  // Parts. The Scm forms serve SCM instances, the others MOD and EFM; the wrong form for the
  // instance, or a part index beyond the part count, does nothing (the first is reported).
  void ShowPart(int part);
  void ShowPartScm(int part);
  void ShowAllParts();
  void ShowAllPartsScm();
  void HidePart(int part);
  void HidePartScm(int part);
  void HideAllParts();
  void HideAllPartsScm();
  bool IsPartVisible(int part);
  void DisableCulling();
  void DisableCullingScm();
  void DisablePartCulling(int part);
  void DisablePartCullingScm(int part);

  // Links the chains of the visible parts inside the view into the buffer's model chain, the
  // opaque ones first, then the semi-transparent ones; returns their packet count.
  int LinkPartChains(int buffer);
  // Recomputes a part's register words from its current flags word and marks them dirty.
  void UpdatePartRegisters(SMdlPart* part) const;
  // The register words of a part: depth buffer, test, blend, primitive.
  static void CalcPartRegisters(uint32_t curFlags, uint32_t fileFlags, bool semi, uint64_t regs[4]);

  // Readers for the motion player, the draw and the shadow.
  uint32_t GetKind() const { return mFlags & 0xF0000000u; }
  int GetPartNum() const { return mPartNum; }
  int GetJointNum() const { return mJointNum; }
  SMdlPart* GetPart(int part) const;
  SMdlJoint* GetJoints() const { return mpJoints; }
  FMATRIX* GetWorldMatrices() const { return mpWorldMatrices; }
  FMATRIX* GetSkinMatrices(int buffer) const { return mpSkinMatrices[buffer & 1]; }
  uint8_t* GetFile() const { return mpFile; }

  // Joints.
  SMdlJoint* mpJoints{};
  const uint8_t* mpParentTable{};
  const uint8_t* mpOrderTable{};
  const uint8_t* mpPartTable{};
  const uint8_t* mpJointRecords{};  // the file's joint records
  // Vertex animation (off while the enabling address is null).
  const void* mpVertexAnime{};
  int16_t mVertexAnimeCount{};
  const uint8_t* mpVertexAnimeRecords{};
  // Texture scroll.
  uint32_t mScrollFlags{};  // bit 0 paused, bit 1 camera direction needed
  int32_t mScrollWorkSize{};
  const char* mpScrollText{};
  void* mpScrollEntries{};
  uint16_t mScrollCount{};
  FVECTOR mScrollCameraDir{};
  // Colour fade.
  uint8_t mFadeState{};
  uint8_t mFadeSavedState{};
  uint8_t mFadeResult{};
  float mFadeHold{};
  float mFadeSpeed{};
  float mFadeFactor{};
  int32_t mFadeTarget[4]{};  // red, green, blue, alpha
  float mFadeCountdown{};

  uint32_t mFlags{};  // MDL_FLAG_*; bits 28-31 the kind
  uint32_t mHeaderWord{};  // the file's header word 0x14
  uint16_t mPartNum{};
  uint16_t mJointNum{};
  int16_t mTextureNum{};
  int16_t mTextureFlags{};
  int32_t mWorkUsed{};
  int32_t mPacketCount{};  // of the last draw
  int16_t mCrushPacketCount{};
  int16_t mRefJoint{};  // the joint that stands for the model
  void* mpParts{};  // SMdlPart or SMdlPartScm records
  uint8_t* mpFile{};
  const uint8_t* mpTextureData{};
  uint32_t mTextureDataSize{};
  SMdlTexRegs* mpTexRegs{};
  SVramTex* mpTextures{};  // the instance's own texture records (levels x textures), or null
  int32_t mTextureLevels{};  // levels per texture in mpTextures
  SMdlClut* mpCluts{};  // custom palettes, or null
  // Per buffer.
  uint8_t* mpChainStart[2]{};
  uint8_t* mpChainEnd[2]{};
  SMdlRegPacket* mpRegPacket[2]{};
  SMdlShadingRecord* mpShading[2]{};
  FMATRIX* mpSkinMatrices[2]{};  // MOD, EFM
  FMATRIX* mpWorldMatrices{};  // one per joint
  SMdlColorRecord* mpColorRecord{};
  FMATRIX mWorldMatrix{};
  uint32_t mDepth{};  // of the reference joint at the last draw
  uint16_t mOtMode{};
  uint16_t mOtModePrev{};
  int16_t mOtLevel{};
  uint8_t mOtFixed{};
  int16_t mCulledCount{};
  float mStxParam[2]{};
  uint32_t mShadingConst[2]{};
  int32_t mColor[4]{};  // red, green, blue, alpha (the fog value of all parts, 255 no fog)
  float mTimeRate = 1.0f;  // scales UV scrolling
  FMATRIX mLight[2][2]{};  // per buffer: light colours, light directions (SCM: the screen matrix)
  CModel* mpLightAnchor{};
  CShadowModel* mpShadow{};

 private:
  bool Build(void* work, const SPtxTable* textures, uint32_t flags, bool scm);
  // The instance is of the form's kinds (reported otherwise).
  bool CheckTwin(bool scm) const;
  bool IsPart(int part, bool scm) const;
  void SetAllParts(uint32_t flags);
  void ClearAllParts();
  // The draw steps after the skinning matrices (the buffer update, the chains, the bucket).
  void DrawBuffer(int buffer);
  void DrawScmBuffer(int buffer);
};
