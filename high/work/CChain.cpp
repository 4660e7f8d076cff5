#include "high/work/CChain.h"

#include "low/KernelAssert.h"

CChainNode::~CChainNode() = default;

CChain::~CChain() = default;

CChainNode* CChain::AddTail(CChainNode* node) {
  // Appending the node that already ends the chain changes nothing: it must not become its own
  // successor (a light's owner hands it over twice in a frame where it flashes).
  if (node == mpTail && mpTail != nullptr) return node;
  node->mpNext = nullptr;
  node->mpPrev = mpTail;
  if (mpTail != nullptr) {
    mpTail->mpNext = node;
  } else {
    mpHead = node;
  }
  mpTail = node;
  return node;
}

CChainNode* CChain::Remove(CChainNode* node) {
  // The node must be reachable from its neighbours (or be this chain's end) to be ours.
  const bool linkedBefore = node->mpPrev != nullptr ? node->mpPrev->mpNext == node : mpHead == node;
  const bool linkedAfter = node->mpNext != nullptr ? node->mpNext->mpPrev == node : mpTail == node;
  if (!KernelAssert(linkedBefore && linkedAfter, "node in chain", "high/CChain", 0)) return node;

  if (node->mpPrev != nullptr) {
    node->mpPrev->mpNext = node->mpNext;
  } else {
    mpHead = node->mpNext;
  }
  if (node->mpNext != nullptr) {
    node->mpNext->mpPrev = node->mpPrev;
  } else {
    mpTail = node->mpPrev;
  }
  node->mpPrev = nullptr;
  node->mpNext = nullptr;
  return node;
}

void CChain::RemoveAll() {
  CChainNode* node = mpHead;
  while (node != nullptr) {
    CChainNode* next = node->mpNext;
    node->mpPrev = nullptr;
    node->mpNext = nullptr;
    node = next;
  }
  mpHead = nullptr;
  mpTail = nullptr;
}
