#pragma once
// The application object.

class CAppli {
 public:
  void Init();
  // The per-frame step; begins with the middleware service.
  void Update();
};

extern CAppli gAppli;
