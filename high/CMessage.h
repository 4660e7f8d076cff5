#pragma once
// The message display.

class CMessage {
 public:
  static void SetSpeedUp(int flag);
};
