#pragma once
// The sample installation's sound banks: short generated tones in the game's sound-bank format.
// The system bank (bank 0, read at start-up) sounds the menus' cursor, cancel and decide; the
// title's menu bank (bank 7) the "new game" calls.
#include <cstdint>
#include <map>
#include <vector>

namespace sample {

// The title's menu bank: a package of its sequence table, bank header and samples.
constexpr int SAMPLE_MENU_BANK_FILE = 218;
// The entries each bank's table holds; every entry plays a tone of its own pitch.
constexpr int SAMPLE_SYSTEM_SOUNDS = 16;
constexpr int SAMPLE_MENU_SOUNDS = 6;
constexpr int SAMPLE_CHARACTER_SOUNDS = 16;
constexpr int SAMPLE_ENEMY_SOUNDS = 8;

// The system bank's three files by number (sequence table 169, header 170, samples 171): they
// take the place of the boot's one-tone bank.
std::map<int, std::vector<uint8_t>> SampleSystemBankFiles();
std::vector<uint8_t> SampleMenuBankFile();
// The characters' own bank (files 173 to 178), the bank of each weapon sound file (`weaponFile` 0
// to 29: files 179 to 208, the fifteen weapons, then their second variants), the styles' bank
// (files 209 to 217), packages of table, header and samples like the menu bank; the room enemy's
// bank; and the result's bank (file 219, in bank 7 while the result shows).
constexpr int SAMPLE_WEAPON_SOUND_FIRST = 179;
constexpr int SAMPLE_WEAPON_SOUND_FILES = 30;
constexpr int SAMPLE_STYLE_SOUND_FIRST = 209;
constexpr int SAMPLE_STYLE_SOUND_FILES = 9;
constexpr int SAMPLE_RESULT_BANK_FILE = 219;
std::vector<uint8_t> SampleCharacterBankFile();
std::vector<uint8_t> SampleWeaponBankFile(int weaponFile);
std::vector<uint8_t> SampleStyleBankFile();
std::vector<uint8_t> SampleEnemyBankFile();
std::vector<uint8_t> SampleResultBankFile();

}  // namespace sample
