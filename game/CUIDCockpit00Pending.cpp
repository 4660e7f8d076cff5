#include "game/CUIDCockpit00.h"

void CUIDCockpit00::SetTimer(bool, int, int, int) {}  // not built yet
void CUIDCockpit00::StartTimer() {}  // not built yet
void CUIDCockpit00::StopTimer() {}  // not built yet
void CUIDCockpit00::ResetTimer() {}  // not built yet
int CUIDCockpit00::GetTimer() { return 0; }  // not built yet
bool CUIDCockpit00::IsTimeUp() { return false; }  // not built yet
void CUIDCockpit00::SetCounter(int, int, int) {}  // not built yet
void CUIDCockpit00::HideCounter() {}  // not built yet
bool CUIDCockpit00::IsCounterDone() { return false; }  // not built yet
