#include "gs/GsDevice.h"

int32_t Gs_Startup(host::WindowHandle) { return 0; }  // not built yet
int32_t Gs_CreateDevice(const GsDeviceConfig*) { return 0; }  // not built yet
void Gs_DestroyDevice() {}  // not built yet
void Gs_Shutdown() {}  // not built yet
int32_t Gs_ResetDevice(const GsDeviceConfig*) { return 0; }  // not built yet
void Gs_BeginFrame() {}  // not built yet
void Gs_RenderFrame() {}  // not built yet
void Gs_SetDrawEnable(int) {}  // not built yet
void Gs_SetSwitch(int, int32_t) {}  // not built yet
void Gs_SetScreenCopyOn(int) {}  // not built yet
void Gs_SetColorCorrectionOn(int) {}  // not built yet
void Gs_SetMistOn(int) {}  // not built yet
void Gs_SetBloomOn(int) {}  // not built yet
void Gs_QueueScreenPass() {}  // not built yet
void Gs_SetColorScale(float) {}  // not built yet
void Gs_SetShadowHeight(float) {}  // not built yet
void Gs_SetShadowColor(uint32_t) {}  // not built yet
void Gs_SetLightAttenuation(float) {}  // not built yet
void Gs_SetLightScale(float) {}  // not built yet
