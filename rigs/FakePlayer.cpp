/*
 * Lets tests swap a FakePlayer in for a character type by pointing that type's class entry at the
 * scope's own record.
 */
#include "rigs/FakePlayer.h"

#include <new>

namespace rigs {

namespace {

template <int Type>
CPlayer* Construct(void* memory) {
  return new (memory) FakePlayer(Type);
}

constexpr CPlayer* (*kConstruct[PL_TYPE_NUM])(void*) = {Construct<0>, Construct<1>, Construct<2>, Construct<3>};

CBone** OwnTable(CPlayer* player, int table) { return static_cast<FakePlayer*>(player)->mOwnBones[table]; }

}  // namespace

FakePlayerClassScope::FakePlayerClassScope(int type, int bones0, int bones1)
    : type_(type),
      before_(gPlayerClass[type]),
      class_{sizeof(FakePlayer), kConstruct[type], {bones0, bones1}, OwnTable} {
  gPlayerClass[type] = &class_;
}

// Scopes on one type must end in reverse order, since each puts back the pointer it found.
FakePlayerClassScope::~FakePlayerClassScope() { gPlayerClass[type_] = before_; }

}  // namespace rigs
