#pragma once
// The cutscene programs that program clips call: a numbered table of operations, each taking the
// clip's 16-byte parameter block and the running cutscene and giving whether it started.
//
// Parameter block (little-endian): +0 value A, +4 value B, +8 value C (the low 16 bits of each
// word are read), +12 f32 duration in frames.
#include <cstdint>

class CDemo;

constexpr int DEMO_PROG_NUM = 7;
constexpr uint32_t DEMO_PROG_ARG_BYTES = 16;

using DemoProgFunc = bool (*)(const uint8_t* arg, CDemo* demo);

// 0 and 1 succeed doing nothing; 2 to 6 attach an after-image or a shadow to a model bone, or set
// the cutscene's lights. The table is writable so that a test can put its own entries in.
extern DemoProgFunc DemoProgTbl[DEMO_PROG_NUM];

bool DemoProgNop(const uint8_t* arg, CDemo* demo);
bool DemoProgAfterImage(const uint8_t* arg, CDemo* demo);
bool DemoProgShadowBone(const uint8_t* arg, CDemo* demo);
bool DemoProgShadow(const uint8_t* arg, CDemo* demo);
bool DemoProgLight1(const uint8_t* arg, CDemo* demo);
bool DemoProgLight2(const uint8_t* arg, CDemo* demo);
