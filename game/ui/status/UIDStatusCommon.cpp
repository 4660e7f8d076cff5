/*
 * Small helpers for the status pages: placing help text, requesting a file by number and fixing a
 * layout bone's scale. They keep no state of their own.
 */
#include "game/ui/status/UIDStatusCommon.h"

#include "game/core/CLoadCtrl.h"
#include "game/core/CSystemData.h"
#include "game/core/GameFileId.h"
#include "game/ui/UIDCommon.h"
#include "high/motion/CBone.h"
#include "low/GraphEnv.h"

namespace {

constexpr int kHelpSize = 16;

}  // namespace

void UidDrawColumnHelp(int message) {
  if (gSystemData.GetU8(SYSTEM_DATA_CHARACTER) != 0) {
    UidDrawMessage(message, 36, 152, kHelpSize);
  } else {
    UidDrawMessage(message, 292, UidFieldRowY(154, 308) + 16, kHelpSize);
  }
}

bool UidRequestFile(int number, SLoadOne** record) {
  const SFileDesc* entry = GetFileIdDesc(number, LANGUAGE_CURRENT);
  if (entry == nullptr) return false;
  *record = gLoadCtrl.LoadFileByEntry(entry, 0);
  return true;
}

void UidSetBoneScale(CBone* bone, float x, float y) {
  if (bone == nullptr) return;
  // Base and current value of each curve are written together, so they agree on the constant
  // scale. A null bone is skipped above.
  bone->mCurve[BONE_CURVE_SX].mBase = x;
  bone->SetCurveValue(BONE_CURVE_SX, x);
  bone->mCurve[BONE_CURVE_SY].mBase = y;
  bone->SetCurveValue(BONE_CURVE_SY, y);
}

// Also writes the resting scale, so an entry shrinks back once it is no longer lit.
void UidScaleIndexEntry(CBone* bone, bool lit) { UidSetBoneScale(bone, lit ? 1.2f : 1.0f, lit ? 1.5f : 1.0f); }
