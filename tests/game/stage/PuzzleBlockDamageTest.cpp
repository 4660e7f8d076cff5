// Damaged blocks of the puzzle and arena sets: every block cut short, every number swapped for
// an odd one and every word dropped is read and run a few frames; nothing may crash or read
// outside the set text (the sanitizer build watches the reads).
#include <gtest/gtest.h>

#include <cctype>
#include <algorithm>
#include <memory>
#include <random>
#include <sstream>
#include <string>
#include <vector>

#include "game/event/CEvent.h"
#include "game/stage/CStageSet.h"
#include "high/work/CView.h"
#include "tests/game/stage/StageSetRig.h"
#include "tests/support/ArenaSetModels.h"
#include "tests/support/AssertRecorder.h"
#include "tests/support/EnemyRig.h"
#include "tests/support/SoundCapture.h"

namespace {

using test::StageSetRig;

constexpr int kShuffled = 40;  // a wider run (thousands) came back clean

struct SDamagedBlock {
  const char* name;
  std::string block;  // "# SET ..." up to, not with, the closing "#"
  std::vector<uint8_t> models;
};

std::vector<uint8_t> PlainModels(int count) {
  std::vector<test::SetModelEntry> entries;
  for (int g = 0; g < count; ++g) entries.push_back({g, test::SetModel(1, "SCM "), {}});
  return test::SetModelPackage(entries);
}

std::vector<std::string> Words(const std::string& text) {
  std::istringstream in(text);
  std::vector<std::string> out;
  for (std::string w; in >> w;) out.push_back(w);
  return out;
}

std::string Join(const std::vector<std::string>& words) {
  std::string out;
  for (const std::string& w : words) out += w + " ";
  return out;
}

bool IsNumber(const std::string& w) {
  return !w.empty() && (std::isdigit(static_cast<unsigned char>(w[0])) != 0 || w[0] == '-');
}

// Every damaged form of one block: cut after each word (with and without the end mark), each
// number swapped for an odd value, each word left out.
std::vector<std::string> Damaged(const std::string& block) {
  static const char* const kOdd[] = {"-1", "-2147483648", "2147483647", "99999999999", "1e38", "-1e38", "nan", "x"};
  const std::vector<std::string> words = Words(block);
  std::vector<std::string> out;
  for (size_t cut = 0; cut <= words.size(); ++cut) {
    const std::vector<std::string> head(words.begin(), words.begin() + static_cast<std::ptrdiff_t>(cut));
    out.push_back(Join(head));
    out.push_back(Join(head) + "#");
  }
  for (size_t i = 2; i < words.size(); ++i) {
    std::vector<std::string> w = words;
    w.erase(w.begin() + static_cast<std::ptrdiff_t>(i));
    out.push_back(Join(w) + "#");
    if (!IsNumber(words[i])) continue;
    for (const char* odd : kOdd) {
      w = words;
      w[i] = odd;
      out.push_back(Join(w) + "#");
    }
  }
  return out;
}

// Words swapped, doubled and thrown in at random (a fixed seed): keys of the other sets, end marks
// and odd numbers where the block expects something else.
std::vector<std::string> Shuffled(const std::string& block, int count) {
  static const char* const kPool[] = {"#",     "SET",  "model", "pos",   "rot",  "uv",    "next00", "next01",
                                      "start", "end",  "relay", "cover", "no",   "rank",  "weapon", "item",
                                      "ex",    "type", "model2", "lightflg", "fence", "stream", "sss", "guitar",
                                      "-1",    "0",    "7",     "9",     "255",  "65536", "-32769", "4294967296"};
  const std::vector<std::string> words = Words(block);
  std::mt19937 random(static_cast<uint32_t>(words.size()) * 7919u);
  std::vector<std::string> out;
  for (int n = 0; n < count; ++n) {
    std::vector<std::string> w = words;
    const int edits = 1 + static_cast<int>(random() % 4u);
    for (int e = 0; e < edits; ++e) {
      const size_t at = 3 + random() % (w.size() - 2);  // after "# SET n"
      const std::string word = kPool[random() % std::size(kPool)];
      if (random() % 2u == 0 && at < w.size()) {
        w[at] = word;
      } else {
        w.insert(w.begin() + static_cast<std::ptrdiff_t>(std::min(at, w.size())), word);
      }
    }
    out.push_back(Join(w) + "#");
  }
  return out;
}

class PuzzleBlockDamageTest : public ::testing::Test {
 protected:
  void SetUp() override {
    camera.Init();
    camera.mEye = FVECTOR{0.0f, 0.0f, -2000.0f, 1.0f};
    view.Init(0);
    view.SetCamera(&camera);
    CView::SetCurrent(&view);
  }
  void TearDown() override { CView::SetCurrent(nullptr); }

  // Reads each damaged form and runs it a few frames.
  void Run(const SDamagedBlock& set) {
    std::vector<std::string> texts = Damaged(set.block);
    for (std::string& text : Shuffled(set.block, kShuffled)) texts.push_back(std::move(text));
    for (const std::string& text : texts) {
      SCOPED_TRACE(std::string(set.name) + ": " + text);
      AssertRecorder asserts;
      rig.Reset();
      doors = std::make_unique<CEvent>();
      rig.room->mediator.mpDoorEvent = doors.get();
      rig.Read("# GAME " + text, set.models);
      for (CStageSet* s : StageSetRig::Sets()) {
        s->SetFlagNo(20);
        s->Start(0);
      }
      rig.Frames(3);
    }
    rig.Reset();
    rig.room->mediator.mpDoorEvent = nullptr;
  }

  test::SoundCapture sounds;
  test::EnemyWorld world;
  StageSetRig rig{100, false};
  std::unique_ptr<CEvent> doors;
  CCamera camera;
  CView view;
};

TEST_F(PuzzleBlockDamageTest, DamagedBlocksOfEverySetAreReadWithoutHarm) {
  const SDamagedBlock sets[] = {
      {"gate", "# SET 3 GATE model 0 1 2 3 pos 1000 0 0 rot 0 0 0 uv 0 0 16 0 next00 7 1 2 3 next01 8 4 5 6",
       PlainModels(4)},
      {"crystal", "# SET 4 CRYSTAL start 0 end 1 relay 2 cover 3 no 2 pos 0 0 0", PlainModels(4)},
      {"statue", "# SET 4 COMBO model 0 pos 100 0 200 rank b weapon sword rot 0 90 0 item 7 ex 3 1",
       test::SetModelPackage({test::StatueModel(0)})},
      {"board", "# SET 6 BINGO model 0 pos 0 0 0", PlainModels(1)},
      {"pillar", "# SET 1 VURAZED model 10 model2 11 type 1 pos 0 0 0 rot 0 90 0 lightflg 1",
       test::SetModelPackage(test::PillarArenaModels())},
      {"centre", "# SET 6 VURAZED model 12 type 6 pos 0 0 0 lightflg 1", test::SetModelPackage(test::PillarArenaModels())},
      {"fence", "# SET 2 FENCE fence 0 stream 1 uv 0 0 16 0", PlainModels(2)},
      {"mirror", "# SET 9 MIRROR any words here", {}},
  };
  for (const SDamagedBlock& set : sets) Run(set);
}

}  // namespace
