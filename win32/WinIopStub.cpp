/*
 * Answers module loads and remote calls at once with fixed results, without passing anything on.
 */
#include "win32/WinIopStub.h"

#include <cstring>

namespace {

int gModuleCounter = 1;
int gServer = 0;   // what a bound client points at

}  // namespace

int WinModuleLoadStub(const char*) { return gModuleCounter++; }

int WinIopReadyStub() { return 1; }

int WinRpcBindStub(WinRpcClient* client, uint32_t id) {
  if (client != nullptr) {
    client->server = &gServer;
    client->id = id;
  }
  return 0;
}

int WinRpcCallStub(WinRpcClient*, int channel, const void*, int, void* reply, int replySize, WinRpcCallback callback,
                   void* user) {
  // Byte 10 is the last one written, hence the minimum of 11; bytes 4 to 7 keep their values.
  if (channel == 2 && reply != nullptr && replySize >= 11) {
    auto* bytes = static_cast<uint8_t*>(reply);
    std::memset(bytes, 0, 4);
    bytes[8] = 0;
    bytes[9] = 0;
    bytes[10] = 0;
  }
  // Runs before this function returns, on the caller's thread.
  if (callback != nullptr) {
    callback(user);
  }
  return 0;
}
