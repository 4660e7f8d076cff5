#include "high/CModel.h"

void MdlInitPrograms() {}  // not built yet
