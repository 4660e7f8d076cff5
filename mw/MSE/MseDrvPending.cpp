#include "mw/MSE/MseDrv.h"

void MseDrvUpdate() {}  // not built yet
