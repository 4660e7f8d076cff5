/*
 * Names device results and writes failures to the debug log, the label or heading first and the
 * detail as a second entry; execution then carries on.
 */
#include "gs/GsReport.h"

#include "host/GraphicsDevice.h"
#include "win32/WinDebugLog.h"

const char* Gs_ResultText(int32_t result) {
  switch (result) {
    case host::GFX_OK: return "S_OK";
    case host::GFX_FAIL: return "E_FAIL";
    case host::GFX_INVALID_ARGUMENT: return "E_INVALIDARG";
    case host::GFX_OUT_OF_MEMORY: return "E_OUTOFMEMORY";
    case host::GFX_NOT_FOUND: return "D3DERR_NOTFOUND";
    case host::GFX_DEVICE_LOST: return "D3DERR_DEVICELOST";
    case host::GFX_DEVICE_NOT_RESET: return "D3DERR_DEVICENOTRESET";
    case host::GFX_NOT_AVAILABLE: return "D3DERR_NOTAVAILABLE";
    case host::GFX_INVALID_CALL: return "D3DERR_INVALIDCALL";
    case host::GFX_OUT_OF_VIDEO_MEMORY: return "D3DERR_OUTOFVIDEOMEMORY";
    // A result without a case above, even a successful one, ends here.
    default: return "Unknown";
  }
}

void Gs_CheckResult(int32_t result, const char* label) {
  if (result >= 0) return;
  WinDebugLog(label);
  WinDebugLog(Gs_ResultText(result));
}

void Gs_Assert(uint32_t condition, const char* message) {
  // The upper bytes are ignored: 0x100 fails the check, 0x101 passes.
  if ((condition & 0xFF) != 0) return;
  WinDebugLog("Assertion Failed:");
  WinDebugLog(message);
}
