#pragma once
// A spent gun cartridge: thrown out beside the gun, it falls, spins and bounces off the scenery
// three times, with a sound at each bounce, and is gone after its life or its last bounce.
#include <cstdint>

#include "game/effect/CEfc.h"

// The kinds: 0 and 3 thrown to the left, 1 and 4 to the right (3 and 4 the enemy-gun cartridges),
// 2 the rifle's.
constexpr int EFC_CARTRIDGE_KINDS = 5;
constexpr float EFC_CARTRIDGE_RESTITUTION = 0.777f;
constexpr float EFC_CARTRIDGE_SHORT_LIFE = 60.0f;

struct SCartridgeRow {
  float offset[3];  // start, in the parent's space
  float speed[3];   // start speed, in the parent's space
  int32_t bounces;
  float life;       // frames
  float gravity;
  float spin;       // degrees a frame
};
extern const SCartridgeRow CartridgeTable[EFC_CARTRIDGE_KINDS];

class CEfcCartridge : public CEfc {
 public:
  explicit CEfcCartridge(int kind) : mKind(kind) {}

  // Game pool, list 14; null when there is no room.
  static CEfcCartridge* Create(int kind, const FMATRIX* parent);

  void Move() override;
  // The first frame and every later one.
  void Setup();
  void Update();
  void OnExit() override {}
  void Draw() override {}
  // The main effect ends as it was made to: with the end-mode flag.
  void OnKillRequest() override { EndEffects(true); }

  // A bounce off the scenery between the previous and the current position.
  void Bounce();

  int32_t mKind;
  uint8_t mNoBounce = 0;
  FVECTOR mPosition{};
  FVECTOR mPrevious{};
  FVECTOR mVelocity{};
  int32_t mBounces = 0;
  float mLife = 0.0f;
  float mGravity = 0.0f;
  float mSpin = 0.0f;
  float mTimer = 0.0f;
  FMATRIX mWorld;

 private:
  void DrawSpin();
};
