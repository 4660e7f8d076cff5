#include "sample/SampleItemGet.h"

#include "sample/SampleLayout.h"
#include "tests/support/LayoutFile.h"

namespace sample {

namespace {

using Bytes = std::vector<uint8_t>;

constexpr int kLanguages = 11;
constexpr int kRedOrb = 0;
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

// The red orb: a red disc, its edge clear of the orb's own colour.
constexpr int kOrbPicture = 32;
constexpr uint32_t kOrbRed = 0x802020A0u;    // 0xAABBGGRR
constexpr uint32_t kOrbEdge = 0x002020A0u;

// The red orb's notice: chunk 0 the picture, chunk 1 the emblem (one part), chunk 2 its motion of
// 60 frames (the text starts at frame 50; the close plays the rest).
Bytes RedOrbNoticeFile() {
  SamplePicture picture(kOrbPicture, kOrbPicture);
  constexpr float kMiddle = (kOrbPicture - 1) / 2.0f;
  constexpr float kRadius = kOrbPicture / 2.0f - 2.0f;
  for (int v = 0; v < kOrbPicture; ++v) {
    for (int u = 0; u < kOrbPicture; ++u) {
      const float du = static_cast<float>(u) - kMiddle;
      const float dv = static_cast<float>(v) - kMiddle;
      if (du * du + dv * dv <= kRadius * kRadius) picture.Fill(u, v, u + 1, v + 1, SAMPLE_PANEL);
    }
  }
  test::MdlSpec model = SampleBlankLayout(1, 1);
  const SampleBox& o = SAMPLE_NOTICE_ORB;
  const float orb[4] = {o.left, o.bottom, o.right, o.top};
  const int uv[4] = {0, 0, kOrbPicture, kOrbPicture};
  SampleQuad(&model, 0, orb, 0, uv, kOrbPicture, kOrbPicture);
  std::vector<Bytes> chunks(3);
  chunks[0] = SampleTexture(picture, kOrbRed, kOrbEdge);
  chunks[1] = test::WriteModel(model).bytes;
  chunks[2] = test::LayoutMotion(60.0f);
  return test::LayoutPackage(chunks);
}

}  // namespace

std::vector<std::pair<int, std::vector<uint8_t>>> SampleItemGetFiles() {
  return {{SAMPLE_NOTICE_FRAME_FILE, FrameFile()}, {SAMPLE_RED_ORB_NOTICE_FILE, RedOrbNoticeFile()}};
}

std::string SampleItemGetFileIds() {
  // The red orb's notice serves every language (the frame's number is the program's own).
  std::string ids = std::to_string(500 + kRedOrb) + " row";
  for (int language = 0; language < kLanguages; ++language) ids += " 0:" + std::to_string(SAMPLE_RED_ORB_NOTICE_FILE);
  return ids + "\n";
}

std::vector<test::MessageItem> SampleItemGetTexts() {
  return {{kNoticeMessage + kRedOrb, {"RED ORB<BR>Orbs left by the fallen. Gather them to buy new skills and items."}}};
}

}  // namespace sample
