#pragma once
// A checked hold on an effect work its maker keeps. An effect may end on its own (a one-shot
// life, its parent's end, a purge) and its blocks go to the next effect made; the holder asks
// through the reference, which answers null once the effect it saw is asked to end or freed, so
// it never moves, waits on or kills a stranger in the same memory.
#include "high/effect/CEffectBase.h"
#include "high/work/CWorkRef.h"

class CEffectRef {
 public:
  CEffectRef() = default;
  // Taken from the effect just made (null, or a work that is not linked, gives an empty hold).
  CEffectRef(CEffectBase* effect) : mRef(CWorkRef::Of(effect)) {}  // NOLINT: assigned from the creators

  // The effect while it runs (not asked to end); null otherwise.
  CEffectBase* Get() const { return static_cast<CEffectBase*>(mRef.Get()); }
  // The effect while it is still linked, even asked to end; null once it was unlinked.
  CEffectBase* GetLinked() const { return static_cast<CEffectBase*>(mRef.GetLinked()); }
  // Nothing was held, or the hold was let go (an effect that ended keeps the hold non-empty).
  bool IsEmpty() const { return mRef.IsEmpty(); }
  // No running effect, or the effect reports its end.
  bool IsOver() const {
    const CEffectBase* effect = Get();
    return effect == nullptr || effect->IsEnd();
  }
  void Clear() { mRef.Clear(); }
  // Lets go of an effect that has ended or was asked to end.
  void DropGone() {
    if (Get() == nullptr) Clear();
  }
  // Asks the running effect to end and lets it go.
  void Kill() {
    if (CEffectBase* effect = Get()) effect->RequestKill();
    Clear();
  }

 private:
  CWorkRef mRef;
};
