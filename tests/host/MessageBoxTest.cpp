#include "host/MessageBox.h"

#include <gtest/gtest.h>

#include <string>

namespace {

TEST(MessageBox, WithoutADisplayTheMessageGoesToStandardError) {
  testing::internal::CaptureStderr();
  host::ShowMessage(host::MessageKind::Error, "padbind Error", "The connected gamepad is not supported.");
  host::ShowMessage(host::MessageKind::Information, "padbind", "two lines\n");
  EXPECT_EQ(testing::internal::GetCapturedStderr(),
            "padbind Error: The connected gamepad is not supported.\npadbind: two lines\n");
}

}  // namespace
