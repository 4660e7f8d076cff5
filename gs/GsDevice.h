#pragma once
// The one graphics device of the game and its frame: creation, reset and loss, the single scene
// of each frame, the device listeners, the per-frame scratch memory and the render switches.
#include <cstddef>
#include <cstdint>

#include "host/GraphicsDevice.h"
#include "host/Window.h"

// Device states.
enum : uint32_t {
  GS_DEVICE_RUNNING = 0,
  GS_DEVICE_LOST = 1,
  GS_DEVICE_RESTORED = 2,  // created or reset; the restore event is still to be sent
  GS_DEVICE_NONE = 3,
};

// Device events, sent to every listener.
enum : int {
  GS_EVENT_FRAME_END = 0,
  GS_EVENT_SCENE_BEGIN = 1,
  GS_EVENT_CLEARED = 2,
  GS_EVENT_LAYERS_DONE = 3,
  GS_EVENT_RELEASE = 4,
  GS_EVENT_RESTORE = 5,
  GS_EVENT_DESTROY = 6,
};

// Device configuration record (create and reset): five fields in this order.
struct GsDeviceConfig {
  uint32_t format;    // back-buffer format; 0 = the display's current format
  uint32_t width;     // 0 = the display mode's width
  uint32_t height;    // 0 = the display mode's height
  uint32_t windowed;  // non-zero = windowed
  host::WindowHandle window;
};

using GsDeviceListener = void (*)(int event, host::GfxDevice* device);

int32_t Gs_Startup(host::WindowHandle window);
int32_t Gs_CreateDevice(const GsDeviceConfig* config);
void Gs_DestroyDevice();
void Gs_Shutdown();
int32_t Gs_ResetDevice(const GsDeviceConfig* config);
int32_t Gs_CheckDevice();

host::GfxSystem* Gs_GetDirect3D();
host::GfxDevice* Gs_GetDevice();
host::GfxDevice* Gs_GetSceneDevice();
uint32_t Gs_GetBackBufferFormat();
uint32_t Gs_GetAlphaTextureFormat();
uint32_t Gs_GetAlphaTextureUsage();
uint32_t Gs_GetDeviceState();

void Gs_BeginFrame();
void Gs_RenderFrame();
void Gs_BeginScene();
void Gs_EndScene();
void Gs_SetDrawEnable(int flag);
int Gs_IsDrawEnabled();

void Gs_AddDeviceListener(GsDeviceListener listener);
void Gs_NotifyDevice(int event, host::GfxDevice* device);

namespace gs_frame_detail {
// The frame allocator's current block: its records fill the area from the top down, `bytesLeft`
// bytes of it are still free.
extern uint8_t* gArea;
extern uint32_t gBytesLeft;
void* AllocInNextBlock(uint32_t size);
// Tests stand in for the system allocator of new blocks (null: the system's again).
void SetBlockAllocatorForTest(void* (*allocate)(std::size_t));
}  // namespace gs_frame_detail

// Memory that lasts until the frame's end, 8-byte aligned; null when none can be had. The step
// down the current block is inline: the draw takes several records a part.
inline void* Gs_FrameAlloc(uint32_t size) {
  using namespace gs_frame_detail;
  if (size >= gBytesLeft) return AllocInNextBlock(size);
  // Records here hold pointers, so the step is 8 bytes.
  gBytesLeft = (gBytesLeft - size) & ~7u;
  return gArea + gBytesLeft;
}

void Gs_SetSwitch(int index, int32_t value);
int32_t Gs_GetSwitch(int index);

// The render size: the display settings' floating copies of the client size.
float Gs_GetRenderWidth();
float Gs_GetRenderHeight();

// Frame settings of the surfaces, screen passes, model submission and lights; declared with
// their parts (GsSurface.h, GsScreenPass.h, GsModel.h, GsState.h) and gathered here for the
// platform frame.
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
