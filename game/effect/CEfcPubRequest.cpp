/*
 * Keeps one bit per effect number, with a range check ahead of each indexed access, so a bad
 * number changes nothing and reads as not raised.
 */
#include "game/effect/CEfcPubRequest.h"

#include "low/KernelAssert.h"

namespace {
constexpr const char* SOURCE = "game/CEfcPubRequest";

bool InRange(int number, int line) {
  return KernelAssert(number >= 0 && number < EFC_PUB_REQUEST_NUMBERS, "number < EFC_PUB_REQUEST_NUMBERS", SOURCE,
                      line);
}
}  // namespace

SEfcPubRequest gEfcPubStop;
SEfcPubRequest gEfcPubRemoval;

void SEfcPubRequest::Raise(int number) {
  // Number 86 is bit 22 of word 2: 86 >> 5 is 2 and 86 & 31 is 22.
  if (InRange(number, __LINE__)) mWords[number >> 5] |= 1u << (number & 31);
}

void SEfcPubRequest::Lower(int number) {
  if (InRange(number, __LINE__)) mWords[number >> 5] &= ~(1u << (number & 31));
}

bool SEfcPubRequest::IsRaised(int number) const {
  return InRange(number, __LINE__) && (mWords[number >> 5] & (1u << (number & 31))) != 0;
}

void SEfcPubRequest::RaiseMask(int word, uint32_t mask) {
  if (KernelAssert(word >= 0 && word < EFC_PUB_REQUEST_WORDS, "word < EFC_PUB_REQUEST_WORDS", SOURCE, __LINE__)) {
    mWords[word] |= mask;
  }
}

void SEfcPubRequest::Clear() {
  for (uint32_t& word : mWords) word = 0;
}
