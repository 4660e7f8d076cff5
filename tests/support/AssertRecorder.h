#pragma once
// Records the kernel's failed checks while in scope (installs the assertion observer).
#include <string>
#include <vector>

#include "low/KernelAssert.h"

struct AssertReport {
  std::string expr;
  std::string file;
  int line;
  std::string message;  // of KernelAssertMsg, else empty
};

class AssertRecorder {
 public:
  AssertRecorder() { KernelSetAssertObserver(&AssertRecorder::Observe, this); }
  ~AssertRecorder() { KernelSetAssertObserver(nullptr, nullptr); }
  AssertRecorder(const AssertRecorder&) = delete;
  AssertRecorder& operator=(const AssertRecorder&) = delete;

  size_t Count() const { return reports.size(); }
  void Clear() { reports.clear(); }
  // True when a report carried the message.
  bool Said(const std::string& message) const {
    for (const AssertReport& report : reports) {
      if (report.message == message) return true;
    }
    return false;
  }
  // True when a report came from the given source path.
  bool From(const std::string& file) const {
    for (const AssertReport& report : reports) {
      if (report.file == file) return true;
    }
    return false;
  }
  // True when a report carried the given condition text.
  bool Saw(const std::string& expr) const {
    for (const AssertReport& report : reports) {
      if (report.expr == expr) return true;
    }
    return false;
  }

  std::vector<AssertReport> reports;

 private:
  static void Observe(const char* expr, const char* message, const char* file, int line, void* context) {
    static_cast<AssertRecorder*>(context)->reports.push_back(
        {expr ? expr : "", file ? file : "", line, message ? message : ""});
  }
};
