#include "sample/SampleShop.h"

#include <array>

#include "sample/SampleSheet.h"
#include "formats/PackageWriter.h"
#include "formats/LayoutFile.h"
#include "formats/MessageWriter.h"
#include "formats/SoundWriter.h"

namespace sample {

namespace {

using Bytes = std::vector<uint8_t>;

// The pack files of the shop (logical numbers 600 and 822, and the shop's picture).
constexpr int kIndexFile = 3900;
constexpr int kItemsFile = 3901;
constexpr int kPictureFile = 3902;

// ---- the index (600) ----

Bytes IndexFile() {
  // 0: the backdrop.
  SampleSheet backdrop(1, 2);
  const float heading[4] = {-230.0f, 160.0f, -130.0f, 182.0f};
  SampleBackdrop(&backdrop, "SHOP", heading);
  // 1: the six entries, part e for entry e (the index lights the one under the cursor).
  SampleSheet entries(1, 7);
  for (int entry = 1; entry <= 6; ++entry) {
    const float y = SampleShopEntryY(entry);
    const float box[4] = {SAMPLE_SHOP_ENTRY_LEFT, y - SAMPLE_SHOP_ENTRY_HEIGHT / 2.0f, SAMPLE_SHOP_ENTRY_RIGHT,
                          y + SAMPLE_SHOP_ENTRY_HEIGHT / 2.0f};
    entries.Text(entry, SAMPLE_SHOP_ENTRIES[entry - 1], box, 0, true);
  }
  // 2: a bar under each entry, on bone e + 1, which the index widens and heightens under the cursor.
  SampleSheet bars(8, 7);
  for (int entry = 1; entry <= 6; ++entry) {
    const float y = SampleShopEntryY(entry) - SAMPLE_SHOP_ENTRY_HEIGHT / 2.0f - 3.0f;
    const float box[4] = {SAMPLE_SHOP_ENTRY_LEFT, y - 1.5f, SAMPLE_SHOP_ENTRY_RIGHT, y + 1.5f};
    bars.PlaceJoint(entry + 1, (SAMPLE_SHOP_ENTRY_LEFT + SAMPLE_SHOP_ENTRY_RIGHT) / 2.0f, y);
    bars.Panel(entry, box, entry + 1);
  }
  // 3: the first character's caption (the rival's shop hides it).
  SampleSheet caption(1, 1);
  const float captionBox[4] = {20.0f, 120.0f, 230.0f, 140.0f};
  caption.Text(0, "FIRST CHARACTER", captionBox);
  // 4: a mark before each entry, on bone e, which the index enlarges under the cursor.
  SampleSheet marks(8, 7);
  marks.ReserveRows(24);
  marks.Cells(0, 0, 24, 24, " SWIKGL", 2, true);
  for (int entry = 1; entry <= 6; ++entry) {
    const float y = SampleShopEntryY(entry);
    const float box[4] = {-226.0f, y - 11.0f, -204.0f, y + 11.0f};
    marks.PlaceJoint(entry, -215.0f, y);
    marks.Quad(entry, box, SampleSheet::Cell(0, 0, 24, 24, entry), entry);
  }
  // Chunk 10: the entries' help (the first character's).
  const std::vector<formats::MessageItem> help = {
      {20000, {"Tonics and charms for orbs."}}, {20001, {"Skills: none on sale here."}},
      {20002, {"Gun levels: none on sale here."}}, {20003, {"Weapons: not kept here."}},
      {20004, {"Styles: not kept here."}},          {20005, {"Back to the game."}}};
  return SampleLayoutFile({&backdrop, &entries, &bars, &caption, &marks}, true, {{10, SampleTextChunk(help)}});
}

// ---- the items page (822) ----

// The rows' middles in layout units. The picture of the row's item shows right of the bars.
constexpr int kRows = SAMPLE_SHOP_ITEM_ROWS;
constexpr std::array<float, kRows> kRowMiddle = SampleTextRowMiddles(SAMPLE_SHOP_ITEM_NAME_ROWS);
constexpr float kRowHalf = SAMPLE_SHOP_ITEM_ROW_HALF;
constexpr float kBarLeft = -90.0f;
constexpr float kBarRight = 148.0f;  // clear of the item's picture
// The caption under the prices.
constexpr float kBelowList = -140.0f;

Bytes ItemsFile() {
  // 0: the backdrop.
  SampleSheet backdrop(1, 2);
  SampleBackdrop(&backdrop, SAMPLE_SHOP_ITEMS_HEADING, SAMPLE_SHOP_HEADING_BOX);
  // 1: the rows' bars (part r on bone r + 1), part 7 the caption under the prices, shown from 64
  // texels below its own cell.
  SampleSheet bars(kRows + 2, kRows + 1);
  const float captionBox[4] = {24.0f, kBelowList, 148.0f, kBelowList + 22.0f};
  SampleRowBars(&bars, kRowMiddle.data(), kRows, kRowHalf, kBarLeft, kBarRight, "PRICE", 32, 2, captionBox);
  // 2: the rows' plates before the names (part r on bone r + 1): a dot, or from 192 texels lower
  // a cross when the row's purchases have reached their limit.
  SampleSheet plates(8, 7);
  plates.ReserveRows(224);
  plates.Cells(0, 0, 32, 32, "*", 3);
  plates.Cells(0, 192, 32, 32, "X", 3);
  SampleRowMarks(&plates, kRowMiddle.data(), kRows, kRowHalf - 2.0f, kBarLeft - 20.0f, kBarLeft - 4.0f, {0, 0, 32, 32});
  // 3: the prices after the names, six digits a row (part 6 r + place, the hundred-thousands
  // first) from the digits' cells of 32 x 48 texels (the cursor's row) and 96 texels lower (the
  // others); the price of a row not on sale shows "?" in every place. The picture of the row's
  // item shows to their right.
  SampleSheet prices(8, 6 * kRows);
  prices.ReserveRows(192);
  prices.Cells(0, 0, 32, 48, "0123456789", 4);
  prices.Cells(0, 96, 32, 48, "0123456789", 3);
  prices.Cells(224, 48, 32, 48, "?", 4);
  prices.Cells(224, 144, 32, 48, "?", 3);
  SampleRowDigits(&prices, kRowMiddle.data(), kRows, kRowHalf, 6, 50.0f, 14.0f, 92.0f);
  // 4: the cursor row's count held (parts 0 and 1) of the most held (parts 3 and 4), part 2 the
  // stroke between, 5 the caption.
  SampleSheet held(1, 6);
  held.ReserveRows(96);
  held.Cells(0, 0, 32, 48, "0123456789", 4);
  const float heldCaption[4] = {-230.0f, -138.0f, -130.0f, -122.0f};
  held.Text(5, "YOU HOLD", heldCaption, 0, true);
  const float places[5][4] = {{-120.0f, -140.0f, -108.0f, -120.0f}, {-106.0f, -140.0f, -94.0f, -120.0f},
                              {-90.0f, -140.0f, -80.0f, -120.0f},   {-76.0f, -140.0f, -64.0f, -120.0f},
                              {-62.0f, -140.0f, -50.0f, -120.0f}};
  for (int part : {0, 1, 3, 4}) held.Quad(part, places[part], {0, 0, 32, 48});
  held.Text(2, "/", places[2]);
  // 5: the yellow (or gold) orbs held, tens in part 1 and ones in part 0, small digits of 24 x 40;
  // part 2 their caption.
  SampleSheet orbs(1, 3);
  const float orbCaption[4] = {-230.0f, -162.0f, -130.0f, -146.0f};
  const float orbTens[4] = {-120.0f, -164.0f, -108.0f, -144.0f};
  const float orbOnes[4] = {-106.0f, -164.0f, -94.0f, -144.0f};
  SampleOrbsHeld(&orbs, orbCaption, orbTens, orbOnes);
  // 6: the blue fragments held: part 2 the count over part 0's fixed 4; 1 the stroke, 3 the caption.
  SampleSheet fragments(1, 4);
  const float fragmentCaption[4] = {-230.0f, -186.0f, -130.0f, -170.0f};
  const float countBox[4] = {-120.0f, -188.0f, -108.0f, -168.0f};
  const float strokeBox[4] = {-106.0f, -188.0f, -94.0f, -168.0f};
  const float ofBox[4] = {-92.0f, -188.0f, -80.0f, -168.0f};
  SampleFragmentsHeld(&fragments, fragmentCaption, countBox, strokeBox, ofBox);
  // Chunk 14: the rows' names and the answers of a purchase; chunk 15 the message boxes' picture.
  const std::vector<formats::MessageItem> texts = {
      {20003, {"MINOR TONIC"}},       {20004, {"MAJOR TONIC"}},        {20005, {"SPIRIT TONIC"}},
      {20006, {"RALLY CHARM"}},       {20000, {"LIFE STONE"}},         {20001, {"RED GEM"}},
      {20002, {"GOLD ORB"}},          {20028, {"YELLOW ORB"}},         {20101, {"Buy it?"}},
      {20102, {"You have too few orbs."}}, {20103, {"No more are for sale."}}, {20104, {"Not on sale yet."}}};
  return SampleLayoutFile({&backdrop, &bars, &plates, &prices, &held, &orbs, &fragments}, true,
                          {{14, SampleTextChunk(texts)}, {15, SampleWindowPicture()}});
}

}  // namespace

std::vector<std::pair<int, std::vector<uint8_t>>> SampleShopFiles() {
  // The shop's picture: item 1 the message boxes' picture.
  const Bytes picture = formats::WritePackage({Bytes(16, 0), SampleWindowPicture()});
  return {{kIndexFile, IndexFile()}, {kItemsFile, ItemsFile()}, {kPictureFile, picture}};
}

std::string SampleShopTables() {
  return SampleFixedFileId(600, kIndexFile) + SampleFixedFileId(822, kItemsFile);
}

std::string SampleShopCustomize() { return "[customize]\npicture 0:" + std::to_string(kPictureFile) + "\n"; }

}  // namespace sample
