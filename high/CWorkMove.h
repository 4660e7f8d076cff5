#pragma once
// The 64 ordered work lists with their move and post-move passes.
#include <cstdint>

#include "high/CView.h"
#include "high/CWork.h"

constexpr int WORK_LIST_NUM = 64;
// Lists below this are drawn in the scene's 3D view, the others in the lists' 2D view.
constexpr int WORK_LIST_FLAT_FIRST = 44;
// The door work's list: spared by KillAll and ignored by IsAllEmpty.
constexpr int WORK_LIST_DOOR = 63;

class CWorkMove {
 public:
  constexpr CWorkMove() = default;

  // Needs every list empty; sets up the 2D view and clears heads, tails and pauses.
  bool Init();
  bool Link(int list, CWork* work);
  bool Unlink(CWork* work);

  // The full move pass: rates, then PreMoveList and MoveList for lists 0 to 63.
  void Move();
  void MoveList(int list);
  void PreMoveList(int list);
  void PostMove();
  void PostMoveList(int list);

  void KillList(int list);
  // Every list but the door's.
  void KillAll();
  bool IsEmpty(int list) const;
  bool IsAllEmpty() const;

  void SetPause(int list, bool clearDrawRequests);
  void ClearPause(int list);
  void ClearPauseAll();
  bool IsPaused(int list) const;
  void ClearDrawRequest(int list);

  // Iteration: GetNext returns the current work and advances, null at the end.
  void BeginList(int list);
  CWork* GetNext();

  CWork* GetHead(int list) const;
  CWork* GetTail(int list) const;
  CView* GetView() { return &mView; }

 private:
  CWork* mpHead[WORK_LIST_NUM] = {};
  CWork* mpTail[WORK_LIST_NUM] = {};
  CView mView;  // the 2D view of lists 44 to 63
  uint32_t mPause[2] = {0, 0};  // bit n pauses list n
  CWork* mpIterator = nullptr;
};

extern CWorkMove gWorkMove;
