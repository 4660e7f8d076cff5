#include "game/world/CActorRef.h"

#include <gtest/gtest.h>

#include "high/work/CWorkMove.h"
#include "tests/support/EffectTakeOver.h"
#include "rigs/GameHeaps.h"
#include "rigs/TestActor.h"

namespace {

constexpr int kList = 10;

// A made actor is answered while it runs; asked to end it is answered only as linked; once its
// memory went nothing is answered, not even for the next actor made in that memory.
TEST(CActorRefTest, AnActorIsAnsweredOnlyWhileItsWorkLives) {
  ASSERT_TRUE(rigs::EnsureGameHeaps());
  const test::ReuseAtOnce reuse;
  rigs::TestActor* actor = CWork::Create<rigs::TestActor>(kList, 0);
  ASSERT_NE(actor, nullptr);
  gWorkMove.Move();
  const CActorRef ref(actor);
  IActor* asActor = actor;
  EXPECT_EQ(ref.Get(), asActor);
  EXPECT_EQ(ref.GetLinked(), asActor);

  actor->RequestKill();
  EXPECT_EQ(ref.Get(), nullptr) << "asked to end";
  EXPECT_EQ(ref.GetLinked(), asActor);
  gWorkMove.Move();
  gWorkMove.Move();
  EXPECT_EQ(ref.GetLinked(), nullptr) << "freed";

  rigs::TestActor* next = CWork::Create<rigs::TestActor>(kList, 0);
  ASSERT_NE(next, nullptr);
  gWorkMove.Move();
  EXPECT_EQ(static_cast<IActor*>(next), asActor) << "the next actor took the memory";
  EXPECT_EQ(ref.Get(), nullptr);
  EXPECT_EQ(ref.GetLinked(), nullptr);
  EXPECT_EQ(CActorRef(next).Get(), static_cast<IActor*>(next));
  next->RequestKill();
  gWorkMove.Move();
  gWorkMove.Move();
  EXPECT_TRUE(gWorkMove.IsEmpty(kList));
}

// An actor that was in no work list is held as it is; its life state still says whether it is
// gone. Null and an empty reference answer nothing.
TEST(CActorRefTest, AnActorOutsideTheWorkListsIsHeldAsItIs) {
  rigs::TestActor neverLinked;  // a work that never ran: gone
  rigs::TestActor created;
  ASSERT_TRUE(CWork::LinkCreated(&created, kList));
  gWorkMove.Unlink(&created);  // created, in no list
  const CActorRef gone(&neverLinked);
  const CActorRef held(&created);
  EXPECT_EQ(gone.Get(), nullptr);
  EXPECT_EQ(gone.GetLinked(), static_cast<IActor*>(&neverLinked));
  EXPECT_EQ(held.Get(), static_cast<IActor*>(&created));
  EXPECT_EQ(held.GetLinked(), static_cast<IActor*>(&created));
  for (const CActorRef& none : {CActorRef(), CActorRef(nullptr)}) {
    EXPECT_TRUE(none.IsEmpty());
    EXPECT_EQ(none.Get(), nullptr);
    EXPECT_EQ(none.GetLinked(), nullptr);
  }
}

}  // namespace
