#include "sample/SampleItemGet.h"

#include "sample/SampleInstall.h"
#include "sample/SampleLayout.h"
#include "formats/LayoutFile.h"

namespace sample {

namespace {

using Bytes = std::vector<uint8_t>;

constexpr int kLanguages = 11;
constexpr int kNoticeFile = 500;       // logical number, + item kind
constexpr int kNoticeMessage = 11000;  // + item kind

// The frame: a white rim around a dark blue panel, both shown from the middle of their blocks of
// one small picture, so the texture filter never reaches past a block.
constexpr int kFramePicture = 64;
constexpr int kRimUv[4] = {8, 8, 24, 24};
constexpr int kPanelUv[4] = {40, 8, 56, 24};
constexpr float kRim = 4.0f;

// The frame's file: chunk 0 the picture, chunk 1 the layout (the rim, then the panel over it, and
// the keys' line on the panel's bottom),
// chunk 2 its motion: opening over frames 1 to 12, closing from 20 to 30.
Bytes FrameFile() {
  SamplePicture picture(2 * kFramePicture, kFramePicture);
  picture.Fill(0, 0, 32, 32, SAMPLE_INK);
  picture.Fill(32, 0, 64, 32, SAMPLE_PANEL);
  // The keys' line: its words in ink on the panel colour, below the blocks.
  const int keysWidth = static_cast<int>(std::string(SAMPLE_NOTICE_KEYS_WORDS).size()) * 6 * 2 + 4;
  picture.Fill(0, 36, keysWidth, 58, SAMPLE_PANEL);
  picture.Write(3, 39, SAMPLE_NOTICE_KEYS_WORDS, 2);
  formats::MdlSpec model = SampleBlankLayout(1, 3);
  const SampleBox& p = SAMPLE_NOTICE_PANEL;
  const float rim[4] = {p.left - kRim, p.bottom - kRim, p.right + kRim, p.top + kRim};
  const float panel[4] = {p.left, p.bottom, p.right, p.top};
  SampleQuad(&model, 0, rim, 0, kRimUv, 2 * kFramePicture, kFramePicture);
  SampleQuad(&model, 1, panel, 0, kPanelUv, 2 * kFramePicture, kFramePicture);
  const SampleBox& k = SAMPLE_NOTICE_KEYS_BOX;
  const float keys[4] = {k.left, k.bottom, k.right, k.top};
  const int keysUv[4] = {0, 36, keysWidth, 58};
  SampleQuad(&model, 2, keys, 0, keysUv, 2 * kFramePicture, kFramePicture);
  std::vector<Bytes> chunks(3);
  chunks[0] = SampleTexture(picture);
  chunks[1] = formats::WriteModel(model).bytes;
  chunks[2] = formats::PackageOfItems({formats::LayoutMotion(30.0f)});
  return formats::PackageOfItems(chunks);
}

// The items the sample names: the pick-up (a red gem) and what the status menu and the shop list,
// each a disc of its colour with a letter on it; its notice, which the status menu and the shop
// also show as the item's picture, and its text (name, then what it does).
struct SampleItem {
  int kind;
  int file;          // the pack file of its notice
  uint32_t colour;   // 0xAABBGGRR
  char letter;       // on the disc, ' ' none
  const char* text;
};
constexpr SampleItem kItems[] = {
    {SAMPLE_PICKUP_KIND, SAMPLE_PICKUP_NOTICE_FILE, 0x802020A0u, ' ', "RED GEM<BR>A keepsake of the sample rooms."},
    {17, SAMPLE_PICKUP_NOTICE_FILE + 1, 0x8030A030u, '+', "MINOR TONIC<BR>Brings back some vitality."},
    {16, SAMPLE_PICKUP_NOTICE_FILE + 2, 0x8040C040u, 'A', "MAJOR TONIC<BR>Brings the vitality back to full."},
    {18, SAMPLE_PICKUP_NOTICE_FILE + 3, 0x80C04040u, 'S', "SPIRIT TONIC<BR>Fills the transformation gauge."},
    {19, SAMPLE_PICKUP_NOTICE_FILE + 4, 0x8040A0C0u, 'R', "RALLY CHARM<BR>Gets you up and back to the fight."},
    {7, SAMPLE_PICKUP_NOTICE_FILE + 5, 0x80C08020u, 'L', "LIFE STONE<BR>Raises the most vitality by a step."},
    {5, SAMPLE_PICKUP_NOTICE_FILE + 6, 0x8020A0C0u, 'G', "GOLD ORB<BR>Brings you back where you fell."},
    {6, SAMPLE_PICKUP_NOTICE_FILE + 7, 0x8020C0C0u, 'Y', "YELLOW ORB<BR>Lets you try again where you fell."},
};

// The disc: clear outside, the item's colour inside, its letter in ink.
constexpr int kDiscPicture = 32;

// An item's notice: chunk 0 the picture, chunk 1 the emblem (one part), chunk 2 its motion of 60
// frames (the text starts at frame 50; the close plays the rest).
Bytes NoticeFile(const SampleItem& item) {
  SamplePicture picture(kDiscPicture, kDiscPicture);
  constexpr float kMiddle = (kDiscPicture - 1) / 2.0f;
  constexpr float kRadius = kDiscPicture / 2.0f - 2.0f;
  for (int v = 0; v < kDiscPicture; ++v) {
    for (int u = 0; u < kDiscPicture; ++u) {
      const float du = static_cast<float>(u) - kMiddle;
      const float dv = static_cast<float>(v) - kMiddle;
      if (du * du + dv * dv <= kRadius * kRadius) picture.Fill(u, v, u + 1, v + 1, SAMPLE_PANEL);
    }
  }
  if (item.letter != ' ') picture.Write(11, 9, std::string(1, item.letter), 2);
  formats::MdlSpec model = SampleBlankLayout(1, 1);
  const SampleBox& o = SAMPLE_NOTICE_GEM;
  const float disc[4] = {o.left, o.bottom, o.right, o.top};
  const int uv[4] = {0, 0, kDiscPicture, kDiscPicture};
  SampleQuad(&model, 0, disc, 0, uv, kDiscPicture, kDiscPicture);
  std::vector<Bytes> chunks(3);
  chunks[0] = SampleTexture(picture, item.colour, item.colour & 0x00FFFFFFu);
  chunks[1] = formats::WriteModel(model).bytes;
  chunks[2] = formats::LayoutMotion(60.0f);
  return formats::PackageOfItems(chunks);
}

}  // namespace

std::vector<std::pair<int, std::vector<uint8_t>>> SampleItemGetFiles() {
  std::vector<std::pair<int, Bytes>> files = {{SAMPLE_NOTICE_FRAME_FILE, FrameFile()}};
  for (const SampleItem& item : kItems) files.emplace_back(item.file, NoticeFile(item));
  return files;
}

std::string SampleItemGetFileIds() {
  // Each notice serves every language (the frame's number is the program's own).
  std::string ids;
  for (const SampleItem& item : kItems) {
    ids += std::to_string(kNoticeFile + item.kind) + " row";
    for (int language = 0; language < kLanguages; ++language) ids += " 0:" + std::to_string(item.file);
    ids += "\n";
  }
  return ids;
}

std::vector<formats::MessageItem> SampleItemGetTexts() {
  const std::string place = "<PS " + std::to_string(SAMPLE_ITEM_TEXT_X) + " " + std::to_string(SAMPLE_ITEM_TEXT_Y) + ">";
  std::vector<formats::MessageItem> texts;
  // Each ends with the tag that keeps the text shown until its window is closed.
  for (const SampleItem& item : kItems) texts.push_back({kNoticeMessage + item.kind, {place + item.text + "<NE>"}});
  return texts;
}

}  // namespace sample
