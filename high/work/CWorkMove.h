#pragma once
// The 64 ordered work lists with their move and post-move passes.
#include <cstdint>

#include "high/work/CView.h"
#include "high/work/CWork.h"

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
  friend class CWorkTrans;

  // Where a pass stands in a list. Unlink moves every open cursor off the work it takes out,
  // so a kill or a create from inside a work's callbacks never leaves a pass on a freed work.
  struct Cursor {
    CWork* work;     // the work being visited, or its successor once that work was unlinked
    bool advanced;   // the visited work was unlinked: `work` is already the next one
    Cursor* outer;   // the pass this one runs inside, or null
  };

  // Calls visit(work) for every work of the list in link order, reading each next link after
  // the call, so works linked behind the visited one are visited too.
  template <class Visit>
  void Walk(int list, Visit visit);

  CWork* mpHead[WORK_LIST_NUM] = {};
  CWork* mpTail[WORK_LIST_NUM] = {};
  CView mView;  // the 2D view of lists 44 to 63
  uint32_t mPause[2] = {0, 0};  // bit n pauses list n
  CWork* mpIterator = nullptr;
  Cursor* mpCursors = nullptr;  // the innermost open pass
};

extern CWorkMove gWorkMove;

template <class Visit>
void CWorkMove::Walk(int list, Visit visit) {
  Cursor cursor{mpHead[list], false, mpCursors};
  mpCursors = &cursor;
  while (cursor.work != nullptr) {
    CWork* work = cursor.work;
    cursor.advanced = false;
    // The works lie far apart and are usually out of the cache by their pass: the next one's
    // links and state (two lines from its start to its draw request) are asked for now, to
    // arrive while this one is visited.
    if (const CWork* next = work->mpNext) {
      __builtin_prefetch(next);
      __builtin_prefetch(&next->mDrawRequest);
    }
    visit(work);
    if (!cursor.advanced) cursor.work = work->mpNext;
  }
  mpCursors = cursor.outer;
}
