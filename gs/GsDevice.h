#pragma once
// The graphics device and the frame, and the per-frame render switches the platform frame sets.
#include <cstdint>

#include "host/Window.h"

// Device configuration record (create and reset): five fields in this order.
struct GsDeviceConfig {
  uint32_t format;    // back-buffer format; 0 = the display's current format
  uint32_t width;     // 0 = the display mode's width
  uint32_t height;    // 0 = the display mode's height
  uint32_t windowed;  // non-zero = windowed
  host::WindowHandle window;
};

int32_t Gs_Startup(host::WindowHandle window);
int32_t Gs_CreateDevice(const GsDeviceConfig* config);
void Gs_DestroyDevice();
void Gs_Shutdown();
int32_t Gs_ResetDevice(const GsDeviceConfig* config);

void Gs_BeginFrame();
void Gs_RenderFrame();
void Gs_SetDrawEnable(int flag);
void Gs_SetSwitch(int index, int32_t value);

// Frame settings of the surfaces, screen passes, model submission and lights.
void Gs_SetScreenCopyOn(int flag);
void Gs_SetColorCorrectionOn(int flag);
void Gs_SetMistOn(int flag);
void Gs_SetBloomOn(int flag);
void Gs_QueueScreenPass();
void Gs_SetColorScale(float scale);
void Gs_SetShadowHeight(float height);
void Gs_SetShadowColor(uint32_t color);
void Gs_SetLightAttenuation(float value);
void Gs_SetLightScale(float value);
