#pragma once
// The files the installer carries, by payload id. The program's own payload is embedded by the
// build (cmake/UpdatePayload.cmake); a file missing at build time is an entry without data.
#include <cstddef>
#include <cstdint>

struct SPayloadEntry {
  int32_t id;
  const char* path;     // where the build took it from, below UPDATE_PAYLOAD
  const uint8_t* data;  // null when the file was absent
  size_t size;
};

// The embedded payload (generated into the program only).
extern const SPayloadEntry kEmbeddedPayload[];
extern const size_t kEmbeddedPayloadCount;

// The payload the lookups below use: the program sets its embedded one at start, tests theirs.
void SetUpdatePayload(const SPayloadEntry* entries, size_t count);

// The size and the bytes of the payload with that id: 0 and null when there is none.
size_t ResourceGetSize(int32_t id);
const uint8_t* ResourceLock(int32_t id);
