/*
 * Turns what the pad library reports for each controller port into per-frame words for the buttons
 * and both sticks. Update first takes each port through SetupStep, ReadPort and ServiceActuator,
 * which work on its raw record. EvaluatePort then turns that record into the PortBlock that the
 * button, stick and analog queries read. Everything is kept in the one gState, so those queries
 * give the same answer until the next Update or Close. Init comes before the first Update, since
 * it opens the ports and stores the set-up options.
 */
#include "low/CPad.h"

#include "low/KernelStep.h"
#include "win32/WinPad.h"
#include "win32/WinSettings.h"

#include <algorithm>
#include <cmath>
#include <cstring>

CPad gPad;

// Until Init runs, the masks hold the set it picks for languages other than 0, 7 and 8.
uint32_t gPadDecideMask = PAD_CROSS;
uint32_t gPadCancelMask = PAD_TRIANGLE;
uint32_t gPadThirdMask = PAD_SQUARE;

namespace {

constexpr uint8_t kSetupStart = 0;
constexpr uint8_t kSetupDigital = 40;
constexpr uint8_t kSetupAnalog = 70;
constexpr uint8_t kSetupReady = 99;
constexpr uint8_t kTypeDigital = 4;
constexpr uint8_t kTypeAnalog = 7;
constexpr int kPadSlot = 0;
constexpr int kPadBufferBytes = 256;
// Library calls that return at once here; bounded so a library that never answers cannot hang.
constexpr int kWaitTries = 1000;

enum History { CURRENT, PREVIOUS, OLDER, OLDEST, HISTORY };

// The port's record as the read leaves it.
struct RawPort {
  uint8_t setupState = kSetupStart;
  uint8_t portState = 0;
  uint8_t type = 0;
  uint8_t modeChangeMark = 0;
  uint16_t buttons[HISTORY] = {};
  uint16_t buttonTrg = 0;
  uint16_t buttonRel = 0;
  uint8_t analog[4] = {128, 128, 128, 128};
  uint8_t pressures[12] = {};
  uint16_t stickDirections[PAD_STICKS][HISTORY] = {};
  uint16_t stickTrg[PAD_STICKS] = {};
  uint16_t stickRel[PAD_STICKS] = {};
  uint16_t stickAngle[PAD_STICKS] = {};
  uint16_t stickPower[PAD_STICKS] = {};
  PadActuator actuator = {};
  // Each stick's last bytes and the angle and length made of them: a stick held still (at rest,
  // most of the time) gives them again without working them out.
  struct StickMemo {
    // 0 until the first result is stored. Without it, a first reading of bytes 0, 0 would match
    // the empty memo and give angle 0 and power 0.
    uint8_t set = 0;
    uint8_t x = 0;
    uint8_t y = 0;
    uint16_t angle = 0;
    uint16_t power = 0;
  } stickMemo[PAD_STICKS] = {};
};

// What the queries return.
struct Word {
  uint16_t on = 0;
  uint16_t old = 0;
  uint16_t trg = 0;
  uint16_t rel = 0;
  uint16_t rep = 0;
  uint16_t counter = 0;
};

struct StickWord : Word {
  uint16_t angle = 0;
  uint16_t power = 0;
};

struct PortBlock {
  Word buttons;
  StickWord sticks[PAD_STICKS];
  int16_t analog[4] = {};
  uint8_t pressures[12] = {};
};

struct PadState {
  int32_t open = 0;
  int32_t analogOption = 0;
  int32_t pressureOption = 0;
  RawPort raw[PAD_PORTS];
  uint8_t buffers[PAD_PORTS][kPadBufferBytes] = {};  // handed to the library at open
  PortBlock block[PAD_PORTS];
};

PadState gState;

bool ValidPort(int port) { return port >= 0 && port < PAD_PORTS; }
bool ValidStick(int stick) { return stick >= 0 && stick < PAD_STICKS; }
// Set-up starts and records are read only in these two states; sending a vibration request needs
// state 6 itself.
bool Stable(uint8_t portState) { return portState == 6 || portState == 2; }

void OpenPorts() {
  for (int port = 0; port < PAD_PORTS; ++port) {
    WinPadPortOpen(port, kPadSlot, gState.buffers[port]);
  }
  gState.open = 1;
}

// Repeats the close until the library answers 1, at most kWaitTries times per port. The last
// readings stay in gState; Close clears them itself.
void ClosePorts() {
  for (int port = 0; port < PAD_PORTS; ++port) {
    for (int i = 0; i < kWaitTries && WinPadPortClose(port, kPadSlot) != 1; ++i) {
    }
  }
  gState.open = 0;
}

void WaitReady() {
  for (int port = 0; port < PAD_PORTS; ++port) {
    for (int i = 0; i < kWaitTries && WinPadGetReqState(port, kPadSlot) != 0; ++i) {
    }
  }
}

// The console library's set-up protocol for one port.
void SetupStep(int port) {
  RawPort& p = gState.raw[port];
  p.portState = static_cast<uint8_t>(WinPadGetState(port, kPadSlot));
  if (p.portState == 0) {
    return;
  }
  if (p.setupState == kSetupStart && Stable(p.portState)) {
    int type = WinPadInfoMode(port, kPadSlot, 1, 0);
    if (type != 0) {
      // A positive second answer replaces the first: 4 followed by 7 makes the type 7.
      const int extended = WinPadInfoMode(port, kPadSlot, 2, 0);
      if (extended > 0) {
        type = extended;
      }
    }
    p.type = static_cast<uint8_t>(type);
    // Type 4 starts at state 40 and type 7 at 70; any other type, 0 included, needs no steps and
    // goes straight to 99. The switch below runs the chosen state in this same call.
    p.setupState = type == kTypeDigital ? kSetupDigital : type == kTypeAnalog ? kSetupAnalog : kSetupReady;
  }
  bool finalStep = false;
  switch (p.setupState) {
    case 40:
      if (WinPadInfoMode(port, kPadSlot, 2, 0) == 0) {
        p.setupState = kSetupReady;
        return;
      }
      finalStep = true;
      break;
    case 41: {
      const int locked = WinPadSetMainMode(port, kPadSlot, 1, 3);
      if (locked == 1) p.setupState = 40;
      if (locked == 0) p.setupState = kSetupReady;
      break;
    }
    case 70: {
      if (gState.analogOption == 0) {
        finalStep = true;
        break;
      }
      const int locked = WinPadSetMainMode(port, kPadSlot, 1, 3);
      if (locked == 0) {
        p.setupState = kSetupReady;
      }
      // 0 has just ended the set-up. An answer that is neither 0 nor 1 leaves the state at 70, so
      // the mode is asked for again.
      if (locked != 1) {
        break;
      }
      p.setupState = 71;
      // Drops a vibration request made before the mode change was accepted.
      p.actuator = PadActuator{};
      [[fallthrough]];
    }
    case 71: {
      // 1 goes back to 70 to ask again, 0 goes on to 72, and any other answer keeps the state here
      // to poll again.
      const int confirmed = WinPadGetReqState(port, kPadSlot);
      if (confirmed == 1) p.setupState = 70;
      if (confirmed == 0) p.setupState = 72;
      break;
    }
    case 72:
      // Without the pressure option the || skips the library call and set-up ends. With it, only
      // an answer of 1 leads on to 73, which polls for the result as 71 does.
      p.setupState = gState.pressureOption == 0 || WinPadEnterPressMode(port, kPadSlot) != 1 ? kSetupReady : 73;
      break;
    case 73: {
      const int confirmed = WinPadGetReqState(port, kPadSlot);
      if (confirmed == 1) p.setupState = 72;
      if (confirmed == 0) {
        p.setupState = kSetupReady;
        p.modeChangeMark = 1;
      }
      break;
    }
    default:
      return;
  }
  // Moves 40 to 41, or 70 to 71 when the analog option is off, but only once the library reports
  // request state 0; until then the state stays as it is.
  if (finalStep && WinPadGetReqState(port, kPadSlot) == 0) {
    ++p.setupState;
  }
}

// A direction is set only outside 64..191, so x 63 is left and x 64 is not, and a diagonal sets
// two bits. The directions are not part of the memo, so they must be stored before the early
// return.
void StickFromBytes(RawPort& p, int stick, uint8_t x, uint8_t y) {
  uint16_t directions = 0;
  if (x < 64) directions |= PAD_LEFT;
  if (x > 191) directions |= PAD_RIGHT;
  if (y < 64) directions |= PAD_UP;
  if (y > 191) directions |= PAD_DOWN;
  p.stickDirections[stick][CURRENT] = directions;
  RawPort::StickMemo& memo = p.stickMemo[stick];
  if (memo.set != 0 && memo.x == x && memo.y == y) {
    p.stickAngle[stick] = memo.angle;
    p.stickPower[stick] = memo.power;
    return;
  }
  const float dx = static_cast<float>(x) - 128.0f;
  const float dy = static_cast<float>(y) - 128.0f;
  // 0 straight down, growing towards the right; 6.28 stands for a full turn.
  float a = std::atan2(dx, dy);
  // atan2 is negative for the left half. Adding the turn keeps the value positive for the unsigned
  // angle: bytes 0, 128 give -1.5708, then 4.7092 and angle 49143.
  if (a < 0.0f) {
    a += 6.28f;
  }
  // The factor is 65536 / 6.28, so a full turn just fits 16 bits. Bytes 255, 128 give dx 127, dy
  // 0, 1.5708 and angle 16392, a quarter turn.
  p.stickAngle[stick] = static_cast<uint16_t>(static_cast<int32_t>(a * 10435.668f));
  const int power = static_cast<int>(std::sqrt(dx * dx + dy * dy));
  // Corners reach further than the axes: bytes 0, 0 have length 181 and are cut to 127, the same
  // as a full push to the right.
  p.stickPower[stick] = static_cast<uint16_t>(std::min(power, 127));
  memo = RawPort::StickMemo{1, x, y, p.stickAngle[stick], p.stickPower[stick]};
}

// Sets the current reading to rest before trying the library. If the port is not stable, the read
// fails or the record's first byte is not 0, the port therefore reads as nothing held with centred
// sticks, and buttons held until then count as released.
void ReadPort(int port) {
  RawPort& p = gState.raw[port];
  // Runs from the oldest entry down, so each value is passed on before it is overwritten.
  for (int h = OLDEST; h > CURRENT; --h) {
    p.buttons[h] = p.buttons[h - 1];
    for (int s = 0; s < PAD_STICKS; ++s) {
      p.stickDirections[s][h] = p.stickDirections[s][h - 1];
    }
  }
  p.buttons[CURRENT] = 0;
  for (int s = 0; s < PAD_STICKS; ++s) {
    p.stickDirections[s][CURRENT] = 0;
    p.stickAngle[s] = 0;
    p.stickPower[s] = 0;
  }
  std::memset(p.analog, 128, sizeof p.analog);
  std::memset(p.pressures, 0, sizeof p.pressures);

  uint8_t data[PAD_RECORD_BYTES];
  if (Stable(p.portState) && WinPadRead(port, kPadSlot, data) != 0 && data[0] == 0) {
    const uint8_t mode = data[1] >> 4;
    // A pressed button is a 0 bit in the record, hence the inversion: bytes 0x7F, 0xFF give
    // 0x8000, left alone.
    p.buttons[CURRENT] = static_cast<uint16_t>(~((data[2] << 8) | data[3]));
    // Records of another mode supply the buttons only; sticks stay centred and pressures 0.
    if (mode == kTypeAnalog) {
      std::memcpy(p.analog, data + 4, sizeof p.analog);
      std::memcpy(p.pressures, data + 8, sizeof p.pressures);
      StickFromBytes(p, PAD_STICK_RIGHT, data[4], data[5]);
      StickFromBytes(p, PAD_STICK_LEFT, data[6], data[7]);
    }
    // The library here reports digital at set-up and analog in every read, so each read
    // starts the set-up again; the readings are taken all the same.
    if (mode != p.type) {
      p.setupState = kSetupStart;
      p.modeChangeMark = 0;
    }
  }
  p.buttonTrg = p.buttons[CURRENT] & ~p.buttons[PREVIOUS];
  p.buttonRel = p.buttons[PREVIOUS] & ~p.buttons[CURRENT];
  for (int s = 0; s < PAD_STICKS; ++s) {
    p.stickTrg[s] = p.stickDirections[s][CURRENT] & ~p.stickDirections[s][PREVIOUS];
    p.stickRel[s] = p.stickDirections[s][PREVIOUS] & ~p.stickDirections[s][CURRENT];
  }
}

// Sends the motor values only in set-up state 99 and port state 6; otherwise the request stays
// pending. The four bytes after the motors are sent as 0.
void ServiceActuator(int port) {
  RawPort& p = gState.raw[port];
  if (p.actuator.pending == 0 || p.setupState != kSetupReady || p.portState != 6) {
    return;
  }
  const uint8_t data[6] = {p.actuator.smallMotor, p.actuator.largeMotor};
  WinPadSetActDirect(port, kPadSlot, data);
  p.actuator.pending = 0;
}

// Compares with the word of the previous call, so a second call in one frame would wipe the new
// presses. A press at frame 0 sets the counter to 30 and each unchanged frame takes one off, so
// rep pulses at frames 30, 35, 40 and so on, carrying all held bits.
void Evaluate(Word& word, uint16_t on) {
  word.old = word.on;
  word.on = on;
  word.trg = word.on & ~word.old;
  word.rel = word.old & ~word.on;
  word.rep = 0;
  if (word.on == word.old) {
    // Also counts while nothing is held, which has no effect because rep then copies an on of 0. A
    // fresh counter of 0 wraps to 65535.
    if (--word.counter == 0) {
      word.counter = PAD_REPEAT_NEXT;
      word.rep = word.on;
    }
  } else {
    // A change while another button stays held keeps the short rhythm.
    word.counter = (word.on & word.old) != 0 ? PAD_REPEAT_NEXT : PAD_REPEAT_FIRST;
  }
}

void EvaluatePort(int port) {
  const RawPort& p = gState.raw[port];
  PortBlock& b = gState.block[port];
  Evaluate(b.buttons, p.buttons[CURRENT]);
  for (int s = 0; s < PAD_STICKS; ++s) {
    Evaluate(b.sticks[s], p.stickDirections[s][CURRENT]);
    b.sticks[s].angle = p.stickAngle[s];
    b.sticks[s].power = p.stickPower[s];
  }
  for (int i = 0; i < 4; ++i) {
    // Moves the centre to 0: byte 0 gives -128, 128 gives 0 and 255 gives 127.
    b.analog[i] = static_cast<int16_t>(p.analog[i] - 128);
  }
  std::memcpy(b.pressures, p.pressures, sizeof b.pressures);
}

// Null for a port out of range, which the queries turn into 0.
const PortBlock* Block(int port) { return ValidPort(port) ? &gState.block[port] : nullptr; }

const StickWord* Stick(int port, int stick) {
  return ValidPort(port) && ValidStick(stick) ? &gState.block[port].sticks[stick] : nullptr;
}

}  // namespace

// Cross decides in one set and cancels in the other, so menu code has to test the masks, not a
// fixed button. Ports still open from an earlier Init are closed before they are opened again.
// Mode 5 turns on both set-up options, mode 1 only the analog one.
void CPad::Init(int mode) {
  KernelStep("CPad::Init");
  const int language = WinGetLanguage();
  if (language == 0 || language == 7 || language == 8) {
    gPadDecideMask = PAD_CIRCLE;
    gPadCancelMask = PAD_CROSS;
    gPadThirdMask = PAD_TRIANGLE;
  } else {
    gPadDecideMask = PAD_CROSS;
    gPadCancelMask = PAD_TRIANGLE;
    gPadThirdMask = PAD_SQUARE;
  }
  if (gState.open != 0) {
    ClosePorts();
  }
  WaitReady();
  gState.analogOption = mode & 1;
  gState.pressureOption = (mode >> 2) & 1;
  OpenPorts();
}

void CPad::Close() {
  if (gState.open != 0) {
    ClosePorts();
  }
  // A closed pad holds nothing: the last reading and a pending vibration go with it.
  for (int port = 0; port < PAD_PORTS; ++port) {
    gState.raw[port] = RawPort{};
    gState.block[port] = PortBlock{};
  }
}

// SetupStep has to come first, because ReadPort and ServiceActuator go by the port state it has
// just fetched.
void CPad::Update() {
  for (int port = 0; port < PAD_PORTS; ++port) {
    SetupStep(port);
    ReadPort(port);
    ServiceActuator(port);
  }
  for (int port = 0; port < PAD_PORTS; ++port) {
    EvaluatePort(port);
  }
}

// Replaces a request not yet sent. Motor values are cut to a byte before the zero test, so 256
// counts as 0. Frames of 1..180 are kept, while 0, a negative number or 181 becomes 180; with both
// motors at 0 the count is 0.
void CPad::SetActuator(int port, int smallMotor, int largeMotor, int frames) {
  if (!ValidPort(port)) {
    return;
  }
  PadActuator& a = gState.raw[port].actuator;
  a.smallMotor = static_cast<uint8_t>(smallMotor);
  a.largeMotor = static_cast<uint8_t>(largeMotor);
  if (a.smallMotor == 0 && a.largeMotor == 0) {
    a.frames = 0;
  } else {
    a.frames = frames >= 1 && frames <= PAD_ACTUATOR_FRAMES_MAX ? static_cast<uint16_t>(frames) : PAD_ACTUATOR_FRAMES_MAX;
  }
  a.pending = 1;
}

PadActuator CPad::GetActuator(int port) { return ValidPort(port) ? gState.raw[port].actuator : PadActuator{}; }

// Goes by the port state alone, so it can be true before set-up has reached 99.
bool CPad::IsPortReady(int port) { return ValidPort(port) && Stable(gState.raw[port].portState); }

uint8_t CPad::GetSetupState(int port) { return ValidPort(port) ? gState.raw[port].setupState : 0; }

uint16_t CPad::GetOn(int port) { return Block(port) ? Block(port)->buttons.on : 0; }
uint16_t CPad::GetOld(int port) { return Block(port) ? Block(port)->buttons.old : 0; }
uint16_t CPad::GetTrg(int port) { return Block(port) ? Block(port)->buttons.trg : 0; }
uint16_t CPad::GetRep(int port) { return Block(port) ? Block(port)->buttons.rep : 0; }
uint16_t CPad::GetStickOn(int port, int stick) { return Stick(port, stick) ? Stick(port, stick)->on : 0; }
uint16_t CPad::GetStickTrg(int port, int stick) { return Stick(port, stick) ? Stick(port, stick)->trg : 0; }
uint16_t CPad::GetStickRep(int port, int stick) { return Stick(port, stick) ? Stick(port, stick)->rep : 0; }
uint16_t CPad::GetStickAngle(int port, int stick) { return Stick(port, stick) ? Stick(port, stick)->angle : 0; }
uint16_t CPad::GetStickPower(int port, int stick) { return Stick(port, stick) ? Stick(port, stick)->power : 0; }

uint16_t CPad::GetOnWithStick(int port) { return GetOn(port) | GetStickOn(port, PAD_STICK_LEFT); }
// Stick directions share the bits of the direction buttons, but each has its own history: pushing
// the stick left while the left button is held counts as a new press.
uint16_t CPad::GetTrgWithStick(int port) { return GetTrg(port) | GetStickTrg(port, PAD_STICK_LEFT); }
// The press itself is added because Evaluate leaves rep at 0 in that frame. A button held from
// frame 0 therefore answers at frames 0, 30, 35 and so on, which suits moving a cursor.
uint16_t CPad::GetRepWithStick(int port) {
  return GetTrg(port) | GetRep(port) | GetStickTrg(port, PAD_STICK_LEFT) | GetStickRep(port, PAD_STICK_LEFT);
}

int16_t CPad::GetAnalog(int port, int index) {
  return Block(port) && index >= 0 && index < 4 ? Block(port)->analog[index] : 0;
}
