/*
 * Reads game controllers through SDL joysticks and offers two substitutes for tests. A scripted
 * controller lives entirely in gScripted and, while attached, hides the real devices; virtual
 * controllers are created inside SDL and go through the same path as hardware. Normal use is to
 * initialise, open the first controller, then poll before each read, because reading does not
 * refresh the values itself. A handle is told apart by its joystick pointer, and the functions
 * taking one branch on that.
 */
#include "host/GameController.h"

#include <SDL.h>

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

namespace host {

struct Controller {
  SDL_Joystick* joystick = nullptr;  // null for the scripted controller
};

namespace {

// Everything the scripted controller reports. Handles to it carry no data, so all of them see this
// one state.
struct Scripted {
  bool attached = false;
  bool nameReadable = false;
  std::string name;
  std::vector<ControllerObjectType> objects;
  ControllerState state{};
  bool lost = false;
  int acquireCount = 0;
};

Scripted gScripted;

// SDL's setters for virtual input need an open joystick, so it is kept here with its id until it
// is detached.
struct VirtualDevice {
  SDL_JoystickID instance = -1;
  SDL_Joystick* joystick = nullptr;
};
std::vector<VirtualDevice> gVirtual;

// Successful InitControllers calls not yet matched by a quit; SDL counts its subsystem users in
// the same way.
int gInitCount = 0;

bool IsScripted(ControllerHandle controller) { return controller != nullptr && controller->joystick == nullptr; }

// Maps SDL's range to the controller range: 32767 gives exactly the maximum. The negative side
// reaches -32768, one step further, so the result is clamped to stay symmetric.
int32_t ScaleAxis(Sint16 value) {
  const int32_t scaled = static_cast<int32_t>(value) * CONTROLLER_AXIS_RANGE / SDL_JOYSTICK_AXIS_MAX;
  return std::clamp<int32_t>(scaled, -CONTROLLER_AXIS_RANGE, CONTROLLER_AXIS_RANGE);
}

// Angles are hundredths of a degree, clockwise from up. Any combination not listed counts as
// centred.
uint32_t HatAngle(Uint8 hat) {
  switch (hat) {
    case SDL_HAT_UP: return 0;
    case SDL_HAT_RIGHTUP: return 4500;
    case SDL_HAT_RIGHT: return 9000;
    case SDL_HAT_RIGHTDOWN: return 13500;
    case SDL_HAT_DOWN: return 18000;
    case SDL_HAT_LEFTDOWN: return 22500;
    case SDL_HAT_LEFT: return 27000;
    case SDL_HAT_LEFTUP: return 31500;
    default: return CONTROLLER_HAT_CENTRED;
  }
}

Uint8 HatBits(uint32_t angle) {
  if (angle >= 36000) {
    return SDL_HAT_CENTERED;
  }
  // Ordered clockwise in steps of 4500, starting at up. Adding half a step rounds to the nearest:
  // 6000 gives entry 1, right-up, while 34000 gives 8, which wraps to entry 0, up.
  static constexpr Uint8 kBits[8] = {SDL_HAT_UP,   SDL_HAT_RIGHTUP,  SDL_HAT_RIGHT, SDL_HAT_RIGHTDOWN,
                                     SDL_HAT_DOWN, SDL_HAT_LEFTDOWN, SDL_HAT_LEFT,  SDL_HAT_LEFTUP};
  // The nearest of the eight directions.
  return kBits[((angle + 2250) / 4500) % 8];
}

// The first axes fill the axis slots, the next two the sliders; any further axis is not listed.
constexpr int kListedAxes = CONTROLLER_AXIS_SLOTS + CONTROLLER_SLIDER_SLOTS;

// SDL reports a negative count on error, which becomes 0 here. The upper limits keep the loops in
// ReadControllerState inside the state's arrays.
int ListedAxisCount(SDL_Joystick* joystick) { return std::clamp(SDL_JoystickNumAxes(joystick), 0, kListedAxes); }
int ListedHatCount(SDL_Joystick* joystick) { return std::clamp(SDL_JoystickNumHats(joystick), 0, CONTROLLER_HAT_SLOTS); }
int ListedButtonCount(SDL_Joystick* joystick) {
  return std::clamp(SDL_JoystickNumButtons(joystick), 0, CONTROLLER_BUTTON_SLOTS);
}

SDL_Joystick* VirtualJoystick(int id) {
  for (const VirtualDevice& device : gVirtual) {
    if (device.instance == id) {
      return device.joystick;
    }
  }
  return nullptr;
}

}  // namespace

// A zeroed hat would mean up, so the hats have to be set to centred separately.
ControllerState NeutralControllerState() {
  ControllerState state{};
  std::fill(std::begin(state.hats), std::end(state.hats), CONTROLLER_HAT_CENTRED);
  return state;
}

bool InitControllers() {
  if (SDL_InitSubSystem(SDL_INIT_JOYSTICK) != 0) {
    return false;
  }
  // The state is read by polling; queued joystick events would only pile up.
  SDL_JoystickEventState(SDL_IGNORE);
  ++gInitCount;
  return true;
}

void QuitControllers() {
  // An unmatched call is ignored, so it cannot take the subsystem away from another user.
  if (gInitCount == 0) {
    return;
  }
  --gInitCount;
  SDL_QuitSubSystem(SDL_INIT_JOYSTICK);
}

// An attached scripted controller counts as the only one, even before SDL is initialised.
int CountControllers() {
  if (gScripted.attached) {
    return 1;
  }
  if (SDL_WasInit(SDL_INIT_JOYSTICK) == 0) {
    return 0;
  }
  // Lets SDL notice devices plugged in or removed since the last update.
  SDL_JoystickUpdate();
  return std::max(SDL_NumJoysticks(), 0);
}

// Skips devices that fail to open and returns null when none is left. The caller owns the handle
// and gives it back through CloseController.
ControllerHandle OpenFirstController() {
  if (gScripted.attached) {
    return new Controller{};
  }
  const int count = CountControllers();
  for (int i = 0; i < count; ++i) {
    if (SDL_Joystick* joystick = SDL_JoystickOpen(i)) {
      return new Controller{joystick};
    }
  }
  return nullptr;
}

void CloseController(ControllerHandle controller) {
  if (controller == nullptr) {
    return;
  }
  // Shutting down the joystick subsystem already closes its joysticks, so the pointer must not be
  // used after that; the handle itself is still freed.
  if (controller->joystick != nullptr && SDL_WasInit(SDL_INIT_JOYSTICK) != 0) {
    SDL_JoystickClose(controller->joystick);
  }
  delete controller;
}

bool GetControllerProductName(ControllerHandle controller, char* out, size_t capacity) {
  if (controller == nullptr || out == nullptr || capacity == 0) {
    return false;
  }
  const char* name = nullptr;
  if (IsScripted(controller)) {
    name = gScripted.nameReadable ? gScripted.name.c_str() : nullptr;
  } else {
    name = SDL_JoystickName(controller->joystick);
  }
  if (name == nullptr) {
    return false;
  }
  // Long names are cut to leave room for the terminator: with capacity 4, "Wheel" becomes "Whe".
  const size_t length = std::min(std::strlen(name), capacity - 1);
  std::memcpy(out, name, length);
  out[length] = '\0';
  return true;
}

// Returns the number of entries written; objects beyond the capacity are dropped silently.
int ListControllerObjects(ControllerHandle controller, ControllerObjectType* out, int capacity) {
  if (controller == nullptr || out == nullptr || capacity <= 0) {
    return 0;
  }
  int written = 0;
  auto put = [&](ControllerObjectType type) {
    if (written < capacity) {
      out[written++] = type;
    }
  };
  if (IsScripted(controller)) {
    for (ControllerObjectType type : gScripted.objects) {
      put(type);
    }
    return written;
  }
  SDL_Joystick* joystick = controller->joystick;
  // Axes run from the highest index down, so any sliders come first and the X axis last, followed
  // by the buttons and then the hats.
  for (int axis = ListedAxisCount(joystick) - 1; axis >= 0; --axis) {
    put(axis < CONTROLLER_AXIS_SLOTS ? static_cast<ControllerObjectType>(CONTROLLER_AXIS_X + axis)
                                     : CONTROLLER_SLIDER);
  }
  for (int button = 0; button < ListedButtonCount(joystick); ++button) {
    put(CONTROLLER_BUTTON);
  }
  for (int hat = 0; hat < ListedHatCount(joystick); ++hat) {
    put(CONTROLLER_HAT);
  }
  return written;
}

bool IsControllerAttached(ControllerHandle controller) {
  if (controller == nullptr) {
    return false;
  }
  if (IsScripted(controller)) {
    // The lost flag does not count here; it makes only PollController and AcquireController fail,
    // so the state can still be read meanwhile.
    return gScripted.attached;
  }
  return SDL_WasInit(SDL_INIT_JOYSTICK) != 0 && SDL_JoystickGetAttached(controller->joystick) == SDL_TRUE;
}

bool PollController(ControllerHandle controller) {
  if (controller == nullptr) {
    return false;
  }
  if (IsScripted(controller)) {
    return gScripted.attached && !gScripted.lost;
  }
  if (SDL_WasInit(SDL_INIT_JOYSTICK) == 0) {
    return false;
  }
  // Refreshes the values that ReadControllerState returns afterwards.
  SDL_JoystickUpdate();
  return SDL_JoystickGetAttached(controller->joystick) == SDL_TRUE;
}

bool AcquireController(ControllerHandle controller) {
  if (IsScripted(controller)) {
    // Failed attempts are counted too, so a test can see retries while the controller is lost.
    ++gScripted.acquireCount;
    return gScripted.attached && !gScripted.lost;
  }
  // An opened joystick delivers input for as long as it is attached.
  return IsControllerAttached(controller);
}

// On failure out is left untouched. Slots the device does not have keep their neutral values.
bool ReadControllerState(ControllerHandle controller, ControllerState* out) {
  if (out == nullptr || !IsControllerAttached(controller)) {
    return false;
  }
  if (IsScripted(controller)) {
    *out = gScripted.state;
    return true;
  }
  SDL_Joystick* joystick = controller->joystick;
  ControllerState state = NeutralControllerState();
  for (int axis = 0; axis < ListedAxisCount(joystick); ++axis) {
    const int32_t value = ScaleAxis(SDL_JoystickGetAxis(joystick, axis));
    if (axis < CONTROLLER_AXIS_SLOTS) {
      state.axes[axis] = value;
    } else {
      state.sliders[axis - CONTROLLER_AXIS_SLOTS] = value;
    }
  }
  for (int hat = 0; hat < ListedHatCount(joystick); ++hat) {
    state.hats[hat] = HatAngle(SDL_JoystickGetHat(joystick, hat));
  }
  for (int button = 0; button < ListedButtonCount(joystick); ++button) {
    state.buttons[button] = SDL_JoystickGetButton(joystick, button) != 0 ? CONTROLLER_BUTTON_DOWN : 0;
  }
  *out = state;
  return true;
}

void SetScriptedController(const ScriptedController* controller) {
  // Starting over also clears the lost flag and the acquire count. Passing null ends here, and
  // scripted handles still open then report detached.
  gScripted = Scripted{};
  if (controller == nullptr) {
    return;
  }
  gScripted.attached = true;
  gScripted.nameReadable = controller->productName != nullptr;
  // The name, like the objects below, is copied, so the caller's storage may go away after the
  // call.
  gScripted.name = controller->productName ? controller->productName : "";
  if (controller->objects != nullptr && controller->objectCount > 0) {
    gScripted.objects.assign(controller->objects, controller->objects + controller->objectCount);
  }
  gScripted.state = NeutralControllerState();
}

void SetScriptedControllerState(const ControllerState& state) { gScripted.state = state; }

void SetScriptedControllerLost(bool lost) { gScripted.lost = lost; }

int ScriptedControllerAcquireCount() { return gScripted.acquireCount; }

// Returns SDL's instance id rather than the device index, because indexes shift as devices come
// and go. Returns -1 on failure, including when controllers are not initialised.
int AttachVirtualController(const char* name, int axes, int buttons, int hats) {
  if (SDL_WasInit(SDL_INIT_JOYSTICK) == 0) {
    return -1;
  }
  SDL_VirtualJoystickDesc desc;
  SDL_zero(desc);
  desc.version = SDL_VIRTUAL_JOYSTICK_DESC_VERSION;
  desc.type = SDL_JOYSTICK_TYPE_GAMECONTROLLER;
  desc.naxes = static_cast<Uint16>(std::clamp(axes, 0, 16));
  desc.nbuttons = static_cast<Uint16>(std::clamp(buttons, 0, 64));
  desc.nhats = static_cast<Uint16>(std::clamp(hats, 0, 8));
  desc.name = name;
  const int index = SDL_JoystickAttachVirtualEx(&desc);
  if (index < 0) {
    return -1;
  }
  SDL_Joystick* joystick = SDL_JoystickOpen(index);
  if (joystick == nullptr) {
    SDL_JoystickDetachVirtual(index);
    return -1;
  }
  const SDL_JoystickID instance = SDL_JoystickInstanceID(joystick);
  gVirtual.push_back(VirtualDevice{instance, joystick});
  return instance;
}

void DetachVirtualController(int id) {
  for (auto it = gVirtual.begin(); it != gVirtual.end(); ++it) {
    if (it->instance != id) {
      continue;
    }
    SDL_JoystickClose(it->joystick);
    // Detaching needs the current device index, so it is searched for by instance id.
    for (int index = 0; index < SDL_NumJoysticks(); ++index) {
      if (SDL_JoystickGetDeviceInstanceID(index) == id) {
        SDL_JoystickDetachVirtual(index);
        break;
      }
    }
    gVirtual.erase(it);
    SDL_JoystickUpdate();
    // Erasing invalidated the iterator, so the loop must not continue.
    return;
  }
}

// The new value shows after SDL's next joystick update, which PollController performs. An unknown
// id gives false.
bool SetVirtualControllerButton(int id, int button, bool down) {
  SDL_Joystick* joystick = VirtualJoystick(id);
  return joystick != nullptr && SDL_JoystickSetVirtualButton(joystick, button, down ? 1 : 0) == 0;
}

bool SetVirtualControllerHat(int id, int hat, uint32_t value) {
  SDL_Joystick* joystick = VirtualJoystick(id);
  return joystick != nullptr && SDL_JoystickSetVirtualHat(joystick, hat, HatBits(value)) == 0;
}

bool SetVirtualControllerAxis(int id, int axis, int value) {
  SDL_Joystick* joystick = VirtualJoystick(id);
  // Clamped before narrowing, since 40000 would otherwise wrap to -25536 and push the axis the
  // opposite way.
  const Sint16 raw = static_cast<Sint16>(std::clamp(value, -32768, 32767));
  return joystick != nullptr && SDL_JoystickSetVirtualAxis(joystick, axis, raw) == 0;
}

}  // namespace host
