#include "sample/SampleCard.h"

#include <array>
#include <string>

#include "sample/SampleSheet.h"

namespace sample {

namespace {

using Bytes = std::vector<uint8_t>;

// The details of a slot, in the frame on the right between the mission's picture and the guide
// line on the screen's bottom text row: a label (layout 5) and its value a row, the character's
// portrait on the last row.
constexpr float kLabelLeft = 20.0f;
constexpr float kValueLeft = 120.0f;
constexpr float DetailY(int row) { return 96.0f - 24.0f * static_cast<float>(row); }
constexpr float kRowHalf = 9.0f;
constexpr int kPortraitRow = 9;
constexpr float kDetailsFrame[4] = {10.0f, DetailY(kPortraitRow) - 24.0f, 236.0f, DetailY(0) + 14.0f};
// The message window's bottom edge, below the line of choice words of a one-line question.
constexpr float kWindowBottom = -126.0f;

void Put(std::vector<Bytes>* chunks, int layout, const SampleSheet& sheet, uint32_t panelColour = 0x80502010u) {
  (*chunks)[static_cast<size_t>(2 * layout)] = sheet.Model();
  (*chunks)[static_cast<size_t>(2 * layout + 1)] = sheet.Texture(panelColour);
}

}  // namespace

std::vector<std::vector<uint8_t>> SampleCardChunks() {
  std::vector<Bytes> chunks(18);
  // 0: the backdrop.
  SampleSheet backdrop(1, 2);
  const float heading[4] = {-230.0f, 156.0f, -40.0f, 178.0f};
  SampleBackdrop(&backdrop, "MEMORY CARD", heading);
  Put(&chunks, 0, backdrop);

  // 1: part 0 the details' frame; the message window's frames (the screen's second copy of this
  // layout shows them: part 1 small, 5 medium, 4 large, behind the text from row 154, 132 or 112
  // down, and the line of choice words a question puts under it); parts 2 and 3 the two choice
  // rows' plates, on bones 3 and 4 about their middles. A darker blue than the backdrop, so that
  // the window and the frame stand out.
  SampleSheet frames(8, 6);
  const float small[4] = {-186.0f, kWindowBottom, 4.0f, -60.0f};
  const float medium[4] = {-186.0f, kWindowBottom, 4.0f, -24.0f};
  const float large[4] = {-186.0f, kWindowBottom, 4.0f, 12.0f};
  frames.Panel(0, kDetailsFrame);
  frames.Panel(1, small);
  frames.Panel(5, medium);
  frames.Panel(4, large);
  const float rowY[2] = {-40.0f, -76.0f};
  for (int row = 0; row < 2; ++row) {
    const float box[4] = {-120.0f, rowY[row] - 14.0f, 120.0f, rowY[row] + 14.0f};
    frames.PlaceJoint(3 + row, 0.0f, rowY[row]);
    frames.Panel(2 + row, box, 3 + row);
  }
  Put(&chunks, 1, frames, 0x80300C04u);

  // 2: the title (part 0 saving, 1 loading), the choice rows' words (parts 2 and 3, on bones 3 and
  // 4), the difficulty of the slot (parts 6 to 11 by the screen's order: 0, 1, 2, 4, the one-hit
  // mode, 3).
  SampleSheet words(12, 12);
  words.Text(0, "SAVE", SAMPLE_CARD_TITLE_BOX, 0, true);
  words.Text(1, SAMPLE_CARD_LOAD_TITLE, SAMPLE_CARD_TITLE_BOX, 0, true);
  for (int row = 0; row < 2; ++row) {
    const float box[4] = {-110.0f, rowY[row] - 10.0f, 110.0f, rowY[row] + 10.0f};
    words.PlaceJoint(3 + row, 0.0f, rowY[row]);
    words.Text(2 + row, "MEMORY CARD " + std::to_string(row + 1), box, 3 + row);
  }
  const char* difficulties[6] = {"EASY", "NORMAL", "HARD", "HARDEST", "ONE HIT", "VERY HARD"};
  const float difficultyBox[4] = {kValueLeft, DetailY(3) - kRowHalf, 230.0f, DetailY(3) + kRowHalf};
  for (int i = 0; i < 6; ++i) words.Text(6 + i, difficulties[i], difficultyBox, 0, true);
  Put(&chunks, 2, words);

  // 3: the ten slots' rows.
  SampleSheet slots(1, 10);
  for (int slot = 0; slot < 10; ++slot) {
    const float y = SampleCardSlotY(slot);
    const float box[4] = {SAMPLE_CARD_SLOT_LEFT, y - 7.0f, SAMPLE_CARD_SLOT_RIGHT, y + 7.0f};
    slots.Text(slot, "SLOT " + std::to_string(slot + 1), box, 0, true);
  }
  Put(&chunks, 3, slots);

  // 4: the details' digits, from the cells of 24 texels: 0 the style's level; 1, 2 the secret
  // missions; 3, 4 (cleared) or 19, 20 the mission; 5 to 10 the play time; 11 to 18 the date.
  SampleSheet digits(1, 21);
  digits.ReserveRows(40);
  digits.Cells(0, 0, 24, 40, "0", 3);
  for (int d = 1; d < 10; ++d) digits.Cells(24 * d, 0, 24, 40, std::string(1, static_cast<char>('0' + d)), 3);
  digits.Cells(168, 32, 24, 40, "-", 3);
  const auto digitAt = [&digits](int part, float left, int row) {
    const float box[4] = {left, DetailY(row) - kRowHalf, left + 10.0f, DetailY(row) + kRowHalf};
    digits.Quad(part, box, {0, 0, 24, 40});
  };
  digitAt(3, kValueLeft, 0);
  digitAt(4, kValueLeft + 12.0f, 0);
  digitAt(19, kValueLeft, 0);
  digitAt(20, kValueLeft + 12.0f, 0);
  for (int k = 0; k < 6; ++k) digitAt(5 + k, kValueLeft + 12.0f * static_cast<float>(k) + 6.0f * static_cast<float>(k / 2), 1);
  for (int k = 0; k < 8; ++k) digitAt(11 + k, kValueLeft - 12.0f + 12.0f * static_cast<float>(k) + 6.0f * static_cast<float>(k >= 2) + 6.0f * static_cast<float>(k >= 4), 2);
  digitAt(0, kValueLeft, 4);
  digitAt(1, kValueLeft, 5);
  digitAt(2, kValueLeft + 12.0f, 5);
  Put(&chunks, 4, digits);

  // 5: the details' labels (part 1 the secret missions', 6 the cleared mark).
  SampleSheet labels(1, 9);
  const char* names[9] = {"MISSION", "SECRETS", "TIME", "DATE", "LEVEL", "MODE", "CLEARED", "STYLE", "DIFFICULTY"};
  const int rows[9] = {0, 5, 1, 2, 4, 6, 7, 8, 3};
  for (int part = 0; part < 9; ++part) {
    const float box[4] = {kLabelLeft, DetailY(rows[part]) - kRowHalf, kValueLeft - 6.0f, DetailY(rows[part]) + kRowHalf};
    labels.Text(part, names[part], box, 0, true);
  }
  Put(&chunks, 5, labels);

  // 6: the completion mark (part 0, cells of 64 texels), the style's icon (part 1, cells down the
  // left edge) and the other character's mark (part 2).
  SampleSheet icons(1, 3);
  const int marks[6][2] = {{0, 0}, {64, 0}, {128, 0}, {192, 0}, {192, 64}, {128, 64}};
  for (int m = 0; m < 6; ++m) icons.Picture().Write(marks[m][0] + 18, marks[m][1] + 12, std::string(1, static_cast<char>('A' + m)), 4);
  const int styleCells[6] = {96, 128, 64, 160, 192, 224};  // style s's icon at (0, cell)
  for (int style = 0; style < 6; ++style) icons.Picture().Write(6, styleCells[style] + 4, std::to_string(style + 1), 3);
  icons.Picture().Write(72, 140, "RIVAL", 2);
  const float markBox[4] = {200.0f, DetailY(7) - kRowHalf, 218.0f, DetailY(7) + kRowHalf};
  const float styleBox[4] = {kValueLeft, DetailY(8) - kRowHalf, kValueLeft + 18.0f, DetailY(8) + kRowHalf};
  const float rivalBox[4] = {kValueLeft, DetailY(8) - kRowHalf, kValueLeft + 58.0f, DetailY(8) + kRowHalf};
  icons.Quad(0, markBox, {0, 0, 64, 64});
  icons.Quad(1, styleBox, {0, 0, 32, 32});
  icons.Quad(2, rivalBox, {70, 138, 132, 158});
  Put(&chunks, 6, icons);

  // 7: the continue mode: part 0 the gold orbs', part 2 the yellow orbs' (part 1 never shown).
  SampleSheet mode(1, 3);
  const float modeBox[4] = {kValueLeft, DetailY(6) - kRowHalf, 230.0f, DetailY(6) + kRowHalf};
  mode.Text(0, "GOLD ORBS", modeBox, 0, true);
  mode.Text(1, "", modeBox);
  mode.Text(2, "YELLOW ORBS", modeBox, 0, true);
  Put(&chunks, 7, mode);

  // 8: the character: part 0 the first character, part 1 another.
  SampleSheet portrait(1, 2);
  const float portraitBox[4] = {kLabelLeft, DetailY(kPortraitRow) - kRowHalf, 230.0f, DetailY(kPortraitRow) + kRowHalf};
  portrait.Text(0, "FIRST CHARACTER", portraitBox, 0, true);
  portrait.Text(1, "ANOTHER CHARACTER", portraitBox, 0, true);
  Put(&chunks, 8, portrait);
  return chunks;
}

std::vector<std::vector<uint8_t>> SampleCardPictureChunks() {
  SampleSheet picture(1, 2);
  picture.Panel(0, SAMPLE_CARD_PICTURE_BOX);
  const float name[4] = {SAMPLE_CARD_PICTURE_BOX[0] + 8.0f, SAMPLE_CARD_PICTURE_BOX[1] + 6.0f, SAMPLE_CARD_PICTURE_BOX[2] - 8.0f,
                         SAMPLE_CARD_PICTURE_BOX[3] - 6.0f};
  picture.Text(1, "THE SAMPLE ROOMS", name);
  return {picture.Model(), picture.Texture(0x80304060u)};
}

}  // namespace sample
