#include "game/CSceneGameMain.h"

void CSceneGameMain::RequestDoor(int) {}  // not built yet
void CSceneGameMain::RequestCustomize(int) {}  // not built yet
void CSceneGameMain::RequestMessage() {}  // not built yet
void CSceneGameMain::SetPlayerStart(int) {}  // not built yet
void CSceneGameMain::BeginEvent(int) {}  // not built yet
void CSceneGameMain::SetEventPause(int) {}  // not built yet
void CSceneGameMain::EndEvent(uint8_t) {}  // not built yet
void CSceneGameMain::StartMiniDemo(int) {}  // not built yet
void CSceneGameMain::StartMiniDemoEx(int) {}  // not built yet
bool CSceneGameMain::IsMiniDemoEnd() { return true; }  // not built yet
void CSceneGameMain::HoldCamera() {}  // not built yet
void CSceneGameMain::ReleaseCamera() {}  // not built yet
void CSceneGameMain::SetLightEnable(int, uint8_t) {}  // not built yet
void CSceneGameMain::SetPlayerCamera(float, float, float, float) {}  // not built yet
void CSceneGameMain::SetPlayerCameraYaw(float) {}  // not built yet
int CSceneGameMain::SetEffectSet(int) { return -1; }  // not built yet
CEvent* CSceneGameMain::GetDoorEvent() { return nullptr; }  // not built yet
