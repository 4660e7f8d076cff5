#pragma once
// Puts the system data record back as it was when the guard was made.
#include "game/core/CSystemData.h"

namespace test {

class SystemDataGuard {
 public:
  SystemDataGuard() : saved_(gSystemData) {}
  ~SystemDataGuard() { gSystemData = saved_; }
  SystemDataGuard(const SystemDataGuard&) = delete;
  SystemDataGuard& operator=(const SystemDataGuard&) = delete;

 private:
  CSystemData saved_;
};

}  // namespace test
