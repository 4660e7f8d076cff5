#pragma once
// The tool's only window: a picture of the pad with the controller's product name and the
// input assigned to each pad button. Every action is a mouse click on a region of the picture:
// a button slot to assign it, EDIT, TEST, SAVE (double click), REVERSE and EXIT.
#include <cstdint>
#include <string>

#include "host/Picture.h"
#include "host/PictureWindow.h"
#include "host/TextFont.h"

class CPadDevice;

constexpr int PAD_SLOT_COUNT = 12;

// The button slots in slot order.
enum PadSlot {
  PAD_SLOT_L2,
  PAD_SLOT_L1,
  PAD_SLOT_R2,
  PAD_SLOT_R1,
  PAD_SLOT_SELECT,
  PAD_SLOT_START,
  PAD_SLOT_TRIANGLE,
  PAD_SLOT_SQUARE,
  PAD_SLOT_CIRCLE,
  PAD_SLOT_CROSS,
  PAD_SLOT_L3,
  PAD_SLOT_R3,
};

struct SPadSlotShape {
  host::PictureRect rect;
  bool circle;  // the disc around the rectangle's centre with radius (right - left) / 2
};
extern const SPadSlotShape kPadSlotShapes[PAD_SLOT_COUNT];

class CPadConfigDialog {
 public:
  enum Mode { MODE_IDLE, MODE_ASSIGNING, MODE_TESTING };
  enum Timer { TIMER_BLINK, TIMER_READ, TIMER_CHANGES, TIMER_COUNT };
  static constexpr uint32_t TIMER_PERIODS[TIMER_COUNT] = {500, 100, 500};  // milliseconds
  static constexpr const char* CAPTION = "padbind";

  explicit CPadConfigDialog(CPadDevice* device);
  ~CPadConfigDialog();
  CPadConfigDialog(const CPadConfigDialog&) = delete;
  CPadConfigDialog& operator=(const CPadConfigDialog&) = delete;

  // Opens the window, then runs it until it ends; returns the dialog's result (0 by EXIT, 2 by
  // the close box), or -1 when the window or its font cannot be made (the error says why).
  int DoModal();

  // The parts of DoModal, for a driver of its own (the tests): Create opens the window and
  // initialises the dialog; PumpMessages handles the waiting events, then the timers that are
  // due by the clock, then a pending redraw, and says whether the dialog still runs; Destroy
  // closes the window.
  bool Create();
  bool PumpMessages();
  void Destroy();
  const std::string& Error() const { return error_; }

  // Message handlers.
  void OnInitDialog();
  void OnMouseMove(int x, int y);
  void OnLButtonDown(int x, int y);
  void OnLButtonDblClk(int x, int y);
  void OnRButtonDown(int x, int y);
  void OnTimer(int timer);
  void OnDestroy();
  void OnPaint();
  void EndDialog(int result);

  void LoadSettings();
  void SaveSettings();

  // The first slot or icon under the point (all four edges included), -1 for none.
  static int HitTestButton(int x, int y);
  static int HitTestIcon(int x, int y);

  // State, as the window shows it.
  Mode GetMode() const { return mode_; }
  int GetAssignedSlot() const { return assignedSlot_; }
  int GetTestedSlot() const { return testedSlot_; }
  int GetBlinkCount() const { return blinkCount_; }
  int GetSlot(int slot) const { return slots_[slot]; }
  void SetSlot(int slot, int value) { slots_[slot] = value; }
  bool IsSaveAvailable() const { return saveAvailable_; }
  bool IsReverse() const { return reverse_; }
  int GetExitCountdown() const { return exitCountdown_; }
  bool IsEnded() const { return ended_; }
  int GetResult() const { return result_; }
  // The pictures the composition starts from, and its result.
  const host::Picture& Background() const { return background_; }
  const host::Picture& Overlay() const { return overlay_; }
  const host::Picture& Composed() const { return composed_; }
  host::PictureWindow Window() const { return window_; }

 private:
  void Invalidate() { invalid_ = true; }
  void TintButtons(host::Picture& bits) const;
  void DrawProductName(host::Picture& bits) const;
  void DrawAssignments(host::Picture& bits) const;
  static void DrawBevel(host::Picture& bits, const host::PictureRect& rect, bool sunken);
  std::string SettingsPath() const;

  CPadDevice* device_;
  host::PictureWindow window_ = nullptr;
  host::TextFont* font_ = nullptr;
  host::TextFont* labelFont_ = nullptr;
  host::Picture background_;
  host::Picture overlay_;
  host::Picture composed_;
  std::string error_;

  Mode mode_ = MODE_IDLE;
  int assignedSlot_ = -1;
  int testedSlot_ = -1;
  int blinkCount_ = 0;
  int cursorX_ = -1;
  int cursorY_ = -1;
  int slots_[PAD_SLOT_COUNT];
  int snapshot_[PAD_SLOT_COUNT];
  bool saveAvailable_ = false;
  bool reverse_ = false;
  bool reverseSnapshot_ = false;
  int exitCountdown_ = 0;

  uint32_t timerStart_[TIMER_COUNT] = {};
  bool invalid_ = false;
  bool ended_ = false;
  int result_ = 0;
};
