#include "tests/game/player/PlayerFixture.h"

#include <array>
#include <utility>

namespace fake {

namespace {

TestWeapon gWeapons[32];
int gNextWeapon = 0;

// The class is a template argument because a table entry is a plain function pointer and cannot
// carry it.
template <int Class>
CPlayerWeapon* MakeWeapon(CPlayer* player, int id) {
  WeaponClassesScope::Created().emplace_back(Class, id);
  // The 33rd weapon reuses slot 0, so older pointers then alias it.
  TestWeapon* weapon = &gWeapons[gNextWeapon++ % 32];
  weapon->mWeaponId = static_cast<int8_t>(id);
  weapon->mpPlayer = player;
  return weapon;
}

template <int... Classes>
constexpr std::array<PlayerWeaponCreate, sizeof...(Classes)> Makers(std::integer_sequence<int, Classes...>) {
  return {MakeWeapon<Classes>...};
}

constexpr auto kMakers = Makers(std::make_integer_sequence<int, PLWP_CLASS_NUM>{});

}  // namespace

std::vector<std::pair<int, int>>& WeaponClassesScope::Created() {
  static std::vector<std::pair<int, int>> created;
  return created;
}

WeaponClassesScope::WeaponClassesScope() {
  Created().clear();
  for (int i = 0; i < PLWP_CLASS_NUM; ++i) {
    before_[i] = gPlayerWeaponCreate[i];
    gPlayerWeaponCreate[i] = kMakers[static_cast<size_t>(i)];
  }
}

WeaponClassesScope::~WeaponClassesScope() {
  for (int i = 0; i < PLWP_CLASS_NUM; ++i) gPlayerWeaponCreate[i] = before_[i];
}

}  // namespace fake
