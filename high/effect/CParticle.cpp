/*
 * Runs and draws particle works: a creator chosen by kind makes the work, Move takes it through
 * setup, update and end, and DrawBlock completes a prebuilt packet and links it into an ordering
 * table (OT) by depth. An emitter owns two vertex blocks, and a child work draws its emitter's
 * blocks with its own matrix and colours. Packets, blocks and ordering tables are doubled, so one
 * set can be filled while the other is in use. Within a frame ParticleOtReset comes first, then
 * the draws, then ParticleOtFlush, which passes the chain on.
 */
#include "high/effect/CParticle.h"

#include <cmath>
#include <cstring>

#include "game/effect/CPtcl.h"
#include "gs/GsPrim.h"
#include "high/screen/CFog.h"
#include "high/work/CMtRandom.h"
#include "high/effect/CTextureMgr.h"
#include "high/work/CView.h"
#include "low/GraphArena.h"
#include "low/GraphCVram.h"
#include "low/GraphEnv.h"
#include "low/GraphPacket.h"
#include "low/GraphRegs.h"
#include "low/GraphTim2.h"
#include "low/KernelAssert.h"
#include "low/KernelProbe.h"
#include "low/KernelStep.h"
#include "low/LittleEndian.h"

namespace {

constexpr const char* kSource = "high/CParticle";

constexpr CParticle::Creator kGameCreators[PTCL_KIND_COUNT] = {
    CPtclLine00::Create, CPtclPoly00::Create, CPtclPoly01::Create,
    CPtclSprt00::Create, CPtclLine01::Create, CPtclLine02::Create,
};
// The table in use. It starts out equal to kGameCreators, which stays constant so that SetCreator
// can restore an entry.
CParticle::Creator gCreators[PTCL_KIND_COUNT] = {
    CPtclLine00::Create, CPtclPoly00::Create, CPtclPoly01::Create,
    CPtclSprt00::Create, CPtclLine01::Create, CPtclLine02::Create,
};
int gLiveCount = 0;
FMATRIX gLastMatrix = {};

// The sprite types: primitive, textured, registers per vertex (lines: per vertex pair) and the
// vector-unit program that expands the data block.
struct SpriteType {
  uint32_t primitive;
  bool textured;
  uint32_t registers;
  uint32_t program;
};
// The index is the sprite type, and other code takes type + 2 as the vertices per primitive: 2 for
// a line, 3 for a triangle, 4 for a strip quad. A new order or type has to keep that sum true.
constexpr SpriteType kSpriteTypes[PTCL_SPRITE_TYPES] = {
    {GS_PRIM_LINE, false, 4, 0x000},
    {GS_PRIM_TRIANGLE, false, 2, 0x080},
    {GS_PRIM_TRISTRIP, true, 3, 0x100},
};

// PRIM bits besides the primitive.
constexpr uint32_t kPrimGouraud = 0x08;
constexpr uint32_t kPrimTextured = 0x10;
constexpr uint32_t kPrimFog = 0x20;
constexpr uint32_t kPrimBlend = 0x40;

// Quadwords of a draw packet.
enum : int {
  QW_TAG = 0,        // DMA next over the 23 quadwords that follow, to QW_REF
  QW_REG_GIF = 1,    // GIF tag of the three register settings
  QW_CLAMP = 2,
  QW_TEX0 = 3,
  QW_ALPHA = 4,
  QW_VIEW = 5,       // view x world, four quadwords
  QW_SCREEN = 9,     // screen x world, four quadwords
  QW_PRIM_GIF = 13,  // GIF tag of the primitives
  QW_FOG = 14,       // fog offset and scale
  QW_COLOURS = 15,   // the four vertex colours
  QW_CORNERS = 16,   // the four (u, v) corners, two quadwords
  QW_UNPACK = 18,    // vector-unit unpack of the data block
  QW_CALL = 23,      // the program call of the sprite type
  QW_REF = 24,       // DMA reference to the data block
  QW_NEXT = 25,      // DMA next to the OT's successor
};
static_assert(QW_NEXT + 1 == PTCL_PACKET_QUADWORDS);

// VIF codes.
constexpr uint32_t kVifStcycl = 0x01000404;
constexpr uint32_t kVifUnpackV4 = 0x6C000000;
constexpr uint32_t kVifMscal = 0x14000000;

// Depth and alpha tests of the particle layer.
constexpr uint32_t kAlwaysPasses = 1;
constexpr uint32_t kDepthGreaterOrEqual = 2;

uint8_t* Quadword(uint8_t* packet, int index) { return packet + index * 16; }

// An address-and-data quadword of the GIF: the value fills the low 64 bits and the register number
// the high 64.
void PutAd(uint8_t* quadword, uint8_t reg, uint64_t value) {
  WriteU64LE(quadword, value);
  WriteU64LE(quadword + 8, reg);
}

void PutGifTag(uint8_t* quadword, uint64_t low, uint64_t registers) {
  WriteU64LE(quadword, low);
  WriteU64LE(quadword + 8, registers);
}

// The parity of the buffer index picks which of the two ordering tables this frame fills.
int Half() { return gGraphEnv.bufferIndex & 1; }

uint8_t* OtTag(int half, int index) { return GraphArenaParticleOt(half) + index * 16; }

// The tag after which a level's records run.
uint8_t* LevelTag(int level, int line) {
  if (level > PTCL_OT_LEVEL_MAX) {
    KernelAssert(false, "false", kSource, line);
    level = PTCL_OT_LEVEL_MAX;
  }
  if (level < 0) level = 0;
  // Tag 0 ends the chain and holds no level, so level n hangs on tag n + 1.
  return OtTag(Half(), level + 1);
}

// The ALPHA register of a blend code: additive, subtractive or normal blending.
uint64_t AlphaRegister(uint32_t blend) {
  // The GS blends as (A - B) * C + D, with 0 the source, 1 the destination and 2 zero for A and B.
  // 'H' therefore adds source * alpha to the destination, 'A' and 'B' subtract it, and the default
  // mixes the two by alpha.
  switch (blend) {
    case 'H': return GsAlpha(0, 2, 0, 1);
    case 'A':
    case 'B': return GsAlpha(2, 0, 0, 1);
    default: return GsAlpha(0, 1, 0, 1);
  }
}

uint64_t TextureTex0(const SVramTex* t) {
  // A negative CLUT format marks a texture without a palette; its palette fields are then written
  // as 0.
  const bool clut = t->clutFormat >= 0;
  return GsTex0(static_cast<uint32_t>(t->base), static_cast<uint32_t>(t->bufferWidth),
                static_cast<uint32_t>(t->pixelFormat), static_cast<uint32_t>(GraphSizeLog2(t->width)),
                static_cast<uint32_t>(GraphSizeLog2(t->height)), clut ? static_cast<uint32_t>(t->clutBase) : 0,
                clut ? static_cast<uint32_t>(t->clutFormat & 0xF) : 0, clut);
}

uint64_t TextureClamp(const SVramTex* t) {
  return GsClampRegion(0, static_cast<uint32_t>(t->width - 1), 0, static_cast<uint32_t>(t->height));
}

// Adds a register pass (a DMA tag, a GIF tag and the writes) at a level of the OT.
void AddPass(int level, const uint8_t* registers, const uint64_t* values, int count) {
  // One GIF tag plus one quadword per register; the DMA tag in front is not counted. Two registers
  // give 3 here and an allocation of 64 bytes.
  const uint32_t quadwords = static_cast<uint32_t>(count) + 1;
  auto* pass = static_cast<uint8_t*>(GraphAllocPacket((quadwords + 1) * 16));
  // With no packet memory left the pass is dropped and the registers keep their earlier values.
  if (pass == nullptr) return;
  GraphWriteTag(pass, GRAPH_DMA_NEXT, quadwords, 0, quadwords);
  PutGifTag(pass + 16, GsGifTagLow(static_cast<uint32_t>(count), true, 1), GS_GIF_REG_AD);
  for (int i = 0; i < count; ++i) PutAd(pass + 32 + 16 * i, registers[i], values[i]);
  // The pass is a single DMA tag with its data, so the same tag is both the entry and the one that
  // receives the successor.
  ParticleOtLink(level, pass, pass);
}

uint64_t DepthBuffer(bool noWrite) {
  // ZBUF takes its base in pages, while depthBase counts blocks, hence the division.
  return GsZbuf(gGraphEnv.depthBase / GRAPH_PAGE_BLOCKS, gGraphEnv.depthPsm & 0xF, noWrite);
}

}  // namespace

// ---- creation ----

CParticle::~CParticle() = default;

CParticle* CParticle::Create(const FMATRIX* matrix, CEffectBase* parentWork, int id, const FMATRIX* parentMatrix) {
  return CreateEx(matrix, parentWork, id, parentMatrix, EFFECT_LINK_WHOLE, 0.0f, 0);
}

CParticle* CParticle::CreateEx(const FMATRIX* matrix, CEffectBase* parentWork, int id, const FMATRIX* parentMatrix,
                               int linkMode, float hiddenTime, uint8_t endFlag) {
  // A null matrix is only reported here, whereas an unknown id ends the creation with null.
  KernelAssert(matrix != nullptr, "pBaseMtx", kSource, 1326);
  const SPtclParam* param = gPtclMgr.Find(static_cast<int16_t>(id));
  if (!KernelAssert(param != nullptr, "false", kSource, 1343)) return nullptr;
  return Numbered(CreateByParam(matrix, parentWork, param, parentMatrix, linkMode, hiddenTime, endFlag),
                  EFFECT_KIND_PARTICLE, id);
}

CParticle* CParticle::CreateByParam(const FMATRIX* matrix, CEffectBase* parentWork, const SPtclParam* param,
                                    const FMATRIX* parentMatrix, int linkMode, float hiddenTime, uint8_t endFlag) {
  const int kind = param->Kind();
  // The kind comes from data and indexes the table directly, so a kind past the end is reported
  // and yields null. The param itself must not be null.
  if (!KernelAssert(kind < PTCL_KIND_COUNT, "false", kSource, 1388)) return nullptr;
  return gCreators[kind](matrix, parentWork, param, parentMatrix, linkMode, hiddenTime, endFlag);
}

void CParticle::SetCreator(int kind, Creator creator) {
  if (kind < 0 || kind >= PTCL_KIND_COUNT) return;
  // Passing null puts the game's own creator back for that kind.
  gCreators[kind] = creator != nullptr ? creator : kGameCreators[kind];
}

void CParticle::InitSpawn(const FMATRIX* matrix, CEffectBase* parentWork, const SPtclParam* param,
                          const FMATRIX* parentMatrix, int linkMode, float hiddenTime, uint8_t endFlag) {
  Place(matrix, parentWork, parentMatrix, linkMode, hiddenTime, endFlag);
  mpParam = param;
  // Bit 0 of the flags turns blending on, bit 1 turns fog on, and bits 8 to 15 hold the blend
  // code. BuildPackets and DrawBlock read them from this copy, so it has to be set before the
  // packets are built.
  mFlags = param != nullptr ? param->Flags() : 0;
}

// ---- the work ----

void CParticle::Move() {
  switch (mStep[0]) {
    case 0:
      // Move does not advance the step itself, so Setup can run on several frames; the mark keeps
      // the particle from being counted again.
      if (mCounted == 0) {
        mCounted = 1;
        ++gLiveCount;
      }
      Setup();
      break;
    case 1:
      Update();
      break;
    case 2:
      End();
      break;
    default:
      KernelAssert(false, "false", kSource, 267);
      break;
  }
}

void CParticle::OnExit() {
  // Only a particle that was counted leaves the count: one killed before its first frame was not.
  if (GetLifeState() == WORK_STATE_DEAD && mCounted != 0) {
    // Clearing the mark keeps a second call from lowering the count twice.
    mCounted = 0;
    --gLiveCount;
  }
}

int CParticle::GetTextureId() const { return -1; }

int CParticle::GetLiveCount() { return gLiveCount; }

void CParticle::ResetLiveCount() { gLiveCount = 0; }

const FMATRIX& CParticle::GetLastMatrix() { return gLastMatrix; }

// ---- helpers ----

void CParticle::MoveStep(const int16_t velocity[3], const int16_t angular[3], const int16_t scaleVelocity[3]) {
  // The data is fixed point per frame: 16 is one unit of movement, 65536 a full turn and 4096 a
  // scale change of 1. At speed 0.5 a velocity of 16 moves 0.5 units and an angular value of 16384
  // turns an eighth of a circle.
  const float s = mSpeed;
  for (int i = 0; i < 3; ++i) {
    mPosition[i] += static_cast<float>(velocity[i]) / 16.0f * s;
    float angle = mRotation[i] + static_cast<float>(angular[i]) * VU0_TWO_PI / 65536.0f * s;
    // One correction is enough to stay within -pi up to but not including pi while a step is no
    // longer than a full turn. The 16-bit value alone gives half a turn at most, so this holds for
    // speeds up to 2.
    if (angle >= VU0_PI) {
      angle -= VU0_TWO_PI;
    } else if (angle < -VU0_PI) {
      angle += VU0_TWO_PI;
    }
    mRotation[i] = angle;
    mScale[i] += static_cast<float>(scaleVelocity[i]) / 4096.0f * s;
  }
}

// Pulls each value toward zero and stops there, so friction cannot reverse a movement: with
// friction 0.3, -1.0 becomes -0.7 and 0.2 becomes 0. Friction is expected not to be negative.
void CParticle::ApplyFriction(float values[3], const float friction[3]) {
  for (int i = 0; i < 3; ++i) {
    const float v = values[i];
    if (v > 0.0f) {
      values[i] = v - friction[i] > 0.0f ? v - friction[i] : 0.0f;
    } else if (v < 0.0f) {
      values[i] = v + friction[i] < 0.0f ? v + friction[i] : 0.0f;
    }
  }
}

// Moves a point lying in the inner box out through a random face, changing one coordinate only.
// The inner sizes are half extents, while the outer ones are full widths and get halved below.
void CParticle::PushOutInnerBox(float point[3], const float inner[3], const float outer[3], const float random[3]) {
  for (int axis = 0; axis < 3; ++axis) {
    // Being outside on one axis is enough to be outside the box; such a point is kept and no
    // random number is drawn. A point exactly on the border counts as inside.
    if (std::fabs(point[axis]) > inner[axis]) return;
  }
  int face = static_cast<int>(gMtRandom.GetU32() % 6);
  // Six faces at most: a box with no room outside the inner one on any axis keeps the point.
  for (int tries = 0; tries < 6; ++tries, face = (face + 1) % 6) {
    // Faces 0 to 2 are the positive sides of x, y and z, and 3 to 5 the negative ones.
    const int axis = face % 3;
    const float half = outer[axis] * 0.5f;
    if (!(half > inner[axis])) continue;
    const float r = random[axis];
    // Runs linearly from the inner face at r = -0.5 to the outer face at r = 0.5. With inner 2,
    // outer 10 and r = 0 it gives 5 * 0.5 + 0.5 * 2 = 3.5.
    const float value = half * (r + 0.5f) + (0.5f - r) * inner[axis];
    point[axis] = face < 3 ? value : -value;
    return;
  }
}

// The size stored here is the divisor SetTexAnimeFrame uses, so it has to be set before the
// corners are computed. A failed lookup is reported and falls back to 64 by 64.
void CParticle::SetTexture(int16_t id) {
  STim2Info info;
  if (KernelAssert(gEffectTextureMgr.GetPictureInfo(id, &info), "false", kSource, 574)) {
    mTextureWidth = static_cast<uint16_t>(info.width);
    mTextureHeight = static_cast<uint16_t>(info.height);
  } else {
    mTextureWidth = 64;
    mTextureHeight = 64;
  }
}

void CParticle::SetTexAnimeFrame(int mode) {
  const int count = mTexAnime.GetFrameCount();
  // Without frames the corners keep their present values.
  if (count <= 0) return;
  const int frame = mode == 1 ? static_cast<int>(EffectRandomBelow(count)) : mTexAnime.GetFrame();
  int16_t rect[8];
  mTexAnime.GetFrameRect(rect, frame);
  const float w = mTextureWidth > 0 ? static_cast<float>(mTextureWidth) : 1.0f;
  const float h = mTextureHeight > 0 ? static_cast<float>(mTextureHeight) : 1.0f;
  const float u0 = static_cast<float>(rect[TEXANIME_U]) / w;
  // The right and bottom edges name the last texel of the frame, not the first one after it. A
  // frame at u 32, 32 wide, in a texture of 128 runs from 0.25 to 63 / 128.
  const float u1 = static_cast<float>(rect[TEXANIME_U] + rect[TEXANIME_W] - 1) / w;
  const float v0 = static_cast<float>(rect[TEXANIME_V]) / h;
  const float v1 = static_cast<float>(rect[TEXANIME_V] + rect[TEXANIME_H] - 1) / h;
  const float corners[4][2] = {{u0, v0}, {u1, v0}, {u0, v1}, {u1, v1}};
  std::memcpy(mCorners, corners, sizeof(mCorners));
}

// Gives the rotation from view space to world space, the inverse of the view's rotation, or the
// unit matrix when there is no view.
void CParticle::GetViewRotation(FMATRIX* out) {
  const CView* view = CView::GetCurrent();
  if (view == nullptr) {
    Vu0UnitMatrix(out);
    return;
  }
  FMATRIX rotation = *view->GetWorldView();
  // The translation is cleared in a copy, which leaves the view's own matrix unchanged.
  rotation.m[3][0] = rotation.m[3][1] = rotation.m[3][2] = 0.0f;
  Vu0InverseMatrix(out, &rotation);
}

// Maps screen depth to levels 2 to 60, each 16384 deep apart from the two ends. 999424 is 61 *
// 16384, so 999423 still shifts down to 60 and larger values are held there; negative depths land
// in level 2.
int CParticle::DepthLevel(int32_t z) {
  if (z <= 0x7FFF) return 2;
  if (z < 999424) return z >> 14;
  return 60;
}

void CParticle::UploadTexture(SVramTex* entry, int level) {
  uint8_t* tag = LevelTag(level, 1257);
  // A texture without a palette needs only its picture sent.
  const int kind = entry->clutFormat < 0 ? VRAM_UPLOAD_PICTURE : VRAM_UPLOAD_ALL;
  SVramTransfer transfers[GRAPH_VRAM_SLOT_COUNT];
  // The plan is limited to the slots still free in this half, so the loop below cannot take more
  // than exist.
  const int room = static_cast<int>(GRAPH_VRAM_SLOT_COUNT) - gVram.slotCount(Half());
  const int n = CVram::PlanTransfers(entry, kind, transfers, room);
  if (n <= 0) return;
  uint8_t* slots[GRAPH_VRAM_SLOT_COUNT];
  for (int i = 0; i < n; ++i) slots[i] = gVram.TakeTransferSlot();
  // The old successor is read before the tag is changed. The slots are chained to one another, the
  // last to that successor, and only then does the tag point to the first, so the rest of the
  // level stays reachable.
  const uint8_t* successor = GraphPointer(ReadU32LE(tag + 4), 16);
  for (int i = 0; i < n; ++i) CVram::MakeTransfer(slots[i], i + 1 < n ? slots[i + 1] : successor, transfers[i]);
  WriteU32LE(tag + 4, GraphAddress(slots[0]));
}

// ---- packets and drawing ----

void CParticle::BuildPackets(int spriteType, int vertexCount, const float (*blocks)[PTCL_DATA_FLOATS]) {
  if (!KernelAssert(spriteType >= 0 && spriteType < PTCL_SPRITE_TYPES, "false", kSource, __LINE__)) spriteType = 0;
  // A data block holds 52 vertex positions.
  const int perPrimitive = spriteType + 2;
  // With 52 positions to a block this allows 26 lines, 17 triangles or 13 quads.
  const int most = PTCL_DATA_FLOATS / (3 * perPrimitive);
  if (!KernelAssert(vertexCount >= 0 && vertexCount <= most, "false", kSource, __LINE__)) {
    vertexCount = vertexCount < 0 ? 0 : most;
  }
  mSpriteType = static_cast<uint8_t>(spriteType);
  // Despite the name this counts primitives; it becomes the loop count of the GIF tag and the
  // primitive count of the draw.
  mVertexCount = static_cast<uint8_t>(vertexCount);
  // Building the packets switches the billboard off, so a work that wants one has to set it after
  // this call.
  mBillboard = 0;
  const SpriteType& type = kSpriteTypes[spriteType];
  for (int i = 0; i < 2; ++i) {
    uint8_t* packet = mPacket[i];
    std::memset(packet, 0, PTCL_PACKET_BYTES);
    // The first tag covers quadwords 1 to 23 and then goes on to the reference tag. DMA continues
    // right behind a reference tag, which brings it to QW_NEXT.
    GraphWriteTag(Quadword(packet, QW_TAG), GRAPH_DMA_NEXT, QW_REF - 1, GraphAddress(Quadword(packet, QW_REF)));
    PutGifTag(Quadword(packet, QW_REG_GIF), GsGifTagLow(3, true, 1), GS_GIF_REG_AD);
    PutAd(Quadword(packet, QW_CLAMP), GS_CLAMP_1, mClamp);
    PutAd(Quadword(packet, QW_TEX0), GS_TEX0_1, mTex0);
    // DrawBlock refreshes the texture registers but not this one, so a blend code changed later
    // does not reach the packet until it is built again.
    PutAd(Quadword(packet, QW_ALPHA), GS_ALPHA_1, AlphaRegister((static_cast<uint32_t>(mFlags) >> 8) & 0xFF));
    WriteU32LE(Quadword(packet, QW_UNPACK), kVifStcycl);
    WriteU32LE(Quadword(packet, QW_UNPACK) + 4, kVifUnpackV4 | static_cast<uint32_t>(PTCL_DATA_QUADWORDS) << 16);
    WriteU32LE(Quadword(packet, QW_CALL) + 12, kVifMscal | type.program);
    // Only the address of the block is stored. The block must therefore stay in place as long as
    // the packet can be drawn, and new vertices in it need no rebuild.
    GraphWriteTag(Quadword(packet, QW_REF), GRAPH_DMA_REF, PTCL_DATA_QUADWORDS, GraphAddress(blocks[i]));
    // The successor is left at 0 here; ParticleOtLink fills it in for each draw.
    GraphWriteTag(Quadword(packet, QW_NEXT), GRAPH_DMA_NEXT, 0, 0);
  }
}

void CParticle::DrawBlock(const float* block) {
  const CView* view = CView::GetCurrent();
  // Without a view nothing is linked or drawn this frame.
  if (view == nullptr) return;
  uint8_t* packet = mPacket[GetDataBlock() & 1];

  // The local matrix, turned toward the camera for a billboard.
  const FVECTOR angles{mRotation[0], mRotation[1], mRotation[2], 0.0f};
  const FVECTOR position{mPosition[0], mPosition[1], mPosition[2], 0.0f};
  const FVECTOR scale{mScale[0], mScale[1], mScale[2], 1.0f};
  FMATRIX local;
  Vu0UnitMatrix(&local);
  Vu0RotMatrix(&local, &local, &angles);
  Vu0TransMatrix(&local, &local, &position);
  Vu0ScaleMatrix(&local, &local, &scale);
  if (mBillboard != 0) {
    const FMATRIX* cameraToWorld = view->GetViewWorld();
    const FVECTOR eye{cameraToWorld->m[3][0], cameraToWorld->m[3][1], cameraToWorld->m[3][2], 1.0f};
    const FVECTOR target{mMatrix.m[3][0], mMatrix.m[3][1], mMatrix.m[3][2], 1.0f};
    const FVECTOR up{0.0f, 1.0f, 0.0f, 0.0f};
    FMATRIX look;
    Vu0LookAtRoll(&look, &eye, &target, &up, 0.0f);
    // Only the turn toward the camera is wanted; a translation left in would shift the particle
    // once the matrix is inverted.
    look.m[3][0] = look.m[3][1] = look.m[3][2] = 0.0f;
    FMATRIX facing;
    Vu0InverseMatrix(&facing, &look);
    Vu0RotMatrixX(&facing, &facing, VU0_PI);
    FMATRIX own = mMatrix;
    own.m[3][0] = own.m[3][1] = own.m[3][2] = 0.0f;
    FMATRIX unturn;
    // The inverse of mMatrix's rotation goes in front of the facing rotation, so that a later
    // multiplication by mMatrix cancels out and leaves the facing alone.
    Vu0InverseMatrix(&unturn, &own);
    Vu0MulMatrix(&facing, &unturn, &facing);
    // The facing is applied outside the local matrix, so the particle's own rotation and offset
    // act in the plane turned to the camera.
    Vu0MulMatrix(&local, &facing, &local);
  }

  FMATRIX world;
  GetWorldMatrix(&world);
  Vu0MulMatrix(&world, &world, &local);
  FMATRIX toView;
  FMATRIX toScreen;
  Vu0MulMatrix(&toView, view->GetWorldView(), &world);
  Vu0MulMatrix(&toScreen, view->GetWorldScreen(), &world);
  std::memcpy(Quadword(packet, QW_VIEW), &toView, sizeof(toView));
  std::memcpy(Quadword(packet, QW_SCREEN), &toScreen, sizeof(toScreen));
  // Kept for GetLastMatrix: the world matrix of whichever particle was drawn last.
  gLastMatrix = world;

  const int textureId = GetTextureId();
  if (textureId != -1) {
    SVramTex* entry = mpTexture;
    const int state = gEffectTextureMgr.GetTexture(&entry, static_cast<int16_t>(textureId));
    if (state > EFFECT_TEXTURE_FAILED) KernelAssert(false, "false", kSource, 419);
    // The upload is linked into the OT, not sent at once; PTCL_OT_TEXTURE_LEVEL decides where in
    // the chain it runs relative to the particles.
    if (state == EFFECT_TEXTURE_TRANSFERRED && entry != nullptr) UploadTexture(entry, PTCL_OT_TEXTURE_LEVEL);
    // In the other states the registers and entry of an earlier draw stay in use.
    if (state <= EFFECT_TEXTURE_TRANSFERRED && KernelAssert(entry != nullptr, "pVramData", kSource, 410)) {
      mpTexture = entry;
      mTex0 = TextureTex0(entry);
      mClamp = TextureClamp(entry);
    }
  }
  // Written again on each draw, because the lookup above may have given the texture new register
  // values since the packet was built.
  PutAd(Quadword(packet, QW_CLAMP), GS_CLAMP_1, mClamp);
  PutAd(Quadword(packet, QW_TEX0), GS_TEX0_1, mTex0);

  const uint32_t single = static_cast<uint32_t>(mColour[0]) | static_cast<uint32_t>(mColour[1]) << 8 |
                          static_cast<uint32_t>(mColour[2]) << 16 | static_cast<uint32_t>(mColour[3]) << 24;
  uint32_t colours[4];
  // Modes 2 and 3 mix the two sources, with alpha in the top byte. For a single colour 0x80112233
  // and a vertex colour 0x40AABBCC, mode 2 gives 0x40112233 and mode 3 gives 0x80AABBCC.
  const int colourMode = GetColorMode();
  for (int i = 0; i < 4; ++i) {
    switch (colourMode) {
      case 0: colours[i] = mVertexColour[i]; break;
      case 1: colours[i] = single; break;
      case 2: colours[i] = (single & 0x00FFFFFFu) | (mVertexColour[i] & 0xFF000000u); break;
      case 3: colours[i] = (mVertexColour[i] & 0x00FFFFFFu) | (single & 0xFF000000u); break;
      default:
        // Reported once per draw, not for each of the four vertices.
        if (i == 0) KernelAssert(false, "false", kSource, 467);
        colours[i] = mVertexColour[i];
        break;
    }
    WriteU32LE(Quadword(packet, QW_COLOURS) + 4 * i, colours[i]);
  }

  const SpriteType& type = kSpriteTypes[mSpriteType < PTCL_SPRITE_TYPES ? mSpriteType : 0];
  uint32_t primitive = type.primitive | kPrimGouraud;
  if (type.textured) primitive |= kPrimTextured;
  if ((mFlags & 2) != 0) primitive |= kPrimFog;
  if ((mFlags & 1) != 0) primitive |= kPrimBlend;
  PutGifTag(Quadword(packet, QW_PRIM_GIF), GsGifTagLow(mVertexCount, true, type.registers, true, primitive), 0);
  const float fog[2] = {gFog.GetOffset(), gFog.GetScale()};
  std::memcpy(Quadword(packet, QW_FOG), fog, sizeof(fog));
  std::memcpy(Quadword(packet, QW_CORNERS), mCorners, sizeof(mCorners));

  // The depth of the world matrix's origin places the whole packet, so the primitives of one
  // emitter share a level and are not sorted among themselves.
  const FVECTOR at{world.m[3][0], world.m[3][1], world.m[3][2], 1.0f};
  IVECTOR screen;
  Vu0RotTransPers(&screen, view->GetWorldScreen(), &at, 1);
  // A packet has room for one successor and can sit in the OT only once per frame; linking it
  // again would overwrite that successor and break the chain.
  ParticleOtLink(DepthLevel(screen.z), packet, Quadword(packet, QW_NEXT));

  GsParticleDesc desc{};
  desc.blend = (static_cast<uint32_t>(mFlags) >> 8) & 0xFF;
  desc.primitive = primitive;
  // Points at a local matrix, so the description must be used up before this function returns.
  desc.matrix = &world.m[0][0];
  desc.texture = textureId != -1 ? reinterpret_cast<GsTextureKey>(mpTexture) : 0;
  desc.primitiveCount = mVertexCount;
  desc.verticesPerPrimitive = static_cast<uint32_t>(mSpriteType) + 2;
  for (int i = 0; i < 4; ++i) {
    desc.colours[i] = colours[i];
    desc.u[i] = mCorners[i][0];
    desc.v[i] = mCorners[i][1];
  }
  // The vertices are handed over first, since the description carries only counts and no pointer
  // to the block.
  Gs_SetParticleVertices(block);
  Gs_DrawParticles(&desc);
}

// ---- the emitter ----

CRealParticle::~CRealParticle() = default;

void CRealParticle::Draw() { DrawBlock(mData[GetDataBlock() & 1]); }

float CRealParticle::GetLength() { return mpParam != nullptr ? mpParam->Length() : 0.0f; }

void CRealParticle::Setup() {}

void CRealParticle::Update() {}

void CRealParticle::End() { WaitEnd(); }

bool CRealParticle::IsReal() const { return true; }

void CRealParticle::SetupPacket(int spriteType, int vertexCount) { BuildPackets(spriteType, vertexCount, mData); }

// Keeps time running while the emitter waits, and asks for its own removal once IsParentEnd
// reports true.
void CRealParticle::WaitEnd() {
  UpdateSpeed();
  mAge += mSpeed;
  if (IsParentEnd()) RequestKill();
}

// ---- the child ----

CFakeParticle::~CFakeParticle() = default;

void CFakeParticle::Draw() {
  // The owner is looked up on each draw; once the link yields none, the child draws nothing.
  if (const CRealParticle* owner = mpOwner.GetLinked()) DrawBlock(owner->mData[GetDataBlock() & 1]);
}

float CFakeParticle::GetLength() {
  const CRealParticle* owner = mpOwner.GetLinked();
  return owner != nullptr && owner->mpParam != nullptr ? owner->mpParam->Length() : 0.0f;
}

// Unlike the emitter, a child does not request its own removal at this step.
void CFakeParticle::End() {}

bool CFakeParticle::IsReal() const { return false; }

void CFakeParticle::SetupPacket(int spriteType, int vertexCount) {
  CRealParticle* owner = mpOwner.GetLinked();
  if (!KernelAssert(owner != nullptr, "mpParent", kSource, __LINE__)) return;
  // The packets belong to the child but refer to the owner's vertex blocks, so the owner must
  // outlive their use.
  BuildPackets(spriteType, vertexCount, owner->mData);
}

// ---- the particle OT ----

void ParticleOtReset() {
  const int half = Half();
  // The tags lie in the draw arena, whose addresses run with the bytes.
  const uint32_t first = GraphAddress(OtTag(half, 0));
  for (int i = 1; i < PTCL_OT_TAGS; ++i) {
    GraphWriteTag(OtTag(half, i), GRAPH_DMA_NEXT, 0, first + static_cast<uint32_t>(16 * (i - 1)));
  }
  GraphWriteTag(OtTag(half, 0), GRAPH_DMA_END, 0, 0);
}

void ParticleOtLink(int level, uint8_t* first, uint8_t* lastTag) {
  uint8_t* tag = LevelTag(level, __LINE__);
  // The old successor has to be saved in the new records before the tag is overwritten. Each link
  // goes to the front of its level, so what was linked last runs first.
  WriteU32LE(lastTag + 4, ReadU32LE(tag + 4));
  WriteU32LE(tag + 4, GraphAddress(first));
}

void ParticleOtFlush() {
  const KernelProbeScope probe(KERNEL_PROBE_PARTICLES);
  KernelStep("ParticleOtFlush");
  // The particle layer tests depth but does not write it; the closing pass restores both.
  const uint8_t registers[2] = {GS_ZBUF_1, GS_TEST_1};
  const uint64_t open[2] = {DepthBuffer(true), GsTest(kAlwaysPasses, 0, 0, kDepthGreaterOrEqual)};
  const uint64_t close[2] = {DepthBuffer(false), GsTest(kAlwaysPasses, 0, 0, gGraphEnv.depthTest)};
  // Added at the flush so that each pass lands in front of the records its level already holds.
  AddPass(PTCL_OT_OPEN_LEVEL, registers, open, 2);
  AddPass(PTCL_OT_CLOSE_LEVEL, registers, close, 2);
  const int half = Half();
  // The chain is entered at the highest tag and left at tag 0, matching the direction set by
  // ParticleOtReset.
  GraphLinkToBucket(GraphAddress(OtTag(half, PTCL_OT_TAGS - 1)), GraphAddress(OtTag(half, 0)), PTCL_OT_BUCKET);
}
