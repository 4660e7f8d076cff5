#pragma once
// Layout files of the screens: small layout models (a chain of joints and one quad a part),
// motions without channels (frames only); their chunk tables are packages
// (PackageOfItems: an empty chunk absent).
#include <cstdint>
#include <vector>

#include "formats/ModelWriter.h"
#include "formats/PackageWriter.h"

namespace formats {

using Bytes = std::vector<uint8_t>;

// `joints` joints in a chain (each 10 to the right of its parent) and `parts` parts; part p a
// `size` x `size` quad facing the 2D camera, centred at (x0 + spacing x p, y0), on joint 0.
MdlSpec LayoutModelSpec(int joints, int parts, float size = 8.0f, float x0 = 0.0f, float y0 = 0.0f, float spacing = 40.0f);
Bytes LayoutModel(int joints, int parts);
// A motion of frames start to end (no channels; the bones keep their rest pose).
Bytes LayoutMotion(float end, bool loop = false, float start = 0.0f);

// The chunks of the head-up display file (load kind 6, type 3) that the HUD screens read, each a
// small layout model (with the joints and parts the screens need), a texture package or a motion
// package; `omit` leaves one chunk out. Each part is a quad `quadSize` wide.
std::vector<Bytes> HudChunks(int omit = -1, float quadSize = 8.0f);

// The chunks of the screen-break file (load kind 6, type 2): texture, model (`crackParts` parts)
// and motions of the crack layer, the same of the pieces layer (3 parts), then texture and model of
// the picture layer; each motion package holds motions 0 to 3 of 4, 6, 8 and 10 frames.
std::vector<Bytes> ScreenBreakChunks(int crackParts = 2);

}  // namespace formats
