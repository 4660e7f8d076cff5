/*
 * Shows a picture in a small window and reads it back pixel for pixel, then posts events and
 * expects them in posting order. A second test draws past the edges of a tiny picture and compares
 * the result with a map of digits.
 */
#include "host/PictureWindow.h"

#include <gtest/gtest.h>

namespace {

TEST(PictureWindow, ShowsThePictureAndDeliversEventsInOrder) {
  host::PictureWindow window = host::CreatePictureWindow("picture", 40, 30);
  ASSERT_NE(window, nullptr);
  host::Picture picture(40, 30, host::PixelColour(10, 20, 30));
  host::FillRect(picture, {5, 5, 10, 8}, host::PixelColour(255, 0, 0));
  host::ShowPicture(window, picture);
  EXPECT_EQ(host::ShownPicture(window).pixels, picture.pixels);
  EXPECT_FALSE(host::IsPictureWindowMinimised(window));

  host::PictureEvent event;
  // The queue must be empty before posting, or a system event would come out ahead of the two
  // checked below.
  while (host::NextPictureEvent(window, &event)) {
  }  // whatever the system reported on opening
  host::PostPictureEvent(window, {host::PictureEventType::ButtonDown, 7, 6, host::MOUSE_BUTTON_LEFT, 2});
  host::PostPictureEvent(window, {host::PictureEventType::Close});
  ASSERT_TRUE(host::NextPictureEvent(window, &event));
  EXPECT_EQ(event.type, host::PictureEventType::ButtonDown);
  EXPECT_EQ(event.x, 7);
  EXPECT_EQ(event.clicks, 2);
  ASSERT_TRUE(host::NextPictureEvent(window, &event));
  EXPECT_EQ(event.type, host::PictureEventType::Close);
  EXPECT_FALSE(host::NextPictureEvent(window, &event));
  host::DestroyPictureWindow(window);
}

TEST(Picture, DrawingClipsToThePicture) {
  host::Picture picture(8, 6, 0);
  host::FillRect(picture, {-5, -5, 2, 2}, 1);
  host::FrameRect(picture, {4, 1, 7, 5}, 2);
  host::DrawLine(picture, -3, 5, 20, 5, 3);
  host::FillCircle(picture, 7, 0, 1, 4);
  // Right and bottom edges are exclusive: the frame from 4,1 to 7,5 covers columns 4 to 6 and rows
  // 1 to 4.
  const char* expected =
      "11000044"
      "11002224"
      "00002020"
      "00002020"
      "00002220"
      "33333333";
  for (int y = 0; y < 6; ++y) {
    for (int x = 0; x < 8; ++x) {
      EXPECT_EQ(picture.At(x, y), static_cast<uint32_t>(expected[y * 8 + x] - '0')) << x << "," << y;
    }
  }
}

}  // namespace
