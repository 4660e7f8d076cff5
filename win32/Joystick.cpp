/*
 * Turns the raw buttons, hats and axes of a device record into numbered inputs with a level and a
 * press edge. The leaf objects keep pointers into the record, which must outlive them, and sample
 * it only in Update. IsTriggered compares the last two samples, so an extra Update between reads
 * can lose a press. Combines and mappers hold no samples; they translate the index and pass the
 * call down.
 */
#include "win32/Joystick.h"

#include <algorithm>
#include <cstring>

namespace {

bool InRange(int index, int count) { return index >= 0 && index < count; }

}  // namespace

// --- JoystickButtons ---

JoystickButtons::JoystickButtons(const uint8_t* buttons, int count)
    : source_(buttons), count_(std::clamp(count, 0, MAX_BUTTONS)) {}

bool JoystickButtons::Held(const uint8_t* bytes, int index) const { return (bytes[index] & 0x80) != 0; }

bool JoystickButtons::IsTriggered(int index) const {
  return InRange(index, count_) && !Held(previous_, index) && Held(current_, index);
}

int JoystickButtons::GetLevel(int index) const {
  return InRange(index, count_) && Held(current_, index) ? JOYSTICK_LEVEL_MAX : 0;
}

void JoystickButtons::Update() {
  std::memcpy(previous_, current_, sizeof current_);
  // Only count_ bytes are read from the record; the rest of the array stays zero.
  std::memcpy(current_, source_, static_cast<size_t>(count_));
}

// --- JoystickPOV ---

namespace {

// Directions held for each eighth of the circle (value / 4500); row 8 is the centre.
constexpr uint8_t kHatDirections[9][JoystickPOV::DIRECTIONS] = {
    {1, 0, 0, 0},  // up
    {1, 1, 0, 0},  // up and right
    {0, 1, 0, 0},  // right
    {0, 1, 1, 0},  // right and down
    {0, 0, 1, 0},  // down
    {0, 0, 1, 1},  // down and left
    {0, 0, 0, 1},  // left
    {1, 0, 0, 1},  // left and up
    {0, 0, 0, 0},  // none: 36000 and above, the centred value included
};

}  // namespace

JoystickPOV::JoystickPOV(const uint32_t* hat) : source_(hat) {}

bool JoystickPOV::IsTriggered(int index) const {
  return InRange(index, DIRECTIONS) && previous_[index] == 0 && current_[index] != 0;
}

int JoystickPOV::GetLevel(int index) const {
  return InRange(index, DIRECTIONS) && current_[index] != 0 ? JOYSTICK_LEVEL_MAX : 0;
}

void JoystickPOV::Update() {
  std::memcpy(previous_, current_, sizeof current_);
  // Division truncates: 4499 is row 0, 9000 is row 2 (right). The clamp sends 36000 and anything
  // larger to the centre row, keeping the index inside the table.
  const uint32_t row = std::min<uint32_t>(*source_ / 4500u, 8u);
  std::memcpy(current_, kHatDirections[row], sizeof current_);
}

// --- JoystickAxis ---

JoystickAxis::JoystickAxis(const int32_t* value) : source_(value) {}

bool JoystickAxis::IsTriggered(int index) const {
  return InRange(index, DIRECTIONS) && previous_[index] == 0 && current_[index] != 0;
}

int JoystickAxis::GetLevel(int index) const { return InRange(index, DIRECTIONS) ? current_[index] : 0; }

void JoystickAxis::Update() {
  previous_[POSITIVE] = current_[POSITIVE];
  previous_[NEGATIVE] = current_[NEGATIVE];
  // 64-bit so that a calibrated rest far from the centre cannot overflow the difference.
  const int64_t d = static_cast<int64_t>(*source_) - rest_;
  // At most one side is nonzero, so opposite directions are never pressed together.
  const int64_t positive = d >= 0 ? d : 0;
  const int64_t negative = d >= 0 ? 0 : -d;
  auto level = [](int64_t v) -> int {
    // With a rest of 10, a value of 14 reads 0 and -90 gives the negative side 100. With a rest of
    // -20, a value of 127 deflects by 147 and is capped at 127.
    if (v < DEAD_ZONE) {
      return 0;
    }
    return static_cast<int>(std::min<int64_t>(v, JOYSTICK_LEVEL_MAX));
  };
  current_[POSITIVE] = level(positive);
  current_[NEGATIVE] = level(negative);
}

// --- JoystickCombine ---

JoystickCombine::~JoystickCombine() {
  Node* node = head_;
  while (node != nullptr) {
    // Read before the node is deleted.
    Node* next = node->next;
    delete node->child;
    delete node;
    node = next;
  }
}

void JoystickCombine::Add(IJoystick* child) {
  if (child == nullptr) {
    return;
  }
  // The count is a snapshot: a child resized later shifts the following ranges only after
  // RefreshCounts.
  Node* node = new Node{child, child->Count(), nullptr};
  if (tail_ == nullptr) {
    head_ = node;
  } else {
    tail_->next = node;
  }
  tail_ = node;
}

void JoystickCombine::RefreshCounts() {
  for (Node* node = head_; node != nullptr; node = node->next) {
    node->count = node->child->Count();
  }
}

// Walks the children, subtracting each count passed. With children of 32 and 4 inputs, index 33
// becomes input 1 of the second. The index is changed even when nothing is found, so callers pass
// their own copy.
const JoystickCombine::Node* JoystickCombine::Find(int* index) const {
  if (*index < 0) {
    return nullptr;
  }
  for (const Node* node = head_; node != nullptr; node = node->next) {
    if (*index < node->count) {
      return node;
    }
    *index -= node->count;
  }
  return nullptr;
}

bool JoystickCombine::IsTriggered(int index) const {
  const Node* node = Find(&index);
  return node != nullptr && node->child->IsTriggered(index);
}

int JoystickCombine::GetLevel(int index) const {
  const Node* node = Find(&index);
  return node != nullptr ? node->child->GetLevel(index) : 0;
}

void JoystickCombine::GetCount(int* count) const {
  int total = 0;
  for (const Node* node = head_; node != nullptr; node = node->next) {
    total += node->count;
  }
  *count = total;
}

void JoystickCombine::Calibrate() {
  for (Node* node = head_; node != nullptr; node = node->next) {
    node->child->Calibrate();
  }
}

void JoystickCombine::Update() {
  for (Node* node = head_; node != nullptr; node = node->next) {
    node->child->Update();
  }
}

// --- JoystickMapper ---

JoystickMapper::JoystickMapper(IJoystick* source) : source_(source) {
  const int n = std::max(source_->Count(), 0);
  // The extra element keeps the array non-empty for a source without inputs.
  map_ = new int32_t[static_cast<size_t>(n) + 1];
  for (int i = 0; i < n; ++i) {
    map_[i] = i;
  }
  count_ = n;
}

JoystickMapper::~JoystickMapper() {
  delete[] map_;
  delete source_;
}

// A combine holding this mapper keeps using the old count until its RefreshCounts is called.
void JoystickMapper::Resize(int n) {
  n = std::max(n, 0);
  if (count_ >= n) {
    count_ = n;
    return;
  }
  int32_t* grown = new int32_t[static_cast<size_t>(n)];
  for (int i = 0; i < n; ++i) {
    grown[i] = i;
  }
  for (int i = 0; i < count_; ++i) {
    const int32_t v = map_[i];
    // Growing {1, 0} to 3 starts from {0, 1, 2}. Entry 0 holds 1, so entries 0 and 1 are
    // exchanged; entry 1 holds 0, which is not above 1, and is skipped. The result is {1, 0, 2}.
    if (v > i && v < n) {
      grown[v] = grown[i];
      grown[i] = v;
    }
  }
  delete[] map_;
  map_ = grown;
  count_ = n;
}

void JoystickMapper::SetMap(const int32_t* indices, int n) {
  if (indices == nullptr || n <= 0) {
    return;
  }
  if (count_ < n) {
    Resize(n);
  }
  // Entries from n onwards keep their mapping, since a shorter list does not shrink the map. The
  // values are copied unchecked.
  std::memcpy(map_, indices, static_cast<size_t>(n) * sizeof(int32_t));
}

bool JoystickMapper::IsTriggered(int index) const {
  // InRange covers only the position in the map; a mapped value outside the source's range, such
  // as -1, is left to the source, which reads it as released.
  return InRange(index, count_) && source_->IsTriggered(map_[index]);
}

int JoystickMapper::GetLevel(int index) const { return InRange(index, count_) ? source_->GetLevel(map_[index]) : 0; }
