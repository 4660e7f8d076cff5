#include "game/stage/CStageSet.h"

CStageSet* CStageSet::SearchStageSet(int, int) { return nullptr; }  // not built yet
CStageSet* CStageSet::IterateStartNo(int) { return nullptr; }  // not built yet
CStageSet* CStageSet::IterateNextNo() { return nullptr; }  // not built yet
int CStageSet::CountBreakRest() { return 0; }  // not built yet
void CStageSetSeal::SealOn(int, int) {}  // not built yet
void CStageSetSeal::SealOff(int) {}  // not built yet
void CStageSetCrystal::Trigger() {}  // not built yet
CStageSetTruckEnemy* CStageSetTruck::CreateTruckEnemy(float, float, float, int) { return nullptr; }  // not built yet
void CStageSetTruckEnemy::RequestEnemy(int, int) {}  // not built yet
void CStageSetSetup::Setup(void*, uint32_t, int) {}  // not built yet
