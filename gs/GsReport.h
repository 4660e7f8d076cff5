#pragma once
// The rendering layer's reports: failed device calls and failed checks go to the debug log.
#include <cstdint>

// Nothing for a result that is not negative; otherwise the label and the result's name.
void Gs_CheckResult(int32_t result, const char* label);
// Nothing when the condition's low byte is non-zero; otherwise "Assertion Failed:" and the message.
void Gs_Assert(uint32_t condition, const char* message);
// The symbolic name of a result, e.g. "D3DERR_DEVICELOST".
const char* Gs_ResultText(int32_t result);
