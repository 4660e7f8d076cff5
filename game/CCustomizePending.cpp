#include "game/CCustomize.h"

void CCustomize::Start(int, uint8_t) {}  // not built yet
void CCustomize::Update() {}  // not built yet
bool CCustomize::IsEnd() const { return true; }  // not built yet
