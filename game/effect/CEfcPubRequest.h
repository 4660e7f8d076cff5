#pragma once
// The request sets of the player's numbered effects (0..191): one bit per effect number, bit n % 32
// of word n / 32 (words 0 to 2 hold the numbers of the main player, 3 to 5 those of the split
// player). A bit of the stop set asks a running effect of that number to finish in its own way; a
// bit of the removal set makes it vanish at its next update, which clears the bit. The player code
// and the characters' attack handlers raise bits; a new effect clears both of its bits when it starts.
#include <cstdint>

constexpr int EFC_PUB_REQUEST_WORDS = 6;
constexpr int EFC_PUB_REQUEST_NUMBERS = EFC_PUB_REQUEST_WORDS * 32;

struct SEfcPubRequest {
  // A number outside 0..191 is reported and ignored (reads false).
  void Raise(int number);
  void Lower(int number);
  bool IsRaised(int number) const;
  // Whole masks into one word, as the attack handlers write them; a word outside 0..5 is reported.
  void RaiseMask(int word, uint32_t mask);
  void Clear();

  uint32_t mWords[EFC_PUB_REQUEST_WORDS] = {};
};

// Finish in your own way.
extern SEfcPubRequest gEfcPubStop;
// Vanish at the next update.
extern SEfcPubRequest gEfcPubRemoval;
