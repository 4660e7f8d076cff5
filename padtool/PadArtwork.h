#pragma once
// The tool's pictures, drawn at start: the background (the outline of the pad on a dark green
// field), the overlay on black (the window frame, the icons EDIT, TEST, SAVE and EXIT down the
// left side and the REVERSE icon at the top right) and the window icon.
#include "host/Picture.h"
#include "host/TextFont.h"

constexpr int PAD_PICTURE_WIDTH = 320;
constexpr int PAD_PICTURE_HEIGHT = 300;
constexpr int PAD_ICON_SIZE = 32;

// The icon regions, in icon order: EDIT, TEST, SAVE, REVERSE, EXIT. Both edges of each side
// belong to the region.
enum PadIcon { PAD_ICON_EDIT, PAD_ICON_TEST, PAD_ICON_SAVE, PAD_ICON_REVERSE, PAD_ICON_EXIT, PAD_ICON_COUNT };
constexpr host::PictureRect kPadIconRects[PAD_ICON_COUNT] = {
    {27, 65, 74, 112}, {27, 122, 74, 169}, {27, 178, 74, 225}, {254, 17, 301, 64}, {27, 234, 74, 281},
};

host::Picture DrawPadBackground();
// Labels are drawn in the given font (null: without labels).
host::Picture DrawPadOverlay(const host::TextFont* labelFont);
host::Picture DrawPadIcon();
