#pragma once
// Waiting in real time for what another process, thread or device does by itself. A wait ends as
// soon as its event comes, so its bound costs nothing on a quiet machine; it is wide (two minutes)
// because on a loaded one (a parallel build, a CI machine with two busy cores) a start that takes
// a second alone can take many: the game's boot to its start menu, 3 s alone under the
// sanitizers, took a minute at a load of 30 on 8 cores.
#include <chrono>
#include <thread>

namespace test {

inline constexpr std::chrono::seconds kPatience{120};

// Polls `done` every `poll` until it holds (true), or until `patience` of real time has passed
// (false, after a last look).
template <typename Done>
bool WaitUntil(Done done, std::chrono::milliseconds poll = std::chrono::milliseconds(10),
               std::chrono::steady_clock::duration patience = kPatience) {
  const auto deadline = std::chrono::steady_clock::now() + patience;
  while (!done()) {
    if (std::chrono::steady_clock::now() >= deadline) return done();
    std::this_thread::sleep_for(poll);
  }
  return true;
}

}  // namespace test
