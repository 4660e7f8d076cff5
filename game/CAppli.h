#pragma once
// The application object.
#include <cstdint>

class CLightMgr;

class CAppli {
 public:
  void Init();
  // The per-frame step; begins with the middleware service.
  void Update();

  int32_t mPartState = 0;          // a boss's part state handed to the cutscene after it
  CLightMgr* mpLightMgr = nullptr;  // set by the game-main and cutscene scenes
};

extern CAppli gAppli;
