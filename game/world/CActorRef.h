#pragma once
// A checked reference to an actor. Every actor a creator makes is a linked work: the reference
// keeps the actor with the checked reference of its work, so it answers null once that work has
// gone (or was asked to go) and never reads the actor to find out. An actor that was in no work
// list when it was taken is not from the work pools, so nothing frees it behind its holder: it is
// held as it is and read for its life state.
#include "high/work/CWorkRef.h"

class IActor;

class CActorRef {
 public:
  CActorRef() = default;
  CActorRef(IActor* actor);  // NOLINT: assigned from the callers that hand an actor over

  // The actor while its work is linked and not asked to end; null otherwise.
  IActor* Get() const;
  // The actor while its work is still linked, whatever its life state; null once it was unlinked.
  IActor* GetLinked() const;
  bool IsEmpty() const { return mpActor == nullptr; }
  void Clear() { *this = CActorRef(); }

 private:
  IActor* mpActor = nullptr;
  CWorkRef mWork;  // empty for an actor that was in no work list
};
