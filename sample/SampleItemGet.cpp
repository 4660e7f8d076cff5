#include "sample/SampleItemGet.h"

#include "sample/SampleInstall.h"
#include "sample/SampleLayout.h"
#include "tests/support/LayoutFile.h"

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

// The frame's file: chunk 0 the picture, chunk 1 the layout (the rim, then the panel over it),
// chunk 2 its motion: opening over frames 1 to 12, closing from 20 to 30.
Bytes FrameFile() {
  SamplePicture picture(kFramePicture, kFramePicture);
  picture.Fill(0, 0, 32, 32, SAMPLE_INK);
  picture.Fill(32, 0, 64, 32, SAMPLE_PANEL);
  test::MdlSpec model = SampleBlankLayout(1, 2);
  const SampleBox& p = SAMPLE_NOTICE_PANEL;
  const float rim[4] = {p.left - kRim, p.bottom - kRim, p.right + kRim, p.top + kRim};
  const float panel[4] = {p.left, p.bottom, p.right, p.top};
  SampleQuad(&model, 0, rim, 0, kRimUv, kFramePicture, kFramePicture);
  SampleQuad(&model, 1, panel, 0, kPanelUv, kFramePicture, kFramePicture);
  std::vector<Bytes> chunks(3);
  chunks[0] = SampleTexture(picture);
  chunks[1] = test::WriteModel(model).bytes;
  chunks[2] = test::LayoutPackage({test::LayoutMotion(30.0f)});
  return test::LayoutPackage(chunks);
}

// The gem: a red disc, its edge clear of the gem's own colour.
constexpr int kGemPicture = 32;
constexpr uint32_t kGemRed = 0x802020A0u;    // 0xAABBGGRR
constexpr uint32_t kGemEdge = 0x002020A0u;

// The pick-up's notice: chunk 0 the picture, chunk 1 the emblem (one part), chunk 2 its motion of
// 60 frames (the text starts at frame 50; the close plays the rest).
Bytes PickupNoticeFile() {
  SamplePicture picture(kGemPicture, kGemPicture);
  constexpr float kMiddle = (kGemPicture - 1) / 2.0f;
  constexpr float kRadius = kGemPicture / 2.0f - 2.0f;
  for (int v = 0; v < kGemPicture; ++v) {
    for (int u = 0; u < kGemPicture; ++u) {
      const float du = static_cast<float>(u) - kMiddle;
      const float dv = static_cast<float>(v) - kMiddle;
      if (du * du + dv * dv <= kRadius * kRadius) picture.Fill(u, v, u + 1, v + 1, SAMPLE_PANEL);
    }
  }
  test::MdlSpec model = SampleBlankLayout(1, 1);
  const SampleBox& o = SAMPLE_NOTICE_GEM;
  const float gem[4] = {o.left, o.bottom, o.right, o.top};
  const int uv[4] = {0, 0, kGemPicture, kGemPicture};
  SampleQuad(&model, 0, gem, 0, uv, kGemPicture, kGemPicture);
  std::vector<Bytes> chunks(3);
  chunks[0] = SampleTexture(picture, kGemRed, kGemEdge);
  chunks[1] = test::WriteModel(model).bytes;
  chunks[2] = test::LayoutMotion(60.0f);
  return test::LayoutPackage(chunks);
}

}  // namespace

std::vector<std::pair<int, std::vector<uint8_t>>> SampleItemGetFiles() {
  return {{SAMPLE_NOTICE_FRAME_FILE, FrameFile()}, {SAMPLE_PICKUP_NOTICE_FILE, PickupNoticeFile()}};
}

std::string SampleItemGetFileIds() {
  // The pick-up's notice serves every language (the frame's number is the program's own).
  std::string ids = std::to_string(kNoticeFile + SAMPLE_PICKUP_KIND) + " row";
  for (int language = 0; language < kLanguages; ++language) ids += " 0:" + std::to_string(SAMPLE_PICKUP_NOTICE_FILE);
  return ids + "\n";
}

std::vector<test::MessageItem> SampleItemGetTexts() {
  return {{kNoticeMessage + SAMPLE_PICKUP_KIND, {"RED GEM<BR>A keepsake of the sample rooms."}}};
}

}  // namespace sample
