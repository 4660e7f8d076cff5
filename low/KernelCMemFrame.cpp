#include "low/KernelCMemFrame.h"

#include "low/KernelAssert.h"
#include "low/KernelCMemMgr.h"
#include "low/KernelFence.h"
#include "low/KernelPoison.h"

namespace {
constexpr const char* kSource = "low/KernelCMemFrame";
}

CMemFrame::~CMemFrame() {
  // Still the innermost frame: reported, and left open.
  if (manager_ != nullptr && level_ == manager_->depth) {
    KernelAssert(false, "false", kSource, 47);
  }
}

bool CMemFrame::Open(CMemMgr* manager) {
  if (!KernelAssert(manager != nullptr, "false", kSource, __LINE__)) return false;
  if (!KernelAssert(manager_ == nullptr, "false", kSource, __LINE__)) return false;
  manager_ = manager;
  savedTop_ = manager->current;
  ++manager->depth;
  level_ = manager->depth;
  ++manager->mRefCnt;
  return true;
}

void* CMemFrame::Alloc(int size) {
  if (!KernelAssert(manager_ != nullptr, "false", kSource, __LINE__)) return nullptr;
  if (!KernelAssert(level_ == manager_->depth, "false", kSource, __LINE__)) return nullptr;
  // A negative size would move the pointer back over live allocations.
  if (!KernelAssert(size >= 0, "false", kSource, __LINE__)) return nullptr;
  CMemMgr& mgr = *manager_;
  const uintptr_t want = static_cast<uintptr_t>(size);
  if (!KernelAssert(mgr.current <= mgr.end && want <= mgr.end - mgr.current, "false", kSource,
                    __LINE__)) {
    return nullptr;
  }
  const uintptr_t result = mgr.current;
  const uintptr_t mask = (uintptr_t{1} << mgr.alignShift) - 1;
  // The room test used the unrounded size; the step is rounded to the alignment.
  mgr.current += (want + mask) & ~mask;
  uint8_t* memory = mgr.pTop + (result - reinterpret_cast<uintptr_t>(mgr.pTop));
  KernelUnpoison(memory, static_cast<size_t>(want));
  return memory;
}

bool CMemFrame::Close() {
  if (manager_ == nullptr) return false;
  if (!KernelAssert(level_ == manager_->depth, "false", kSource, __LINE__)) return false;
  --manager_->mRefCnt;
  --manager_->depth;
  // Everything the frame handed out is given back.
  if (savedTop_ < manager_->current) {
    KernelFence();  // no work beside the frame still reads it
    KernelPoison(reinterpret_cast<const void*>(savedTop_), manager_->current - savedTop_);
  }
  manager_->current = savedTop_;
  manager_ = nullptr;
  savedTop_ = 0;
  level_ = 0;
  return true;
}
