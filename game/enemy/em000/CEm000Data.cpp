// The constant data of the simple enemies: attack-status tables, damage parameters, motion index
// tables and the rows that tell the four classes apart.
#include <array>

#include "game/enemy/em000/CEm000.h"
#include "game/enemy/EmAttackStatus.h"
#include "game/enemy/em000/CEm004.h"

namespace {

// Passes its sixteen words on in their order; the tables below are positional, so a value moved by
// one place lands in another field.
constexpr SAttackStatus Status(uint32_t w0, float w1, float w2, float w3, float w4, float w5, uint32_t w6, float w7,
                               int32_t w8, float w9, float w10, float w11, uint32_t w12, uint32_t w13, float w14,
                               uint32_t w15) {
  return EmStatus(w0, w1, w2, w3, w4, w5, w6, w7, w8, w9, w10, w11, w12, w13, w14, w15);
}

// A filler row, 0xFF in the first word and zeros after it. Fillers hold the gaps so that an attack
// keeps its row number, which the shells pass to SetAttackStatus.
constexpr SAttackStatus Unused() { return Status(0xFF, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0); }
constexpr SAttackStatus kAreaBlow = Status(0, 0, 0, 30, 0, 60, 0, 0, 8, 0, 0, 0, 0, 4, 30, 0xFF0000);
// Differs from kAreaBlow in two words: w6 is 2 instead of 0 and w13 is 0 instead of 4. Whichever
// of the two a table takes, it stands in the last row, 8.
constexpr SAttackStatus kAreaBlow2 = Status(0, 0, 0, 30, 0, 60, 2, 0, 8, 0, 0, 0, 0, 0, 30, 0xFF0000);

constexpr SAttackStatus kStatus000[EM_SIMPLE_STATUS_ROWS] = {
    Status(0, 700, 0, 20, 0, 60, 0, 350, 1, 0, 0, 1, 0, 2, 30, 1),
    Status(0, 800, 0, 40, 0, 90, 0, 400, 6, 0, 0, 3, 0, 2, 30, 0),
    Status(0, 500, 0, 20, 0, 60, 1, 250, 1, 0, 0, 0, 0, 0, 30, 0xFF0001),
    Unused(), Unused(), Unused(), Unused(), Unused(), kAreaBlow};

}  // namespace

// Stands outside the unnamed namespace because CEm000Shl00 reads it too. That shell selects row 6,
// so the 800 row must stay there.
const SAttackStatus kEm001AttackStatus[EM_SIMPLE_STATUS_ROWS] = {
    Unused(), Unused(), Unused(), Unused(), Unused(), Unused(),
    Status(0x10000, 800, 0, 60, 0, 600, 0, 400, 8, 200, 120, 5, 0, 0, 30, 0x10000), Unused(), kAreaBlow};

namespace {

constexpr SAttackStatus kStatus002[EM_SIMPLE_STATUS_ROWS] = {
    Unused(), Unused(), Unused(),
    Status(0, 800, 0, 20, 0, 60, 0, 400, 6, 0, 0, 0, 0, 0, 30, 0),
    Status(0, 700, 0, 60, 0, 60, 2, 350, 0, 0, 0, 0, 0, 0, 30, 0xFF0001),
    Status(0, 300, 0, 40, 0, 60, 1, 150, 8, 0, 0, 0, 0, 0, 30, 0xFF0001),
    Unused(), Unused(), kAreaBlow};

constexpr SAttackStatus kStatus003[EM_SIMPLE_STATUS_ROWS] = {
    Status(0, 700, 0, 20, 0, 60, 0, 350, 1, 0, 0, 0, 0, 0, 30, 1),
    Unused(), Unused(), Unused(), Unused(), Unused(), Unused(), Unused(), kAreaBlow2};

}  // namespace

// Shared by CEm004 and CEm000Shl01; the shell selects row 7, which fixes that row's place.
const SAttackStatus kEm004AttackStatus[EM_SIMPLE_STATUS_ROWS] = {
    Unused(), Unused(), Unused(), Unused(), Unused(), Unused(), Unused(),
    Status(0x10000, 1500, 0, 1000, 0, 1000, 3, 750, 8, 0, 0, 0, 0, 0, 30, 0x40A00), kAreaBlow2};

namespace {

// Fills in what the simple classes share; the filter of four zeros ignores no hit type. The style
// argument lands in word 17, behind the constants of words 14 to 16.
constexpr SEmDamageWords Damage(float typeRate0, float typeRate1, float hp, float g1, float g2, float style) {
  return SEmDamageWords{{{100, 100, 100, 100, 100, 100, 100, 25}, {typeRate0, typeRate1}},
                        {0, 0, 0, 0},
                        {hp, g1, g2},
                        0, 1, 1, style, 0, 0, 0};
}

constexpr SEmDamageWords kDamage000 = Damage(100, 100, 250, 30, 30, 42);
constexpr SEmDamageWords kDamage001 = Damage(100, 100, 700, 60, 20, 112);
constexpr SEmDamageWords kDamage001Override = Damage(100, 100, 50, 60, 20, 112);
constexpr SEmDamageWords kDamage002 = Damage(100, 100, 750, 60, 60, 140);
constexpr SEmDamageWords kDamage003 = Damage(100, 100, 1200, 60, 60, 168);

// Value initialisation leaves the bank bytes 0, so the loop sets just the table byte: index 5
// becomes the pair {0, 5} at bytes 10 and 11.
constexpr std::array<uint8_t, 2 * EM_SIMPLE_MOTION_A> MotionA() {
  std::array<uint8_t, 2 * EM_SIMPLE_MOTION_A> t{};
  for (int i = 0; i < EM_SIMPLE_MOTION_A; ++i) t[2 * i + 1] = static_cast<uint8_t>(i);
  return t;
}
constexpr std::array<uint8_t, 2 * EM_SIMPLE_MOTION_A> kMotionA = MotionA();
// Unlike in kMotionA, the index is not the table number: index 8 holds {0, 24} at bytes 16 and 17,
// and indices 1 and 2 both give table 17. Inserting a pair renumbers those that follow.
constexpr uint8_t kMotionB[2 * EM_SIMPLE_MOTION_B] = {
    0, 16, 0, 17, 0, 17, 0, 18, 0, 19, 0, 20, 0, 21, 0, 22, 0, 24, 0, 25, 0, 26, 0, 27, 0, 28, 0, 29,
    0, 30, 0, 41, 0, 58, 0, 59, 0, 60, 0, 61, 0, 37, 0, 33, 0, 23, 0, 62, 0, 63, 0, 64, 0, 65};

constexpr SEmColour kNoColour{0, 0, 0, 0};
constexpr SEmColour kDeadA{0x22242B, 128, 0x546777, 110};
constexpr SEmColour kDeadB{0x637B8B, 110, 0x294051, 119};

// A part list of up to ten parts.
template <class... P>
constexpr SEmPartList Parts(P... parts) {
  // Starting from ten times -1 makes a list shorter than ten end itself, and an empty call gives
  // -1 throughout. A full list, such as the crushed parts 0 to 9 of the third row, holds no -1, so
  // its reader has to stop at ten too.
  SEmPartList list{{-1, -1, -1, -1, -1, -1, -1, -1, -1, -1}, 0};
  int i = 0;
  ((list.parts[i++] = static_cast<int8_t>(parts)), ...);
  (void)i;
  return list;
}
template <class... P>
constexpr SEmPartList PartsAndAttachments(P... parts) {
  SEmPartList list = Parts(parts...);
  list.attachments = 1;
  return list;
}

}  // namespace


// Names kDamage000 twice, so this class has the same parameters with or without a vitality
// override.
const SEmSimpleData kEm000Data{kStatus000, &kDamage000, &kDamage000, kMotionA.data(), kMotionB, &kComParamEm000};
const SEmSimpleData kEm001Data{kEm001AttackStatus, &kDamage001Override, &kDamage001, kMotionA.data(), kMotionB,
                               &kComParamEm001};
const SEmSimpleData kEm002Data{kStatus002, nullptr, &kDamage002, kMotionA.data(), kMotionB, &kComParamEm002};
const SEmSimpleData kEm003Data{kStatus003, nullptr, &kDamage003, kMotionA.data(), kMotionB, &kComParamEm003};

// The constructors pick rows by position, so the order is fixed. Each firstId starts a run of four
// ids: id 6 belongs to the second row, 6 - 4 gives variant 2, and variants 2 and 3 take the second
// equipment entry, 31.
const SEmSimpleRow kEmSimpleRow[4] = {
    {0, 0, 263, 1, {{3, 2, 14}, {-1, -1, 0}}, {26, 29}, 1, {kNoColour, {0, 90, 0, 0}}, kDeadB, 1.0f, 1.0f,
     {17, 18}, Parts(3, 4, 9, 10, 12, 13, 14, 16),
     {Parts(6, 16), Parts(1, 7, 11, 2, 8, 12), Parts(0, 9, 10, 17), Parts(3, 13), PartsAndAttachments(4, 14, 18),
      Parts(5, 15)},
     Parts(0, 1, 2, 3, 4, 5, 7, 8, 9), &kEm000Data},
    {1, 4, 278, 5, {{7, 6, 14}, {-1, -1, 0}}, {28, 31}, 1, {{0, 90, 0x00283C, 0}, {0x14000A, 157, 0x14786E, 0}},
     kDeadA, 1.2f, 1.0f, {18, 19}, Parts(3, 4, 9, 10, 13, 14, 16),
     {Parts(6, 16, 17), Parts(1, 7, 11, 2, 8, 12), Parts(0, 9, 10, 18), Parts(3, 13), PartsAndAttachments(4, 14, 19),
      Parts(5, 15)},
     Parts(0, 1, 2, 3, 4, 5, 6, 7, 8), &kEm001Data},
    {2, 8, 311, 8, {{10, 9, 8}, {12, 11, 12}}, {26, 29}, 2, {kNoColour, kNoColour}, kDeadA, 1.0f, 1.0f, {20, 21},
     Parts(4, 11, 19),
     {Parts(7, 8), PartsAndAttachments(1, 9, 17, 2, 10, 18), Parts(0, 11, 12, 13, 14, 15, 16, 20), Parts(3, 19),
      Parts(4, 21), Parts(5, 6)},
     Parts(0, 1, 2, 3, 4, 5, 6, 7, 8, 9), &kEm002Data},
    {3, 12, 311, 13, {{15, 14, 14}, {17, 16, 14}}, {27, 30}, 2,
     {{0x230014, 123, 0x00000A, 80}, {0x312A32, 60, 0xB4C396, 160}}, kDeadA, 1.2f, 1.2f, {16, 17},
     Parts(3, 11, 14, 15),
     {Parts(7, 10), Parts(1, 8, 12, 2, 9, 13), Parts(0, 11, 16), Parts(3, 14, 17), PartsAndAttachments(4, 15),
      Parts(5, 6)},
     Parts(0, 1, 2, 3, 4, 5, 6, 7, 8, 9), &kEm003Data},
};

namespace {
// Vitality 500 is the maximum that CEm004::FollowGround divides by, so changing it moves the
// points where the charge changes stage.
constexpr SEmDamageWords kDamage004{{{100, 100, 100, 100, 100, 100, 100, 25}, {0, 500}},
                                    {0, 0, 0, 0},
                                    {500, 100000, 100000},
                                    0, 1, 1, 70, 0, 0, 0};
const SEmSimpleData kEm004Data{kEm004AttackStatus, nullptr, &kDamage004, kMotionA.data(), kMotionB, &kComParamEm004};
}  // namespace

// Kept apart from kEmSimpleRow, whose position is the class kind 0 to 3. The set-up colours equal
// the literals in CEm004::Setup, so a change belongs in both places.
const SEmSimpleRow kEm004Row{4, 16, 262, 18, {{-1, -1, 0}, {-1, -1, 0}}, {34, 34}, 0,
                             {{0, 60, 0x8C0000, 0}, {0, 60, 0x8C0000, 0}}, kNoColour, 1.0f, 1.0f, {-1, -1},
                             Parts(), {Parts(), Parts(), Parts(), Parts(), Parts(), Parts()}, Parts(), &kEm004Data};
