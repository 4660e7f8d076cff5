#pragma once
// Two particle classes for the effect engine's tests and benchmark: an emitter that lays a row of
// primitives and moves them with its transform, and a child that draws the emitter's primitives
// again, moved by its own offset. Put in place of a kind with InstallTestParticles.
//
// The emitter's parameter record (besides the engine's kind, flags and length):
//   32   3 x f32  start position
//   82   3 x i16  velocity (1/16 units a frame), 88 angular velocity, 94 scale velocity
//   104  f32      length: the emitter dies once it is older (never while negative)
//   108  84 bytes colour sequence of the four vertex colours
//   208  u8       sprite type (0 lines, 1 triangles, 2 textured quads)
//   209  u8       primitive count
//   210  i16      effect texture number, -1 none
//   212  f32      half size of a primitive
//   216  u8       colour mode (0..3)
//   220  4 x u8   single colour
// A sub-block (child): 0 3 x f32 offset; 12 u8 colour mode; 16 4 x u8 single colour.
#include <cstdint>
#include <cstring>
#include <initializer_list>
#include <vector>

#include "high/effect/CColorSeq.h"
#include "high/effect/CParticle.h"
#include "high/work/CWorkTrans.h"
#include "low/LittleEndian.h"
#include "formats/EffectRecordWriter.h"

namespace rigs {

class TestRealParticle : public CRealParticle {
 public:
  static CParticle* Create(const FMATRIX* matrix, CEffectBase* parentWork, const SPtclParam* param,
                           const FMATRIX* parentMatrix, int linkMode, float hiddenTime, uint8_t endFlag);

  void Setup() override {
    const uint8_t* r = mpParam->record;
    mStep[0] = 1;
    SetupPacket(r[208], r[209]);
    for (int i = 0; i < 3; ++i) mPosition[i] = ReadF32LE(r + 32 + 4 * i);
    std::memcpy(mColour, r + 220, 4);
    mColorSeq.Start(r + 108);
    mColorSeq.Interpolate(0, 1, 0.0f, 4, 4);
    TakeColours();
    if (GetTextureId() != -1) SetTexture(static_cast<int16_t>(GetTextureId()));
    Lay(0);
    Lay(1);
  }

  void Update() override {
    UpdateSpeed();
    ApplyStartParent();
    if (IsParentEnd()) {
      RequestKill();
      return;
    }
    mAge += mSpeed;
    const float length = mpParam->Length();
    if (length >= 0.0f && mAge > length) {
      if (mLinger != 0) {
        mStep[0] = 2;
      } else {
        RequestKill();
      }
      return;
    }
    const uint8_t* r = mpParam->record;
    int16_t triples[9];
    for (int i = 0; i < 9; ++i) triples[i] = ReadI16LE(r + 82 + 2 * i);
    MoveStep(triples, triples + 3, triples + 6);
    mColorSeq.Update(4, mSpeed);
    TakeColours();
    mBlock ^= 1;
    Lay(mBlock);
    if (mHiddenTime > 0.0f) {
      mHiddenTime -= mSpeed;
    } else if (mHide == 0) {
      CWorkTrans::RequestDraw(this);
    }
  }

  void OnKillRequest() override { EndByKillRequest(); }
  int GetDataBlock() const override { return mBlock; }
  int GetColorMode() const override { return mpParam->record[216]; }
  int GetTextureId() const override { return ReadI16LE(mpParam->record + 210); }

  // Primitive i lies at x = 3 i half sizes: a horizontal line, an upward triangle or a square.
  void Lay(int block) {
    const float h = ReadF32LE(mpParam->record + 212);
    float* out = mData[block];
    for (int i = 0; i < mVertexCount; ++i) {
      const float x = 3.0f * h * static_cast<float>(i);
      switch (mSpriteType) {
        case PTCL_SPRITE_LINES: Put(&out, {x - h, 0.0f, x + h, 0.0f}); break;
        case PTCL_SPRITE_TRIANGLES: Put(&out, {x - h, -h, x + h, -h, x, h}); break;
        default: Put(&out, {x - h, -h, x + h, -h, x - h, h, x + h, h}); break;
      }
    }
  }

  CColorSeq mColorSeq;
  int mBlock = 0;

 private:
  // Writes (x, y) pairs as (x, y, 0) positions.
  static void Put(float** out, std::initializer_list<float> xy) {
    for (auto it = xy.begin(); it != xy.end(); it += 2) {
      *(*out)++ = it[0];
      *(*out)++ = it[1];
      *(*out)++ = 0.0f;
    }
  }
  void TakeColours() {
    for (int i = 0; i < 4; ++i) std::memcpy(&mVertexColour[i], mColorSeq.mColor[i], 4);
  }
};

class TestFakeParticle : public CFakeParticle {
 public:
  void Setup() override {
    mStep[0] = 1;
    // An emitter that ended before this child's first frame is destroyed before its second.
    const TestRealParticle* owner = Owner();
    if (owner == nullptr || owner->mEndState != EFFECT_RUNNING) {
      RequestKill();
      return;
    }
    SetupPacket(owner->mSpriteType, owner->mVertexCount);
    for (int i = 0; i < 3; ++i) mPosition[i] = ReadF32LE(mpChild + 4 * i);
    std::memcpy(mColour, mpChild + 16, 4);
    std::memcpy(mVertexColour, owner->mVertexColour, sizeof(mVertexColour));
  }

  void Update() override {
    const TestRealParticle* owner = Owner();
    if (owner == nullptr) {
      RequestKill();
      return;
    }
    mSpeed = owner->mSpeed;
    mAge += mSpeed;
    if (owner->mEndState != EFFECT_RUNNING) {
      RequestKill();
      return;
    }
    std::memcpy(mVertexColour, owner->mVertexColour, sizeof(mVertexColour));
    if (owner->mHiddenTime <= 0.0f && mHide == 0) CWorkTrans::RequestDraw(this);
  }

  void OnKillRequest() override { EndByKillRequest(); }
  int GetDataBlock() const override { return Owner() != nullptr ? Owner()->GetDataBlock() : 0; }
  int GetColorMode() const override { return mpChild[12]; }
  int GetTextureId() const override { return Owner() != nullptr ? Owner()->GetTextureId() : -1; }

  const uint8_t* mpChild = nullptr;

 private:
  // The emitter: every child of this kind is made by a TestRealParticle.
  const TestRealParticle* Owner() const { return static_cast<const TestRealParticle*>(mpOwner.GetLinked()); }
};

inline CParticle* TestRealParticle::Create(const FMATRIX* matrix, CEffectBase* parentWork, const SPtclParam* param,
                                           const FMATRIX* parentMatrix, int linkMode, float hiddenTime,
                                           uint8_t endFlag) {
  TestRealParticle* emitter = NewWork<TestRealParticle>(EFFECT_LIST_PARTICLE);
  if (emitter == nullptr) return nullptr;
  emitter->InitSpawn(matrix, parentWork, param, parentMatrix, linkMode, hiddenTime, endFlag);
  for (int i = 0; i < param->subBlockCount; ++i) {
    TestFakeParticle* child = NewWork<TestFakeParticle>(EFFECT_LIST_FAKE_PARTICLE);
    if (child == nullptr) break;
    child->InitSpawn(matrix, emitter, param, parentMatrix, linkMode, hiddenTime, endFlag);
    child->mpOwner = emitter;
    child->mpChild = param->subBlocks[i];
  }
  return emitter;
}

// The test classes make the particles of the kind.
inline void InstallTestParticles(int kind) { CParticle::SetCreator(kind, &TestRealParticle::Create); }

// A parameter file of the test emitter: the kind, `count` primitives of the sprite type, the
// blend code and flags, the colour sequence, and one child per offset.
struct TestParticleSpec {
  uint8_t kind = 0;
  uint8_t spriteType = PTCL_SPRITE_TRIANGLES;
  uint8_t count = 4;
  float halfSize = 4.0f;
  float position[3] = {0.0f, 0.0f, 0.0f};
  int16_t velocity[3] = {0, 0, 0};
  float length = -1.0f;
  int32_t flags = 'D' << 8 | 1;
  int16_t texture = -1;
  uint8_t colourMode = 0;
  uint32_t single = 0x80808080u;
  std::vector<uint8_t> colours = formats::SteadyColour(0x80808080u);
  std::vector<std::vector<float>> children;  // offsets
  uint8_t childColourMode = 1;
  uint32_t childColour = 0x80808080u;
};

inline std::vector<uint8_t> WriteTestParticle(const TestParticleSpec& s) {
  formats::ParticleFileSpec file;
  file.kind = s.kind;
  file.flags = s.flags;
  file.length = s.length;
  std::vector<uint8_t>& r = file.record;
  for (int i = 0; i < 3; ++i) {
    formats::PutF32(r, 32 + 4 * i, s.position[i]);
    formats::PutI16(r, 82 + 2 * i, s.velocity[i]);
  }
  std::memcpy(&r[108], s.colours.data(), s.colours.size() < 84 ? s.colours.size() : 84);
  r[208] = s.spriteType;
  r[209] = s.count;
  formats::PutI16(r, 210, s.texture);
  formats::PutF32(r, 212, s.halfSize);
  r[216] = s.colourMode;
  formats::PutU32(r, 220, s.single);
  for (const std::vector<float>& offset : s.children) {
    std::vector<uint8_t> child(20, 0);
    for (size_t i = 0; i < 3 && i < offset.size(); ++i) formats::PutF32(child, 4 * i, offset[i]);
    child[12] = s.childColourMode;
    formats::PutU32(child, 16, s.childColour);
    file.subBlocks.push_back(child);
  }
  return formats::WriteParticleFile(file);
}

}  // namespace rigs
