/*
 * Keeps the doubly linked work lists and runs the frame's passes over them. Move settles the
 * rates, then takes the lists in ascending order, giving each its pre-move pass before its move
 * pass; PostMove is a separate sweep. These passes go through Walk, whose open cursors Unlink
 * repairs, so callbacks may create or kill works mid-pass. MoveList also advances life states:
 * created to running, kill requested to dead, dead to destroyed.
 */
#include "high/work/CWorkMove.h"

#include "high/work/CWorkRate.h"
#include "high/work/CWorkRef.h"
#include "low/KernelAssert.h"
#include "low/KernelProbe.h"
#include "low/KernelStep.h"

constinit CWorkMove gWorkMove;

namespace {

inline bool ValidList(int list) {
  return KernelAssert(list >= 0 && list < WORK_LIST_NUM, "list < WORK_LIST_NUM", "high/CWorkMove",
                      0);
}

}  // namespace

bool CWorkMove::Init() {
  KernelStep("CWorkMove::Init");
  bool empty = true;
  for (int i = 0; i < WORK_LIST_NUM; ++i) empty = empty && mpHead[i] == nullptr;
  if (!KernelAssert(empty, "false", "high/CWorkMove", 81)) return false;

  mView.Init(0);
  mView.InitFlat();
  const FVECTOR eye{0.0f, 0.0f, 100.0f, 1.0f};
  const FVECTOR target{0.0f, 0.0f, 0.0f, 1.0f};
  const FVECTOR up{0.0f, 1.0f, 0.0f, 1.0f};
  FMATRIX camera;
  Vu0LookAtRoll(&camera, &eye, &target, &up, 0.0f);
  mView.SetViewMatrix(&camera);

  for (int i = 0; i < WORK_LIST_NUM; ++i) {
    mpHead[i] = nullptr;
    mpTail[i] = nullptr;
  }
  mPause[0] = mPause[1] = 0;
  return true;
}

bool CWorkMove::Link(int list, CWork* work) {
  if (!KernelAssert(work != nullptr, "pWork != NULL", "high/CWorkMove", 596)) return false;
  // An index of -1 means the work is in no list. The links sit inside the work, so linking it
  // twice would break the first list.
  if (!KernelAssert(work->mListIndex == -1, "pWork->ListNo == -1", "high/CWorkMove", 603)) {
    return false;
  }
  if (!ValidList(list)) return false;
  work->mpPrev = mpTail[list];
  work->mpNext = nullptr;
  if (mpTail[list] != nullptr) {
    mpTail[list]->mpNext = work;
  } else {
    mpHead[list] = work;
  }
  mpTail[list] = work;
  work->mListIndex = list;
  CWorkRef::NoteLinked(work);
  return true;
}

bool CWorkMove::Unlink(CWork* work) {
  if (!KernelAssert(work != nullptr, "pWork != NULL", "high/CWorkMove", 809)) return false;
  const int list = work->mListIndex;
  if (!KernelAssert(list >= 0 && list < WORK_LIST_NUM, "pWork->ListNo != -1", "high/CWorkMove",
                    816)) {
    return false;
  }
  if (work->mpPrev != nullptr) {
    work->mpPrev->mpNext = work->mpNext;
  } else {
    mpHead[list] = work->mpNext;
  }
  if (work->mpNext != nullptr) {
    work->mpNext->mpPrev = work->mpPrev;
  } else {
    mpTail[list] = work->mpPrev;
  }
  // GetNext has already stepped past the work it returned, so a caller may unlink that one; only
  // the work due next needs the iterator moved.
  if (mpIterator == work) mpIterator = work->mpNext;
  // If A of the list A, B, C unlinks itself while visited, its cursor goes to B, flagged so that
  // Walk does not read A's link afterwards. Should B go in the same visit, the cursor matches B
  // and moves on to C.
  for (Cursor* cursor = mpCursors; cursor != nullptr; cursor = cursor->outer) {
    if (cursor->work == work) {
      cursor->work = work->mpNext;
      cursor->advanced = true;
    }
  }
  work->mpPrev = nullptr;
  work->mpNext = nullptr;
  work->mListIndex = -1;
  CWorkRef::NoteUnlinked(work);
  return true;
}

void CWorkMove::Move() {
  gWorkRate.Update();
  float* rate = gWorkRate.mRate;
  const float player = rate[3], enemy = rate[4];
  // Has to follow Update, which writes rates 5 and 6 itself: with player 0.5 and enemy 1.0 they
  // become 1.0 and 0.5.
  rate[5] = player > enemy ? player : enemy;
  rate[6] = player < enemy ? player : enemy;
  for (int list = 0; list < WORK_LIST_NUM; ++list) {
    PreMoveList(list);
    MoveList(list);
  }
}

void CWorkMove::MoveList(int list) {
  if (!ValidList(list) || IsPaused(list)) return;
  const KernelProbeScope probe(KERNEL_PROBE_WORK_LIST + list, mpHead[list] != nullptr);
  // Works in lists 5 and 8 also follow rate 3, those in 6 and 9 rate 4; a default mask of 0x87
  // becomes 0x8F or 0x97.
  const uint32_t sideBit = (list == 5 || list == 8) ? 0x08u : (list == 6 || list == 9) ? 0x10u : 0u;
  Walk(list, [sideBit](CWork* work) {
    work->mRateMask |= sideBit;
    // RequestDraw demands a clear request, so each pass resets it before Move. A paused list is
    // not reset here, and its standing requests keep its works drawn.
    work->mDrawRequest = 0;
    switch (work->mLifeState) {
      case WORK_STATE_DEAD:
        work->Kill();
        break;
      case WORK_STATE_IDLE:
        break;
      case WORK_STATE_CREATED:
        work->mLifeState = WORK_STATE_RUNNING;
        [[fallthrough]];
      case WORK_STATE_RUNNING:
        work->PreMove();
        work->Move();
        break;
      // The work stays linked while dead, and the next MoveList of its list destroys it. A pause
      // on the list holds both steps back.
      case WORK_STATE_KILL_REQUESTED:
        work->mLifeState = WORK_STATE_DEAD;
        break;
      default:
        KernelAssert(false, "false", "high/CWorkMove", 254);
        break;
    }
  });
}

void CWorkMove::PreMoveList(int list) {
  if (!ValidList(list)) return;
  const KernelProbeScope probe(KERNEL_PROBE_WORK_LIST + list, mpHead[list] != nullptr);
  Walk(list, [](CWork* work) {
    const int32_t state = work->mLifeState;
    if (state == WORK_STATE_CREATED || state == WORK_STATE_RUNNING) {
      work->PreMove();
    } else if (state < WORK_STATE_IDLE || state > WORK_STATE_DEAD) {
      KernelAssert(false, "false", "high/CWorkMove", 291);
    }
  });
}

void CWorkMove::PostMove() {
  for (int list = 0; list < WORK_LIST_NUM; ++list) PostMoveList(list);
}

void CWorkMove::PostMoveList(int list) {
  if (!ValidList(list) || IsPaused(list)) return;
  const KernelProbeScope probe(KERNEL_PROBE_WORK_LIST + list, mpHead[list] != nullptr);
  Walk(list, [](CWork* work) {
    const int32_t state = work->mLifeState;
    // A work created after its list's move pass is still in the created state here and gets no
    // PostMove until it has moved once.
    if (state == WORK_STATE_RUNNING) {
      work->PostMove();
    } else if (state < WORK_STATE_IDLE || state > WORK_STATE_DEAD) {
      KernelAssert(false, "false", "high/CWorkMove", 354);
    }
  });
}

void CWorkMove::KillList(int list) {
  if (!ValidList(list)) return;
  Walk(list, [](CWork* work) { work->RequestKill(); });
}

void CWorkMove::KillAll() {
  for (int list = 0; list < WORK_LIST_DOOR; ++list) KillList(list);
}

bool CWorkMove::IsEmpty(int list) const {
  if (!ValidList(list)) return true;
  return mpHead[list] == nullptr;
}

bool CWorkMove::IsAllEmpty() const {
  for (int list = 0; list < WORK_LIST_DOOR; ++list) {
    if (mpHead[list] != nullptr) return false;
  }
  return true;
}

void CWorkMove::SetPause(int list, bool clearDrawRequests) {
  if (!ValidList(list)) return;
  // List 37 is bit 5 of word 1: 37 >> 5 is 1 and 37 & 31 is 5.
  mPause[list >> 5] |= 1u << (list & 31);
  if (clearDrawRequests) ClearDrawRequest(list);
}

void CWorkMove::ClearPause(int list) {
  if (!ValidList(list)) return;
  mPause[list >> 5] &= ~(1u << (list & 31));
}

void CWorkMove::ClearPauseAll() { mPause[0] = mPause[1] = 0; }

bool CWorkMove::IsPaused(int list) const {
  if (list < 0 || list >= WORK_LIST_NUM) return false;
  return (mPause[list >> 5] >> (list & 31)) & 1u;
}

void CWorkMove::ClearDrawRequest(int list) {
  if (!ValidList(list)) return;
  for (CWork* work = mpHead[list]; work != nullptr; work = work->mpNext) work->mDrawRequest = 0;
}

void CWorkMove::BeginList(int list) {
  // One iterator serves the whole object, so a BeginList inside another BeginList loop makes the
  // outer loop lose its place.
  mpIterator = ValidList(list) ? mpHead[list] : nullptr;
}

CWork* CWorkMove::GetNext() {
  CWork* work = mpIterator;
  if (work != nullptr) mpIterator = work->mpNext;
  return work;
}

CWork* CWorkMove::GetHead(int list) const { return ValidList(list) ? mpHead[list] : nullptr; }

CWork* CWorkMove::GetTail(int list) const { return ValidList(list) ? mpTail[list] : nullptr; }
