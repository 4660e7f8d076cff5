#pragma once
// Particles, effect kind 0. An emitter (CRealParticle) owns and moves its particle data: two
// data blocks of vertex positions that it writes in turn. Its children (CFakeParticle) draw the
// emitter's data again with their own transform and colours. The concrete kinds derive from these
// two; this file holds their common base, the factory that picks the kind by the parameter, the
// helpers the kinds share, and the per-frame particle OT.
#include <cstdint>

#include "high/effect/CEffectBase.h"
#include "high/effect/CPtclMgr.h"
#include "high/effect/CTexAnime.h"
#include "high/effect/ParticleOt.h"
#include "low/Vu0.h"

struct SVramTex;

// A data block: 39 quadwords; the positions of the vertices, three floats each.
constexpr int PTCL_DATA_QUADWORDS = 39;
constexpr int PTCL_DATA_FLOATS = PTCL_DATA_QUADWORDS * 4;
// A draw packet (one per data block): the fixed register part and the per-draw values (23
// quadwords after a DMA tag), a reference tag to the data block and the tag that continues the OT.
constexpr int PTCL_PACKET_QUADWORDS = 26;
constexpr int PTCL_PACKET_BYTES = PTCL_PACKET_QUADWORDS * 16;
constexpr int PTCL_KIND_COUNT = 6;

// Sprite types.
enum : int {
  PTCL_SPRITE_LINES = 0,
  PTCL_SPRITE_TRIANGLES = 1,
  PTCL_SPRITE_STRIP = 2,  // textured quads
  PTCL_SPRITE_TYPES = 3,
};

// The particle OT's tags and levels.
constexpr int PTCL_OT_TAGS = 64;
constexpr int PTCL_OT_LEVEL_MAX = 62;
constexpr int PTCL_OT_TEXTURE_LEVEL = 62;
constexpr int PTCL_OT_OPEN_LEVEL = 61;
constexpr int PTCL_OT_CLOSE_LEVEL = 0;
constexpr int PTCL_OT_BUCKET = 14;

class CRealParticle;

class CParticle : public CEffectBase {
 public:
  // The creator of a kind: (matrix, parent work, parameter, parent matrix, link mode, hidden time,
  // end flag). It takes the work from the effect heap, links it and applies the parameter.
  using Creator = CParticle* (*)(const FMATRIX*, CEffectBase*, const SPtclParam*, const FMATRIX*, int, float, uint8_t);

  CParticle() = default;
  ~CParticle() override;

  static CParticle* Create(const FMATRIX* matrix, CEffectBase* parentWork, int id, const FMATRIX* parentMatrix);
  static CParticle* CreateEx(const FMATRIX* matrix, CEffectBase* parentWork, int id, const FMATRIX* parentMatrix,
                             int linkMode, float hiddenTime, uint8_t endFlag);
  // By the parameter's kind: 0 CPtclLine00, 1 CPtclPoly00, 2 CPtclPoly01, 3 CPtclSprt00, 4 CPtclLine01,
  // 5 CPtclLine02; another kind is reported and gives null.
  static CParticle* CreateByParam(const FMATRIX* matrix, CEffectBase* parentWork, const SPtclParam* param,
                                  const FMATRIX* parentMatrix, int linkMode, float hiddenTime, uint8_t endFlag);
  // The kinds' creators: the game's, unless another is put in place of one (tests put their own
  // particle classes there). Null restores the game's.
  static void SetCreator(int kind, Creator creator);

  // Step 0 Setup (and counted as live), 1 Update, 2 End.
  void Move() override;
  // A dead particle leaves the live count.
  void OnExit() override;

  virtual void Setup() = 0;
  virtual void Update() = 0;
  virtual void End() = 0;
  virtual bool IsReal() const = 0;
  // The data block drawn now (0 or 1).
  virtual int GetDataBlock() const = 0;
  // 0 the sequence colours, 1 the single colour, 2 its RGB with the sequence alphas, 3 the
  // sequence RGB with its alpha.
  virtual int GetColorMode() const = 0;
  virtual int GetTextureId() const;

  // ---- helpers of the kinds ----
  // The spawn set-up: parent, parent work, hidden time, parameter and its flags.
  void InitSpawn(const FMATRIX* matrix, CEffectBase* parentWork, const SPtclParam* param,
                 const FMATRIX* parentMatrix, int linkMode, float hiddenTime, uint8_t endFlag);
  // position += velocity / 16, rotation += angular x 2 pi / 65536 (kept in [-pi, pi)), scale +=
  // scale velocity / 4096, each times the work's speed.
  void MoveStep(const int16_t velocity[3], const int16_t angular[3], const int16_t scaleVelocity[3]);
  // Each component moves toward 0 by its friction, never past it.
  static void ApplyFriction(float values[3], const float friction[3]);
  // A point inside the inner box (half extents) is moved out onto the shell between it and the
  // outer box (full extents), on a face drawn at random; random fractions are in -0.5..0.5.
  static void PushOutInnerBox(float point[3], const float inner[3], const float outer[3], const float random[3]);
  // Width and height of an effect texture (64 x 64 for an unknown one, reported).
  void SetTexture(int16_t id);
  // The corners of the current (mode 1: a random) animation frame, in the texture's 0..1 range.
  void SetTexAnimeFrame(int mode);
  // The camera's orientation: the view's rotation, inverted.
  static void GetViewRotation(FMATRIX* out);
  // Queues the entry's image transfer at the OT level (above 62: reported, 62).
  static void UploadTexture(SVramTex* entry, int level);
  // The OT level of a screen depth: 2 up to 0x7FFF, z >> 14 below 999,424, else 60.
  static int DepthLevel(int32_t z);
  static int GetLiveCount();
  static void ResetLiveCount();
  // The world matrix of the particle drawn last.
  static const FMATRIX& GetLastMatrix();

  uint8_t mColour[4] = {0x80, 0x80, 0x80, 0x80};  // the single colour, R G B A
  uint8_t mSpriteType = 0;
  uint8_t mVertexCount = 0;  // primitives of the sprite type
  uint8_t mBillboard = 0;    // the whole particle faces the camera
  uint8_t mCounted = 0;      // in the live count
  float mAge = 0.0f;         // frames, scaled by the speed
  int32_t mFlags = 0;        // bit 0 alpha blending, bit 1 fog, bits 8-15 the blend code
  float mPosition[3] = {0.0f, 0.0f, 0.0f};
  float mRotation[3] = {0.0f, 0.0f, 0.0f};  // radians
  float mScale[3] = {1.0f, 1.0f, 1.0f};
  uint64_t mTex0 = 0;
  uint64_t mClamp = 0;
  uint16_t mTextureWidth = 64;
  uint16_t mTextureHeight = 64;
  float mCorners[4][2] = {{0.0f, 0.0f}, {1.0f, 0.0f}, {0.0f, 1.0f}, {1.0f, 1.0f}};  // (u, v)
  CTexAnime mTexAnime;
  uint32_t mVertexColour[4] = {0x80808080u, 0x80808080u, 0x80808080u, 0x80808080u};  // RGBA
  SVramTex* mpTexture = nullptr;
  const SPtclParam* mpParam = nullptr;
  alignas(16) uint8_t mPacket[2][PTCL_PACKET_BYTES] = {};

 protected:
  // Stores the type and count (a count the data block cannot hold is reported and cut), clears
  // the billboard flag and builds the fixed part of both packets, packet i referring to block i.
  void BuildPackets(int spriteType, int vertexCount, const float (*blocks)[PTCL_DATA_FLOATS]);
  // The draw shared by both classes: matrices, texture, colours, OT level and the Gs_ particle
  // operation over the data block.
  void DrawBlock(const float* block);
};

class CRealParticle : public CParticle {
 public:
  CRealParticle() = default;
  ~CRealParticle() override;

  void Draw() override;
  float GetLength() override;
  void Setup() override;
  void Update() override;
  // WaitEnd.
  void End() override;
  bool IsReal() const override;

  void SetupPacket(int spriteType, int vertexCount);
  // The emitter's last step: it ages and dies once its parent has ended.
  void WaitEnd();

  // The two data blocks the emitter writes in turn.
  alignas(16) float mData[2][PTCL_DATA_FLOATS] = {};
};

class CFakeParticle : public CParticle {
 public:
  CFakeParticle() = default;
  ~CFakeParticle() override;

  void Draw() override;
  // The owner's parameter length.
  float GetLength() override;
  void End() override;
  bool IsReal() const override;

  // Packets referring to the owner's data blocks (the owner must be set).
  void SetupPacket(int spriteType, int vertexCount);

  // The emitter whose data this draws; checked: the emitter may be destroyed first.
  TWorkRef<CRealParticle> mpOwner;
};
