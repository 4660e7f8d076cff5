#include "win32/WinAfs.h"

void AfsInit() {}  // not built yet
void AfsUpdate() {}  // not built yet
