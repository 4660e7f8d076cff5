#pragma once
// The system core's host-file service.

// Reads the named file of the archive host folder into buffer.
bool HostLoadAfsFile(const char* name, void* buffer);
