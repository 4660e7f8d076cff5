#include "game/enemy/CEm023Shl.h"

CWork* CEm023Shl01::Create(int, int, CEm023*, float, float, int, int) { return nullptr; }  // not built yet
CWork* CEm023Shl02::Create(int, CEm023*, int, int) { return nullptr; }  // not built yet
CWork* CEm023Shl03::Create(CEm023*, float, float, float, int, int) { return nullptr; }  // not built yet
CWork* CEm023Shl04::Create(int, CEm023*, const FMATRIX*, int, int) { return nullptr; }  // not built yet
CWork* CEm023Shl05::Create(int, CEm023*, int, int) { return nullptr; }  // not built yet
