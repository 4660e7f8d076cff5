/*
 * Checks that the stubbed module loads, binds and RPC calls succeed immediately, with the
 * completion callback run before the call returns.
 */
#include "win32/WinIopStub.h"

#include <gtest/gtest.h>

#include <cstring>

namespace {

int gCalled = 0;
// Adds the caller's value, so a total of 3 shows one run with the right pointer.
void Done(void* user) { gCalled += *static_cast<int*>(user); }

TEST(WinIopStubTest, LoadsBindsAndCallsSucceedAtOnce) {
  const int first = WinModuleLoadStub("first.mod");
  EXPECT_GE(first, 1);
  EXPECT_EQ(WinModuleLoadStub("second.mod"), first + 1);
  EXPECT_EQ(WinIopReadyStub(), 1);

  WinRpcClient client{};
  EXPECT_EQ(WinRpcBindStub(&client, 0x01234567u), 0);
  EXPECT_NE(client.server, nullptr);

  uint8_t reply[16];
  std::memset(reply, 0xFF, sizeof reply);
  int user = 3;
  EXPECT_EQ(WinRpcCallStub(&client, 1, nullptr, 0, reply, sizeof reply, Done, &user), 0);
  EXPECT_EQ(reply[0], 0xFF);   // only channel 2 touches the reply
  EXPECT_EQ(gCalled, 3);
  EXPECT_EQ(WinRpcCallStub(&client, 2, nullptr, 0, reply, sizeof reply, nullptr, nullptr), 0);
  // Channel 2 zeroes bytes 0 to 3 and 8 to 10; the others, byte 11 included, keep the 0xFF fill.
  const uint8_t expected[16] = {0, 0, 0, 0, 0xFF, 0xFF, 0xFF, 0xFF, 0, 0, 0, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF};
  EXPECT_EQ(std::memcmp(reply, expected, sizeof reply), 0);
}

}  // namespace
