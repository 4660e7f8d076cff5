#include "game/enemy/CHitMark.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <memory>
#include <string>
#include <tuple>
#include <vector>

#include "game/enemy/em032/CDamageHaine2.h"
#include "game/world/SAttackStatus.h"
#include "high/effect/CEffectBase.h"
#include "high/effect/CEffectMgr.h"
#include "high/effect/CGeneratorMgr.h"
#include "high/effect/CValueMgr.h"
#include "high/motion/CBone.h"
#include "high/work/CMtRandom.h"
#include "high/work/CWorkMove.h"
#include "rigs/EffectEnv.h"
#include "formats/EffectRecordWriter.h"
#include "rigs/SoundCapture.h"
#include "rigs/TestActor.h"

namespace {

using Link = HitMarkLink;

// The effect that the registered value data names in its single entry. It is no mark itself, so
// Effects leaves it out.
constexpr int16_t kValueChild = 899;
// The owner's effect table: entries 0, 2 and 8 under numbers of their own.
constexpr int kTurned = 900, kFull = 902, kSmall = 908;

// A copy of what matters about one effect work, so that it can still be examined after the work is
// gone.
struct Made {
  int kind;
  int no;
  Link link;
  const FMATRIX* parent;  // what it hangs on
  int linkMode;
  FMATRIX matrix;

  // Sorts by kind and then number only; the link and the matrix do not affect the order.
  bool operator<(const Made& o) const { return std::tie(kind, no) < std::tie(o.kind, o.no); }
};

// Kind, number and link of a mark, for comparing lists.
struct Mark {
  int kind;
  int no;
  Link link;
  bool operator==(const Mark&) const = default;
  // The link counts for equality but not for the order. Lists therefore compare reliably after
  // sorting as long as no two marks share kind and number, which holds for the lists expected
  // here.
  bool operator<(const Mark& o) const { return std::tie(kind, no) < std::tie(o.kind, o.no); }
};

// Text for failure messages, such as "3/28/" followed by the link's enum value.
std::string Show(const std::vector<Mark>& marks) {
  std::string s;
  for (const Mark& m : marks) {
    s += std::to_string(m.kind) + "/" + std::to_string(m.no) + "/" + std::to_string(static_cast<int>(m.link)) + " ";
  }
  return s;
}

class CHitMarkTest : public ::testing::Test {
 protected:
  void SetUp() override {
    sounds = std::make_unique<rigs::SoundCapture>();
    env = std::make_unique<rigs::EffectEnv>();
    gEffectMgr.Register(effect.bytes.data(), 532, kValueChild);
    for (int no : {28, 4, 145, 6, 535, 534, 707, 18, 303, 536, 537, kTurned, kFull, kSmall}) {
      gValueMgr.Register(value.data(), static_cast<uint32_t>(value.size()), static_cast<int16_t>(no));
    }
    for (int no : {426, 425, 450}) {
      gGeneratorMgr.Register(generator.data(), static_cast<uint32_t>(generator.size()), static_cast<int16_t>(no));
    }
    // The hit lies at height 110, which is 10 above joint 1 and 10 below joint 2. The tests expect
    // joint 1 to be taken.
    const float heights[4] = {0.0f, 100.0f, 120.0f, 150.0f};
    for (int j = 0; j < 4; ++j) {
      Vu0UnitMatrix(&world[j]);
      world[j].m[3][1] = heights[j];
      bone[j].mpWorld = &world[j];
      joints[j] = &bone[j];
    }
    // The index is what CHitMark picks by: entry 0 is the mark turned to the attacker, 2 the full
    // thrust mark and 8 the small one. The other entries stay zero.
    table[0] = {EFFECT_KIND_VALUE, 0, kTurned};
    table[2] = {EFFECT_KIND_VALUE, 0, kFull};
    table[8] = {EFFECT_KIND_VALUE, 0, kSmall};
    // Straight ahead on +z, where the turned mark needs no turn about Y and shows its roll alone.
    attacker.mPos = FVECTOR{0.0f, 0.0f, 500.0f, 1.0f};
    status.attackClass = 0;
    status.hitType = 0;
    status.sparkDirection = 0;
    gMtRandom.SetSeed(1);
    // Last, because Init takes the joints, table and rates filled in above.
    Start();
  }
  void TearDown() override {
    // Takes things down in the reverse order of SetUp: the effect works end while their
    // environment still exists, and the sound capture goes last.
    rigs::EffectEnv::EndAllWorks();
    env.reset();
    sounds.reset();
  }

  // Set up anew, with more than 60 quiet frames: a thrust makes its full mark.
  void Start(int quiet = 61) {
    mark.Init(&owner, joints, table, rates.data());
    // Each Update counts one quiet frame. The default of 61 is the first count past the limit of
    // 60 at which thrusts are thinned.
    for (int i = 0; i < quiet; ++i) mark.Update();
  }
  void Clear() {
    // Ends the works and forgets the sounds, but leaves the mark's quiet count, the status and the
    // random sequence as they are.
    rigs::EffectEnv::EndAllWorks();
    sounds->played.clear();
  }

  // The marks alive, sorted by kind and number.
  static std::vector<Made> Effects() {
    std::vector<Made> out;
    for (int list = 0; list < 64; ++list) {
      for (CWork* w = gWorkMove.GetHead(list); w != nullptr; w = w->GetNext()) {
        // The lists hold works of any class, so the cast picks out the effects. Gone ones are
        // skipped too, since a work can be over while it is still listed.
        auto* e = dynamic_cast<CEffectBase*>(w);
        if (e == nullptr || e->IsGone() || e->mDataNo == kValueChild) continue;
        Made m{e->mKind, e->mDataNo, Link::None, nullptr, 0, e->mMatrix};
        // A start parent alone means the effect takes its place from the matrix once, which counts
        // as On.
        if (e->mpStartParentMatrix != nullptr) {
          m.link = Link::On;
          m.parent = e->mpStartParentMatrix;
          m.linkMode = e->mStartLinkMode;
        }
        // Tested second, so an effect that has both matrices counts as Follow.
        if (e->mpParentMatrix != nullptr) {
          m.link = Link::Follow;
          m.parent = e->mpParentMatrix;
          m.linkMode = e->mLinkMode;
        }
        out.push_back(m);
      }
    }
    std::stable_sort(out.begin(), out.end());
    return out;
  }
  static std::vector<Mark> Marks() {
    std::vector<Mark> out;
    for (const Made& m : Effects()) out.push_back({m.kind, m.no, m.link});
    return out;
  }
  // The pointer leads into the given list, so callers keep that list in a local variable while
  // they use it.
  static const Made* Find(const std::vector<Made>& made, int no) {
    for (const Made& m : made) {
      if (m.no == no) return &m;
    }
    return nullptr;
  }
  // Entry numbers in the order played. They are not sorted, so comparisons also cover the order.
  std::vector<int> Sounds() const {
    std::vector<int> out;
    for (const rigs::PlayedSound& p : sounds->played) out.push_back(p.entry);
    return out;
  }
  // Seeds the random sequence so that its draw after `skip` others is above 50 percent or not.
  static void SeedDraw(int skip, bool high) {
    // Tries seeds from 1 upward on a generator of its own and touches gMtRandom only once a seed
    // fits.
    for (uint32_t seed = 1;; ++seed) {
      CMtRandom r;
      r.SetSeed(seed);
      for (int i = 0; i < skip; ++i) r.GetFloat();
      const float draw = r.GetFloat() * 100.0f;
      // Draws within 1 of the threshold are passed over, so the outcome does not hang on rounding:
      // 50.4 is rejected even when a high draw is wanted.
      if ((draw > 50.0f) == high && std::fabs(draw - 50.0f) > 1.0f) {
        gMtRandom.SetSeed(seed);
        return;
      }
    }
  }
  // How many draws the last call took of a sequence seeded with 1.
  static int DrawsSinceSeed1() {
    // Takes one more value from the global sequence and looks for it in a fresh one. After three
    // draws this is the fourth value, found at n = 3, so 3 is returned. The result is -1 when no
    // match turns up among the first 64. Because the global sequence moves on, a test must reseed
    // before it measures again.
    const uint32_t next = gMtRandom.GetU32();
    CMtRandom r;
    r.SetSeed(1);
    for (int n = 0; n < 64; ++n) {
      if (r.GetU32() == next) return n;
    }
    return -1;
  }

  std::unique_ptr<rigs::EffectEnv> env;
  std::unique_ptr<rigs::SoundCapture> sounds;
  formats::EffectRecord effect = formats::EffectRecord().Life(100000);
  std::vector<uint8_t> value = formats::WriteValue({formats::ValueEntry{1, static_cast<uint16_t>(kValueChild)}});
  std::vector<uint8_t> generator = formats::WriteGenerator(formats::GeneratorSpec{});
  // Each joint points to a bone and each bone to its matrix here, which is why tests compare an
  // effect's parent with &world[1].
  FMATRIX world[4];
  CBone bone[4];
  CBone* joints[4] = {};
  SHitMarkEffect table[HIT_MARK_ENTRY_COUNT] = {};
  // Heap-held, exactly one rate per material 0 to 6: a read past it is caught.
  std::vector<float> rates = std::vector<float>(HIT_MARK_MATERIAL_COUNT, 101.0f);
  rigs::TestActor owner{ACTOR_KIND_ENEMY, 3};
  rigs::TestActor attacker{ACTOR_KIND_PLAYER};
  SAttackStatus status{};
  FVECTOR hit{5.0f, 110.0f, 20.0f, 1.0f};
  CHitMark mark;
};

TEST_F(CHitMarkTest, EachAttackTypeMakesItsSparkMarksAndTableMark) {
  const Mark materialOn{EFFECT_KIND_VALUE, 535, Link::On};
  const Mark materialFollow{EFFECT_KIND_GENERATOR, 426, Link::Follow};
  struct Case {
    // Types 0 to 7 are slashes, 8 to 10 thrusts and 11 to 18 heavy hits. Type 10 shares spark 145
    // with the heavy hits but uses the thrusts' table mark. Types outside 0 to 18 make nothing.
    int type;
    // Owners 28 and 52 get the turned mark as On, where owner 3 gets it as Follow.
    uint8_t ownerId;
    std::vector<Mark> marks;
  };
  const Case cases[] = {
      {0, 3, {{3, 28, Link::On}, materialOn, {3, kTurned, Link::Follow}}},
      {7, 3, {{3, 28, Link::On}, materialOn, {3, kTurned, Link::Follow}}},
      {0, 52, {{3, 28, Link::On}, materialOn, {3, kTurned, Link::On}}},
      {0, 28, {{3, 28, Link::On}, materialOn, {3, kTurned, Link::On}}},
      {8, 3, {{3, 4, Link::None}, materialOn, {3, kFull, Link::None}}},
      {9, 3, {{3, 4, Link::None}, materialOn, {3, kFull, Link::None}}},
      {10, 3, {{3, 145, Link::None}, materialOn, {3, kFull, Link::None}}},
      {11, 3, {{3, 145, Link::None}, materialOn, {3, kTurned, Link::Follow}}},
      {18, 52, {{3, 145, Link::None}, materialOn, {3, kTurned, Link::On}}},
      {19, 3, {}},
      {-1, 3, {}},
      {-128, 3, {}},
  };
  // Material 1, whose marks are 535 and 426 and whose sound is 7. They appear in every case that
  // makes any mark.
  status.attackClass = 1;
  for (const Case& c : cases) {
    SCOPED_TRACE("type " + std::to_string(c.type) + " owner " + std::to_string(c.ownerId));
    Clear();
    owner.mId = c.ownerId;
    // The previous case's mark restarted the quiet count, so without this the thrusts after the
    // first would be thinned at random.
    Start();
    status.sparkDirection = c.type;
    mark.SetMark(HIT_MARK_DAMAGE, &hit, &status, &attacker);
    std::vector<Mark> expected = c.marks;
    // Added here and not in the table, since it goes with any spark. A type that makes no spark
    // gets no material marks and no sound either.
    if (!expected.empty()) expected.push_back(materialFollow);
    std::sort(expected.begin(), expected.end());
    const std::vector<Mark> made = Marks();
    EXPECT_EQ(made, expected) << Show(made);
    EXPECT_EQ(Sounds(), expected.empty() ? std::vector<int>{} : std::vector<int>{7});
    // What hangs on a joint hangs on joint 1, by its position.
    for (const Made& m : Effects()) {
      if (m.link == Link::None) continue;
      EXPECT_EQ(m.parent, &world[1]) << m.no;
      EXPECT_EQ(m.linkMode, EFFECT_LINK_POSITION) << m.no;
    }
  }
}

TEST_F(CHitMarkTest, MaterialMarksNeedARateAbove100AndAMaterialOf1To6) {
  struct Case {
    const char* name;
    // Goes into status.attackClass, which selects the pair of material marks. Materials 2 and 5
    // make the same pair, but only 2 has a sound.
    uint8_t material;
    float rate;
    // Goes into status.hitType. With SetMark only 0 brings material marks; SetMarkLink makes them
    // for 1 as well.
    uint8_t hitClass;
    std::vector<Mark> marks;
    std::vector<int> sounds;
  };
  // There are seven rates, for materials 0 to 6, so the material's range has to be tested before
  // its rate is read: 7 would already index past the end. The rate itself must be above 100, so
  // 100 fails and 100.5 passes.
  const Case cases[] = {
      {"none", 0, 101.0f, 0, {}, {}},
      {"1", 1, 101.0f, 0, {{2, 426, Link::Follow}, {3, 535, Link::On}}, {7}},
      {"2", 2, 101.0f, 0, {{3, 534, Link::On}, {3, 707, Link::Follow}}, {16}},
      {"3", 3, 101.0f, 0, {{3, 18, Link::On}, {3, 303, Link::Follow}}, {17}},
      {"4", 4, 101.0f, 0, {{2, 425, Link::Follow}, {3, 536, Link::On}}, {}},
      {"5", 5, 101.0f, 0, {{3, 534, Link::On}, {3, 707, Link::Follow}}, {}},
      {"6", 6, 101.0f, 0, {{2, 450, Link::Follow}, {3, 537, Link::On}}, {}},
      {"7 and above have none", 7, 101.0f, 0, {}, {}},
      {"far past the table", 200, 101.0f, 0, {}, {}},
      {"rate exactly 100", 2, 100.0f, 0, {}, {}},
      {"rate just above 100", 2, 100.5f, 0, {{3, 534, Link::On}, {3, 707, Link::Follow}}, {16}},
      {"hit class 1", 2, 101.0f, 1, {}, {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Clear();
    // The mark reads the rates through the pointer given to Init, so new values count without
    // another Start. The vector must be refilled in place, as resizing could move it.
    std::fill(rates.begin(), rates.end(), c.rate);
    status.attackClass = c.material;
    status.hitType = c.hitClass;
    // The direction type is still 0 from SetUp, a slash. It is not thinned, so the quiet count
    // need not be restored between cases.
    mark.SetMark(HIT_MARK_DAMAGE, &hit, &status, &attacker);
    std::vector<Mark> expected = c.marks;
    // The slash's spark and turned mark appear whatever the material does.
    expected.push_back({3, 28, Link::On});
    expected.push_back({3, kTurned, Link::Follow});
    std::sort(expected.begin(), expected.end());
    const std::vector<Mark> made = Marks();
    EXPECT_EQ(made, expected) << Show(made);
    EXPECT_EQ(Sounds(), c.sounds);
  }
}

TEST_F(CHitMarkTest, ThrustsAreThinnedByTheQuietFramesSinceTheLast) {
  enum Outcome { Nothing, Small, Full };
  struct Case {
    int type;
    int quiet;
    bool highDraw;
    Outcome outcome;
  };
  // Up to 6 quiet frames a low draw makes nothing and a high one the small mark. From 7 to 60 a
  // low draw makes the small mark and a high one the full mark. From 61 on the mark is full
  // whatever the draw. So the same high draw gives Small at 6 frames and Full at 7.
  const Case cases[] = {
      {8, 1, false, Nothing}, {8, 1, true, Small},  {8, 6, false, Nothing}, {8, 6, true, Small},
      {8, 7, false, Small},   {8, 7, true, Full},   {8, 60, false, Small},  {8, 60, true, Full},
      {8, 61, false, Full},   {8, 500, true, Full}, {10, 3, true, Small},   {10, 3, false, Nothing},
      {10, 30, false, Small}, {10, 30, true, Full},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE("type " + std::to_string(c.type) + " quiet " + std::to_string(c.quiet) +
                 (c.highDraw ? " high" : " low"));
    Clear();
    // The attack class stays 0, so no material marks mix into the lists.
    status.sparkDirection = c.type;
    // Type 8 draws its scatter point (three draws) before the thinning draw, type 10 after it.
    SeedDraw(c.type == 8 ? 3 : 0, c.highDraw);
    // Follows the seeding without upsetting it, since neither Init nor Update draws.
    Start(c.quiet);
    mark.SetMark(HIT_MARK_DAMAGE, &hit, &status, &attacker);
    std::vector<Mark> expected;
    const int spark = c.type == 8 ? 4 : 145;
    if (c.outcome == Full) expected = {{3, spark, Link::None}, {3, kFull, Link::None}};
    if (c.outcome == Small) expected = {{3, kSmall, Link::None}};
    // A thinned type 10 keeps its spark beside the small mark, while a thinned type 8 or 9 hit
    // shows the small mark alone.
    if (c.outcome == Small && c.type == 10) expected.push_back({3, spark, Link::None});
    std::sort(expected.begin(), expected.end());
    const std::vector<Mark> made = Marks();
    EXPECT_EQ(made, expected) << Show(made);
    EXPECT_EQ(mark.GetCount(), 0u) << "the count restarts, also when nothing is made";
  }

  // Beyond 60 quiet frames nothing is drawn for the thinning: only the scatter point's three.
  Clear();
  status.sparkDirection = 9;
  gMtRandom.SetSeed(1);
  // Runs after the seed on purpose: a total of three then also shows that setting up and counting
  // 61 frames take no draws.
  Start(61);
  mark.SetMark(HIT_MARK_DAMAGE, &hit, &status, &attacker);
  EXPECT_EQ(DrawsSinceSeed1(), 3);
}

TEST_F(CHitMarkTest, TheTurnedMarkIsRolledByTheTypeAndFacesTheAttacker) {
  // Makes one hit from the given place and returns the turned mark's matrix by value, as the list
  // it is found in ends with the call. If no such mark was made the matrix is all zero, which
  // cannot match a unit axis.
  auto turned = [&](int type, const FVECTOR& from) {
    Clear();
    attacker.mPos = from;
    status.sparkDirection = type;
    mark.SetMark(HIT_MARK_DAMAGE, &hit, &status, &attacker);
    const std::vector<Made> made = Effects();
    const Made* m = Find(made, kTurned);
    return m != nullptr ? m->matrix : FMATRIX{};
  };
  // Row 0 is the mark's X axis, the one that shows both the roll about Z and the turn about Y.
  auto row0 = [](const FMATRIX& m) { return FVECTOR{m.m[0][0], m.m[0][1], m.m[0][2], 0.0f}; };
  auto expectNear = [](const FVECTOR& got, const FVECTOR& want, const char* what) {
    EXPECT_NEAR(got.x, want.x, 1e-3f) << what;
    EXPECT_NEAR(got.y, want.y, 1e-3f) << what;
    EXPECT_NEAR(got.z, want.z, 1e-3f) << what;
  };
  const FVECTOR front{0.0f, 0.0f, 500.0f, 1.0f};
  // Facing an attacker in front (+z): the roll turns the X axis about Z.
  expectNear(row0(turned(0, front)), {1.0f, 0.0f, 0.0f, 0.0f}, "type 0: no roll");
  // Type 4 is half a turn and type 2 a quarter, so one type step is an eighth of a turn.
  expectNear(row0(turned(4, front)), {-1.0f, 0.0f, 0.0f, 0.0f}, "type 4: half a turn");
  const FVECTOR quarterBack = row0(turned(2, front));
  const FVECTOR quarterOn = row0(turned(6, front));
  EXPECT_NEAR(std::fabs(quarterBack.y), 1.0f, 1e-3f) << "type 2: a quarter turn";
  // Negating the whole row pins the two half a turn apart without fixing which way the roll runs.
  expectNear(quarterBack, {-quarterOn.x, -quarterOn.y, -quarterOn.z, 0.0f}, "types 2 and 6 roll opposite ways");
  // An attacker to the side (+x) turns the mark a quarter about Y.
  expectNear(row0(turned(0, FVECTOR{500.0f, 0.0f, 0.0f, 1.0f})), {0.0f, 0.0f, -1.0f, 0.0f}, "attacker at +x");

  // The heavy types roll as the slashes, except 12 to 14, which take the whole multiples where 1 to
  // 3 stop one step short.
  const FMATRIX slash5 = turned(5, front), heavy16 = turned(16, front);
  // Heavy type 16 pairs with slash 5 and 12 with 1, a distance of 11. The comparison is bit for
  // bit, so both must come from the same angle value.
  EXPECT_EQ(std::memcmp(&slash5, &heavy16, sizeof(FMATRIX)), 0);
  const FMATRIX slash1 = turned(1, front), heavy12 = turned(12, front);
  // The two must differ in some bit and yet agree within 0.001 on each component below, so the
  // difference is the size of a rounding step and not another direction.
  EXPECT_NE(std::memcmp(&slash1, &heavy12, sizeof(FMATRIX)), 0);
  expectNear(row0(slash1), row0(heavy12), "one step apart");
}

TEST_F(CHitMarkTest, GuardedAndHarmlessHitsMakeTheGuardMarkWhateverTheType) {
  struct Case {
    const char* name;
    int kind;
    uint8_t hitClass;
    int type;
    std::vector<Mark> marks;
  };
  // The guard mark 6 stands free, while the marks of material 1 hang on a joint as they do for an
  // unguarded hit.
  const std::vector<Mark> guardAndMaterial = {{2, 426, Link::Follow}, {3, 6, Link::None}, {3, 535, Link::On}};
  // Types 19 and -1 make nothing on an unguarded hit but do not stop the guard mark. Material
  // marks need both guarded damage and hit type 0. Hit type 2 and kinds outside the known three
  // make nothing.
  const Case cases[] = {
      {"guarded damage, class 0", HIT_MARK_GUARDED_DAMAGE, 0, 19, guardAndMaterial},
      {"guarded damage, class 1", HIT_MARK_GUARDED_DAMAGE, 1, -1, {{3, 6, Link::None}}},
      {"no damage, class 0", HIT_MARK_NO_DAMAGE, 0, 3, {{3, 6, Link::None}}},
      {"no damage, class 1", HIT_MARK_NO_DAMAGE, 1, 3, {{3, 6, Link::None}}},
      {"class 2", HIT_MARK_NO_DAMAGE, 2, 3, {}},
      {"kind 3", 3, 0, 0, {}},
      {"kind -1", -1, 0, 0, {}},
  };
  status.attackClass = 1;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Clear();
    status.hitType = c.hitClass;
    status.sparkDirection = c.type;
    mark.SetMark(c.kind, &hit, &status, &attacker);
    const std::vector<Made> made = Effects();
    const std::vector<Mark> marks = Marks();
    EXPECT_EQ(marks, c.marks) << Show(marks);
    const Made* guard = Find(made, 6);
    // Only hit type 1 is checked for the tilt and the place.
    if (guard != nullptr && c.hitClass == 1) {
      // Tilted a quarter turn about X (its Y axis lies along Z) and placed at the hit.
      EXPECT_NEAR(std::fabs(guard->matrix.m[1][2]), 1.0f, 1e-4f);
      EXPECT_FLOAT_EQ(guard->matrix.m[3][0], hit.x);
      EXPECT_FLOAT_EQ(guard->matrix.m[3][1], hit.y);
      EXPECT_FLOAT_EQ(guard->matrix.m[3][2], hit.z);
    }
  }
}

TEST_F(CHitMarkTest, MarksOnABodyPartStickToThePartAtTheHit) {
  status.attackClass = 2;
  status.hitType = 1;  // material marks whatever the class
  FMATRIX part;
  Vu0UnitMatrix(&part);
  // The part is turned as well as moved, so a mark that only subtracted the part's position would
  // land in the wrong place. The hit (5, 110, 20) is (-5, 90, -10) from the part's origin before
  // the turn is taken out.
  Vu0RotMatrixY(&part, &part, VU0_PI * 0.5f);
  part.m[3][0] = 10.0f;
  part.m[3][1] = 20.0f;
  part.m[3][2] = 30.0f;

  struct Case {
    const char* name;
    // Null gives marks that all stand free. With a part only the material marks hang on it; the
    // spark and the table mark still stand free at the hit.
    const FMATRIX* parent;
    int type;
    std::vector<Mark> marks;
  };
  const Case cases[] = {
      {"no part", nullptr, 0,
       {{3, 28, Link::None}, {3, 534, Link::None}, {3, 707, Link::None}, {3, kTurned, Link::None}}},
      {"a part", &part, 0, {{3, 28, Link::None}, {3, 534, Link::On}, {3, 707, Link::Follow}, {3, kTurned, Link::None}}},
      {"heavy", &part, 13,
       {{3, 145, Link::None}, {3, 534, Link::On}, {3, 707, Link::Follow}, {3, kTurned, Link::None}}},
      {"thrust", &part, 10,
       {{3, 145, Link::None}, {3, 534, Link::On}, {3, 707, Link::Follow}, {3, kFull, Link::None}}},
      {"type 19", &part, 19, {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Clear();
    // Gives the thrust case more than 60 quiet frames again, so it makes its full mark without a
    // thinning draw.
    Start();
    status.sparkDirection = c.type;
    mark.SetMarkLink(HIT_MARK_DAMAGE, &hit, &status, &attacker, c.parent);
    const std::vector<Made> made = Effects();
    const std::vector<Mark> marks = Marks();
    EXPECT_EQ(marks, c.marks) << Show(marks);
    // Sound 16 belongs to material 2 and plays with or without a part, but not for a type that
    // makes no marks.
    EXPECT_EQ(Sounds(), c.marks.empty() ? std::vector<int>{} : std::vector<int>{16});
    for (const Made& m : made) {
      SCOPED_TRACE(m.no);
      FVECTOR at{m.matrix.m[3][0], m.matrix.m[3][1], m.matrix.m[3][2], 1.0f};
      if (m.link != Link::None) {
        EXPECT_EQ(m.parent, &part);
        // Linked to the whole matrix, unlike marks on a joint, which take the position only. The
        // mark's own matrix is therefore in the part's frame.
        EXPECT_EQ(m.linkMode, EFFECT_LINK_WHOLE);
        Vu0ApplyMatrix(&at, &part, &at);  // back out of the part's frame
      }
      EXPECT_NEAR(at.x, hit.x, 1e-3f);
      EXPECT_NEAR(at.y, hit.y, 1e-3f);
      EXPECT_NEAR(at.z, hit.z, 1e-3f);
    }
    // The material marks keep identity axes.
    if (const Made* first = Find(made, 534); first != nullptr && c.parent == nullptr) {
      // Checked only without a part, because a linked mark's axes hold the inverse of the part's
      // turn.
      EXPECT_FLOAT_EQ(first->matrix.m[0][0], 1.0f);
      EXPECT_FLOAT_EQ(first->matrix.m[1][1], 1.0f);
      EXPECT_FLOAT_EQ(first->matrix.m[2][2], 1.0f);
    }
  }

  // A heavy hit draws a second scatter point before the material marks: six draws in all.
  Clear();
  gMtRandom.SetSeed(1);
  // Heavy hits are not thinned, so the count below contains scatter draws only, three for each
  // point.
  status.sparkDirection = 15;
  mark.SetMarkLink(HIT_MARK_DAMAGE, &hit, &status, &attacker, &part);
  EXPECT_EQ(DrawsSinceSeed1(), 6);

  // Guarded damage adds the material marks to the guard mark; no damage does not.
  Clear();
  // The hit type is still 1 here. SetMark would make the guard mark alone for it, whereas this
  // form adds the material marks.
  mark.SetMarkLink(HIT_MARK_GUARDED_DAMAGE, &hit, &status, &attacker, &part);
  EXPECT_EQ(Marks(), (std::vector<Mark>{{3, 6, Link::None}, {3, 534, Link::On}, {3, 707, Link::Follow}}));
  Clear();
  mark.SetMarkLink(HIT_MARK_NO_DAMAGE, &hit, &status, &attacker, &part);
  EXPECT_EQ(Marks(), (std::vector<Mark>{{3, 6, Link::None}}));
}

TEST_F(CHitMarkTest, TheDyingEnemysDamageRecordShowsItsHitsThroughIt) {
  // Answers 0 to every query, which leads the record to the marks of a plain damaging hit.
  struct DamageState : IHitState {
    int GetHitState(int) override { return 0; }
  } state;
  const SDamageParam param{};
  CDamageDeath record;
  record.Init(&param, nullptr, nullptr, &owner, 0);
  record.mpHitState = &state;
  // Shares the fixture's mark, which is already bound to the owner and its joints, so the effects
  // can be read back as in the other tests.
  record.mpHitMark = &mark;
  status.attackClass = 3;
  record.Damage(&status, &attacker, &hit);
  const std::vector<Mark> marks = Marks();
  // The On and Follow links show that the common record goes through SetMark, which hangs marks on
  // a joint. Marks 18 and 303 are those of material 3.
  EXPECT_EQ(marks, (std::vector<Mark>{{3, 18, Link::On}, {3, 28, Link::On}, {3, 303, Link::Follow},
                                      {3, kTurned, Link::Follow}}))
      << Show(marks);
}

// The swarm boss's damage part shows its marks through the spawner's linked form with no body part:
// every mark stands at the hit point and none hangs on a joint, unlike the common record's.
TEST_F(CHitMarkTest, TheSwarmBosssDamagePartShowsItsHitsAtTheHitPoint) {
  struct DamageState : IHitState {
    int GetHitState(int) override { return 0; }
  } state;
  const SDamageParam param{};
  CDamageHaine2 record;
  record.Init(&param, nullptr, nullptr, &owner, 0);
  // Binds the hit state and the mark in one call, after Init and before the first Damage.
  record.SetComHitMark(&state, &mark);
  status.attackClass = 3;
  record.Damage(&status, &attacker, &hit);
  const std::vector<Made> made = Effects();
  const std::vector<Mark> marks = Marks();
  // The same four marks as the common record makes for this hit, with every link None.
  EXPECT_EQ(marks, (std::vector<Mark>{{3, 18, Link::None}, {3, 28, Link::None}, {3, 303, Link::None},
                                      {3, kTurned, Link::None}}))
      << Show(marks);
  for (const Made& m : made) {
    SCOPED_TRACE(m.no);
    // These marks have no parent, so their matrices can be compared with the hit directly, without
    // a change of frame.
    EXPECT_NEAR(m.matrix.m[3][0], hit.x, 1e-3f);
    EXPECT_NEAR(m.matrix.m[3][1], hit.y, 1e-3f);
    EXPECT_NEAR(m.matrix.m[3][2], hit.z, 1e-3f);
  }
  EXPECT_EQ(record.mpHitMark, &mark) << "the binding stays";
}

}  // namespace
