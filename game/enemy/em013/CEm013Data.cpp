// The archer's read-only tables.
#include "game/enemy/em013/CEm013.h"

namespace {

// Only the second gauge is a parameter. Everything else is shared, so a value changed here changes
// in all nine blocks, whatever the level and mode.
constexpr SEm013DamageBlock MakeBlock(float gauge2) {
  return SEm013DamageBlock{{100.0f, 100.0f, 100.0f, 100.0f, 100.0f, 100.0f, 100.0f, 50.0f},
                           {150.0f, 100.0f},
                           {0, 0, 0, 0},
                           600.0f,
                           110.0f,
                           gauge2,
                           {0.0f, 1.0f, 1.0f},
                           98.0f,
                           {0.0f, 0.0f, 0.0f}};
}

using F = uint32_t;
// On its own this bit keeps a state on the ground but gives the think no freedom: no turning and
// no new action. Down A, get-up B, land and the entrance use it so.
constexpr F S = EM013_SF_GROUNDED;

}  // namespace

// Level index 2 (every third block) keeps a larger second gauge.
const SEm013DamageBlock kEm013DamageBlocks[9] = {MakeBlock(60.0f), MakeBlock(60.0f), MakeBlock(80.0f),
                                                 MakeBlock(60.0f), MakeBlock(60.0f), MakeBlock(80.0f),
                                                 MakeBlock(60.0f), MakeBlock(60.0f), MakeBlock(80.0f)};

// Indexed by state number. 0x1f sets all five bits (stand, arm shoot, turn); the dodges' 0x0b is
// grounded, turnable and choose (1 + 2 + 8); the light hits' 0x09 drops turnable. A 0 entry allows
// nothing.
const uint32_t kEm013StateFlags[DEF_SET_STATE_NUM] = {
    0x00, 0x1f, 0x1f, 0x02, 0x0b, 0x0b, 0x0b, 0x1b, 0x09, 0x09,  // 0-9
    0x00, 0x00, 0x00, 0x00, 0x00, 0x00, S,    0x00, 0x00, S,     // 10-19
    0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00,  // 20-29
    0x00, 0x00, 0x00, S,    0x1f, 0x00, 0x00, 0x00, 0x00, 0x00,  // 30-39
    0x00, S,    0x00, 0x00, 0x00, 0x00, 0x0b, 0x0b, 0x0f, 0x09,  // 40-49
    0x00, S,                                                     // 50-51
};

// The half angles are 120, 90 and 30 degrees. At work speed 1 a full turn of 65536 takes 256
// frames at speed 256 and about 85 at 768.
const SEm013Level kEm013Levels[3] = {
    {9000.0f, 1000.0f, 300.0f, 0.5f, 0x5555, 0, 300.0f, 400.0f, 256, 0.0f, 1.0f},
    {9000.0f, 900.0f, 400.0f, 50.0f, 0x4000, 1, 300.0f, 350.0f, 512, 50.0f, 1.2f},
    {9000.0f, 800.0f, 500.0f, 90.0f, 0x1555, 1, 200.0f, 250.0f, 768, 95.0f, 1.4f},
};

// Two rows per level, mHighAim 0 first. Level 2 with mHighAim 1 reads row 1 + 2 x 2 = 5, the
// shortest reloads.
const SEm013Reload kEm013Reload[6] = {
    {{230.0f, 200.0f, 250.0f}, 200.0f}, {{80.0f, 100.0f, 120.0f}, 100.0f},
    {{160.0f, 150.0f, 180.0f}, 200.0f}, {{50.0f, 70.0f, 80.0f}, 70.0f},
    {{100.0f, 120.0f, 140.0f}, 100.0f}, {{35.0f, 50.0f, 45.0f}, 50.0f},
};

// Each row adds up to 100, so a weight reads as a percentage: row 3 (level 1, mHighAim 1) gives
// state 7 three times in four.
const float kEm013ShotWeights[6][2] = {{80.0f, 20.0f}, {60.0f, 40.0f}, {70.0f, 30.0f},
                                       {25.0f, 75.0f}, {20.0f, 80.0f}, {20.0f, 80.0f}};

namespace {

// {bone, group, linked} triples, ended by 255.
constexpr uint8_t kScatterBones[] = {
    1,  0,  1, 2,  0,  1, 3,  1,  0, 4,  2,  0, 5,  3,  1, 6,  3,  1, 12, 3,  1, 7,  4,  0, 8,  5,  1, 9,  5,  1,
    10, 5,  1, 11, 5,  1, 13, 6,  0, 14, 7,  1, 15, 7,  1, 16, 8,  1, 17, 8,  1, 23, 8,  1, 18, 9,  0, 19, 10, 1,
    20, 10, 1, 21, 10, 1, 22, 10, 1, 24, 11, 0, 25, 12, 1, 26, 12, 1, 27, 13, 1, 28, 13, 1, 34, 13, 1, 29, 14, 0,
    30, 15, 1, 31, 15, 1, 32, 15, 1, 33, 15, 1, 35, 16, 0, 36, 17, 1, 37, 17, 1, 38, 18, 0, 39, 19, 0, 40, 20, 0,
    41, 21, 0, SPREAD_BONE_END};

}  // namespace

// All five sets point at the same bone table, so an edited triple changes every scatter.
const SSpreadParam kEm013Scatter[5] = {
    {20.0f, 35.0f, -2.5f, 0.99f, -1.0f, 0.9f, 0.4f, 4.0f, 1, kScatterBones},   // A
    {0.0f, 5.0f, -0.5f, 0.99f, -1.0f, 0.9f, 0.4f, 10.0f, 0, kScatterBones},    // B
    {35.0f, 40.0f, -1.5f, 0.99f, -1.0f, 0.9f, 0.6f, 11.0f, 1, kScatterBones},  // C
    {30.0f, 35.0f, -2.0f, 0.99f, -1.0f, 0.95f, 0.4f, 0.0f, 1, kScatterBones},  // D
    {35.0f, 40.0f, -1.5f, 0.9f, -1.0f, 0.9f, 0.6f, 11.0f, 1, kScatterBones},   // E
};

const float kEm013ArrowSpread[6] = {250.0f, 200.0f, 150.0f, -150.0f, -200.0f, -250.0f};
