#pragma once
// The console's I/O-processor services on this platform: module loads and remote calls
// succeed at once and send nothing anywhere.
#include <cstdint>

// A remote-call binding; `server` is non-null once bound.
struct WinRpcClient {
  void* server;
  uint32_t id;
};

using WinRpcCallback = void (*)(void* user);

// Every load succeeds: returns the next module number, counting from 1.
int WinModuleLoadStub(const char* path);
// The I/O side is always ready.
int WinIopReadyStub();
// Marks the binding as done; returns 0.
int WinRpcBindStub(WinRpcClient* client, uint32_t id);
// For channel 2 only, clears the reply's first word and its bytes 8, 9 and 10; then calls
// the callback with `user` when one is given. Returns 0.
int WinRpcCallStub(WinRpcClient* client, int channel, const void* send, int sendSize, void* reply, int replySize,
                   WinRpcCallback callback, void* user);
