#include "mw/MSE/MseGrm.h"

MseGrm gMseGrm;

// not built yet
void MseGrm::PlaySe(int, int, int, int) {}
