#pragma once
// What the player tests share: the player's parameter blocks written in code, the main tables of
// form 0 bound to a drawing-object rig with a character table, and weapon classes that record
// their creation.
#include <gtest/gtest.h>

#include <cstdint>
#include <initializer_list>
#include <utility>
#include <vector>

#include "rigs/FakeRoom.h"
#include "game/player/CPlayer.h"
#include "game/player/CPlayerWeapon.h"
#include "high/work/CMtRandom.h"
#include "high/work/CWorkMove.h"
#include "low/LittleEndian.h"
#include "formats/CharTableWriter.h"
#include "formats/CollisionWriter.h"
#include "rigs/DrawRig.h"
#include "rigs/FakePlayer.h"

namespace fake {

// Status parameters 0..209 and a character parameter block: three air refills, two movement
// rows of six 32-bit values, then the jump values (index air kind x 45 + jump type x 9 + n).
struct PlayerData {
  static constexpr uint32_t kJumpBase = 52;

  std::vector<uint8_t> status = std::vector<uint8_t>(210 * 4, 0);
  std::vector<uint8_t> chars = std::vector<uint8_t>(kJumpBase + 4 * (3 * 45 + 8 * 9 + 22), 0);

  PlayerData& Status(int n, float value) {
    WriteF32LE(&status[static_cast<size_t>(n) * 4], value);
    return *this;
  }
  // Movement row 0 (normal body) or 1 (form kind requested): walk, run, -, run start, acceleration
  // and run-up time; the turn speed in its 32-bit slot.
  PlayerData& Move(int row, std::initializer_list<float> values, int32_t turn) {
    uint8_t* at = &chars[4 + static_cast<size_t>(row) * 24];
    for (float value : values) {
      WriteF32LE(at, value);
      at += 4;
    }
    WriteU32LE(&chars[4 + static_cast<size_t>(row) * 24 + 8], static_cast<uint32_t>(turn));
    return *this;
  }
  PlayerData& Refills(uint8_t a, uint8_t b, uint8_t c) {
    chars[0] = a;
    chars[1] = b;
    chars[2] = c;
    return *this;
  }
  PlayerData& Jump(int kind, int type, int n, float value) {
    WriteF32LE(&chars[kJumpBase + 4 * static_cast<size_t>(kind * 45 + type * 9 + n)], value);
    return *this;
  }
  void Give(CPlayer* player) const {
    player->mpStatusParam = status.data();
    player->mStatusParamSize = static_cast<uint32_t>(status.size());
    player->mpCharParam = chars.data();
    player->mCharParamSize = static_cast<uint32_t>(chars.size());
  }
};

constexpr int16_t OWN = 0x7FFF;

// Seeds the game's random numbers so that its next rolls (0..100) fall into the given windows.
inline void ScriptRolls(const std::vector<std::pair<float, float>>& windows) {
  for (uint32_t seed = 1; seed < 5000000; ++seed) {
    CMtRandom random;
    random.SetSeed(seed);
    bool fits = true;
    for (const auto& [low, high] : windows) {
      const float r = random.GetFloat() * 100.0f;
      if (r < low || r >= high) {
        fits = false;
        break;
      }
    }
    if (fits) {
      gMtRandom.SetSeed(seed);
      return;
    }
  }
  FAIL() << "no seed gives these rolls";
}

// A scenery grid over x and z 0..1000 (heights -500..1500) with a level floor at y.
inline std::vector<uint8_t> FloorGrid(float y, uint16_t attribute = 0) {
  formats::GridSpec spec;
  spec.min[1] = -500.0f;
  spec.count[1] = 4;
  spec.polygons = formats::FloorQuad(0.0f, 0.0f, 1000.0f, 1000.0f, y, 0, attribute);
  return formats::WriteCollisionGrid(spec);
}

// A level floor at y 0 and a wall in the plane x = 600 facing -x.
inline std::vector<uint8_t> WallGrid() {
  formats::GridSpec spec;
  spec.min[1] = -500.0f;
  spec.count[1] = 4;
  spec.polygons = formats::FloorQuad(0.0f, 0.0f, 1000.0f, 1000.0f, 0.0f);
  spec.polygons.push_back(formats::PolySpec{{600, -500, 0}, {600, -500, 1000}, {600, 1500, 0}});
  spec.polygons.push_back(formats::PolySpec{{600, 1500, 0}, {600, -500, 1000}, {600, 1500, 1000}});
  return formats::WriteCollisionGrid(spec);
}

// A table whose bank b, number n plays motion (b, n % 3) of the rig's bank once, with the program
// the test gives for some entries.
struct PlayerTables {
  // The long motion (rig motion 3) lasts `longEnd` frames.
  explicit PlayerTables(float longEnd = 40.0f)
      : rig({formats::RootMotion(10.0f, 10.0f), formats::RootMotion(10.0f, 10.0f, true), formats::RootMotion(4.0f, 4.0f),
             formats::RootMotion(longEnd, longEnd)}) {
    models[0] = rig.draw.GetModel();
  }
  // Entries 0..count-1 of banks 0..banks-1: the motion and an end; the jump take-off (0, 5) fires
  // trigger 4 as its motion passes frame 2. Motion set 3 (rig motion 3, 40 frames unless the
  // tables were made longer) is for programs that need a long motion.
  static formats::CharTableSpec Spec(int banks, int count) {
    formats::CharTableSpec spec;
    spec.mode = 0;
    spec.groups.resize(static_cast<size_t>(banks));
    for (auto& group : spec.groups) {
      for (int n = 0; n < count; ++n) {
        formats::CharProgram program;
        program.Motion(0, static_cast<uint8_t>(n % 3)).End(OWN, 1);
        group.push_back(program);
      }
    }
    if (banks > 0 && count > 5) {
      spec.groups[0][5] = formats::CharProgram().Motion(0, 2).End(2, 0).Triggers(0, {0, 0, 0, 0, 1}).End(OWN, 1);
    }
    spec.motionSets = {{formats::MotionSet{{{0, 0, 1, 0}, {1, 0, 1, 0}}, {}},
                        formats::MotionSet{{{0, 1, 1, 1}, {1, 1, 1, 1}}, {}},
                        formats::MotionSet{{{0, 0, 1, 2}, {1, 0, 1, 2}}, {}},
                        formats::MotionSet{{{0, 0, 1, 3}, {1, 0, 1, 3}}, {}}}};
    return spec;
  }
  // Binds the player's form-0 main tables (and, with sub, the sub tables) to the rig. With
  // `onForm` they play on his form-0 draw, given the rig's model and motions, as his own set-up
  // binds them: his root-motion moves then carry him by the motions' root steps.
  void Bind(CPlayer* player, const formats::CharTableSpec& spec, bool onForm = false) {
    table = formats::WriteCharTable(spec);
    player->mMotionBank[0] = rig.motionBank;
    CDraw* draw = &rig.draw;
    if (onForm) {
      draw = &player->mForm[0];
      if (!draw->IsModelSet()) {
        ASSERT_TRUE(draw->SetModel(rig.file.bytes.data(), nullptr, 0));
        draw->AttachMotion(&rig.motionBank, formBones);
      }
      models[0] = draw->GetModel();
    }
    for (int layer = 0; layer < 2; ++layer) {
      for (CCharTblMgr* t : {&player->mMainTbl[0][layer], &player->mSubTbl[layer]}) {
        ASSERT_TRUE(t->Init(table.data(), static_cast<uint32_t>(table.size()), layer, spec.mode, player->mMotionBank,
                            PL_MOTION_BANK_NUM, draw, models, 1, &player->mMotionSpeed,
                            layer == 1 && t == &player->mMainTbl[0][1] ? &player->mCollision : nullptr));
      }
    }
  }

  rigs::DrawRig rig;
  CModel* models[1] = {};
  std::vector<uint8_t> table;
  CBone formBoneStore[2];
  CBone* formBones[2] = {&formBoneStore[0], &formBoneStore[1]};
};

// A weapon work that is not linked anywhere.
class TestWeapon : public CPlayerWeapon {
 public:
  void Move() override {}
  void OnExit() override {}
  void Draw() override {}
};

// Installs a create function for every weapon class while in scope; each creation is recorded as
// (class, id).
class WeaponClassesScope {
 public:
  WeaponClassesScope();
  ~WeaponClassesScope();
  WeaponClassesScope(const WeaponClassesScope&) = delete;
  WeaponClassesScope& operator=(const WeaponClassesScope&) = delete;

  static std::vector<std::pair<int, int>>& Created();

 private:
  PlayerWeaponCreate before_[PLWP_CLASS_NUM];
};

}  // namespace fake
