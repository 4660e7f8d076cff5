/*
 * Checks the main window and its message queue: size, title and visibility, the order of messages,
 * and which keys ask for the window menu. Posted messages wait until they are peeked and
 * dispatched, while a sent one goes straight to the window procedure. RecordingProc notes what it
 * receives in gSeen, which the tests share, so a test that counts its entries clears it first.
 */
#include "host/Window.h"

#include <gtest/gtest.h>

#include <SDL.h>

#include <vector>

namespace {

std::vector<host::Message> gSeen;

intptr_t RecordingProc(host::WindowHandle window, uint32_t id, uintptr_t param1, intptr_t param2) {
  gSeen.push_back(host::Message{window, id, param1, param2});
  // An unusual result, so that the value returned by sending and dispatching can be seen to come
  // from here.
  return 7;
}

TEST(Window, CreatesAHiddenWindowOfTheClientSize) {
  host::WindowHandle window = host::CreateMainWindow("Title", 640, 480, RecordingProc);
  ASSERT_NE(window, nullptr);
  int w = 0;
  int h = 0;
  host::GetClientSize(window, &w, &h);
  EXPECT_EQ(w, 640);
  EXPECT_EQ(h, 480);
  EXPECT_STREQ(host::GetWindowTitle(window), "Title");
  EXPECT_FALSE(host::IsMainWindowVisible(window));
  host::ShowMainWindow(window, true);
  EXPECT_TRUE(host::IsMainWindowVisible(window));
  host::SetClientSize(window, 800, 600);
  host::GetClientSize(window, &w, &h);
  EXPECT_EQ(w, 800);
  EXPECT_EQ(h, 600);
  host::DestroyMainWindow(window);
}

TEST(Window, PostedMessagesArriveInOrderAndSentOnesRunAtOnce) {
  gSeen.clear();
  host::WindowHandle window = host::CreateMainWindow("Title", 640, 480, RecordingProc);
  ASSERT_NE(window, nullptr);
  host::Message message{};
  // Opening a window may have queued messages of its own, which would stand before the two posted
  // below.
  while (host::PeekWindowMessage(&message)) {
  }
  host::PostWindowMessage(window, host::MSG_MOVIE_NOTIFY, 1, 2);
  host::PostQuitMessage(0);
  // The second parameter carries 600 in its upper and 800 in its lower 16 bits. The procedure has
  // run before this call returns, so gSeen holds one entry although two messages were posted
  // earlier.
  EXPECT_EQ(host::SendWindowMessage(window, host::MSG_DISPLAY_CHANGE, 0, (600 << 16) | 800), 7);
  ASSERT_EQ(gSeen.size(), 1u);
  EXPECT_EQ(gSeen[0].id, host::MSG_DISPLAY_CHANGE);
  EXPECT_EQ(gSeen[0].param2, (600 << 16) | 800);

  ASSERT_TRUE(host::PeekWindowMessage(&message));
  EXPECT_EQ(message.id, host::MSG_MOVIE_NOTIFY);
  EXPECT_EQ(host::DispatchWindowMessage(message), 7);
  ASSERT_TRUE(host::PeekWindowMessage(&message));
  EXPECT_EQ(message.id, host::MSG_QUIT);
  EXPECT_EQ(message.window, nullptr);
  EXPECT_FALSE(host::PeekWindowMessage(&message));
  host::DestroyMainWindow(window);
}

}  // namespace

namespace {

// Puts a key event into SDL's own queue with only type and scancode set; peeking turns it into
// window messages.
void PushKey(Uint32 type, SDL_Scancode scancode) {
  SDL_Event event{};
  event.type = type;
  event.key.keysym.scancode = scancode;
  SDL_PushEvent(&event);
}

TEST(Window, AltAloneOrF10AsksForTheWindowMenu) {
  host::WindowHandle window = host::CreateMainWindow("Title", 640, 480, RecordingProc);
  ASSERT_NE(window, nullptr);
  host::Message message{};
  while (host::PeekWindowMessage(&message)) {
  }
  // Empties the queue while counting, so that nothing is left over for the next count.
  const auto menuRequests = [&]() {
    int count = 0;
    while (host::PeekWindowMessage(&message)) {
      count += message.id == host::MSG_SYSTEM_COMMAND && message.param1 == host::SYSTEM_COMMAND_KEY_MENU;
    }
    return count;
  };
  PushKey(SDL_KEYDOWN, SDL_SCANCODE_LALT);
  PushKey(SDL_KEYUP, SDL_SCANCODE_LALT);
  EXPECT_EQ(menuRequests(), 1);
  // F10 asks on the press alone, with no release needed.
  PushKey(SDL_KEYDOWN, SDL_SCANCODE_F10);
  EXPECT_EQ(menuRequests(), 1);
  // Alt used with another key (Alt+Enter) is no menu request.
  PushKey(SDL_KEYDOWN, SDL_SCANCODE_RALT);
  PushKey(SDL_KEYDOWN, SDL_SCANCODE_RETURN);
  PushKey(SDL_KEYUP, SDL_SCANCODE_RETURN);
  PushKey(SDL_KEYUP, SDL_SCANCODE_RALT);
  EXPECT_EQ(menuRequests(), 0);
  host::DestroyMainWindow(window);
}

TEST(Window, WithoutADisplayTheShownWindowIsTheActiveOne) {
  host::WindowHandle window = host::CreateMainWindow("Title", 640, 480, RecordingProc);
  ASSERT_NE(window, nullptr);
  EXPECT_FALSE(host::IsMainWindowActive(window));
  host::ShowMainWindow(window, true);
  EXPECT_TRUE(host::IsMainWindowActive(window));
  host::ShowMainWindow(window, false);
  EXPECT_FALSE(host::IsMainWindowActive(window));
  EXPECT_FALSE(host::IsMainWindowActive(nullptr));
  host::DestroyMainWindow(window);
}

}  // namespace
