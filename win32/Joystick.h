#pragma once
// The input objects of a game controller. Every object offers a flat range of inputs
// (0 .. count-1); composite objects stack their children's ranges one after another. An index
// outside an object's range reads as released (false, level 0) and is otherwise ignored.
#include <cstdint>

constexpr int JOYSTICK_LEVEL_MAX = 127;

class IJoystick {
 public:
  // True when the input went from released to pressed between the last two updates.
  virtual bool IsTriggered(int index) const = 0;
  // 0..127: how far the input is pressed; 127 for a pressed button.
  virtual int GetLevel(int index) const = 0;
  virtual void GetCount(int* count) const = 0;
  // Takes the current position as the rest position (axes only).
  virtual void Calibrate() = 0;
  // Previous state := current state, then the current state is read from the device record.
  virtual void Update() = 0;
  // An object owns the objects below it.
  virtual ~IJoystick() = default;

  int Count() const {
    int count = 0;
    GetCount(&count);
    return count;
  }
};

class IJoystickDevice : public IJoystick {
 public:
  // Asks the device for fresh input; false while it delivers none.
  virtual bool Poll() = 0;
};

// The button bytes of the device record; bit 7 of a byte is set while the button is held.
class JoystickButtons : public IJoystick {
 public:
  static constexpr int MAX_BUTTONS = 32;
  JoystickButtons(const uint8_t* buttons, int count);

  bool IsTriggered(int index) const override;
  int GetLevel(int index) const override;
  void GetCount(int* count) const override { *count = count_; }
  void Calibrate() override {}
  void Update() override;

 private:
  bool Held(const uint8_t* bytes, int index) const;

  const uint8_t* source_;
  int count_;
  uint8_t previous_[MAX_BUTTONS] = {};
  uint8_t current_[MAX_BUTTONS] = {};
};

// One hat switch of the device record (hundredths of a degree): inputs up, right, down, left.
class JoystickPOV : public IJoystick {
 public:
  enum { UP, RIGHT, DOWN, LEFT, DIRECTIONS };
  explicit JoystickPOV(const uint32_t* hat);

  bool IsTriggered(int index) const override;
  int GetLevel(int index) const override;
  void GetCount(int* count) const override { *count = DIRECTIONS; }
  void Calibrate() override {}
  void Update() override;

 private:
  const uint32_t* source_;
  uint8_t previous_[DIRECTIONS] = {};
  uint8_t current_[DIRECTIONS] = {};
};

// One axis of the device record (-127..127): inputs positive, negative. Deflections below the
// dead zone read 0.
class JoystickAxis : public IJoystick {
 public:
  enum { POSITIVE, NEGATIVE, DIRECTIONS };
  static constexpr int DEAD_ZONE = 5;
  explicit JoystickAxis(const int32_t* value);

  // The game never asks; answered like the other objects: the level left 0.
  bool IsTriggered(int index) const override;
  int GetLevel(int index) const override;
  void GetCount(int* count) const override { *count = DIRECTIONS; }
  void Calibrate() override { rest_ = *source_; }
  void Update() override;

 private:
  const int32_t* source_;
  int32_t rest_ = 0;
  int previous_[DIRECTIONS] = {};
  int current_[DIRECTIONS] = {};
};

// Children one after another, in the order they were added; owns them.
class JoystickCombine : public IJoystick {
 public:
  JoystickCombine() = default;
  ~JoystickCombine() override;
  JoystickCombine(const JoystickCombine&) = delete;
  JoystickCombine& operator=(const JoystickCombine&) = delete;

  // Appends a child (taking ownership) and caches its input count.
  void Add(IJoystick* child);
  // Reads every child's count again (after a child was resized).
  void RefreshCounts();

  bool IsTriggered(int index) const override;
  int GetLevel(int index) const override;
  void GetCount(int* count) const override;
  void Calibrate() override;
  void Update() override;

 private:
  struct Node {
    IJoystick* child;
    int count;
    Node* next;
  };
  // The child that holds the index, with the index made local to it; null when none does.
  const Node* Find(int* index) const;

  Node* head_ = nullptr;
  Node* tail_ = nullptr;
};

// Input i reads input map[i] of the source; owns the source.
class JoystickMapper : public IJoystick {
 public:
  // Starts with the identity map over the source's inputs.
  explicit JoystickMapper(IJoystick* source);
  ~JoystickMapper() override;
  JoystickMapper(const JoystickMapper&) = delete;
  JoystickMapper& operator=(const JoystickMapper&) = delete;

  // Resizes to n when the map is shorter, then copies the n indices.
  void SetMap(const int32_t* indices, int n);
  // Shrinking keeps the first n entries. Growing builds a new map that starts as the identity
  // and takes each old entry i whose value v lies in (i, n) by exchanging entries i and v, so a
  // permutation stays a permutation.
  void Resize(int n);
  int MapEntry(int index) const { return index >= 0 && index < count_ ? map_[index] : -1; }

  bool IsTriggered(int index) const override;
  int GetLevel(int index) const override;
  void GetCount(int* count) const override { *count = count_; }
  void Calibrate() override { source_->Calibrate(); }
  void Update() override { source_->Update(); }

 private:
  IJoystick* source_;
  int32_t* map_ = nullptr;
  int count_ = 0;  // entries in use; a shrunk map keeps its longer array
};
