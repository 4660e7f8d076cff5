#pragma once
// A work for tests that records what the passes do to it, placed in storage owned by the
// test (so that no heap is needed) and linked as the create functions do.
#include <functional>
#include <new>
#include <string>
#include <vector>

#include "high/work/CView.h"
#include "high/work/CWork.h"
#include "high/work/CWorkMove.h"
#include "high/work/CWorkTrans.h"

struct WorkLog {
  std::vector<std::string> events;

  void Add(const std::string& name, const char* what) { events.push_back(name + ":" + what); }
  int Count(const std::string& event) const {
    int n = 0;
    for (const std::string& e : events) n += e == event;
    return n;
  }
};

class TestWork : public CWork {
 public:
  TestWork(WorkLog* log, std::string name) : mLog(log), mName(std::move(name)) {}
  ~TestWork() override {
    mLog->Add(mName, "destroyed");
    if (mAlive != nullptr) *mAlive = false;
  }

  void Move() override {
    mLog->Add(mName, "Move");
    if (mOnMove) mOnMove(this);
    if (mDrawEveryFrame) CWorkTrans::RequestDraw(this);
  }
  void OnExit() override {
    mLog->Add(mName, "OnExit");
    if (mOnExit) mOnExit(this);
  }
  void Draw() override {
    mLog->Add(mName, "Draw");
    mViewAtDraw = CView::GetCurrent();
  }
  void OnKillRequest() override { mLog->Add(mName, "OnKillRequest"); }
  void PreMove() override { mLog->Add(mName, "PreMove"); }
  void PostMove() override { mLog->Add(mName, "PostMove"); }

  WorkLog* mLog;
  std::string mName;
  std::function<void(TestWork*)> mOnMove;
  std::function<void(TestWork*)> mOnExit;
  bool mDrawEveryFrame = false;
  CView* mViewAtDraw = nullptr;
  bool* mAlive = nullptr;
};

// Room for a few test works. A new work takes the first slot whose work was destroyed, as a
// heap gives a freed block to the next allocation.
class TestWorkPool {
 public:
  TestWork* Create(WorkLog* log, const std::string& name, int list) {
    int index = 0;
    while (index < mUsed && mSlots[index].alive) ++index;
    if (index == mUsed) ++mUsed;
    Slot& slot = mSlots[index];
    TestWork* work = new (slot.bytes) TestWork(log, name);
    slot.alive = true;
    work->mAlive = &slot.alive;
    CWork::LinkCreated(work, list);
    return work;
  }

  // Works still alive at the end of a test are unlinked and destroyed.
  ~TestWorkPool() {
    for (int i = 0; i < mUsed; ++i) {
      if (!mSlots[i].alive) continue;
      TestWork* work = std::launder(reinterpret_cast<TestWork*>(mSlots[i].bytes));
      if (work->GetListIndex() != -1) gWorkMove.Unlink(work);
      work->~TestWork();
    }
  }

 private:
  struct Slot {
    alignas(TestWork) unsigned char bytes[sizeof(TestWork)];
    bool alive = false;
  };
  Slot mSlots[32];
  int mUsed = 0;
};
