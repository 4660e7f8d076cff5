#include "game/CCameraCtrl.h"

void CCameraCtrl::SetAreaData(const void*, uint32_t) {}  // not built yet
void CCameraCtrl::Start(uint8_t mode) { mDefaultShadowMode = mode; }  // not built yet
void CCameraCtrl::Update() {}  // not built yet
int CCameraCtrl::GetAreaShadowMode() const { return mDefaultShadowMode; }  // not built yet
