#pragma once
// The sound engine's own MT19937 random generator.

void MseRandSeed(unsigned seed);
// The next 32-bit number; seeds with 4357 when nothing seeded it yet.
unsigned MseRand();
