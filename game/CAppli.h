#pragma once
// The application object.

class CLightMgr;

class CAppli {
 public:
  void Init();
  // The per-frame step; begins with the middleware service.
  void Update();

  CLightMgr* mpLightMgr = nullptr;         // set by the game-main and cutscene scenes
};

extern CAppli gAppli;
