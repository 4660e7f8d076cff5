#pragma once
// The sample installation: a small set of data files in the game's own formats, made by the
// project to show and test the engine. It holds none of the game's content.
#include <cstdint>
#include <string>

namespace sample {

// The pack file numbers the sample uses beyond the boot's own files.
constexpr int SAMPLE_TITLE_FILE = 2840;            // the title screen's layouts (logical number 900)
constexpr int SAMPLE_CONTINUE_FILE = 2842;         // the continue dialog's layouts (logical number 293)
constexpr int SAMPLE_CONTINUE_SMOKE_FILE = 2843;   // its smoke background (logical number 820)
constexpr int SAMPLE_HUD_FILE = 1495;              // the first character's head-up display (logical number 100)
// The first character's main package (files 0 to 5, one a costume), its figure's bones, and its
// motions in motion bank 0.
constexpr int SAMPLE_CHARACTER_FILE = 0;
constexpr int SAMPLE_CHARACTER_FILE_COUNT = 6;
constexpr int SAMPLE_FIGURE_BONES = 24;
enum : int {
  SAMPLE_MOTION_STAND = 0,
  SAMPLE_MOTION_WALK,
  SAMPLE_MOTION_RUN,
  SAMPLE_MOTION_JUMP,
  SAMPLE_MOTION_ATTACK,
  SAMPLE_MOTION_DAMAGE,
  SAMPLE_MOTION_COUNT
};
// The frame of the jump motion at which the take-off leaves the floor.
constexpr int16_t SAMPLE_TAKE_OFF_FRAME = 6;
// The character-table bank whose entries are the damage reactions.
constexpr int SAMPLE_DAMAGE_BANK = 1;
// What each of the character's blows pays the style counter when it lands: the points, and the
// frames for which the same blow, once the next attack has followed, pays nothing again.
constexpr float SAMPLE_BLOW_STYLE_POINTS = 200.0f;
constexpr float SAMPLE_BLOW_STYLE_TIME = 20.0f;

// The first room's enemy: one of the simplest kind, in the load group the five simple kinds share,
// whose package and sound files are that group's built-in files. Its set (number 0) starts as the
// room is entered; it spawns the enemy at its place in sight of the start, facing the player's
// start. It stands there until the player comes within SAMPLE_ENEMY_WAKE of it (its entrance
// waits for that), then closes in and swings its club; the way from the start to the door passes
// beyond that reach.
constexpr int SAMPLE_ENEMY_ID = 0;
constexpr int SAMPLE_ENEMY_GROUP_FILE = 117;
constexpr int SAMPLE_ENEMY_SOUND_FILE = 141;
constexpr int SAMPLE_ENEMY_SET = 0;
constexpr float SAMPLE_ENEMY_X = -150.0f;
constexpr float SAMPLE_ENEMY_Z = 100.0f;
constexpr float SAMPLE_ENEMY_WAKE = 400.0f;

// The mission a new game starts, and the last mission of the sample: mission 2 plays the same
// rooms again, so that the result's NEXT MISSION and the mission select's first offer after a
// clear lead into a mission. The missions after it have no script: choosing one comes back to the
// mission select.
constexpr int SAMPLE_LAST_MISSION = 2;
// The mission a new game starts, and its rooms. The first room starts the player at its start
// position, facing the door across the room (towards -z); every room's camera keeps the same
// bearing behind the player, so that up on the stick is always towards -z on the floor.
constexpr int SAMPLE_MISSION = 1;
constexpr int SAMPLE_FIRST_ROOM = 100;
constexpr float SAMPLE_START_X = 400.0f;
constexpr float SAMPLE_START_Z = 400.0f;
constexpr int SAMPLE_SECOND_ROOM = 101;
// The second room's start where the first room's door leads, and the shop's mark around it: the
// interact button (circle) pressed on the mark opens the customize shop.
constexpr float SAMPLE_SECOND_START_X = -300.0f;
constexpr float SAMPLE_SECOND_START_Z = 60.0f;
constexpr float SAMPLE_SHOP_HALF = 150.0f;
// The last room, behind the second room's door in its corner (a square box about x, z): entering
// it ends the mission.
constexpr int SAMPLE_LAST_ROOM = 102;
constexpr float SAMPLE_EXIT_DOOR_X = -800.0f;
constexpr float SAMPLE_EXIT_DOOR_Z = 800.0f;
constexpr float SAMPLE_EXIT_DOOR_HALF = 150.0f;
// The first room's items: three red orbs lying before the door, beyond the reach that draws them
// to the player at the start (two of size 3, worth 100 each, and one of size 4, worth 1000: enough
// for the shop's first item), and one pick-up.
constexpr int SAMPLE_ORB_COUNT = 3;
constexpr int SAMPLE_ORB_KINDS[SAMPLE_ORB_COUNT] = {3, 4, 3};
constexpr int SAMPLE_PICKUP_KIND = 8;
constexpr int SAMPLE_PICKUP_INDEX = 3;  // its entry in the room's item set

// Writes the installation into `folder` (created when missing): data/GData.pak,
// data2/filetable.txt, data2/gametables.txt, the marker data2/sample.txt, the logo movie logo.mpg, the opening movie opening.mpg and the music and
// speech streams under sound/. False with a one-line reason on failure.
bool WriteSampleInstall(const std::string& folder, std::string* error);

}  // namespace sample
