// The message clip.
#include "high/demo/CMessageClip.h"

#include "high/text/CMessage.h"
#include "low/KernelCConfigData.h"
#include "win32/WinSettings.h"

namespace {
// The language byte's "no text language".
constexpr uint8_t kNoLanguage = 255;
}  // namespace

bool CMessageClip::Start() {
  if (!ScaleUsable()) return false;
  if (!WinIsSubtitlesOn() || static_cast<uint8_t>(gConfigData.languageIndex) == kNoLanguage) return true;
  return gMessage.Start(mNo);
}
