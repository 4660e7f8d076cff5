/*
 * Pairs an actor with its work's reference; when that reference is empty, Get consults the actor's
 * own state while GetLinked returns it unconditionally.
 */
#include "game/world/CActorRef.h"

#include "game/world/CActor.h"

CActorRef::CActorRef(IActor* actor) : mpActor(actor), mWork(CWorkRef::Of(dynamic_cast<CWork*>(actor))) {}

IActor* CActorRef::Get() const {
  if (mWork.IsEmpty()) return ActorWorkGone(mpActor) ? nullptr : mpActor;
  return mWork.Get() != nullptr ? mpActor : nullptr;
}

IActor* CActorRef::GetLinked() const {
  if (mWork.IsEmpty()) return mpActor;
  return mWork.GetLinked() != nullptr ? mpActor : nullptr;
}
