// grm3se_sample <folder>: writes the sample installation into the folder.
#include <cstdio>
#include <string>

#include "sample/SampleInstall.h"

// Passes the folder to WriteSampleInstall and exits with 2 on wrong usage, 1 when writing fails
// and 0 on success.
int main(int argc, char** argv) {
  // argc counts the program name too, so 2 means exactly one folder.
  if (argc != 2) {
    std::fprintf(stderr, "usage: grm3se_sample <folder>\n");
    return 2;
  }
  std::string error;
  if (!sample::WriteSampleInstall(argv[1], &error)) {
    std::fprintf(stderr, "grm3se_sample: %s\n", error.c_str());
    return 1;
  }
  std::printf("grm3se_sample: the sample installation is in %s\n", argv[1]);
  return 0;
}
