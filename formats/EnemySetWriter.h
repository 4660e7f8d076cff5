#pragma once
// Enemy-set blocks: numbered sets, each a command script per difficulty. A command is
// its code and parameter words; its word count n is the number of words unless told otherwise
// (a wrong n writes a damaged command).
#include <array>
#include <cstdint>
#include <initializer_list>
#include <vector>

namespace formats {

struct EnemySetCommand {
  uint8_t code = 0;
  std::vector<int32_t> words;
  int n = -1;  // the header's word count; -1: words.size ()
};

using EnemySetScript = std::vector<EnemySetCommand>;

inline EnemySetCommand SetCmd(uint8_t code, std::initializer_list<int32_t> words = {}) { return {code, words, -1}; }
// Code 1: spawns the enemy at once.
inline EnemySetCommand SetSpawn(int id, int x, int y, int z, int yaw = 0, int appear = 0) {
  return SetCmd(1, {id, x, y, z, yaw, appear, 0, 0, 0, 0});
}
// Code 9, kind 0: until at most count enemies live, then time frames more.
inline EnemySetCommand SetWaitCount(int count, int time) { return SetCmd(9, {0, count, time}); }
inline EnemySetCommand SetWaitTime(int time) { return SetCmd(9, {1, time}); }
inline EnemySetCommand SetEnd() { return SetCmd(0); }

class EnemySetWriter {
 public:
  // A set running the same script at every difficulty; answers its number.
  int Add(const EnemySetScript& script) { return Add(std::array<EnemySetScript, 5>{script, script, script, script, script}); }
  int Add(const std::array<EnemySetScript, 5>& perDifficulty) {
    sets_.push_back(perDifficulty);
    return static_cast<int>(sets_.size()) - 1;
  }

  // Header, set table, then the scripts in set and difficulty order.
  std::vector<uint8_t> Build() const {
    std::vector<uint8_t> out(12, 0);
    Put16(&out, 6, static_cast<uint16_t>(sets_.size()));
    Put32(&out, 8, 12);
    out.resize(12 + 20 * sets_.size(), 0);
    for (size_t s = 0; s < sets_.size(); ++s) {
      for (size_t d = 0; d < 5; ++d) {
        Put32(&out, 12 + 20 * s + 4 * d, static_cast<uint32_t>(out.size()));
        for (const EnemySetCommand& c : sets_[s][d]) {
          out.push_back(c.code);
          out.push_back(static_cast<uint8_t>(c.n < 0 ? c.words.size() : static_cast<size_t>(c.n)));
          out.push_back(0);
          out.push_back(0);
          for (int32_t w : c.words) {
            out.resize(out.size() + 4);
            Put32(&out, out.size() - 4, static_cast<uint32_t>(w));
          }
        }
      }
    }
    return out;
  }

 private:
  static void Put16(std::vector<uint8_t>* out, size_t at, uint16_t v) {
    (*out)[at] = static_cast<uint8_t>(v);
    (*out)[at + 1] = static_cast<uint8_t>(v >> 8);
  }
  static void Put32(std::vector<uint8_t>* out, size_t at, uint32_t v) {
    for (int i = 0; i < 4; ++i) (*out)[at + i] = static_cast<uint8_t>(v >> (8 * i));
  }

  std::vector<std::array<EnemySetScript, 5>> sets_;
};

}  // namespace formats
