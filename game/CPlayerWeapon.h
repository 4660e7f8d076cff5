#pragma once
// The player's equipment: the status record made from the stored equipment record (172 bytes, the
// mission record's and the system data's) and written back into it.
#include <cstdint>

struct SPlayerStatus;

// Fills the status record from the stored equipment record.
void MakeEquipSet(SPlayerStatus* status, const uint8_t* stored);
// Writes the status record back into the stored equipment record (the costume is not written).
void CopyEquipSet(uint8_t* stored, const SPlayerStatus* status);
