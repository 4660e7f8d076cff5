#pragma once
// A modal dialog bound to one global instance: the program's one object of the class T.
//
// The dialog procedure gets the window's messages: DIALOG_INIT once the window is open,
// DIALOG_COMMAND with a control id when a push button acts, DIALOG_CLOSE for the close box.
#include <cstdint>
#include <memory>
#include <string>

#include "host/Clock.h"
#include "updater/CDialogWindow.h"

enum DialogMessage : uint32_t { DIALOG_INIT, DIALOG_COMMAND, DIALOG_CLOSE };

// The program's dialog templates and icons, by resource id (null for an unknown id).
const SDialogTemplate* FindDialogTemplate(int id);
const host::Picture* FindDialogIcon(int id);

template <class T>
class TBaseDialog {
 public:
  explicit TBaseDialog(const void* parent) : parent_(parent) {}
  virtual ~TBaseDialog() { window_.reset(); }
  TBaseDialog(const TBaseDialog&) = delete;
  TBaseDialog& operator=(const TBaseDialog&) = delete;

  virtual intptr_t DialogProc(uint32_t message, uintptr_t param1, intptr_t param2) = 0;
  // Gives the window the icon resource; false when there is none.
  virtual bool SetIcon(int id) {
    const host::Picture* icon = FindDialogIcon(id);
    if (icon == nullptr || window_ == nullptr) {
      return false;
    }
    window_->SetIcon(*icon);
    return true;
  }
  virtual int GetTemplateId() const = 0;

  // Runs the dialog until it ends and returns its result: 2 at once when its window already
  // exists, -1 when the window cannot be opened (Error() says why).
  int DoModal(const void* parent) {
    if (window_ != nullptr) {
      return 2;
    }
    if (!Open(parent)) {
      return -1;
    }
    while (Pump()) {
      host::SleepMilliseconds(10);
    }
    return Close();
  }

  // The parts of DoModal, for a driver of its own: Open makes the window and sends DIALOG_INIT;
  // Pump hands the waiting input to the procedure and redraws, and says whether the dialog
  // still runs; Close destroys the window and gives the result.
  bool Open(const void* parent) {
    if (window_ != nullptr) {
      return false;
    }
    if (parent != nullptr) {
      parent_ = parent;
    }
    const SDialogTemplate* dialogTemplate = FindDialogTemplate(GetTemplateId());
    auto window = std::make_unique<CDialogWindow>();
    if (dialogTemplate == nullptr || !window->Create(*dialogTemplate, &error_)) {
      if (dialogTemplate == nullptr) error_ = "the dialog template is missing";
      return false;
    }
    ended_ = false;
    result_ = 0;
    window_ = std::move(window);
    StaticDialogProc(window_.get(), DIALOG_INIT, 0, 0);
    window_->Paint();
    return true;
  }
  bool Pump() {
    CDialogWindow::Input input;
    int id = 0;
    while (!ended_ && window_->NextInput(&input, &id)) {
      if (input == CDialogWindow::Input::Command) {
        StaticDialogProc(window_.get(), DIALOG_COMMAND, static_cast<uintptr_t>(id), 0);
      } else {
        StaticDialogProc(window_.get(), DIALOG_CLOSE, 0, 0);
      }
    }
    if (!ended_) {
      window_->Update();
    }
    return !ended_;
  }
  int Close() {
    window_.reset();
    return result_;
  }

  // Hands a message to the global instance's procedure when it is for that instance's window.
  static intptr_t StaticDialogProc(CDialogWindow* window, uint32_t message, uintptr_t param1, intptr_t param2) {
    T* instance = instance_;
    if (instance == nullptr || window == nullptr || window != instance->window_.get()) {
      return 0;
    }
    return instance->DialogProc(message, param1, param2);
  }

  void EndDialog(int result) {
    ended_ = true;
    result_ = result;
  }
  bool IsEnded() const { return ended_; }
  CDialogWindow* Window() const { return window_.get(); }
  const std::string& Error() const { return error_; }

 protected:
  static inline T* instance_ = nullptr;

 private:
  const void* parent_;
  std::unique_ptr<CDialogWindow> window_;
  std::string error_;
  bool ended_ = false;
  int result_ = 0;
};
