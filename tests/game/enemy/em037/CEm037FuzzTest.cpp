// The final boss's package, damaged: cut short, item offsets and the item count corrupted, joint
// counts changed. A refused create leaves nothing linked; an accepted one sets up, makes the shells
// that read their own items and is removed, all without reading outside the package.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "game/core/CLoadCtrl.h"
#include "game/enemy/em037/CEm037.h"
#include "game/enemy/em037/CEm037Shl00.h"
#include "game/enemy/em037/CEm037Shl04.h"
#include "game/enemy/em037/CEm037Shl05.h"
#include "high/work/CWorkMove.h"
#include "tests/game/enemy/em037/Em037Fixture.h"
#include "tests/support/AssertRecorder.h"

namespace {

using em037::Em037;
using em037::Record;

int Linked(int list) {
  int n = 0;
  for (CWork* w = gWorkMove.GetHead(list); w != nullptr; w = w->GetNext()) ++n;
  return n;
}

uint32_t ReadWord(const std::vector<uint8_t>& b, size_t at) {
  uint32_t v = 0;
  std::memcpy(&v, b.data() + at, 4);
  return v;
}

void WriteWord(std::vector<uint8_t>* b, size_t at, uint32_t v) { std::memcpy(b->data() + at, &v, 4); }

struct Em037Fuzz : Em037 {
  // One damaged package: the create either refuses with nothing linked, or the boss and the shells
  // that read their own items run a few frames and go.
  void Try(std::vector<uint8_t> bytes, const std::string& what) {
    SCOPED_TRACE(what);
    AssertRecorder asserts;
    const int enemies = rigs::EnemyWorld::EnemyWorks();
    const int shells = Linked(EM037_SHELL_WORK_LIST);
    SEnemyCreateData record = Record(2);
    CNonPlayer* made = CEm037::CreateSized(&record, bytes.empty() ? nullptr : bytes.data(),
                                           static_cast<uint32_t>(bytes.size()));
    if (made == nullptr) {
      EXPECT_EQ(rigs::EnemyWorld::EnemyWorks(), enemies) << "nothing linked on refusal";
      EXPECT_EQ(Linked(EM037_SHELL_WORK_LIST), shells);
      EXPECT_EQ(CEm037::GetFinalBoss(), nullptr);
      return;
    }
    auto* boss = static_cast<CEm037*>(made);
    world.Frames(1);
    if (em037::Alive(boss, ENEMY_WORK_LIST)) {
      const int before = Linked(EM037_SHELL_WORK_LIST);
      const bool bomb = CEm037Shl04::Create(boss, 0, &boss->mBodyMatrix) != nullptr;
      const bool pillar = CEm037Shl05::Create(boss) != nullptr;
      CEm037Shl00::Create(boss, &boss->mBodyMatrix, 0, nullptr);
      EXPECT_EQ(Linked(EM037_SHELL_WORK_LIST), before + int{bomb} + int{pillar} + 1);
      world.Frames(3);
    }
    gWorkMove.KillAll();
    world.Frames(2);
    EXPECT_EQ(rigs::EnemyWorld::EnemyWorks(), enemies);
    EXPECT_EQ(CEm037::GetFinalBoss(), nullptr);
  }
};

TEST_F(Em037Fuzz, APackageCutShortAtAnyLengthIsRefusedOrRunsCleanly) {
  const std::vector<uint8_t>& whole = package.bytes;
  const size_t size = whole.size();
  std::vector<size_t> cuts = {0, 1, 4, 7, 8, 9, 12, 8 + 4 * 14, 8 + 4 * 29 - 1};
  // Every item's start and the byte before and after it, and an even spread over the rest.
  const uint32_t count = ReadWord(whole, 4);
  for (uint32_t i = 0; i < count; ++i) {
    const uint32_t at = ReadWord(whole, PACKAGE_HEADER_BYTES + 4 * i);
    if (at == 0) continue;
    for (size_t c : {size_t{at} - 1, size_t{at}, size_t{at} + 1, size_t{at} + 18}) cuts.push_back(c);
  }
  for (size_t c = 0; c < size; c += size / 23 + 1) cuts.push_back(c);
  cuts.push_back(size - 1);
  for (size_t c : cuts) {
    if (c > size) continue;
    Try(std::vector<uint8_t>(whole.begin(), whole.begin() + static_cast<std::ptrdiff_t>(c)),
        "cut at " + std::to_string(c) + " of " + std::to_string(size));
  }
}

TEST_F(Em037Fuzz, CorruptOffsetsAndCountsAreRefusedOrRunCleanly) {
  const std::vector<uint8_t>& whole = package.bytes;
  const auto size = static_cast<uint32_t>(whole.size());
  const uint32_t count = ReadWord(whole, 4);
  for (uint32_t bad : {0u, 1u, 8u, 30u, 0xFFFFFFFFu}) {
    std::vector<uint8_t> b = whole;
    WriteWord(&b, 4, bad);
    Try(b, "item count " + std::to_string(bad));
  }
  for (uint32_t i = 0; i < count; ++i) {
    const size_t slot = PACKAGE_HEADER_BYTES + 4 * i;
    const uint32_t at = ReadWord(whole, slot);
    const uint32_t next = i + 1 < count ? ReadWord(whole, slot + 4) : size;
    for (uint32_t bad : {size - 1, size, size + 64, 0xFFFFFFF0u, at + 1, next, 3u}) {
      std::vector<uint8_t> b = whole;
      WriteWord(&b, slot, bad);
      Try(b, "item " + std::to_string(i) + " at " + std::to_string(bad));
    }
  }
}

TEST_F(Em037Fuzz, ChangedJointCountsAreRefusedOrRunCleanly) {
  const std::vector<uint8_t>& whole = package.bytes;
  const auto size = static_cast<uint32_t>(whole.size());
  // The body, the second model, the prop, the orb, the shot models, the bomb and the pillar.
  for (uint32_t item : {1u, 7u, 15u, 17u, 21u, 25u, 27u}) {
    std::vector<uint8_t> probe = whole;
    uint32_t itemSize = 0;
    uint8_t* model = PackageItem(probe.data(), size, item, &itemSize);
    ASSERT_NE(model, nullptr) << item;
    ASSERT_GT(itemSize, 17u);
    const size_t at = static_cast<size_t>(model - probe.data()) + 17;
    for (uint8_t joints : {uint8_t{0}, uint8_t{1}, uint8_t{2}, uint8_t{16}, uint8_t{17}, uint8_t{18}, uint8_t{32},
                           uint8_t{33}, uint8_t{36}, uint8_t{37}, uint8_t{255}}) {
      std::vector<uint8_t> b = whole;
      b[at] = joints;
      Try(b, "item " + std::to_string(item) + " with " + std::to_string(joints) + " joints");
    }
  }
}

}  // namespace
