#pragma once
// The screen break: the frozen last picture of a room shattered like glass (a work of list 63).

class CScrnBreak {
 public:
  // The work from the screen-break package (stay slot 2); null when it cannot be made.
  static CScrnBreak* Create(void* package);
};
