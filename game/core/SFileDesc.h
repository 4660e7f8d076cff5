#pragma once
// A file descriptor: which data file a load names and whether it is a resource package.
#include <cstdint>

struct SFileDesc {
  int16_t flag;    // 0: a resource package whose items are fetched by index; other: a single file used whole
  int16_t fileNo;  // the number handed to the load queue
};
static_assert(sizeof(SFileDesc) == 4);
