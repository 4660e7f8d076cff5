#pragma once
// The single-instance lock: a named lock held for the life of the process.
//
// The lock is a file in the user's runtime folder ($XDG_RUNTIME_DIR, else /tmp) whose name is made
// from a hash of the given name, held with flock. The system drops it when the process ends,
// however it ends.

namespace host {

// Takes the lock of that name. Returns 0 when this process now holds it, otherwise the error
// number: EWOULDBLOCK when another process holds it, or why the lock file could not be opened.
// The lock is never released by the program; a second call for a name already held here fails
// like a second process would.
int AcquireInstanceLock(const char* name);

// The lock file's path for a name (for tests and diagnostics).
void InstanceLockPath(const char* name, char* out, unsigned capacity);

}  // namespace host
