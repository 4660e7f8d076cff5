#pragma once
// The style-rank display of the head-up display: it shows the rank and points of a style counter.

class CStylishCount;

class CUIDStylishCombo {
 public:
  // The counter the display shows (the main player's, pointed at when it enters a room).
  void SetStylishCount(CStylishCount* count) { mpCount = count; }
  CStylishCount* GetStylishCount() const { return mpCount; }

 private:
  CStylishCount* mpCount = nullptr;
};
