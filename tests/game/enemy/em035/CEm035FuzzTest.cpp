// Damaged packages and game-tables sections of the swordsman boss: each is refused or runs, nothing
// is read outside the bytes given (the sanitizer build sees every read past them), and a refused
// boss leaves nothing linked.
#include <gtest/gtest.h>

#include <cmath>
#include <random>
#include <string>
#include <vector>

#include "game/core/GameTables.h"
#include "game/enemy/em035/CEm035.h"
#include "low/LittleEndian.h"
#include "tests/game/enemy/em035/Em035Fixture.h"
#include "tests/support/AssertRecorder.h"
#include "rigs/TempInstall.h"

namespace {

using namespace test;
using namespace rigs;

enum class Damage { Cut, Offsets, Joints };

// Runs one damaged package: a boss either refused (nothing linked) or set up, a few frames and
// removed.
void RunDamaged(Em035& fx, std::vector<uint8_t> held, int fight, const std::string& what) {
  const int before = CountWorks(ENEMY_WORK_LIST);
  const auto size = static_cast<uint32_t>(held.size());
  held.shrink_to_fit();  // exactly `size` bytes: a read past them is seen
  Em035Package::Bind(held.data(), size);
  AssertRecorder asserts;
  SEnemyCreateData record = Em035::Record(fight);
  auto* e = static_cast<CEm035*>(CEm035::CreateSized(&record, held.empty() ? nullptr : held.data(), size));
  if (e == nullptr) {
    EXPECT_EQ(CountWorks(ENEMY_WORK_LIST), before) << what;
    return;
  }
  e->Move();
  fx.world.Frames(3);
  // It may have removed itself: its pointer is not touched again; what is still linked ends.
  for (CWork* w = gWorkMove.GetHead(ENEMY_WORK_LIST); w != nullptr; w = w->GetNext()) {
    if (!w->IsGone()) w->RequestKill();
  }
  fx.world.Frames(2);
  EXPECT_EQ(CountWorks(ENEMY_WORK_LIST), before) << what;
}

TEST_F(Em035, CutCorruptedAndResizedPackagesAreRefusedOrRunWithoutReadingOutside) {
  std::mt19937 random(35);
  const auto next = [&random] { return static_cast<uint32_t>(random()); };
  // Joint counts around the lists' limits (the body holds 24, the pool 205).
  const int kJoints[] = {0, 1, 2, 3, 4, 23, 24, 25, 120, 205, 206, 300};
  const Em035Package whole(Em035PackageSpec{.bind = false});
  const auto wholeSize = static_cast<uint32_t>(whole.bytes.size());
  const uint32_t items = ReadU32LE(&whole.bytes[4]);
  for (int round = 0; round < 60; ++round) {
    const auto damage = static_cast<Damage>(round % 3);
    std::vector<uint8_t> held = whole.bytes;
    std::string what;
    if (damage == Damage::Cut) {
      // The header, the offsets, and anywhere inside the items.
      const uint32_t cut = round < 6 ? static_cast<uint32_t>(round) * 4 : random() % wholeSize;
      held.resize(cut);
      what = "cut at " + std::to_string(cut);
    } else if (damage == Damage::Offsets) {
      for (int k = 0; k < 2; ++k) {
        // The count or an item's offset: small, inside the last item, just past the end, or anything.
        const uint32_t slot = random() % (items + 1);
        const size_t at = slot == items ? 4 : 8 + 4 * slot;
        const uint32_t values[4] = {next() % 64, wholeSize - 1 - next() % 32, wholeSize + next() % 4096, next()};
        const uint32_t value = values[random() % 4];
        WriteU32LE(&held[at], value);
        what += "word@" + std::to_string(at) + "=" + std::to_string(value) + " ";
      }
    } else {
      Em035PackageSpec spec{.bind = false};
      const SEm035ModelItem& model = kEm035Models[random() % std::size(kEm035Models)];
      spec.joints[model.item] = kJoints[random() % std::size(kJoints)];
      held = Em035Package(spec).bytes;
      what = "model " + std::to_string(model.item) + " of " + std::to_string(spec.joints[model.item]) + " joints";
    }
    RunDamaged(*this, std::move(held), round % 3, what);
  }
}

// Lines of the two sections damaged at random: tokens dropped, replaced by words, huge, negative or
// not finite numbers. Whatever is taken stays within its field; the rest keeps its default.
TEST(Em035TablesFuzz, DamagedLinesNeverLeaveAnEntryOutsideItsField) {
  const std::vector<std::string> good = {
      "17 1 2 0 120 5 30 45 10 3 2.5 -1 50 60 8 0 65600 12 1 0 255",
      "10 0 0 1 80 0 0 0 0 255 0 7 0 0 0 1 6 0 0 0 0",
  };
  const std::vector<std::string> goodParams = {
      "decay 120",
      "light 1 0 30 1 0 50 0 800 1 255 200 100 0 50 0 0 1 0 0 0",
  };
  const char* kJunk[] = {"x", "nan", "inf", "-inf", "1e40", "-1e40", "-5", "99999999999", "", "0x10", "3.5", "-0"};
  std::mt19937 random(1040);
  auto damageLine = [&](const std::string& line) {
    std::vector<std::string> tokens;
    size_t from = 0;
    while (from < line.size()) {
      const size_t space = line.find(' ', from);
      tokens.push_back(line.substr(from, space - from));
      if (space == std::string::npos) break;
      from = space + 1;
    }
    switch (random() % 3) {
      case 0:
        tokens.resize(random() % tokens.size());  // short
        break;
      case 1:
        tokens[random() % tokens.size()] = kJunk[random() % std::size(kJunk)];
        break;
      default:
        tokens.push_back(kJunk[random() % std::size(kJunk)]);  // long
        break;
    }
    std::string out;
    for (const std::string& t : tokens) out += t + " ";
    return out;
  };
  for (int round = 0; round < 40; ++round) {
    std::string text = "[em035-attack]\n";
    for (const std::string& line : good) text += (random() % 2 != 0 ? damageLine(line) : line) + "\n";
    text += "[em035-params]\n";
    for (const std::string& line : goodParams) text += (random() % 2 != 0 ? damageLine(line) : line) + "\n";
    rigs::TempInstall install;
    install.WriteText("data2/gametables.txt", text);
    GameTablesReset();
    const SAttackStatus* table = Em035AttackStatus();
    ASSERT_NE(table, nullptr);
    for (int entry = 0; entry < EM035_ATTACK_STATUS; ++entry) {
      const SAttackStatus& a = table[entry];
      for (float f : {a.damage, a.gauge2Damage, a.gaugeValue, a.hitStop, a.launchSpeed}) {
        EXPECT_TRUE(std::isfinite(f)) << text;
      }
    }
    EXPECT_TRUE(std::isfinite(Em035Deflect().decay)) << text;
    EXPECT_GE(Em035Deflect().decay, 0.0f) << text;
    if (const SLightParam* light = Em035LightRecord()) {
      EXPECT_TRUE(std::isfinite(light->duration)) << text;
      EXPECT_TRUE(std::isfinite(light->startAttenuation)) << text;
    }
    // An untouched good line is always taken.
    if (text.find(good[0] + "\n") != std::string::npos) {
      EXPECT_FLOAT_EQ(table[17].damage, 120.0f) << text;
    }
    if (text.find(goodParams[0] + "\n") != std::string::npos) {
      EXPECT_FLOAT_EQ(Em035Deflect().decay, 120.0f) << text;
    }
  }
  GameTablesReset();
}

}  // namespace
