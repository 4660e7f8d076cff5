#pragma once
// The game's six particle emitter kinds and their child twins. An emitter (work list 12) seeds a
// fixed number of primitives at random on its first frame and moves them every frame, writing its
// two data blocks in turn; each child record of its parameter becomes a child particle (work list
// 13) that draws the emitter's primitives again with its own transform, motion and colours.
//
// Parameter record (little-endian; "/16" marks i16 values in 1/16 units, boxes are full extents):
//   1    u8       kind: 0 Line00, 1 Poly00, 2 Poly01, 3 Sprt00, 4 Line01, 5 Line02
//   32   3 x f32  position        48  3 x f32  rotation (radians)        64  3 x f32  scale
//   80   u8       sprites: 1 = the whole particle faces the camera, 0 = each sprite does
//   82   3 x i16  velocity (1/16 a frame), 88 angular velocity (65536 a turn), 94 scale velocity (1/4096)
//   100  i32      draw-attribute word (read by the engine)
//   104  f32      life in frames; below -10000 endless
//   108  83 bytes colour sequence of the four vertex colours
//   192  u16      child record count (the registry resolves the children)
//   208  ...      the kind's own fields (see the kinds below)
// Child record: 0 position, 16 rotation, 32 scale (4 x f32 each); 48, 54, 60 the three i16
// triples as above; 68 i32 draw-attribute word; 72 colour sequence (83 bytes).
#include <cstdint>

#include "high/effect/CColorSeq.h"
#include "high/effect/CParticle.h"

class CCurve;

constexpr uint32_t PTCL_CHILD_BYTES = 155;
// Life values below this never run out.
constexpr float PTCL_LIFE_ENDLESS = -10000.0f;
// Primitives of the kinds.
constexpr int PTCL_LINE00_COUNT = 24;
constexpr int PTCL_LINE01_COUNT = 12;  // double lines: two line primitives each
constexpr int PTCL_LINE02_COUNT = 24;
constexpr int PTCL_POLY_COUNT = 16;
constexpr int PTCL_SPRT00_COUNT = 12;

// Where a kind keeps the boxes of its seeding (record offsets of three i16 extents each).
struct SPtclBoxes {
  uint16_t end, endOffset, start, inner;
};

// The common frame of the emitters.
class CPtclBase : public CRealParticle {
 public:
  void OnKillRequest() override { EndByKillRequest(); }
  int GetDataBlock() const override { return mBlock; }
  // The colour override of the effect, when one is set, else the sequence colours.
  int GetColorMode() const override;

  CColorSeq mColorSeq;
  float mLife = 0.0f;
  int32_t mBlock = 0;

 protected:
  // The first frame before the kind's seeding: packets, transform, life, colours.
  void BeginInit(int spriteType, int count);
  void EndInit();
  // The steps of a later frame before the kind's update; false when the frame ends there.
  bool BeginRun();
  // After the kind wrote the other data block: the start delay or the draw request, and the flip.
  void EndRun();
  float* NextBlock() { return mData[mBlock ^ 1]; }
  const uint8_t* Record() const { return mpParam->record; }
  // A start point s and direction d from the kind's boxes.
  void Seed(const SPtclBoxes& boxes, float s[3], float d[3]) const;
  // The gravity of this frame, (0, g x speed, 0), in the emitter's frame: turned so that it
  // points down in the world when worldFrame is set.
  void Gravity(float g, bool worldFrame, float out[3]) const;
};

// The common frame of the children.
class CFPtclBase : public CFakeParticle {
 public:
  CFPtclBase(int spriteType, int count) : mType(static_cast<uint8_t>(spriteType)), mCount(static_cast<uint8_t>(count)) {}

  void Setup() override;
  void Update() override;
  void OnKillRequest() override { EndByKillRequest(); }
  int GetDataBlock() const override {
    const CRealParticle* owner = mpOwner.GetLinked();
    return owner != nullptr ? owner->GetDataBlock() : 0;
  }
  int GetColorMode() const override;
  int GetTextureId() const override {
    const CRealParticle* owner = mpOwner.GetLinked();
    return owner != nullptr ? owner->GetTextureId() : -1;
  }

  const uint8_t* mpChild = nullptr;
  CColorSeq mColorSeq;

 protected:
  // Follows the emitter's placement, so that the child is drawn where the emitter is.
  void TakePlacement(const CRealParticle& owner);

  uint8_t mType;
  uint8_t mCount;
  uint8_t mSprite = 0;
  uint8_t mRandomFrame = 0;
};

class CPtclLine00 : public CPtclBase {
 public:
  static CParticle* Create(const FMATRIX* matrix, CEffectBase* parentWork, const SPtclParam* param,
                           const FMATRIX* parentMatrix, int linkMode, float hiddenTime, uint8_t endFlag);
  static constexpr uint32_t kRecordBytes = 240;
  void Setup() override;
  void Update() override;

  float mHead[PTCL_LINE00_COUNT][3] = {};
  float mVelocity[PTCL_LINE00_COUNT][3] = {};
};

class CPtclLine01 : public CPtclBase {
 public:
  static CParticle* Create(const FMATRIX* matrix, CEffectBase* parentWork, const SPtclParam* param,
                           const FMATRIX* parentMatrix, int linkMode, float hiddenTime, uint8_t endFlag);
  static constexpr uint32_t kRecordBytes = 242;
  void Setup() override;
  void Update() override;

  float mMiddle[PTCL_LINE01_COUNT][3] = {};
  float mVelocity[PTCL_LINE01_COUNT][3] = {};

 private:
  void Lay(float* block) const;
};

class CPtclLine02 : public CPtclBase {
 public:
  static CParticle* Create(const FMATRIX* matrix, CEffectBase* parentWork, const SPtclParam* param,
                           const FMATRIX* parentMatrix, int linkMode, float hiddenTime, uint8_t endFlag);
  static constexpr uint32_t kRecordBytes = 218;
  void Setup() override;
  void Update() override;

  const CCurve* mpCurve = nullptr;
  float mCurveLength = 0.0f;
  float mCurvePos = 0.0f;

 private:
  void Lay(float* block) const;
};

class CPtclPoly00 : public CPtclBase {
 public:
  static CParticle* Create(const FMATRIX* matrix, CEffectBase* parentWork, const SPtclParam* param,
                           const FMATRIX* parentMatrix, int linkMode, float hiddenTime, uint8_t endFlag);
  static constexpr uint32_t kRecordBytes = 272;
  void Setup() override;
  void Update() override;

  float mCorner[PTCL_POLY_COUNT][3][3] = {};
  float mVelocity[PTCL_POLY_COUNT][3] = {};
  float mFriction[3] = {};
};

class CPtclPoly01 : public CPtclBase {
 public:
  static CParticle* Create(const FMATRIX* matrix, CEffectBase* parentWork, const SPtclParam* param,
                           const FMATRIX* parentMatrix, int linkMode, float hiddenTime, uint8_t endFlag);
  static constexpr uint32_t kRecordBytes = 224;
  void Setup() override;
  void Update() override;

  float mOuter = 0.0f;
  float mInner = 0.0f;

 private:
  void Lay(float* block) const;
};

class CPtclSprt00 : public CPtclBase {
 public:
  static CParticle* Create(const FMATRIX* matrix, CEffectBase* parentWork, const SPtclParam* param,
                           const FMATRIX* parentMatrix, int linkMode, float hiddenTime, uint8_t endFlag);
  static constexpr uint32_t kRecordBytes = 281;
  void Setup() override;
  void Update() override;
  int GetTextureId() const override;

  float mPos[PTCL_SPRT00_COUNT][3] = {};
  float mVelocity[PTCL_SPRT00_COUNT][3] = {};
  float mFriction[3] = {};
  float mHalfWidth = 0.0f;
  float mHalfHeight = 0.0f;

 private:
  void Lay(float* block) const;
};

class CFPtclLine00 : public CFPtclBase {
 public:
  CFPtclLine00() : CFPtclBase(PTCL_SPRITE_LINES, PTCL_LINE00_COUNT) {}
};
class CFPtclLine01 : public CFPtclBase {
 public:
  CFPtclLine01() : CFPtclBase(PTCL_SPRITE_LINES, 2 * PTCL_LINE01_COUNT) {}
};
class CFPtclLine02 : public CFPtclBase {
 public:
  CFPtclLine02() : CFPtclBase(PTCL_SPRITE_LINES, PTCL_LINE02_COUNT) {}
};
class CFPtclPoly00 : public CFPtclBase {
 public:
  CFPtclPoly00() : CFPtclBase(PTCL_SPRITE_TRIANGLES, PTCL_POLY_COUNT) {}
};
class CFPtclPoly01 : public CFPtclBase {
 public:
  CFPtclPoly01() : CFPtclBase(PTCL_SPRITE_TRIANGLES, PTCL_POLY_COUNT) {}
};
class CFPtclSprt00 : public CFPtclBase {
 public:
  CFPtclSprt00() : CFPtclBase(PTCL_SPRITE_STRIP, PTCL_SPRT00_COUNT) { mSprite = 1; }
};
