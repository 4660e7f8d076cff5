#include "game/CItemGet.h"

void CItemGet::Request(int, int) {}  // not built yet
void CItemGet::Init() {}  // not built yet
bool CItemGet::Update() { return true; }  // not built yet
