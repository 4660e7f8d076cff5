#pragma once
// The interface every player object is known by outside the player framework.

class IPlayer {
 public:
  virtual ~IPlayer() = default;
};
