/*
 * Fills model specs with flat quads and motion specs with bare frame ranges, has WriteModel and
 * WriteMotion turn them into bytes, and gathers these into lists where a chunk's position is its
 * number. LayoutModelSpec is the common base: LayoutModel and HudChunks both serialize what it
 * returns. Within one list the texture package is built once and copied into each slot that needs
 * it. No state is kept between calls.
 */
#include "formats/LayoutFile.h"

#include <cstring>

#include "low/LittleEndian.h"
#include "formats/TexturePackageWriter.h"
#include "formats/MotionWriter.h"

namespace formats {

MdlSpec LayoutModelSpec(int joints, int parts, float size, float x0, float y0, float spacing) {
  MdlSpec spec = ChainSpec(joints);
  for (int j = 1; j < joints; ++j) {
    spec.joints[j].translation[0] = 10.0f;
    spec.joints[j].translation[1] = 0.0f;
  }
  spec.parts.assign(static_cast<size_t>(parts), MdlPartSpec{});
  for (int p = 0; p < parts; ++p) {
    MdlPartSpec& part = spec.parts[static_cast<size_t>(p)];
    const float x = x0 + spacing * static_cast<float>(p);
    // With the defaults, part 2 is centred at x = 0 + 40 x 2 = 80 and its corners lie at 76 and
    // 84.
    const float h = size / 2.0f;
    part.sphere[0] = x;
    part.sphere[1] = y0;
    part.sphere[3] = 4.0f * size + 1000.0f;
    part.flags = 0x40000;  // never culled
    MdlMaterialSpec& mat = part.materials[0];
    // The lists below need one entry per vertex, because WriteModel indexes each of them up to
    // this count.
    mat.vertices = 4;
    mat.positionList = {{x - h, y0 - h, 0.0f}, {x + h, y0 - h, 0.0f}, {x - h, y0 + h, 0.0f}, {x + h, y0 + h, 0.0f}};
    mat.normalList.assign(4, {0.0f, 0.0f, 1.0f});
    mat.uvList = {{0, 0}, {4095, 0}, {0, 4095}, {4095, 4095}};
    mat.skinList.assign(4, {0, 0, 0, 0});
    mat.flagList = {0x8000, 0x8000, 0, 0};
  }
  return spec;
}

Bytes LayoutModel(int joints, int parts) { return WriteModel(LayoutModelSpec(joints, parts)).bytes; }

Bytes LayoutMotion(float end, bool loop, float start) {
  MotionSpec spec;
  spec.start = start;
  spec.end = end;
  // The loop range is filled in even when `loop` is false; only the flag says whether it loops.
  spec.loopStart = start;
  spec.loopEnd = end;
  spec.loop = loop;
  return WriteMotion(spec);
}

std::vector<Bytes> HudChunks(int omit, float quadSize) {
  const auto Quads = [quadSize](int joints, int parts) { return WriteModel(LayoutModelSpec(joints, parts, quadSize)).bytes; };
  std::vector<Bytes> chunks(58);
  const Bytes textures = SolidTexturePackage(1, 0x80808080);
  const Bytes frame = Quads(2, 11);  // segments 0-9 and the end cap
  const Bytes bar = Quads(2, 1);
  chunks[0] = textures;
  chunks[1] = Quads(2, 6);   // orb digits
  chunks[2] = Quads(5, 4);   // enemy gauge
  chunks[3] = Quads(3, 4);   // weapon switch frame
  chunks[4] = frame;
  chunks[5] = bar;
  chunks[6] = Quads(1, 21);  // transformation gauge
  chunks[7] = textures;
  chunks[8] = Quads(1, 5);   // target cursor
  chunks[9] = textures;
  for (int rank = 0; rank < 7; ++rank) chunks[static_cast<size_t>(10 + rank)] = Quads(7, 2);
  std::vector<Bytes> motions;
  for (int i = 0; i < 8; ++i) motions.push_back(LayoutMotion(40.0f));
  chunks[17] = PackageOfItems(motions);
  for (int icon = 0; icon < 6; ++icon) {
    chunks[static_cast<size_t>(18 + 2 * icon)] = textures;
    chunks[static_cast<size_t>(19 + 2 * icon)] = Quads(1, 14);  // style icons
  }
  // These pairs fill chunks 30 to 39 and 42 to 51; 40 and 41 are not assigned and stay empty.
  for (int icon = 0; icon < 5; ++icon) {
    chunks[static_cast<size_t>(30 + 2 * icon)] = textures;
    chunks[static_cast<size_t>(31 + 2 * icon)] = Quads(1, 1);  // gun icons
    chunks[static_cast<size_t>(42 + 2 * icon)] = textures;
    chunks[static_cast<size_t>(43 + 2 * icon)] = Quads(1, 1);  // melee icons
  }
  chunks[52] = Quads(1, 6);   // timer digits
  chunks[53] = textures;
  chunks[54] = Quads(1, 10);  // aura
  chunks[55] = Quads(11, 10); // multi-lock cursors
  chunks[56] = Quads(1, 7);   // counter
  chunks[57] = Quads(8, 10);  // charge overlay
  // Clearing the chunk instead of erasing it keeps the numbers of the others. The default -1 fails
  // the range test and omits nothing.
  if (omit >= 0 && omit < static_cast<int>(chunks.size())) chunks[static_cast<size_t>(omit)].clear();
  return chunks;
}

std::vector<Bytes> ScreenBreakChunks(int crackParts) {
  const Bytes textures = SolidTexturePackage(1, 0x80808080);
  const Bytes motions = PackageOfItems({LayoutMotion(4.0f), LayoutMotion(6.0f), LayoutMotion(8.0f), LayoutMotion(10.0f)});
  return {textures, LayoutModel(2, crackParts), motions, textures, LayoutModel(2, 3), motions, textures, LayoutModel(1, 1)};
}

}  // namespace formats
