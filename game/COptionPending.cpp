#include "game/COption.h"

void COption::Start(int) {}  // not built yet
bool COption::Update() { return true; }  // not built yet
