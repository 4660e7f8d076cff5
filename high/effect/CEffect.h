#pragma once
// Effect kind 1: one textured sprite, world quad or model, placed, moved, spun, scaled, coloured
// and faded over its life from a 532-byte effect record.
#include <cstdint>

#include "high/effect/CColorSeq.h"
#include "high/effect/CEffectBase.h"
#include "high/effect/CTexAnime.h"
#include "low/KernelCHeapFrame.h"
#include "low/LittleEndian.h"
#include "low/Vu0.h"

struct SVramTex;
class CCamera;
class CDraw;
class IDraw;

// The effect record (little-endian, used in place; bytes not named are not read). The key sets
// keep their own table: on flags, loop flags, durations [4][3] (i16, -1 ends) and values [5][3].
class CEffectData {
 public:
  struct KeySet {
    uint32_t on, loop, durations, values;
  };
  static constexpr KeySet kScaleKeys{136, 139, 142, 168};
  static constexpr KeySet kRotationKeys{232, 235, 238, 264};

  explicit CEffectData(uint8_t* bytes) : b_(bytes) {}
  uint8_t* bytes() const { return b_; }

  int DrawType() const { return b_[1]; }                                    // 1: 0 screen, 1 facing, 2 quad, 5 model
  int16_t TextureNo() const { return I16(4); }                              // 4: -1 none
  bool AnimeOn() const { return b_[6] == 1; }                               // 6
  int16_t AnimeNo() const { return I16(8); }                                // 8: -1 none
  int16_t Rect(int i) const { return I16(12 + 2 * i); }                     // 12: u, v, w, h
  bool FixedRandomFrame() const { return b_[20] == 1; }                     // 20
  int FirstPick() const { return ReadU16LE(b_ + 22); }                      // 22
  int LastPick() const { return ReadU16LE(b_ + 24); }                       // 24
  bool ScrollOn(int axis) const { return b_[28 + axis] != 0; }              // 28, 29
  float ScrollSpeed(int axis) const { return F32(32 + 4 * axis); }          // 32, 36
  int16_t ModelNo() const { return I16(40); }                               // 40
  int SizeMode() const { return b_[44]; }                                   // 44
  float Pivot(int axis) const { return F32(48 + 4 * axis); }                // 48
  float SizeBound(int axis, int bound) const { return F32(60 + 8 * axis + 4 * bound); }  // 60
  bool FlipU() const { return b_[84] != 0; }                                // 84
  bool FlipV() const { return b_[85] != 0; }                                // 85
  bool StxOn() const { return b_[86] == 1; }                                // 86: model screen-texture drawing
  bool Fog() const { return b_[87] != 0; }                                  // 87 (models: the second screen-texture flag)
  uint8_t StxSecond() const { return b_[87]; }
  float OffsetRange(int axis) const { return F32(92 + 4 * axis); }          // 92
  float Elevation(int bound) const { return F32(104 + 4 * bound); }         // 104, 108
  float Heading(int bound) const { return F32(112 + 4 * bound); }           // 112, 116
  float LaunchSpeed() const { return F32(120); }                            // 120
  float Deceleration() const { return F32(124); }                           // 124
  int32_t Life() const { return ReadI32LE(b_ + 128); }                      // 128
  bool Loop() const { return b_[132] == 1; }                                // 132
  int RotationMode() const { return b_[228]; }                              // 228
  float SpinSpeed(int axis) const { return F32(324 + 4 * axis); }           // 324
  bool RandomAngle(int axis) const { return b_[336 + 12 * axis] == 1; }     // 336 + 12i
  float AngleBound(int axis, int bound) const { return F32(340 + 12 * axis + 4 * bound); }
  const uint8_t* ColorSeq() const { return b_ + 372; }                      // 372: 84 bytes
  int RefVertex() const { return static_cast<int8_t>(b_[454]); }            // 454
  uint8_t AlphaMode() const { return b_[456]; }                             // 456
  int CameraOffsetMode() const { return b_[460]; }                          // 460
  float CameraOffset() const { return F32(464); }                           // 464
  int FadeMode() const { return b_[468]; }                                  // 468
  float FadeDistance() const { return F32(472); }                           // 472
  int32_t StxParam(int i) const { return ReadI32LE(b_ + 476 + 4 * i); }     // 476, 480
  float Drift(int axis) const { return F32(484 + 4 * axis); }               // 484, 488
  uint8_t ScrollPart() const { return b_[492]; }                            // 492: the part and texture key
  uint8_t ScrollKey() const { return b_[493]; }                             // 493  the model's scroll moves
  uint8_t ScrollStep(int axis) const { return b_[494 + axis]; }             // 494, 495
  int ModelAlphaMode() const { return b_[496]; }                            // 496
  uint8_t AlphaPart() const { return b_[497]; }                             // 497
  uint8_t FixedAlpha() const { return b_[498]; }                            // 498
  int ColorMode() const { return b_[499]; }                                 // 499
  uint8_t ColorPart() const { return b_[500]; }                             // 500
  int Orientation() const { return b_[501]; }                               // 501
  float Gravity() const { return F32(504); }                                // 504
  bool FixedAmbient() const { return b_[508] == 1; }                        // 508
  bool NoDepthSort() const { return b_[509] != 0; }                         // 509
  float SpeedRange() const { return F32(512); }                             // 512
  float SpinRange(int axis) const { return F32(516 + 4 * axis); }           // 516
  int StartFramePick() const { return b_[528]; }                            // 528
  bool AltTexturePackage() const { return b_[529] != 0; }                   // 529
  int16_t AltModelNo() const { return I16(530); }                           // 530

  bool KeyOn(const KeySet& s, int axis) const { return b_[s.on + axis] != 0; }
  void ClearKeyOn(const KeySet& s, int axis) const { b_[s.on + axis] = 0; }
  bool KeyLoop(const KeySet& s, int axis) const { return b_[s.loop + axis] == 1; }
  int16_t Duration(const KeySet& s, int k, int axis) const { return I16(s.durations + 6 * k + 2 * axis); }
  float KeyValue(const KeySet& s, int k, int axis) const { return F32(s.values + 12 * k + 4 * axis); }

 private:
  int16_t I16(uint32_t at) const { return ReadI16LE(b_ + at); }
  float F32(uint32_t at) const { return ReadF32LE(b_ + at); }
  uint8_t* b_;
};

// One axis of a key channel.
struct SEffectKeyAxis {
  int16_t index;
  int16_t saved;
  float timer;
  uint8_t looped;
};

class CEffect : public CEffectBase {
 public:
  CEffect() = default;
  ~CEffect() override;

  static CEffect* Create(const FMATRIX* matrix, CEffectBase* parentWork, int no, const FMATRIX* parentMatrix);
  static CEffect* CreateEx(const FMATRIX* matrix, CEffectBase* parentWork, int no, const FMATRIX* parentMatrix,
                           int linkMode, float hiddenTime, uint8_t endFlag);
  static CEffect* CreateData(const FMATRIX* matrix, CEffectBase* parentWork, uint8_t* data,
                             const FMATRIX* parentMatrix, int linkMode, float hiddenTime, uint8_t endFlag);

  void Move() override;
  void OnExit() override;
  void Draw() override;
  void OnKillRequest() override;
  float GetLength() override;

  void Reset();
  // Draw type 5: the model's ordering level := the other drawing object's model's level + add,
  // true. Types below 5: false.
  bool SetOtLevelFrom(IDraw* other, int add);

  // A random value of the range (whole units above the smaller bound).
  static float RandomRange(float a, float b);
  // Runs one axis of a key channel over the step; value moves toward the current key's target.
  static void RunKeyAxis(const CEffectData& data, const CEffectData::KeySet& set, int axis, SEffectKeyAxis* state,
                         float* value, float step);
  // The alpha faded by the distance of p from the camera (modes 0 to 2).
  uint32_t FadeAlpha(uint32_t alpha, const FVECTOR* p) const;
  // The point moved by the camera offset of the record (modes 0 to 2); w = 1.
  void CameraOffset(FVECTOR* out, const FVECTOR* p) const;

  uint8_t* mpData = nullptr;
  CTexAnime mTexAnime;
  CColorSeq mColorSeq;
  float mLife = 0.0f;
  FVECTOR mOffset{};       // start offset, local space
  FVECTOR mVelocity{};     // local space
  float mHeading = 0.0f;   // degrees
  float mElevation = 0.0f;
  float mRotation[3] = {};  // degrees
  float mScale[3] = {};
  float mScroll[2] = {};
  float mSize[3] = {};
  float mPivot[3] = {};
  uint32_t mPickedFrame = 0;
  float mVerticalSpeed = 0.0f;  // world space
  float mSpin[3] = {};
  SEffectKeyAxis mScaleKeys[3] = {};
  SEffectKeyAxis mRotationKeys[3] = {};
  uint8_t mPickedFrameOn = 0;
  SVramTex* mpTexture = nullptr;
  // The drawing object of a draw-type-5 model, made in the game's memory at the start (so that
  // the effects of the other types stay small in the effect heap) and gone with the effect.
  CDraw* mpDraw = nullptr;
  CHeapFrame mDrawFrame;
  // Model overrides of draw type 5.
  void* mpOverrideModel = nullptr;
  const void* mpOverrideTexture = nullptr;
  uint32_t mOverrideTextureSize = 0;
  int16_t mOverrideField = -1;
  uint8_t mOverrideOn = 0;
  uint8_t mStxBit = 0;
  uint8_t mStxPending = 0;

 private:
  void Start();
  void Frame();
  void KindFrame();
  bool SetupModel();
  void DropModel();
  void ModelFrame(float step);
  // The blend of the model's alpha: the record's alpha mode 2 or 3, else 1.
  static int ModelBlend(const CEffectData& data);
  // The matrix of a world quad or model: orientation and camera offset; false for an unknown
  // orientation (reported).
  bool QuadMatrix(const FMATRIX& world, FMATRIX* m) const;
  void DrawModel(const FMATRIX& world);
  void StartKeys(const CEffectData::KeySet& set, SEffectKeyAxis* keys);
  // The frame's texture rectangle (u0, v0, u1, v1), with scroll and, when asked, the flips; may
  // move the pivot by the frame's offset.
  void BuildRect(int16_t rect[4], float pivot[3], bool flips) const;
  uint32_t Colour(int i) const;
  void DrawScreenSprite(const FMATRIX& world, const int16_t rect[4], const float pivot[3]);
  void DrawFacingSprite(const FMATRIX& world, const int16_t rect[4], const float pivot[3]);
  void DrawWorldQuad(const FMATRIX& world, const int16_t rect[4], const float pivot[3]);
  const CCamera* Camera(int line) const;
};
