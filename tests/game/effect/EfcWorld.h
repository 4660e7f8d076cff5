#pragma once
// The surroundings of the effect-work tests: the effect engine (heap, work lists, registries), a
// room with its player, and engine records registered under the numbers the works create.
#include <gtest/gtest.h>

#include <cstring>
#include <initializer_list>
#include <memory>
#include <vector>

#include "tests/game/LivePlayer.h"
#include "rigs/FakeRoom.h"
#include "game/effect/CEfcPub.h"
#include "game/core/CSystemData.h"
#include "high/effect/CEffectBase.h"
#include "high/effect/CEffectMgr.h"
#include "high/effect/CGeneratorMgr.h"
#include "high/effect/CValueMgr.h"
#include "high/work/CWorkMove.h"
#include "rigs/EffectEnv.h"
#include "formats/EffectRecordWriter.h"
#include "rigs/GameHeaps.h"
#include "win32/WinDebugLog.h"

namespace test {

class EfcWorld : public ::testing::Test {
 protected:
  void SetUp() override {
    env = std::make_unique<rigs::EffectEnv>();
    room = std::make_unique<rigs::Room>();
    live.Attach(Player());
    // A shown player without a style.
    Player()->mDrawMode = 1;
    Player()->mStyle = -1;
    gEfcPubStop.Clear();
    gEfcPubRemoval.Clear();
    gEfcSplashRunning[0] = gEfcSplashRunning[1] = 0;
    EfcPubResetTable();
    WinDebugLogClear();
    SetRoom(1);
    gEffectMgr.Register(effect.bytes.data(), 532, kValueChild);
    gEffectMgr.Register(brief.bytes.data(), 532, kBriefChild);
    Vu0UnitMatrix(&parent);
  }
  void TearDown() override {
    rigs::EffectEnv::EndAllWorks();
    room.reset();
    env.reset();
    EfcPubResetTable();
  }

  static void SetRoom(int room) { gSystemData.SetI32(SYSTEM_DATA_ROOM_NO, room); }
  CPlayer* Player() { return room->player.get(); }

  // Effects of 100 frames, values of one such effect (or, brief, of one of 5 frames), standing
  // generators: one record each kind, shared.
  void Register(int kind, std::initializer_list<int> numbers, bool brief = false) {
    for (int no : numbers) {
      switch (kind) {
        case EFFECT_KIND_EFFECT: gEffectMgr.Register(effect.bytes.data(), 532, static_cast<int16_t>(no)); break;
        case EFFECT_KIND_GENERATOR:
          gGeneratorMgr.Register(generator.data(), static_cast<uint32_t>(generator.size()), static_cast<int16_t>(no));
          break;
        case EFFECT_KIND_VALUE:
          gValueMgr.Register(brief ? briefValue.data() : value.data(), static_cast<uint32_t>(value.size()),
                             static_cast<int16_t>(no));
          break;
        default: break;
      }
    }
  }

  // The effect works of list 14 of a type.
  template <class T>
  std::vector<T*> Works() const {
    std::vector<T*> out;
    for (CWork* w = gWorkMove.GetHead(14); w != nullptr; w = w->GetNext()) {
      if (T* t = dynamic_cast<T*>(w)) out.push_back(t);
    }
    return out;
  }
  // Engine works of a data number in a list.
  static int CountData(int list, int no) {
    int n = 0;
    for (CWork* w = gWorkMove.GetHead(list); w != nullptr; w = w->GetNext()) {
      auto* e = dynamic_cast<CEffectBase*>(w);
      if (e != nullptr && e->mDataNo == no && e->GetLifeState() != WORK_STATE_KILL_REQUESTED) ++n;
    }
    return n;
  }

  std::unique_ptr<rigs::EffectEnv> env;
  std::unique_ptr<rigs::Room> room;
  LivePlayer live;
  static constexpr int16_t kValueChild = 900;
  static constexpr int16_t kBriefChild = 901;
  static formats::ValueEntry Entry(uint16_t no) {
    formats::ValueEntry entry;
    entry.no = no;
    return entry;
  }
  formats::EffectRecord effect = formats::EffectRecord().Life(100);
  formats::EffectRecord brief = formats::EffectRecord().Life(5);
  std::vector<uint8_t> value = formats::WriteValue({Entry(kValueChild)});
  std::vector<uint8_t> briefValue = formats::WriteValue({Entry(kBriefChild)});
  std::vector<uint8_t> generator = formats::WriteGenerator(formats::GeneratorSpec{});
  FMATRIX parent;
};

}  // namespace test
