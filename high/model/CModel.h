#pragma once
// The drawable instance of one MOD, EFM or SCM model file. The instance keeps addresses into
// the bound file (high/model/MdlFile.h) and builds everything that changes per object in one block of
// work memory from its owner: world and joint matrices, texture register blocks and records,
// part and material records, and per draw buffer the skinning matrices and the packet chain of
// the console draw path. Every per-frame record exists twice, one copy per half of the
// double-buffered draw environment; a two-bit dirty mask marks the copies to refresh.
//
// Owner sequence: InitRate, SetData, CalcWorkSize, allocate that many zeroed bytes, a builder,
// GetUnusedWorkSize (0); per frame lights, colours and texture offsets, then Draw. Clear gives
// back what the build took outside the work memory (the textures it uploaded).
#include <cstddef>
#include <cstdint>

#include "high/model/CLightMgr.h"
#include "high/model/MdlFile.h"
#include "high/model/MdlOt.h"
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

// Bytes of the model's head in each buffer's chain; its last quadword is the tag that leads on.
constexpr uint32_t MDL_CHAIN_HEAD_BYTES = 80;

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

// Custom palette of one texture: the "from" and "to" colours (0xAABBGGRR), the texture's own
// palette and the tinted copy of each buffer.
struct alignas(16) SMdlClut {
  uint32_t from;
  uint32_t to;
  uint8_t dirty;
  uint32_t bytes;           // of the palette
  const uint8_t* source;    // the texture's palette, never changed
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

// What one buffer's packets and draw read of a material: its UV offset record and its vertex
// streams (null when the file has none), first the file's own.
struct alignas(16) SMdlMaterialBuffer {
  SMdlUvRecord uvRecord;       // 0
  const uint8_t* positions;    // 16
  const uint8_t* normals;      // 24
  const uint8_t* uvs;          // 32
  const uint8_t* skin;         // 40
  const uint8_t* flags;        // 48
  uint8_t* colors;             // 56
};
static_assert(sizeof(SMdlMaterialBuffer) == 64);

// The two buffers stand either side of the counts, so that a buffer's draw reads 80 bytes in a
// row (two cache lines) rather than pieces of four.
struct SMdlMaterial {
  SMdlMaterialBuffer& Buffer(int b) { return b == 0 ? buffer0 : buffer1; }
  const SMdlMaterialBuffer& Buffer(int b) const { return b == 0 ? buffer0 : buffer1; }

  SMdlMaterialBuffer buffer0;     // 0
  uint32_t vertexCount;           // 64
  uint32_t textureKey;            // 68: the file's texture number
  uint32_t packetCount;           // 72: batches
  int16_t u;                      // 76: 12-bit offsets (4096 = one texture width)
  int16_t v;                      // 78
  SMdlMaterialBuffer buffer1;     // 80
  uint64_t texRegs[4];            // TEX0, TEX1, CLAMP, MIPTBP1
  uint64_t bufferTexRegs[2][4];
  uint8_t* file;                  // the material record in the file
  const uint8_t* filePositions;
  struct SMdlCrushMaterial* crush;  // its break-apart block, null until prepared
  uint8_t texDirty;
  uint8_t uvDirty;
};
static_assert(offsetof(SMdlMaterial, buffer1) == 80 && sizeof(SMdlMaterial) == 272);

// Break-apart (crush) of a part: each selected triangle of its materials becomes a piece that
// flies, spins, blinks and vanishes.

// Parameters of a break-apart.
struct SMdlCrushParam {
  float delayMin, delayMax;    // 0, 4: frames before a piece moves (option 0x1000)
  float lifeMin, lifeMax;      // 8, 12
  float blinkStart;            // 16: life from which a piece blinks (option 0x80000)
  float blinkPeriod;           // 20
  float unused0;               // 24
  float spin;                  // 28: radians per frame (option 0x10000)
  float scaleXz, scaleY;       // 32, 36: velocity damping (option 0x4000)
  float gravity;               // 40: added to velocity y (option 0x8000)
  float speed;                 // 44
  int32_t groupSize;           // 48: pieces sharing random values (option 0x2000)
  int32_t unused1;             // 52
  int32_t joint;               // 56
  uint32_t options;            // 60
};
static_assert(sizeof(SMdlCrushParam) == 64);
extern const SMdlCrushParam kMdlCrushDefaultParam;

// Crush flags and options.
enum : uint32_t {
  MDL_CRUSH_STATE_MASK = 0xF,
  MDL_CRUSH_IDLE = 0,
  MDL_CRUSH_START = 1,
  MDL_CRUSH_RUNNING = 2,
  MDL_CRUSH_DONE = 3,
  MDL_CRUSH_OPTION_MASK = 0x1FFF000,   // bits 12-24, from the start call
  MDL_CRUSH_DELAY = 0x1000,
  MDL_CRUSH_GROUPS = 0x2000,
  MDL_CRUSH_DAMPING = 0x4000,
  MDL_CRUSH_GRAVITY = 0x8000,
  MDL_CRUSH_SPIN = 0x10000,
  MDL_CRUSH_FALL = 0x20000,
  MDL_CRUSH_RISE = 0x40000,
  MDL_CRUSH_BLINK = 0x80000,
  MDL_CRUSH_FROM_ORIGIN = 0x200000,
  MDL_CRUSH_MOVE = 0x1000000,
  MDL_CRUSH_SELECT_MASK = 0xF0000000u,  // bits 28-31, from the preparation
  MDL_CRUSH_SELECT_HALF = 0x10000000,   // every second triangle (every eighth with the next)
  MDL_CRUSH_SELECT_QUARTER = 0x20000000,
};

// One vertex of a piece's packet as the draw reads it: texture coordinates, colour and the
// projected position (12.4 x and y, integer z; flags bit 0 the drawing kick, 0x8000 not drawn).
struct SMdlCrushVertex {
  float s, t, q, unused;
  int32_t rgba[4];
  int32_t x, y, z;
  uint32_t flags;
};
static_assert(sizeof(SMdlCrushVertex) == 48);
constexpr uint32_t MDL_CRUSH_HIDDEN = 0x8000;

// Piece states.
enum : uint32_t {
  MDL_PIECE_START = 1,
  MDL_PIECE_WAITING = 2,
  MDL_PIECE_MOVING = 3,
  MDL_PIECE_DEAD = 4,
  MDL_PIECE_HIDDEN = 1u << 25,
};

struct alignas(16) SMdlCrushPiece {
  FMATRIX current;          // the piece's skinning matrix, centred on it
  FMATRIX inverseCentre;
  FVECTOR velocity;
  FVECTOR scale;            // x, y, z damping; w gravity
  SMdlCrushVertex* packet[2];  // the piece's three vertices in each buffer
  float countdown;          // delay, then blink
  float life;
  uint32_t state;           // MDL_PIECE_*
  uint16_t lastVertex;      // the triangle's last vertex in the material's strip
};
static_assert(sizeof(SMdlCrushPiece) == 192);

// The register packet of a material's pieces in one buffer: a tag, the part's depth, test, blend
// and primitive words, the material's TEX0 and CLAMP words and the fog, and the tag that carries
// the vertices that follow it.
struct alignas(16) SMdlCrushRegs {
  uint64_t words[22];
};
static_assert(sizeof(SMdlCrushRegs) == 176);
constexpr int MDL_CRUSH_FOG_WORD = 16;   // words[16]: the fog value (top byte)
constexpr int MDL_CRUSH_TAIL_WORD = 20;  // words[20]: the tag that carries the vertices and leads on

struct alignas(16) SMdlCrushMaterial {
  uint32_t pieceCount;
  SMdlCrushPiece* pieces;
  SMdlCrushRegs* regs[2];   // per buffer, the piece vertices follow
  uint32_t unused[4];
};
static_assert(sizeof(SMdlCrushMaterial) == 48);

// What the draw of one buffer reads of a part.
struct alignas(16) SMdlPartBuffer {
  FMATRIX lightColors;       // rows: three light colours, the ambient colour
  FMATRIX lightDirections;   // three unit directions and (0, 0, 0, 1), transposed
  uint64_t regs[4];          // depth buffer, test, blend, primitive
  int32_t color[4];          // red, green, blue, fog value
  FVECTOR lightColor;
  int32_t alpha;
  // Non-zero when the lighting block above is the model's, copied by the update of that number
  // (CModel::mLightCopies): blocks of one number hold the same lights.
  uint32_t modelLights;
  uint8_t* programTag;       // the part's packets in this buffer's chain
  uint8_t* chainHead;
  uint8_t* chainTail;
};

// Part record of MOD and EFM instances (in memory only). Every frame's draw reads or writes the
// first two lines; the bounds, the buffers' copies and the break-apart block follow.
struct alignas(16) SMdlPart {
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
  uint8_t chainProgram[2];   // per buffer: the program its chain's program tag calls
  SMdlMaterial* materials;
  FVECTOR lightColor;        // r, g, b, w
  uint64_t regs[4];          // depth buffer, test, blend, primitive
  uint8_t* header;           // the file's part header
  FVECTOR sphere;            // bounding sphere in the carrying joint's space: centre, radius
  FVECTOR crushOrigin;
  SMdlPartBuffer buffer[2];
  // Break-apart block.
  int32_t crushUsed;         // work bytes of the preparation, 0 when not prepared
  uint32_t crushFlags;       // state, options and triangle selection (MDL_CRUSH_*)
  int32_t crushJoint;        // -1 when the pieces fly from crushOrigin
  SMdlCrushParam crushParams;
};
static_assert(offsetof(SMdlPart, materials) == 56 && offsetof(SMdlPart, header) == 112);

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

// Part record of SCM instances: the leading fields of SMdlPart, then its per-buffer packets (their
// point-light records: four light colours and positions in the carrying joint's space), the
// light entries its searches start from and its ambient colour per buffer.
struct alignas(16) SMdlPartScm : SMdlPart {
  SMdlScmPartPacket* packet[2];
  SLightEntry defaults[LIGHT_ENTRY_COUNT];
  FVECTOR ambient[2];
  FVECTOR displayPair;       // set by cutscenes; the draw step does not read it
};

// A texture-scroll entry (work memory from the owner, one per entry of the model's header). The
// model that owns the work steps its entries.
struct SMdlScroll {
  uint32_t flags;          // 0: MDL_SCROLL_*
  uint8_t number;          // 4
  uint8_t unused0;         // 5
  uint8_t type;            // 6: 0-5 and 10
  uint8_t joint;           // 7
  int16_t textureKey;      // 8: -1 every material of the part
  int16_t unused1;         // 10
  int16_t u, v;            // 12: the resulting offsets
  float positionU;         // 16: phase, 0..1
  float driftU;            // 20: minimum drift
  float positionV;         // 24
  float driftV;            // 28
  float rateU;             // 32
  float minimumU;          // 36
  float rateV;             // 40
  float minimumV;          // 44
  float timeU;             // 48
  float turnTimeU;         // 52
  float timeV;             // 56
  float turnTimeV;         // 60
  float intervalCountU;    // 64
  float turnCountU;        // 68
  float intervalCountV;    // 72
  float turnCountV;        // 76
  float intervalU;         // 80
  float intervalV;         // 84
  int16_t directionU;      // 88: 1 left, -1 right, 0 stay
  int16_t directionV;      // 90: 1 up, -1 down, 0 stay
  uint32_t unused2;        // 92
  float randomUMin, randomUMax, randomVMin, randomVMax;  // 96
  float stepRate;          // 112: the model's time rate at the last update
};
static_assert(sizeof(SMdlScroll) == 116);

enum : uint32_t {
  MDL_SCROLL_SKIP = 1u << 0,
  MDL_SCROLL_RANDOM = 1u << 1,
  MDL_SCROLL_MINIMUM = 1u << 2,
  MDL_SCROLL_ACTIVE = 1u << 31,
};
// Scroll flags of the model.
enum : uint32_t {
  MDL_SCROLLING_PAUSED = 1u << 0,
  MDL_SCROLLING_CAMERA = 1u << 1,  // an entry faces the camera
};

// The point a matrix moves the origin to (w 1).
inline FVECTOR MdlTranslation(const FMATRIX& m) { return FVECTOR{m.m[3][0], m.m[3][1], m.m[3][2], 1.0f}; }
// The current camera's eye and the unit vector from its target to its eye (from the view's own
// matrices when it has no camera). False, and nothing written, without a current view.
bool MdlViewEye(FVECTOR* eye, FVECTOR* back);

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
  // The display pair of a scene model's part: four values kept in its part record (zero until
  // set) for whoever reads them; the draw step does not. Null pair or a bad part: nothing.
  void SetPartDisplayPairScm(int part, const FVECTOR* pair);
  // False, and nothing written, for a bad part or an instance that is not SCM.
  bool GetPartDisplayPairScm(int part, FVECTOR* pair) const;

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

  // Alpha (0..255; 128 leaves the texture's alpha). An override puts parts in the
  // semi-transparent pass with the given blend mode, or their file's with mode 0.
  void SetAlpha(int alpha, int mode);
  void SetAlphaScm(int alpha, int mode);
  void SetPartAlpha(int part, int alpha, int mode);
  void SetPartAlphaScm(int part, int alpha, int mode);
  void ResetAlpha();
  void ResetAlphaScm();
  void ResetPartAlpha(int part);
  void ResetPartAlphaScm(int part);
  void AddAlpha(int delta);
  void AddPartAlpha(int part, int delta);

  // Colours (0xBBGGRR). SetColor sets the fog colour and the current colour of the model.
  void SetColor(uint32_t color);
  void SetPartColor(int part, uint32_t color);
  void SetPartColorScm(int part, uint32_t color);
  void SetPartsColor(uint32_t color);
  void SetPartsColorScm(uint32_t color);
  // The light colour of parts lit flat by their own colour (part flag bit 9).
  void SetPartsLightColor(uint32_t color);
  void SetPartsLightColorScm(uint32_t color);
  void SetPartLightColor(int part, uint32_t color);
  void SetPartLightColorScm(int part, uint32_t color);
  void EnablePartLightColor();
  void EnablePartLightColorScm();

  // Colour fade: a tint toward a target colour (0xAABBGGRR) through the fog colour.
  void StartColorPulse(uint32_t target, float speed, float holdFrames);
  void StartColorFadeIn(uint32_t target, float speed);
  void StartColorFadeOut(uint32_t target, float speed);
  void FadeOutColor(float speed);
  void PauseColorFade();
  void StopColorFade();
  void UpdateColorFade();

  // Texture offsets (4096 = one texture width) of the first material of a part with the texture
  // key, or of every material of the part; the F forms take texture widths.
  void SetUvOffset(int part, int key, int u, int v);
  void SetUvOffsetScm(int part, int key, int u, int v);
  void SetUvOffsetF(int part, int key, float u, float v);
  void SetUvOffsetScmF(int part, int key, float u, float v);
  void SetPartUvOffset(int part, int u, int v);
  void SetPartUvOffsetScm(int part, int u, int v);
  void SetPartUvOffsetF(int part, float u, float v);
  void SetPartUvOffsetScmF(int part, float u, float v);
  // Scrolls by steps scaled by the time rate.
  void ScrollUv(int part, int key, int du, int dv);
  void ScrollUvScm(int part, int key, int du, int dv);
  void ScrollUvF(int part, int key, float du, float dv);
  void ScrollUvScmF(int part, int key, float du, float dv);
  void ScrollPartUv(int part, int du, int dv);
  void ScrollPartUvScm(int part, int du, int dv);
  void ScrollPartUvF(int part, float du, float dv);
  void ScrollPartUvScmF(int part, float du, float dv);

  // Drawing through the screen texture (MOD and EFM; another kind gets its kind code back, else
  // 0). Flags bit 0 selects the first screen-texture list, bit 1 keeps the parts' fog values.
  uint32_t BeginStx(uint32_t flags);
  void EndStx();

  // Custom palettes: the "from" and "to" colours (0xBBGGRR) and alphas of a texture.
  void SetClutFromColor(int texture, uint32_t color);
  void SetClutToColor(int texture, uint32_t color);
  void SetClutFromAlpha(int texture, int alpha);
  void SetClutToAlpha(int texture, int alpha);

  // OT mode: the ordering bucket the model goes to (high/model/MdlOt.h).
  void ClearOtMode();
  void RestoreOtMode();
  void SetOtLvFar(int level);
  void SetOtLvStg();
  void SetOtLvObj();
  void SetOtLvPostStx();
  void SetOtLvSemi();
  void SetOtTrans();
  void SetOtMode64();
  void SetOtMode128();
  void SetOtFront();
  void SetOtFrontFixed(int level);
  void SetOtLevel(int level);
  // The level in use: the fixed one, else the one the model's depth gave at its last draw (also
  // when that draw took a fixed level since cleared), so that "one level in front of its own"
  // asked every frame stays one level in front.
  int GetOtLevel() const { return mOtFixed ? mOtLevel : mOtDepthLevel; }
  // Keep-calculating: the draw step makes the skinning matrices while the model is not drawn too
  // (a hidden model whose shadow still follows it). Only a model with data takes the flag.
  void SetCalcAlways() {
    if (mpFile != nullptr) mCalcAlways = 1;
  }
  void ClearCalcAlways() { mCalcAlways = 0; }
  bool IsCalcAlways() const { return mCalcAlways != 0; }
  // The ordering list the draw step picks for the model as it stands.
  MdlOtList SelectOtList() const;

  // Texture scroll: the ".TSC" text of the model's scroll entries.
  void SetScrollText(const char* text);
  void ClearScrollText();
  int32_t CalcScrollWorkSize() const;
  // Parses the text into the entries (work: CalcScrollWorkSize bytes); returns the bytes used.
  int32_t SetupScroll(void* work);
  int32_t GetUnusedScrollWorkSize(int32_t size) const { return size - mScrollWorkSize; }
  void UpdateScroll();
  SMdlScroll* GetScroll(int entry) const;

  // Lights. The search type is 1 or 2 (CLightMgr::LS_TYPE_SCR, LS_TYPE_OBJ).
  void SearchLights(CLightMgr* manager, int searchType);
  // The current buffer's lighting block from four search results, and its ambient colour.
  void SetLightBlock(const SLightEntry* entries);
  void SetLightAmbient(const FVECTOR* color);
  // The current buffer's lighting block given whole: three light directions (made unit) and the
  // light colours with the ambient colour as the fourth row.
  void SetLightData(const FVECTOR directions[3], const FMATRIX* colors);
  // Flat lighting: no light colours or directions, the ambient colour alone.
  void SetAmbientLight(const FVECTOR* color);
  // Stage models, per part: the manager's own lights as defaults, then the search.
  void SnapshotLightsScm(CLightMgr* manager, int searchType);
  void SnapshotPartLightsScm(int part, CLightMgr* manager, int searchType);
  void SearchLightsScm(CLightMgr* manager, int searchType, bool withManagerLights);
  void SearchPartLightsScm(int part, CLightMgr* manager, int searchType, bool withManagerLights);
  void SetLightBlockScm(const SLightEntry* entries);
  void SetAmbientScm(const FVECTOR* color);

  // Break-apart of a MOD or EFM part.
  int32_t CalcCrushWorkSize(int part, uint32_t flags) const;
  void SetupCrush(void* work, int part, uint32_t flags);
  intptr_t GetCrushWorkUsed(int part, intptr_t address) const;
  void ClearCrush(int part);
  void StartCrush(int part, int joint, uint32_t options, const SMdlCrushParam* param);
  void StartCrushParam(int part, const SMdlCrushParam* param);
  void StartCrushAt(int part, const FVECTOR* origin, uint32_t options, const SMdlCrushParam* param);
  // One frame of the pieces: -1 when not prepared, else the pieces still alive (0 when done).
  int UpdateCrush(int part);
  void ResetCrush(int part);

  // Links the chains of the visible parts inside the view into the buffer's model chain, the
  // opaque ones first, then the semi-transparent ones (all in part order while drawing through
  // the screen texture); a part breaking apart links its pieces. Sets the draw's packet counts
  // and returns the packet count.
  int LinkPartChains(int buffer);
  // Recomputes a part's register words from its current flags word and marks them dirty.
  void UpdatePartRegisters(SMdlPart* part) const;
  // The register words of a part: depth buffer, test, blend, primitive.
  static void CalcPartRegisters(uint32_t curFlags, uint32_t fileFlags, bool semi, uint64_t regs[4]);
  // The depth-buffer word every part's registers start with.
  static uint64_t PartDepthRegister();

  // Readers for the motion player, the draw and the shadow.
  uint32_t GetKind() const { return mFlags & 0xF0000000u; }
  int GetPartNum() const { return mPartNum; }
  int GetJointNum() const { return mJointNum; }
  SMdlPart* GetPart(int part) const {
    const size_t stride = GetKind() == MDL_KIND_SCM ? sizeof(SMdlPartScm) : sizeof(SMdlPart);
    return reinterpret_cast<SMdlPart*>(static_cast<uint8_t*>(mpParts) + stride * static_cast<size_t>(part));
  }
  SMdlJoint* GetJoints() const { return mpJoints; }
  FMATRIX* GetWorldMatrices() const { return mpWorldMatrices; }
  FMATRIX* GetSkinMatrices(int buffer) const { return mpSkinMatrices[buffer & 1]; }
  uint8_t* GetFile() const { return mpFile; }

  // Joints.
  SMdlJoint* mpJoints{};
  // MOD, EFM: the inverse of each joint's bind-pose world matrix, side by side for the skinning
  // pass, which reads nothing else of the joint.
  FMATRIX* mpInverseBinds{};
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
  uint32_t mSkinRound{};  // the skinning queue's round of the last draw that queued skinning of the model
  FMATRIX* mpWorldMatrices{};  // one per joint
  SMdlColorRecord* mpColorRecord{};
  FMATRIX mWorldMatrix{};
  uint32_t mDepth{};  // of the reference joint at the last draw
  uint16_t mOtMode{};
  uint16_t mOtModePrev{};
  int16_t mOtLevel{};
  int16_t mOtDepthLevel{};  // from the depth at the last draw
  uint8_t mOtFixed{};
  int16_t mCulledCount{};
  float mStxParam[2]{};
  uint32_t mShadingConst[2]{};
  int32_t mColor[4]{};  // red, green, blue, alpha (the fog value of all parts, 255 no fog)
  float mTimeRate = 1.0f;  // scales UV scrolling
  uint8_t mCalcAlways = 0;
  // Per buffer (bit b): some material's texture or offset changed and may not have reached buffer b
  // yet; a draw of the buffer that updated every part clears it. Set with the materials' own bits.
  uint8_t mMaterialsDirty = 3;
  // Set while a part may hold an alpha override (or before the first reset): a reset then walks
  // every part. Otherwise a reset only gives the parts whose file blends (bit p: part p, the first
  // 64) their alpha of 128 again, the rest being as a reset leaves them.
  uint8_t mAlphaOverridden = 1;
  uint8_t mLinkedValid = 0;  // bit b: mLinkedParts[b] and mLinkedSemi[b] describe buffer b's chain
  uint64_t mFileBlendParts{};
  uint64_t mAlphaDepthRegister{};  // the depth-buffer word of the last walk
  uint32_t mLightCopies{};  // the updates of the parts' buffers so far (never 0 after the first)
  FMATRIX mLight[2][2]{};  // per buffer: light colours, light directions (SCM: the screen matrix)
  CModel* mpLightAnchor{};
  CShadowModel* mpShadow{};
  // Per buffer, as the chain's tags were last written: the parts linked into it and those of them
  // in the semi-transparent run (bit p: part p).
  uint64_t mLinkedParts[2]{};
  uint64_t mLinkedSemi[2]{};
  FMATRIX mViewMatrices[2][2]{};  // per buffer: the view's screen and clip matrices at the draw

 private:
  bool Build(void* work, const SPtxTable* textures, uint32_t flags, bool scm);
  // The instance is of the form's kinds (reported otherwise).
  bool CheckTwin(bool scm) const;
  bool IsPart(int part, bool scm) const;
  void SetAllParts(uint32_t flags);
  void ClearAllParts();
  // Asks for the lines the skinning matrices of the buffer are made from and written to.
  void FetchSkinInputs(int buffer) const;
  // The draw steps after the skinning matrices (the buffer update, the chains, the bucket).
  void DrawBuffer(int buffer);
  void DrawScmBuffer(int buffer);
  // `materials`: whether any material may have changed for the buffer (else none is looked at).
  void UpdatePartBuffer(SMdlPart& part, int buffer, const FVECTOR& viewDirection, bool materials);
  void ApplyColorFade();
  // A fade toward the target from the factor, in the state.
  void StartColorFade(uint32_t target, float speed, float factor, uint8_t state);
  void RebuildCluts(int buffer);
  void DrawCrushPieces(SMdlPart& part, int buffer);
  // The level of the list from the reference depth, unless the model fixes it.
  int OtLevel(MdlOtList list);

  // Part operations shared by the MOD and SCM twins (the part is checked).
  SMdlPart* TwinPart(int part, bool scm);
  void OverrideAlpha(SMdlPart* part, int alpha, int mode);
  void UndoAlpha(SMdlPart* part);
  void ResetAllAlpha();
  SMdlMaterial* FindMaterial(SMdlPart* part, int key);
  void SetUv(SMdlMaterial* material, int u, int v);
  void Scroll(SMdlMaterial* material, int du, int dv);
  SMdlClut* Clut(int texture);
  void SetOtMode(uint16_t mode);
  void SetOtModeUnfixed(uint16_t mode);
  void SetScmPartLights(SMdlPartScm& part, const SLightEntry* entries, const FVECTOR* ambient);
  SMdlPart* CrushPart(int part) const;
};
