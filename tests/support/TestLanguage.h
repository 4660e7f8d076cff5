#pragma once
// Sets the game's language index (0 to 10) through a temporary settings file for the life of
// the object; the settings go back to their start values afterwards.
#include "rigs/TempDir.h"

namespace test {

class TestLanguage {
 public:
  explicit TestLanguage(int languageIndex);
  ~TestLanguage();
  TestLanguage(const TestLanguage&) = delete;
  TestLanguage& operator=(const TestLanguage&) = delete;

 private:
  rigs::TempDir dir_;
};

}  // namespace test
