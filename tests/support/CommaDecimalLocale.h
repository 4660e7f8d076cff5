#pragma once
// A numeric locale whose decimal point is a comma, as many users have: made once per process
// with the system's locale compiler in a temporary folder, and selected for LC_NUMERIC while
// an object of this class lives. Under it the C library reads "1,5" as one and a half.
namespace test {

class CommaDecimalLocale {
 public:
  CommaDecimalLocale();
  // Back to the "C" numbers.
  ~CommaDecimalLocale();
  CommaDecimalLocale(const CommaDecimalLocale&) = delete;
  CommaDecimalLocale& operator=(const CommaDecimalLocale&) = delete;

  // False when the locale could not be made here (no locale compiler).
  bool Active() const { return active_; }

 private:
  bool active_ = false;
};

}  // namespace test
