#include "low/CriSofdec.h"

CCriSofdec gCriSofdec;  // not built yet

void CCriSofdec::Tick() {}  // not built yet
