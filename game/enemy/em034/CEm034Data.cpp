// The gunner boss's constant data: bone runs, weapon placements, the arena, the per-level counts,
// the action and update rows, attack statuses, damage and AI blocks, hit marks.
#include "game/enemy/em034/CEm034.h"

#include <cmath>

namespace {

// One attack-status entry of the boss: the first word is the bytes 2, 0, 1, 0; words 1 to 15 as
// given (word 6 the player reaction, word 8 the spark direction, word 15 the last four bytes).
constexpr SAttackStatus Attack(float damage, float critical, float gauge1, float angle, float gauge2,
                               uint8_t reaction, float gaugeValue, int32_t spark, uint8_t guardKind) {
  // The entries share everything written here as a constant, and only the arguments differ between
  // them. A change to a constant such as hitType or hitStop therefore alters all of the boss's
  // attacks.
  SAttackStatus s{};
  s.enemyReaction = 2;
  s.attackClass = 0;
  s.hitType = 1;
  s.damage = damage;
  s.critical = critical;
  s.gauge1Damage = gauge1;
  s.launchAngle = angle;
  s.gauge2Damage = gauge2;
  s.playerReaction = reaction;
  s.gaugeValue = gaugeValue;
  s.sparkDirection = spark;
  s.stylePoints = 200.0f;
  s.styleTime = 120.0f;
  s.hitStop = 5.0f;
  s.nonLethal = 0;
  s.hitSound = 0;
  s.launchSpeed = 30.0f;
  s.hitYaw = 1;
  s.element = 0;
  s.guardKind = guardKind;
  return s;
}

using Row = SEm034ActionRow;

// A row playing (group, action - base) on the caller's layers.
constexpr Row Given(int group, int base, int air, int v1, int v2, int v3, int v4, uint8_t hand, uint8_t inHand,
                    uint8_t weapon0 = EM034_W0_NONE) {
  // The -1 in the number field tells ChangeActionOn to work the number out as action minus base.
  // Fields are narrowed to int8_t, so arguments must lie between -128 and 127; that is why the
  // base is stored and not a larger action number.
  return Row{static_cast<int8_t>(group), -1, static_cast<int8_t>(base), EM034_LAYERS_GIVEN, -1, -1,
             static_cast<int8_t>(air), {static_cast<int8_t>(v1), static_cast<int8_t>(v2), static_cast<int8_t>(v3),
                                        static_cast<int8_t>(v4)},
             hand, inHand, weapon0, 0, 1};
}

constexpr Row Numbered(int group, int number, int air, int v1, int v2, int v3, int v4, uint8_t hand, uint8_t inHand,
                       uint8_t weapon0 = EM034_W0_NONE) {
  // Base 0 is only a filler here, since a number of 0 or more takes precedence over it in
  // ChangeActionOn.
  Row r = Given(group, 0, air, v1, v2, v3, v4, hand, inHand, weapon0);
  r.number = static_cast<int8_t>(number);
  return r;
}

constexpr Row Fixed(int lowerGroup, int lowerNumber) {
  // The upper body still plays group 3 with action - 46, while the lower body holds one fixed
  // entry. Action 63 plays 17 above and, through Fixed(3, 16), 16 below, so the aim can change
  // without changing the legs.
  Row r = Given(3, 46, 0, 0, 0, 2, 2, 1, 1u << 1);
  r.layers = EM034_LAYERS_FIXED;
  r.lowerGroup = static_cast<int8_t>(lowerGroup);
  r.lowerNumber = static_cast<int8_t>(lowerNumber);
  return r;
}

constexpr std::array<Row, EM034_ACT_NONE + 1> BuildActionRows() {
  // Value-initialised rows have valid 0, which is what makes ChangeActionOn refuse a number that
  // is not set below.
  std::array<Row, EM034_ACT_NONE + 1> rows{};
  const auto set = [&rows](int from, int to, const Row& row) {
    for (int a = from; a <= to; ++a) rows[static_cast<size_t>(a)] = row;
  };
  constexpr uint8_t keep = EM034_HAND_KEEP;
  // The four values after the airborne flag are mValue. The closing pair 2, 2 lets DamagePart
  // dodge both hit types; the airborne set on the next line has zeros there and takes the hits.
  for (int a : {0, 1, 2, 3, 8, 9, 10, 11}) set(a, a, Given(0, 0, 0, 0, 0, 2, 2, keep, 0));
  for (int a : {4, 5, 6, 12, 13, 14}) set(a, a, Given(0, 0, 1, 0, 0, 0, 0, keep, 0));
  // All of these count from base 15 in group 1, so action 26, used by ThinkDeath, plays number 11.
  for (int a : {15, 16, 17, 18, 19, 20, 22, 24, 25, 26, 35, 40, 41}) set(a, a, Given(1, 15, 0, 3, 2, 2, 2, keep, 0));
  set(38, 39, Given(1, 15, 1, 3, 3, 2, 2, keep, 0));
  set(42, 45, Given(2, 42, 0, 0, 0, 0, 0, keep, 0));
  set(46, 46, Given(3, 46, 0, 0, 0, 2, 2, 1, 1u << 1));
  set(48, 54, Given(3, 46, 0, 0, 0, 2, 2, 1, 1u << 1));
  set(55, 61, Fixed(0, 1));
  set(62, 68, Fixed(3, 16));
  set(69, 75, Fixed(3, 23));
  set(76, 82, Fixed(3, 30));
  set(83, 89, Given(4, 83, 0, 0, 0, 0, 0, 1, 1u << 0));
  for (int a : {94, 97}) set(a, a, Given(4, 83, 0, 0, 0, 0, 0, 1, 1u << 0));
  set(90, 93, Given(4, 83, 0, 0, 0, 0, 0, 1, 0, EM034_W0_FREE));
  set(100, 115, Given(4, 83, 0, 0, 0, 0, 0, 1, 0, EM034_W0_FREE));
  // Airborne counterparts of 94 and 97: the flag is 1, and the numbers follow on as 12 and 15.
  for (int a : {95, 98}) set(a, a, Given(4, 83, 1, 0, 0, 0, 0, 1, 1u << 0));
  // Weapons 0 and 4 are both in hand. The sound timer is reset so that the first machine gun sound
  // waits its full 4 units after the action begins.
  for (int a : {96, 99}) {
    Row r = Given(4, 83, 1, 0, 0, 0, 0, 0, (1u << 0) | (1u << 4));
    r.resetMgSound = 1;
    set(a, a, r);
  }
  set(123, 123, Numbered(4, 40, 0, 3, 2, 0, 0, 1, 0, EM034_W0_FREE));
  set(124, 125, Given(4, 83, 0, 3, 2, 0, 0, 1, 0, EM034_W0_HAND_FREE));
  set(126, 126, Numbered(4, 43, 1, 3, 3, 2, 2, keep, 0));
  set(127, 127, Numbered(4, 44, 1, 3, 3, 2, 2, keep, (1u << 1) | (1u << 2)));
  // These play numbers 45 and 47 with no weapon drawn, leaving the gun hand as it was.
  for (int a : {128, 130}) set(a, a, Given(4, 83, 0, 3, 2, 2, 2, keep, 0));
  set(129, 129, Numbered(4, 46, 0, 3, 3, 2, 2, 1, 1u << 3));
  {
    // Starts with all weapons holstered: weapon 4 is drawn later, when key 1 of the upper table
    // reaches 1 in UpdateAction. Its gun hand is 0, and the sound timer starts from zero.
    Row r = Numbered(4, 50, 0, 0, 0, 0, 0, 0, 0);
    r.resetMgSound = 1;
    set(133, 133, r);
  }
  set(143, 143, Numbered(4, 60, 0, 0, 0, 0, 0, keep, 0));
  // The idle row must be valid to pass the check in ChangeActionOn, and its group of -1 ends the
  // change right after the action number is stored.
  Row none{};
  none.group = -1;
  none.airborne = -1;
  none.gunHand = keep;
  none.valid = 1;
  set(EM034_ACT_NONE, EM034_ACT_NONE, none);
  return rows;
}

constexpr std::array<SEm034UpdateRow, EM034_ACT_NONE + 1> BuildUpdateRows() {
  std::array<SEm034UpdateRow, EM034_ACT_NONE + 1> rows{};
  // The marker has to be written explicitly, because UpdateAction refuses only kind 255 and a row
  // left at zero would be accepted.
  for (auto& r : rows) r = SEm034UpdateRow{255, 0, 0, 0};  // 255: no row
  const auto set = [&rows](int from, int to, uint8_t kind, uint8_t aiming, uint8_t root, uint8_t weapon = 0) {
    for (int a = from; a <= to; ++a) rows[static_cast<size_t>(a)] = SEm034UpdateRow{kind, aiming, root, weapon};
  };
  // Plain actions: they move with the animation, watch no keys and end with the lower body's
  // table. Their aiming flag is 0, so a shot at the boss is not answered with a bullet.
  for (int a : {0, 1, 2, 4, 5, 6, 8, 9, 10, 11, 13, 15, 16, 17, 18, 19, 20, 22, 24, 25, 26, 35, 38, 39, 40, 41, 44,
                45, 46, 48, 49, 50, 51, 55, 62, 69, 76, 124, 125, 126, 128, 130}) {
    set(a, a, EM034_UPD_ROOT, 0, 1);
  }
  // Like the rows above but without root motion, so the animation does not shift the boss.
  for (int a : {14, 95, 98}) set(a, a, EM034_UPD_STILL, 0, 0);
  set(3, 3, EM034_UPD_HALF_TURN, 0, 1);
  set(12, 12, EM034_UPD_JUMP_DOWN, 0, 1);
  set(7, 7, EM034_UPD_ENDLESS, 0, 0);
  set(123, 123, EM034_UPD_STAGGER, 0, 1);
  set(42, 42, EM034_UPD_RELOAD, 0, 1, 1);
  set(43, 43, EM034_UPD_RELOAD, 0, 1, 4);
  // Each start covers the level, upward and downward versions that ChangeAimed chooses between, so
  // 52 to 54 behave alike. Aiming is 1 during the shot, which permits the bullet clash in
  // DamagePart.
  for (int first : {52, 59, 66, 73, 80}) set(first, first + 2, EM034_UPD_HAND_SHOT, 1, 1);
  // The aiming poses, also in threes: 56 level, 57 up, 58 down. They open the clash as well but
  // fire nothing themselves.
  for (int first : {56, 63, 70, 77}) set(first, first + 2, EM034_UPD_AIM, 1, 1);
  set(83, 85, EM034_UPD_MISSILES, 0, 1);
  // Singles that share the missile key with 83 to 85. Actions 92 and 93, next to them, instead
  // bring weapon 0 back to hand on their key.
  for (int a : {90, 91, 94}) set(a, a, EM034_UPD_MISSILES, 0, 1);
  set(100, 115, EM034_UPD_MISSILES, 0, 1);
  set(86, 88, EM034_UPD_LARGE_SHOT, 0, 1);
  // Weapon 0 begins in hand here and is holstered by a key, after which its own table takes over
  // its bones.
  for (int a : {89, 97}) set(a, a, EM034_UPD_W0_AWAY, 0, 1);
  set(92, 93, EM034_UPD_W0_HAND, 0, 1);
  // No root motion: during these the machine gun fires on table keys and the animation does not
  // move the boss.
  for (int a : {96, 99}) set(a, a, EM034_UPD_MG_WIRE, 0, 0);
  set(127, 127, EM034_UPD_DUAL, 1, 1);
  set(129, 129, EM034_UPD_LAUNCHER, 0, 1);
  set(133, 133, EM034_UPD_BURST, 0, 1);
  set(143, 143, EM034_UPD_GRENADES, 0, 1);
  set(EM034_ACT_NONE, EM034_ACT_NONE, EM034_UPD_NONE, 0, 0);
  return rows;
}

// One choice stands behind all six rows and all three sets, so a lookup gives this same pair
// whichever row or set is taken.
constexpr SComChoice kChoice[] = {{28, 100.0f}};
constexpr SComRow kRows[6] = {kChoice, kChoice, kChoice, kChoice, kChoice, kChoice};
constexpr SComRowSet kRowSets[3] = {kRows, kRows, kRows};
constexpr float kDistBand[] = {350.0f, 0.0f};
// The first three bounds repeat the thresholds written out in Em034LevelFor. The two are not
// linked, so a change to one must be made in the other to keep them in step.
constexpr float kLevelBand[] = {300.0f, 500.0f, 800.0f, 1200.0f, 0.0f};
// One limit per level. Dodge adds 1 to the entry, so raising a limit also raises the desire a
// dodge leaves behind.
constexpr float kAttackLimit[] = {100.0f, 100.0f, 100.0f, 100.0f};
constexpr SComCone kCones[] = {{1500.0f, 30.0f, 1.0f}, {300.0f, 180.0f, 2.0f}, {0.0f, 0.0f, 0.0f}};

}  // namespace

// Body 0..22 (joint 19 is the launcher's holster), hair 23..31, weapon 0 32..34 (its three bones
// are read by number), weapon 1 35, weapon 2 36, weapon 3 37..40, weapon 4 41.
const SEm034BoneRun kEm034BoneRun[EM034_MODELS] = {
    {0, 23, 20}, {23, 9, 1}, {32, 3, 3}, {35, 1, 1}, {36, 1, 1}, {37, 4, 1}, {41, 1, 1},
};

// The index is the weapon number and also the bit in a row's inHand mask, so the order must not
// change. Each entry gives the holstered placement first and the one in hand second, as
// translation, rotation in radians and joint. Weapons 0 and 1 go to joint 9, the others to 13.
const SEm034Weapon kEm034Weapon[EM034_WEAPONS] = {
    {20, {{-2.0f, -20.0f, -17.0f}, {-1.5708f, 0.0f, 1.0821f}, 3}, {{-8.4f, -1.0f, -1.3f}, {0.0f, 0.0f, 3.14159f}, 9}},
    {21,
     {{-1.0f, -4.0f, 13.0f}, {1.8675f, 0.04887f, 2.40855f}, 14},
     {{-7.5f, -0.6f, -0.8f}, {0.0f, 0.0f, 0.0f}, 9}},
    {22, {{-9.2f, -13.0f, -9.1f}, {0.0f, 0.0f, 1.65806f}, 16}, {{7.7f, -0.8f, 0.5f}, {0.0f, 0.0f, 3.14159f}, 13}},
    {23, {{10.0f, -15.0f, -2.5f}, {0.0f, 0.0f, -1.65806f}, 19}, {{7.2f, -1.2f, 2.7f}, {0.0f, -0.17453f, 0.0f}, 13}},
    {24,
     {{17.0f, -5.0f, -16.0f}, {-1.22173f, -0.23562f, 0.62832f}, 14},
     {{7.2f, -0.8f, -0.4f}, {0.0f, 0.0f, 3.14159f}, 13}},
};

// Sixteen x, z points on a circle of radius about 1274 around kEm034Centre, 22.5 degrees apart:
// index 0 lies towards -z (2400 - 1126 = 1274), 4 towards -x, 8 towards +z and 12 towards +x.
const SEm034Point kEm034OuterRing[EM034_CHECK_POINT_NUM] = {
    {2500, 1126}, {2014, 1226}, {1599, 1499}, {1326, 1914}, {1226, 2400}, {1326, 2886}, {1599, 3301}, {2014, 3574},
    {2500, 3674}, {2986, 3574}, {3401, 3301}, {3674, 2886}, {3774, 2400}, {3674, 1914}, {3401, 1499}, {2986, 1226},
};
// The same bearings at radius about 677, so an index means the same direction on both rings and
// can be carried from one to the other.
const SEm034Point kEm034InnerRing[EM034_CHECK_POINT_NUM] = {
    {2500, 1723}, {2242, 1777}, {2022, 1922}, {1877, 2142}, {1823, 2400}, {1877, 2658}, {2022, 2878}, {2242, 3023},
    {2500, 3077}, {2758, 3023}, {2978, 2878}, {3123, 2658}, {3177, 2400}, {3123, 2142}, {2978, 1922}, {2758, 1777},
};
// Five points 72 degrees apart, about 953 from the centre, which puts them between the two rings.
const SEm034Point kEm034Shelf[EM034_BOOKSHELF_NUM] = {
    {1940, 1629}, {1594, 2694}, {2500, 3353}, {3406, 2694}, {3060, 1629},
};
const FVECTOR kEm034Centre{2500.0f, 101.0f, 2400.0f, 1.0f};

const int32_t kEm034MissileVolleys[EM034_LEVELS] = {2, 2, 1, 1};
const int32_t kEm034GrenadeThrows[EM034_LEVELS] = {3, 2, 2, 1};
// FireMissiles indexes this with mLevel and no check, so the level must stay within 0 to 3, the
// range Em034LevelFor returns. The same holds for the grenade counts below in ThrowGrenades.
const int32_t kEm034MissilesPerKey[EM034_LEVELS] = {2, 3, 5, 6};
const int32_t kEm034GrenadesPerKey[EM034_LEVELS] = {1, 2, 3, 6};

// The table runs from 0 to EM034_ACT_NONE inclusive, so an action that passes the range check can
// index it directly. It must keep the same length as the update table, because both are read with
// the same action number.
const std::array<SEm034ActionRow, EM034_ACT_NONE + 1> kEm034ActionRow = BuildActionRows();
const std::array<SEm034UpdateRow, EM034_ACT_NONE + 1> kEm034UpdateRow = BuildUpdateRows();

// Arguments run damage, critical, first gauge, launch angle, second gauge, player reaction, gauge
// value, spark, guard kind. In the first five the gauge value is half the damage, as in 80 and 40;
// the last three give none.
const SAttackStatus kEm034AttackStatus[EM034_ATTACK_STATUS] = {
    Attack(80, 10, 0, 0, 20, 0, 40, 8, 0),       Attack(500, 10, 100, 0, 100, 0, 250, 8, 0),
    Attack(1500, 30, 200, 0, 200, 5, 750, 8, 1), Attack(1000, 30, 200, 0, 200, 5, 500, 8, 1),
    Attack(500, 30, 200, 0, 200, 5, 250, 8, 0),  Attack(30, 10, 0, 0, 20, 0, 0, 8, 255),
    Attack(500, 30, 200, 0, 200, 5, 0, 8, 255),  Attack(50, 30, 200, 0, 200, 5, 0, 8, 255),
};

// Hits of mode 1 take a fifth of their damage; the seventh attack class 4 percent.
const SEnemyDamageParam kEm034DamageParam{
    SDamageParam{SDamageRates{{100, 100, 100, 100, 100, 100, 100, 4}, {100, 20}}, {0, 0}, SDamageRates{}},
    SDamageCalcParam{EM034_VITALITY, 60.0f, 60.0f}, EM034_STYLE_REWARD};

const SComPowerUp kEm034PowerUp{100.0f, 300.0f, {}, 0.0f};
const SComParam kEm034ComParam{kRowSets, kRowSets, kRowSets, kDistBand, kLevelBand, kAttackLimit, kCones,
                               &kEm034PowerUp};

const SHitMarkEffect kEm034HitMarks[10] = {
    {3, 0, 502}, {3, 0, 28}, {3, 0, 501}, {3, 0, 4}, {3, 0, 502},
    {3, 0, 28},  {3, 0, 502}, {3, 0, 28}, {3, 0, 501}, {3, 0, 28},
};

// A bound belongs to the level above it: 299 gives 0, 300 gives 1 and 800 gives 3. The result
// serves as an index into the four-entry level tables, so a further level needs a new entry in
// each of them.
int Em034LevelFor(float difficulty) {
  if (difficulty < 300.0f) return 0;
  if (difficulty < 500.0f) return 1;
  if (difficulty < 800.0f) return 2;
  return 3;
}

int Em034PhaseFor(float hp, float hpMax) {
  // A maximum of zero counts as an empty bar and gives phase 2 instead of dividing by zero. With a
  // maximum of 1000, 700 is phase 0, 500 phase 1 and 200 phase 2.
  const float share = hpMax > 0.0f ? hp / hpMax : 0.0f;
  if (share >= 0.66f) return 0;
  if (share >= 0.33f) return 1;
  return 2;
}

int Em034NextCheckPoint(int index, int direction) {
  // Direction 1 counts down and other values count up, both wrapping round the ring: 0 goes to 15
  // one way, and 15 goes to 0 the other.
  if (direction == 1) return index <= 0 ? EM034_CHECK_POINT_NUM - 1 : index - 1;
  return index >= EM034_CHECK_POINT_NUM - 1 ? 0 : index + 1;
}

bool Em034SideOfCentre(const FVECTOR& player, const FVECTOR& boss) {
  const FVECTOR& c = kEm034Centre;
  // The sign of a cross product in the x, z plane tells on which side of the line from the centre
  // to the player the boss stands; height plays no part. With the player 1000 towards +z and the
  // boss 1000 towards +x the value is 1000000, so true; swapped, it is negative. Zero, as when
  // both are in line with the centre, counts as true.
  return (player.z - c.z) * (boss.x - c.x) - (player.x - c.x) * (boss.z - c.z) >= 0.0f;
}

bool Em034RiderFor(int charType, int look) {
  // The look numbers mean different things per character type: 4 passes for both, 5 and 7 only for
  // type 0, 1 and 3 only for type 3. Other types are refused whatever their look.
  if (charType == 0) return look == 4 || look == 5 || look == 7;
  if (charType == 3) return look == 1 || look == 3 || look == 4;
  return false;
}
