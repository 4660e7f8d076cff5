#pragma once
// Players made by the player factory with the flags the first character's set-up gives his double
// (type 0) or his partner (type 1): split flag 1, player number 1. They live in the game's heaps
// (laid out when no earlier test left them) and go with their objects.
#include "game/player/CPlayer.h"
#include "high/work/CWorkRef.h"
#include "rigs/FakePlayer.h"
#include "rigs/GameHeaps.h"

namespace test {

// A second player of a character type's own class.
class SecondPlayer {
 public:
  explicit SecondPlayer(int type) : player_(rigs::EnsureGameHeaps() ? CPlayer::Create(type, 1, 1) : nullptr) {}
  ~SecondPlayer() {
    if (CPlayer* player = player_.GetLinked()) player->Kill();
  }
  SecondPlayer(const SecondPlayer&) = delete;
  SecondPlayer& operator=(const SecondPlayer&) = delete;

  // Null when the game's heaps could not hold him, or once a test has ended every work.
  CPlayer* get() const { return player_.GetLinked(); }

 private:
  TWorkRef<CPlayer> player_;
};

// A split-off player of the fake character class, for a test whose code under test only asks
// whether a player is the split one.
class SplitPlayer {
 public:
  // Null when the game's heaps could not hold him.
  CPlayer* get() const { return player_.get(); }

 private:
  rigs::FakePlayerClassScope class_{0};  // made before the player, restored after him
  SecondPlayer player_{0};
};

}  // namespace test
