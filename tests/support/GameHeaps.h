#pragma once
// Sets up the game's memory (the program-lifetime frame and the three block heaps) once per
// process, for tests of code that allocates with MemAlloc.

namespace test {

bool EnsureGameHeaps();

}  // namespace test
