#pragma once
// A split-off player made by the player factory with the flags the first character's set-up gives
// his double (split flag 1, player number 1), of the fake character class, for a test whose code
// under test only asks whether a player is the split one. He lives in the game's heaps (laid out
// when no earlier test left them) and goes with the object.
#include "game/player/CPlayer.h"
#include "rigs/FakePlayer.h"
#include "rigs/GameHeaps.h"

namespace test {

class SplitPlayer {
 public:
  SplitPlayer() : player_(rigs::EnsureGameHeaps() ? CPlayer::Create(0, 1, 1) : nullptr) {}
  ~SplitPlayer() {
    if (player_ != nullptr) player_->Kill();
  }
  SplitPlayer(const SplitPlayer&) = delete;
  SplitPlayer& operator=(const SplitPlayer&) = delete;

  // Null when the game's heaps could not hold him.
  CPlayer* get() const { return player_; }

 private:
  rigs::FakePlayerClassScope class_{0};
  CPlayer* player_;
};

// A second player of a character type's own class, made by the player factory as the first
// character's set-up makes his double (type 0) or his partner (type 1): split flag 1, player number
// 1. He lives in the game's heaps and goes with the object.
class SecondPlayer {
 public:
  explicit SecondPlayer(int type) : player_(rigs::EnsureGameHeaps() ? CPlayer::Create(type, 1, 1) : nullptr) {}
  ~SecondPlayer() {
    if (player_ != nullptr) player_->Kill();
  }
  SecondPlayer(const SecondPlayer&) = delete;
  SecondPlayer& operator=(const SecondPlayer&) = delete;

  // Null when the game's heaps could not hold him.
  CPlayer* get() const { return player_; }

 private:
  CPlayer* player_;
};

}  // namespace test
