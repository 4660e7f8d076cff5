#include "high/work/CWorkRef.h"

#include "high/work/CWork.h"
#include "high/work/CWorkMove.h"

CWorkRef CWorkRef::Of(const CWork* work) {
  CWorkRef ref;
  if (work == nullptr || work->GetListIndex() < 0 || work->GetSerial() == 0) return ref;
  ref.mWork = const_cast<CWork*>(work);
  ref.mList = work->GetListIndex();
  ref.mSerial = work->GetSerial();
  return ref;
}

CWork* CWorkRef::GetLinked() const {
  if (mWork == nullptr) return nullptr;
  for (CWork* work = gWorkMove.GetHead(mList); work != nullptr; work = work->GetNext()) {
    if (work == mWork) return work->GetSerial() == mSerial ? work : nullptr;
  }
  return nullptr;
}

CWork* CWorkRef::Get() const {
  CWork* work = GetLinked();
  return work != nullptr && !work->IsGone() ? work : nullptr;
}
