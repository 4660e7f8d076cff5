#pragma once
// Damaged forms of a set block ("# SET n NAME key values ..." up to, not with, the closing "#"):
// cut after each word, each word left out, each number swapped for an odd value, and words
// swapped, doubled and thrown in at random. Fed to the set reader, none may crash it or make it
// read outside the text.
#include <gtest/gtest.h>

#include <cctype>
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <iterator>
#include <random>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

namespace test {

inline std::vector<std::string> BlockWords(const std::string& text) {
  std::istringstream in(text);
  std::vector<std::string> out;
  for (std::string w; in >> w;) out.push_back(w);
  return out;
}

inline std::string JoinBlockWords(const std::vector<std::string>& words) {
  std::string out;
  for (const std::string& w : words) out += w + " ";
  return out;
}

inline bool IsBlockNumber(const std::string& w) {
  return !w.empty() && (std::isdigit(static_cast<unsigned char>(w[0])) != 0 || w[0] == '-');
}

// Every damaged form of one block: cut after each word (with and without the end mark), each
// number swapped for an odd value, each word left out.
inline std::vector<std::string> DamagedBlocks(const std::string& block) {
  static const char* const kOdd[] = {"-1", "-2147483648", "2147483647", "99999999999", "1e38", "-1e38", "nan", "x"};
  const std::vector<std::string> words = BlockWords(block);
  std::vector<std::string> out;
  for (size_t cut = 0; cut <= words.size(); ++cut) {
    const std::vector<std::string> head(words.begin(), words.begin() + static_cast<std::ptrdiff_t>(cut));
    out.push_back(JoinBlockWords(head));
    out.push_back(JoinBlockWords(head) + "#");
  }
  for (size_t i = 2; i < words.size(); ++i) {
    std::vector<std::string> w = words;
    w.erase(w.begin() + static_cast<std::ptrdiff_t>(i));
    out.push_back(JoinBlockWords(w) + "#");
    if (!IsBlockNumber(words[i])) continue;
    for (const char* odd : kOdd) {
      w = words;
      w[i] = odd;
      out.push_back(JoinBlockWords(w) + "#");
    }
  }
  return out;
}

// `count` blocks with words from `pool` swapped in or thrown in at random (a seed fixed by the
// block's length): keys of other sets, end marks and odd numbers where the block expects
// something else.
inline std::vector<std::string> ShuffledBlocks(const std::string& block, int count,
                                               const std::vector<std::string>& pool) {
  const std::vector<std::string> words = BlockWords(block);
  std::mt19937 random(static_cast<uint32_t>(words.size()) * 7919u);
  std::vector<std::string> out;
  for (int n = 0; n < count; ++n) {
    std::vector<std::string> w = words;
    const int edits = 1 + static_cast<int>(random() % 4u);
    for (int e = 0; e < edits; ++e) {
      const size_t at = 3 + random() % (w.size() - 2);  // after "# SET n"
      const std::string& word = pool[random() % pool.size()];
      if (random() % 2u == 0 && at < w.size()) {
        w[at] = word;
      } else {
        w.insert(w.begin() + static_cast<std::ptrdiff_t>(std::min(at, w.size())), word);
      }
    }
    out.push_back(JoinBlockWords(w) + "#");
  }
  return out;
}

// What became of a damaged block once read: the sets the reader made, at most the one the block
// names (beside `others` read with it); a block that names a set ("# SET n NAME") and makes none
// was refused, and says so in a report.
inline void ExpectMadeOrRefused(const std::string& text, size_t made, size_t others, size_t reports) {
  EXPECT_LE(made, others + 1) << "one block makes one set at most";
  if (made == others && BlockWords(text).size() >= 4) {
    EXPECT_GT(reports, 0u) << "a refused block is reported";
  }
}

// Calls `read` with every damaged and shuffled form of the block, each under a trace naming the
// set and the text.
template <class Fn>
void ForEachDamagedBlock(const char* name, const std::string& block, int shuffled,
                         const std::vector<std::string>& pool, Fn read) {
  std::vector<std::string> texts = DamagedBlocks(block);
  for (std::string& text : ShuffledBlocks(block, shuffled, pool)) texts.push_back(std::move(text));
  for (const std::string& text : texts) {
    SCOPED_TRACE(std::string(name) + ": " + text);
    read(text);
  }
}

}  // namespace test
