#pragma once
// Records the steps of the system core as they begin, while in scope (installs the step hook).
#include <string>
#include <vector>

#include "low/KernelStep.h"

class StepRecorder {
 public:
  StepRecorder() { KernelSetStepHook(&StepRecorder::Observe, this); }
  ~StepRecorder() { KernelSetStepHook(nullptr, nullptr); }
  StepRecorder(const StepRecorder&) = delete;
  StepRecorder& operator=(const StepRecorder&) = delete;

  // The recorded steps without the given one (e.g. the clock polls).
  std::vector<std::string> Without(const std::string& name) const {
    std::vector<std::string> kept;
    for (const std::string& step : steps) {
      if (step != name) kept.push_back(step);
    }
    return kept;
  }

  std::vector<std::string> steps;
  // When positive, the step hook throws once this many polls were seen (to leave a wait
  // that would never end).
  int pollLimit = 0;

 private:
  static void Observe(const char* step, void* context) {
    auto* self = static_cast<StepRecorder*>(context);
    self->steps.emplace_back(step);
    if (self->pollLimit > 0 && self->steps.back() == "KernelPollClock" && --self->pollLimit == 0) {
      throw PollLimitReached{};
    }
  }

 public:
  struct PollLimitReached {};
};
