// The sprite kind: a cloud of textured quads (Sprt00).
//
// Sprt00:  208 u16 texture number; 210 end box; 222 end offset; 228 3 x f32 friction; 240 start
//          box; 246 i16 texture animation; 248, 250 u16 half width and height (/16); 252 f32
//          gravity; 256 u8 gravity in the world frame; 258, 260 i16 growth of the half width and
//          height a frame (/2048); 262 inner box; 268 3 x f32 decrease of the friction a frame;
//          280 u8 1 = a random animation frame.
#include "game/effect/CPtcl.h"
#include "low/LittleEndian.h"

namespace {

constexpr SPtclBoxes kSprt00Boxes{210, 222, 240, 262};

}  // namespace

int CPtclSprt00::GetTextureId() const { return ReadU16LE(Record() + 208); }

void CPtclSprt00::Lay(float* out) const {
  const float w = mHalfWidth;
  const float h = mHalfHeight;
  if (Record()[80] == 1) {
    // The whole particle faces the camera: the quads stay in its plane.
    const float corners[4][2] = {{-w, h}, {w, h}, {-w, -h}, {w, -h}};
    for (int i = 0; i < PTCL_SPRT00_COUNT; ++i) {
      for (const auto& c : corners) {
        *out++ = mPos[i][0] + c[0];
        *out++ = mPos[i][1] + c[1];
        *out++ = mPos[i][2];
      }
    }
    return;
  }
  // Each quad faces the camera: its corners are turned by the camera's orientation and back
  // through the emitter's and the particle's own rotations.
  FMATRIX camera;
  GetViewRotation(&camera);
  FMATRIX emitter;
  GetWorldMatrix(&emitter);
  emitter.m[3][0] = emitter.m[3][1] = emitter.m[3][2] = 0.0f;
  FMATRIX emitterInverse;
  Vu0InverseMatrix(&emitterInverse, &emitter);
  FMATRIX own;
  Vu0UnitMatrix(&own);
  const FVECTOR angles{mRotation[0], mRotation[1], mRotation[2], 0.0f};
  Vu0RotMatrix(&own, &own, &angles);
  FMATRIX ownInverse;
  Vu0TransposeMatrix(&ownInverse, &own);
  FMATRIX turn;
  Vu0MulMatrix(&turn, &emitterInverse, &camera);
  Vu0MulMatrix(&turn, &ownInverse, &turn);
  const FVECTOR corners[4] = {{-w, -h, 0.0f, 0.0f}, {w, -h, 0.0f, 0.0f}, {-w, h, 0.0f, 0.0f}, {w, h, 0.0f, 0.0f}};
  FVECTOR turned[4];
  for (int c = 0; c < 4; ++c) Vu0ApplyMatrix(&turned[c], &turn, &corners[c]);
  for (int i = 0; i < PTCL_SPRT00_COUNT; ++i) {
    for (const FVECTOR& c : turned) {
      *out++ = mPos[i][0] + c.x;
      *out++ = mPos[i][1] + c.y;
      *out++ = mPos[i][2] + c.z;
    }
  }
}

void CPtclSprt00::Setup() {
  BeginInit(PTCL_SPRITE_STRIP, PTCL_SPRT00_COUNT);
  const uint8_t* r = Record();
  mBillboard = r[80] == 1 ? 1 : 0;
  mHalfWidth = static_cast<float>(ReadU16LE(r + 248)) / 16.0f;
  mHalfHeight = static_cast<float>(ReadU16LE(r + 250)) / 16.0f;
  for (int k = 0; k < 3; ++k) mFriction[k] = ReadF32LE(r + 228 + 4 * k);
  for (int i = 0; i < PTCL_SPRT00_COUNT; ++i) Seed(kSprt00Boxes, mPos[i], mVelocity[i]);
  SetTexture(static_cast<int16_t>(GetTextureId()));
  mTexAnime.SetData(ReadI16LE(r + 246));
  SetTexAnimeFrame(r[280] == 1 ? 1 : 0);
  Lay(mData[0]);
  EndInit();
}

void CPtclSprt00::Update() {
  if (!BeginRun()) return;
  const uint8_t* r = Record();
  mHalfWidth += static_cast<float>(ReadI16LE(r + 258)) / 2048.0f * mSpeed;
  mHalfHeight += static_cast<float>(ReadI16LE(r + 260)) / 2048.0f * mSpeed;
  float gravity[3];
  Gravity(ReadF32LE(r + 252), r[256] == 1, gravity);
  float friction[3];
  for (int k = 0; k < 3; ++k) {
    friction[k] = mFriction[k] * mSpeed;
    mFriction[k] -= ReadF32LE(r + 268 + 4 * k) * mSpeed;
  }
  for (int i = 0; i < PTCL_SPRT00_COUNT; ++i) {
    ApplyFriction(mVelocity[i], friction);
    for (int k = 0; k < 3; ++k) {
      mVelocity[i][k] += gravity[k];
      mPos[i][k] += mVelocity[i][k] * mSpeed;
    }
  }
  Lay(NextBlock());
  if (r[280] != 1) {
    mTexAnime.Update(mSpeed);
    SetTexAnimeFrame(0);
  }
  EndRun();
}
