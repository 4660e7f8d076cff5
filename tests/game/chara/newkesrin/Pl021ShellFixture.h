#pragma once
// The surroundings of the type-3 character's shell tests: the shell world of the first
// character's tests with an owner of type 3 that answers the ring state a test sets, records what
// its shells tell it, and has a main package with the blade model (items 22 to 24) and the sword
// model (item 25, one joint) loaded for it.
#include <gtest/gtest.h>

#include <map>
#include <memory>
#include <optional>
#include <vector>

#include "game/chara/newkesrin/CPl021Shl00.h"
#include "game/chara/newkesrin/CPl021Shl01.h"
#include "game/chara/newkesrin/CPl021Shl02.h"
#include "game/chara/newkesrin/CPl021Shl03.h"
#include "game/core/CLoadCtrl.h"
#include "game/core/GameMemory.h"
#include "tests/game/chara/shell/ShellFixture.h"
#include "formats/DemoPackageWriter.h"
#include "formats/ModelWriter.h"

namespace test {

class KesrinOwner : public rigs::FakePlayer, public IPl021ShellOwner {
 public:
  KesrinOwner() : rigs::FakePlayer(3) {}
  float GetShellParam(uint32_t offset) const override {
    const auto it = params.find(offset);
    return it != params.end() ? it->second : 0.0f;
  }
  SPl021RingView GetRingView() const override { return ring; }
  bool GetShellTargetPos(int slot, FVECTOR* pos) const override {
    targetReads.push_back(slot);
    if (slot < 0 || slot >= PL021_TARGET_SLOTS || !targets[slot]) return false;
    *pos = *targets[slot];
    return true;
  }
  const CLockOnTarget* GetBladeTargetLock() const override { return bladeLock; }
  void SetBladeTarget(IActor* target) override { bladeTarget = target; }
  void OnRingShellGone(CPl021Shl01* shell) override { gone.push_back(shell); }
  std::vector<uint64_t> BookedKeys() const {
    std::vector<uint64_t> keys;
    for (const CStylishCount::SRecord& record : mStylishCount.mRecord) {
      if (record.state != STYLISH_RECORD_FREE) keys.push_back(record.key);
    }
    return keys;
  }

  std::map<uint32_t, float> params;
  SPl021RingView ring;
  std::optional<FVECTOR> targets[PL021_TARGET_SLOTS];
  mutable std::vector<int> targetReads;
  const CLockOnTarget* bladeLock = nullptr;
  IActor* bladeTarget = nullptr;
  std::vector<CPl021Shl01*> gone;
};

// A model of `joints` joints (each 1 above the last) with one part.
inline std::vector<uint8_t> JointModel(int joints) {
  formats::MdlSpec spec;
  spec.joints.assign(static_cast<size_t>(joints), formats::MdlJointSpec{});
  for (size_t i = 1; i < spec.joints.size(); ++i) spec.joints[i].translation[1] = 1.0f;
  spec.partTable = {0};
  return formats::WriteModel(spec).bytes;
}

class Pl021ShellTest : public ShellTest {
 protected:
  void SetUp() override {
    ShellTest::SetUp();
    Register(EFFECT_KIND_VALUE, {28, 809, 842, 843, 983, 984});
    Register(EFFECT_KIND_GENERATOR, {456});
    gLoadCtrl.Init();
    kesrin = std::make_unique<KesrinOwner>();
    CWork::LinkCreated(kesrin.get(), PL_WORK_LIST);
    gWorkMove.Unlink(kesrin.get());
    GiveTable(kesrin.get());
    kesrin->mPos = kHere;
    kesrin->mDrawMode = 1;
  }
  void TearDown() override {
    rigs::EffectEnv::EndAllWorks();
    kesrin.reset();
    gLoadCtrl.Init();
    ShellTest::TearDown();
  }
  // The owner's main package with these items (22 textures, 23 blade model, 24 its shadow, 25
  // the sword model).
  void LoadPackage(std::vector<std::optional<formats::PackageBytes>> items) {
    const formats::PackageBytes bytes = formats::WriteDataPackage(items);
    SLoadOne* record = gLoadCtrl.GetLoadOne(LD_KIND_PLAYER, 3);
    ASSERT_NE(record, nullptr);
    void* memory = MemAlloc(&record->memory, static_cast<unsigned>(bytes.size()), 0);
    ASSERT_NE(memory, nullptr);
    std::memcpy(memory, bytes.data(), bytes.size());
    record->data = memory;
    record->type = 3;
    record->state = LD_STATE_LOADED;
    PackageFixUp(memory, record->GetDataSize());
  }
  // The usual package: a blade with its shadow and a sword of one joint.
  void LoadShellModels() {
    std::vector<std::optional<formats::PackageBytes>> items(26);
    items[23] = JointModel(1);
    items[24] = formats::WriteShadow(formats::ShwSpec{}).bytes;
    items[25] = JointModel(1);
    LoadPackage(items);
  }
  template <class T>
  static std::vector<T*> LiveIn(int list) {
    std::vector<T*> out;
    for (CWork* w = gWorkMove.GetHead(list); w != nullptr; w = w->GetNext()) {
      if (T* t = dynamic_cast<T*>(w); t != nullptr && !t->IsGone()) out.push_back(t);
    }
    return out;
  }

  std::unique_ptr<KesrinOwner> kesrin;
};

}  // namespace test
