#pragma once
// The intrusive doubly linked list. A node belongs to at most one chain; null links mean
// that it is not linked or sits at an end.

class CChainNode {
 public:
  CChainNode() = default;
  virtual ~CChainNode();

  CChainNode* GetPrev() const { return mpPrev; }
  CChainNode* GetNext() const { return mpNext; }

 private:
  friend class CChain;
  CChainNode* mpPrev = nullptr;
  CChainNode* mpNext = nullptr;
};

class CChain {
 public:
  CChain() = default;
  virtual ~CChain();

  CChainNode* AddTail(CChainNode* node);
  // Unlinks a node of this chain; a node that is not in it is reported and left alone.
  CChainNode* Remove(CChainNode* node);
  void RemoveAll();

  CChainNode* GetHead() const { return mpHead; }
  CChainNode* GetTail() const { return mpTail; }

 private:
  CChainNode* mpHead = nullptr;
  CChainNode* mpTail = nullptr;
};
