#pragma once
// Room fixtures for the game-main scene's tests: the room files written into a test installation,
// and the endings of the frames and rooms a test leaves behind.
#include <cstdint>
#include <utility>
#include <vector>

#include "formats/RoomFiles.h"

namespace rigs {
class TempInstall;
}  // namespace rigs

namespace test {

// Writes data/GData.pak: every room's files at their file numbers, the extra files at theirs, and
// empty entries elsewhere; a room without one of its packages has an unreadable entry there.
void WriteGamePack(const rigs::TempInstall& install, const std::vector<formats::RoomFiles>& rooms,
                   const std::vector<std::pair<int, std::vector<uint8_t>>>& files = {});

// The application's frame after the scene's update: the post-effect pass, the fade, then the
// vertical blank turns the buffers.
void EndAppliFrame();

// A room left before its own teardown still has its works and the effect system's heap in the
// game's memory: ends them as the teardown does, so that no later test frees that heap's frame
// over memory handed out again. Harmless when no room was left playing.
void EndRoomLeftPlaying();

// Ends the effect works a test's player or room made (its blob shadow, its transform effect):
// they live in the game heaps, which the next test starts afresh, so no work list may keep them.
void EndEffectWorks();

}  // namespace test
