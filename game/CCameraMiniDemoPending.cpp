#include "game/CCameraMiniDemo.h"

void CCameraMiniDemo::SetData(const void*, uint32_t) {}  // not built yet
void CCameraMiniDemo::Play(int) {}  // not built yet
void CCameraMiniDemo::PlayStill(int) {}  // not built yet
bool CCameraMiniDemo::IsFinished() const { return true; }  // not built yet
void CCameraMiniDemo::Update() {}  // not built yet
