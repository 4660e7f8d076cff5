#pragma once
// The pad layer: the button and stick state of the two controller ports, read once per frame
// through the console pad library, with held, previous, newly pressed, released and
// auto-repeat words for the buttons and for both sticks; and the menu buttons by language.
//
// Button words use the pad bits (L2 0x0001 ... LEFT 0x8000); stick directions use UP 0x1000,
// RIGHT 0x2000, DOWN 0x4000, LEFT 0x8000. Stick 0 is the right stick, stick 1 the left.
#include <cstdint>

// The menu buttons, set by CPad::Init from the language: decide, cancel and a third button.
extern uint32_t gPadDecideMask;
extern uint32_t gPadCancelMask;
extern uint32_t gPadThirdMask;

constexpr int PAD_STICKS = 2;
constexpr int PAD_STICK_RIGHT = 0;
constexpr int PAD_STICK_LEFT = 1;
constexpr uint16_t PAD_DIRECTIONS = 0xF000;
// Repeat timing in frames: the first pulse after the press, then the rhythm while held.
constexpr uint16_t PAD_REPEAT_FIRST = 30;
constexpr uint16_t PAD_REPEAT_NEXT = 5;
constexpr uint16_t PAD_ACTUATOR_FRAMES_MAX = 180;

// A vibration request as the port keeps it until the library takes it.
struct PadActuator {
  uint16_t pending;
  uint16_t frames;
  uint8_t smallMotor;
  uint8_t largeMotor;
};

class CPad {
 public:
  // Sets the menu masks by language, (re)opens both ports; mode bit 0 allows the analog
  // set-up steps, bit 2 the pressure set-up steps.
  static void Init(int mode);
  // Closes the ports; from then on every query reads nothing held until the next Init.
  static void Close();
  // Reads and evaluates both ports; once per frame.
  static void Update();

  static void SetActuator(int port, int smallMotor, int largeMotor, int frames);
  static PadActuator GetActuator(int port);
  static bool IsPortReady(int port);
  static uint8_t GetSetupState(int port);

  static uint16_t GetOn(int port);
  static uint16_t GetOld(int port);
  static uint16_t GetTrg(int port);
  static uint16_t GetRep(int port);
  static uint16_t GetStickOn(int port, int stick);
  static uint16_t GetStickTrg(int port, int stick);
  static uint16_t GetStickRep(int port, int stick);
  static uint16_t GetStickAngle(int port, int stick);
  static uint16_t GetStickPower(int port, int stick);
  static uint16_t GetOnWithStick(int port);
  static uint16_t GetTrgWithStick(int port);
  static uint16_t GetRepWithStick(int port);
  // The stick bytes less 128 (right horizontal, right vertical, left horizontal, left vertical).
  static int16_t GetAnalog(int port, int index);
};

// The one pad object. Its operations keep one shared state, so CPad::GetTrg (0) and
// gPad.GetTrg (0) are the same call.
extern CPad gPad;
