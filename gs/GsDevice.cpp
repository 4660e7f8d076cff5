/*
 * Owns the graphics device and drives each frame through it, while other modules follow along
 * through a list of listeners told of device changes and frame stages. Gs_BeginFrame tests the
 * device, then Gs_BeginScene and Gs_EndScene work as a pair: the first takes a recursive lock that
 * the second gives back. The state word links test and scene, since a reset in Gs_CheckDevice
 * leaves RESTORED, which the next scene begin turns into the restore event and RUNNING. Frame
 * memory that empties at each frame end and a small set of atomic switches live here too.
 */
#include "gs/GsDevice.h"

#include "gs/GsLayer.h"
#include "gs/GsModel.h"
#include "gs/GsReport.h"
#include "gs/GsShader.h"
#include "gs/GsSkinQueue.h"
#include "gs/GsState.h"
#include "gs/GsSurface.h"
#include "gs/GsTexture.h"
#include "host/Clock.h"
#include "low/KernelProbe.h"
#include "win32/WinSettings.h"

#include <atomic>
#include <initializer_list>
#include <cstdlib>
#include <mutex>

namespace {

struct FormatCaps {
  uint32_t textureFormat16, textureUsage16;
  uint32_t alphaFormat, alphaUsage;
  uint32_t depthFormat, depthUsage;
};

struct DeviceGlobals {
  host::GfxSystem* system = nullptr;
  host::GfxDevice* device = nullptr;
  uint32_t state = GS_DEVICE_NONE;
  uint8_t sceneOpen = 0;
  uint8_t drawEnable = 1;
  host::GfxPresentParameters present{};
  FormatCaps caps{};
  // The layer's lock: held around the device test and from scene begin to scene end.
  std::recursive_mutex lock;
  // Changed only while the lock is held.
  int lockDepth = 0;
};

// A function-local static is built on the first call, so code that runs before the program entry
// can use it whatever the initialisation order.
DeviceGlobals& G() {
  static DeviceGlobals globals;
  return globals;
}

struct ListenerNode {
  GsDeviceListener listener;
  ListenerNode* next;
};
ListenerNode* gListeners = nullptr;

// Frame allocator: a chain of blocks kept for the life of the process.
constexpr uint32_t FRAME_BLOCK_BYTES = 4096;
struct FrameBlock {
  FrameBlock* next;
  alignas(8) uint8_t area[FRAME_BLOCK_BYTES];
};
FrameBlock* gFirstBlock = nullptr;
FrameBlock* gLastBlock = nullptr;
FrameBlock* gCurrentBlock = nullptr;

std::atomic<int32_t> gSwitches[11];

void Enter() {
  G().lock.lock();
  ++G().lockDepth;
}

void Leave() {
  // Leaving a lock that this thread does not hold would be undefined; it is skipped.
  if (G().lockDepth > 0) {
    // The count drops before the unlock, because afterwards another thread may own both.
    --G().lockDepth;
    G().lock.unlock();
  }
}

// The format search of create and reset.
int32_t ChooseFormats(const GsDeviceConfig* config, host::GfxPresentParameters* out, FormatCaps* caps) {
  DeviceGlobals& g = G();
  if (out == nullptr || config == nullptr || g.system == nullptr) return host::GFX_INVALID_ARGUMENT;
  host::GfxDisplayMode mode{};
  int32_t hr = g.system->GetDisplayMode(&mode);
  if (hr < 0) return hr;
  GsDeviceConfig c = *config;
  // Each zero field takes the display mode's value on its own: 1280 x 0 on a 1920 x 1080 display
  // becomes 1280 x 1080.
  if (c.format == 0) c.format = mode.format;
  if (c.width == 0) c.width = mode.width;
  if (c.height == 0) c.height = mode.height;
  const auto format = static_cast<host::GfxFormat>(c.format);
  hr = g.system->CheckDeviceType(format, format, c.windowed != 0);
  if (hr < 0) return hr;

  auto search = [&](host::GfxResourceKind kind, std::initializer_list<uint32_t> usages,
                    std::initializer_list<host::GfxFormat> formats, bool depth, uint32_t* foundFormat,
                    uint32_t* foundUsage) {
    *foundFormat = 0;
    *foundUsage = 0;
    // Usage is the outer loop, so it outranks format: if A8R8G8B8 works only without automatic
    // mipmaps but A4R4G4B4 works with them, the second is chosen. When nothing matches, format and
    // usage stay 0.
    for (uint32_t usage : usages) {
      for (host::GfxFormat candidate : formats) {
        if (g.system->CheckDeviceFormat(format, usage, kind, candidate) < 0) continue;
        if (depth && g.system->CheckDepthStencilMatch(format, format, candidate) < 0) continue;
        *foundFormat = candidate;
        *foundUsage = usage;
        return;
      }
    }
  };
  FormatCaps found{};
  search(host::GFX_RESOURCE_TEXTURE, {host::GFX_USAGE_AUTOGEN_MIPMAP, 0u},
         {host::GFX_FORMAT_A8R8G8B8, host::GFX_FORMAT_A4R4G4B4}, false, &found.alphaFormat, &found.alphaUsage);
  search(host::GFX_RESOURCE_TEXTURE, {host::GFX_USAGE_AUTOGEN_MIPMAP, 0u},
         {host::GFX_FORMAT_A1R5G5B5, host::GFX_FORMAT_R5G6B5}, false, &found.textureFormat16, &found.textureUsage16);
  search(host::GFX_RESOURCE_SURFACE, {host::GFX_USAGE_DEPTH_STENCIL},
         {host::GFX_FORMAT_D32, host::GFX_FORMAT_D24X8, host::GFX_FORMAT_D16}, true, &found.depthFormat,
         &found.depthUsage);

  host::GfxPresentParameters p{};
  p.backBufferWidth = c.width;
  p.backBufferHeight = c.height;
  p.backBufferFormat = format;
  p.backBufferCount = 1;
  p.swapEffect = host::GFX_SWAP_DISCARD;
  p.deviceWindow = c.window;
  p.windowed = c.windowed != 0 ? 1 : 0;
  // Without a usable depth format the parameters ask for no automatic depth buffer, and the search
  // still succeeds.
  p.enableAutoDepthStencil = found.depthFormat != 0 ? 1 : 0;
  p.autoDepthStencilFormat = static_cast<host::GfxFormat>(found.depthFormat);
  p.presentationInterval = host::GFX_PRESENT_INTERVAL_IMMEDIATE;
  *out = p;
  if (caps != nullptr) *caps = found;
  return host::GFX_OK;
}

void FrameAllocatorListener(int event, host::GfxDevice*) {
  if (event == GS_EVENT_FRAME_END) {
    // Only the cursor is reset. The blocks stay chained and the next request starts again at the
    // first one, so pointers into frame memory must not be kept past this event.
    gCurrentBlock = nullptr;
    gs_frame_detail::gArea = nullptr;
    gs_frame_detail::gBytesLeft = 0;
  }
}

// Every module registers its listener once, before the program entry runs; a notification
// walks the list from the newest, so they are called in the reverse of this order.
struct ListenerRegistration {
  // At a frame end the movie listener therefore hears first and the matrix block listener last,
  // and frame memory is reset only after the layer command listener has run.
  ListenerRegistration() {
    Gs_AddDeviceListener(Gs_MatrixBlockListener);
    Gs_AddDeviceListener(Gs_LayerCallbackListener);
    Gs_AddDeviceListener(Gs_RenderStateListener);
    Gs_AddDeviceListener(Gs_LightingListener);
    Gs_AddDeviceListener(FrameAllocatorListener);
    Gs_AddDeviceListener(Gs_StaticModelListener);
    Gs_AddDeviceListener(Gs_LayerCommandListener);
    Gs_AddDeviceListener(Gs_FrameSurfaceListener);
    Gs_AddDeviceListener(Gs_ShadowSurfaceListener);
    Gs_AddDeviceListener(Gs_BackBufferListener);
    Gs_AddDeviceListener(Gs_TextureListener);
    Gs_AddDeviceListener(Gs_VertexStoreListener);
    Gs_AddDeviceListener(Gs_MovieSurfaceListener);
  }
};
ListenerRegistration gRegistration;

}  // namespace

float Gs_GetRenderWidth() { return WinGetRenderWidth(); }
float Gs_GetRenderHeight() { return WinGetRenderHeight(); }

int32_t Gs_Startup(host::WindowHandle window) {
  GsDeviceConfig config{};
  config.format = 0;
  config.width = static_cast<uint32_t>(Gs_GetRenderWidth());
  config.height = static_cast<uint32_t>(Gs_GetRenderHeight());
  config.windowed = WinIsFullScreen() ? 0 : 1;
  config.window = window;
  return Gs_CreateDevice(&config);
}

int32_t Gs_CreateDevice(const GsDeviceConfig* config) {
  DeviceGlobals& g = G();
  if (g.system == nullptr) {
    g.system = host::GfxCreateSystem();
    if (g.system == nullptr) return host::GFX_FAIL;
  }
  if (g.device != nullptr) {
    // Replaced without telling the listeners.
    g.device->Release();
    g.device = nullptr;
    g.state = GS_DEVICE_NONE;
    g.sceneOpen = 0;
  }
  host::GfxPresentParameters present{};
  FormatCaps caps{};
  // A null configuration is refused here, before config->window is read below. The previous device
  // is already gone, so a failure from here on leaves none.
  int32_t hr = ChooseFormats(config, &present, &caps);
  if (hr < 0) return hr;
  // Kept because Gs_CheckDevice resets with these parameters after a loss.
  g.present = present;
  g.caps = caps;
  host::GfxDevice* device = nullptr;
  hr = g.system->CreateDevice(config->window, &g.present, &device);
  if (hr < 0) return hr;
  g.device = device;
  // As the state is RESTORED and not RUNNING, the first scene sends the restore event again;
  // listeners must accept it twice without a release in between.
  g.state = GS_DEVICE_RESTORED;
  g.sceneOpen = 0;
  Gs_CreateShaders(device);
  Gs_PrepareStages(device);
  Gs_NotifyDevice(GS_EVENT_RESTORE, device);
  return hr;
}

void Gs_DestroyDevice() {
  DeviceGlobals& g = G();
  // Listeners hear of the end while the device still exists; then the shaders go, the device, and
  // last the system that made it. The event is sent without a device too, so listeners must accept
  // null.
  Gs_NotifyDevice(GS_EVENT_DESTROY, g.device);
  if (g.device != nullptr) {
    Gs_ReleaseShaders();
    g.device->Release();
    g.device = nullptr;
    g.state = GS_DEVICE_NONE;
    g.sceneOpen = 0;
  }
  if (g.system != nullptr) {
    g.system->Release();
    g.system = nullptr;
  }
}

void Gs_Shutdown() {
  host::EndTimerPeriod(1);
  Gs_DestroyDevice();
}

int32_t Gs_ResetDevice(const GsDeviceConfig* config) {
  DeviceGlobals& g = G();
  // Direct3D refuses a reset while default-pool resources are alive, so the listeners are told to
  // let go first.
  Gs_NotifyDevice(GS_EVENT_RELEASE, g.device);
  host::GfxPresentParameters present{};
  FormatCaps caps{};
  int32_t hr = ChooseFormats(config, &present, &caps);
  if (hr < 0) return hr;
  if (g.device == nullptr) return host::GFX_INVALID_CALL;
  hr = g.device->Reset(&present);
  if (hr >= 0) {
    // Stored only on success, so a later reset in Gs_CheckDevice does not pick up parameters that
    // were refused.
    g.present = present;
    g.caps = caps;
  }
  return hr;
}

// Turns the device's answer into the state word. A lost device cannot be reset yet and is only
// marked; once it reports that it can, the listeners release and it is reset with the kept
// parameters. Without a device the result is 0 and the state is untouched.
int32_t Gs_CheckDevice() {
  DeviceGlobals& g = G();
  Enter();
  int32_t hr = 0;
  if (g.device != nullptr) {
    hr = g.device->TestCooperativeLevel();
    if (hr == host::GFX_DEVICE_LOST) {
      g.state = GS_DEVICE_LOST;
    } else if (hr == host::GFX_DEVICE_NOT_RESET) {
      Gs_NotifyDevice(GS_EVENT_RELEASE, g.device);
      hr = g.device->Reset(&g.present);
      g.state = hr >= 0 ? uint32_t{GS_DEVICE_RESTORED} : hr == host::GFX_DEVICE_LOST ? uint32_t{GS_DEVICE_LOST} : uint32_t{GS_DEVICE_NONE};
    } else if (hr < 0) {
      g.state = GS_DEVICE_NONE;
    } else if (g.state != GS_DEVICE_RESTORED) {
      // RESTORED is not overwritten, because Gs_BeginScene must still see it to send the restore
      // event.
      g.state = GS_DEVICE_RUNNING;
    }
  }
  Leave();
  return hr;
}

host::GfxSystem* Gs_GetDirect3D() { return G().system; }
host::GfxDevice* Gs_GetDevice() { return G().device; }
host::GfxDevice* Gs_GetSceneDevice() { return G().sceneOpen != 0 ? G().device : nullptr; }
uint32_t Gs_GetBackBufferFormat() { return G().device != nullptr ? static_cast<uint32_t>(G().present.backBufferFormat) : 0u; }
uint32_t Gs_GetAlphaTextureFormat() { return G().device != nullptr ? G().caps.alphaFormat : 0; }
uint32_t Gs_GetAlphaTextureUsage() { return G().device != nullptr ? G().caps.alphaUsage : 0; }
uint32_t Gs_GetDeviceState() { return G().state; }

void Gs_BeginFrame() {
  Gs_CheckDevice();
  host::BeginTimerPeriod(1);
}

void Gs_RenderFrame() {
  Gs_BeginScene();
  Gs_EndScene();
}

void Gs_BeginScene() {
  DeviceGlobals& g = G();
  // Without a device neither this call nor Gs_EndScene touches the lock, so the device must not
  // appear or vanish between the two.
  if (g.device == nullptr || g.sceneOpen != 0) return;
  Enter();  // held until Gs_EndScene, also when nothing is drawn
  if (g.drawEnable == 0) return;
  if (g.state == GS_DEVICE_LOST || g.state == GS_DEVICE_NONE) return;
  if (g.state == GS_DEVICE_RESTORED) {
    Gs_NotifyDevice(GS_EVENT_RESTORE, g.device);
    g.state = GS_DEVICE_RUNNING;
  }
  if (g.device->BeginScene() < 0) return;
  // Set before the notification, so that Gs_GetSceneDevice already answers the listeners with the
  // device.
  g.sceneOpen = 1;
  Gs_NotifyDevice(GS_EVENT_SCENE_BEGIN, g.device);
  Gs_BeginFrameSurface();
}

void Gs_EndScene() {
  // The frame's skinning ends before the layers draw from the stores.
  {
    const KernelProbeScope probe(KERNEL_PROBE_MODEL);
    Gs_FinishSkinning();
  }
  DeviceGlobals& g = G();
  if (g.device == nullptr) {
    // Nothing was drawn, but the frame still ends: without a device the game runs on, and what
    // each frame queues (commands, vertices, frame memory) must not pile up from frame to frame.
    Gs_NotifyDevice(GS_EVENT_FRAME_END, nullptr);
    return;
  }
  if (g.sceneOpen != 0) {
    g.device->Clear(host::GFX_CLEAR_TARGET | host::GFX_CLEAR_DEPTH, 0, 1.0f, 0);
    Gs_NotifyDevice(GS_EVENT_CLEARED, g.device);
    // Each layer runs its callbacks and is flushed before the next one starts, up to and including
    // GS_LAYER_LAST.
    for (int layer = Gs_GetFirstLayer(); layer <= GS_LAYER_LAST; ++layer) {
      Gs_RunLayerCallbacks(layer);
      Gs_FlushLayer(layer);
    }
    Gs_CloseLayers();
    Gs_NotifyDevice(GS_EVENT_LAYERS_DONE, g.device);
    g.device->EndScene();
    // The result is not looked at; a device lost here shows up in the next Gs_CheckDevice.
    g.device->Present();
    g.sceneOpen = 0;
  }
  // Sent also when no scene was opened, as with drawing off or a lost device, so frame memory is
  // still emptied.
  Gs_NotifyDevice(GS_EVENT_FRAME_END, g.device);
  Leave();
}

void Gs_SetDrawEnable(int flag) { G().drawEnable = static_cast<uint8_t>(flag); }
int Gs_IsDrawEnabled() { return G().drawEnable; }

void Gs_AddDeviceListener(GsDeviceListener listener) {
  // Nodes are never freed, and a listener whose node cannot be allocated is dropped without
  // notice.
  auto* node = static_cast<ListenerNode*>(std::malloc(sizeof(ListenerNode)));
  if (node == nullptr) return;
  node->listener = listener;
  node->next = gListeners;
  gListeners = node;
}

void Gs_NotifyDevice(int event, host::GfxDevice* device) {
  for (ListenerNode* node = gListeners; node != nullptr; node = node->next) node->listener(event, device);
}

namespace gs_frame_detail {

uint8_t* gArea = nullptr;
// Counted from the start of gArea: the free part is the low end of the block.
uint32_t gBytesLeft = 0;

// The next block (kept, or made), and the record at its top.
void* (*gAllocateBlock)(size_t) = std::malloc;

// Records are cut from the top of a block downwards. For 20 bytes, 4096 - 20 = 4076 is rounded
// down to 4072, so the record starts at offset 4072 and stays 8-byte aligned.
void* AllocInNextBlock(uint32_t size) {
  FrameBlock* next = gCurrentBlock != nullptr ? gCurrentBlock->next : gFirstBlock;
  if (next == nullptr) {
    next = static_cast<FrameBlock*>(gAllocateBlock(sizeof(FrameBlock)));
    if (next == nullptr) {
      // The blocks taken stay taken: the current one is only full, and the next request tries
      // for a new block again.
      gBytesLeft = 0;
      return nullptr;
    }
    next->next = nullptr;
    if (gLastBlock != nullptr) gLastBlock->next = next;
    else gFirstBlock = next;
    gLastBlock = next;
  }
  gCurrentBlock = next;
  gArea = next->area;
  gBytesLeft = FRAME_BLOCK_BYTES;
  // A request of 4096 bytes or more gets null even from a fresh block; 4095 still fits, at offset
  // 0.
  if (size >= gBytesLeft) return nullptr;
  gBytesLeft = (gBytesLeft - size) & ~7u;
  return gArea + gBytesLeft;
}

// Null puts malloc back. Blocks already in the chain stay in use.
void SetBlockAllocatorForTest(void* (*allocate)(size_t)) { gAllocateBlock = allocate != nullptr ? allocate : std::malloc; }

}  // namespace gs_frame_detail

void Gs_SetSwitch(int index, int32_t value) {
  if (index < 0 || index >= 11) return;
  gSwitches[index].exchange(value);
}

// An index outside 0 to 10 reads as 0, the same as a switch that was never set.
int32_t Gs_GetSwitch(int index) {
  if (index < 0 || index >= 11) return 0;
  return gSwitches[index].load();
}
