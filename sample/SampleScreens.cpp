#include "sample/SampleScreens.h"
#include "sample/SampleCard.h"
#include "sample/SampleContinue.h"
#include "sample/SampleMisSelect.h"
#include "sample/SampleOptions.h"
#include "sample/SampleResult.h"

#include "sample/SampleItemGet.h"
#include "sample/SampleSheet.h"
#include "sample/SampleStatus.h"

#include "formats/LayoutFile.h"
#include "formats/MessageWriter.h"
#include "formats/ResultScreenFiles.h"

namespace sample {

namespace {

using Bytes = std::vector<uint8_t>;

// The English text file: the items' texts and the status pages' lines (item 1) and the texts the
// scenes after a mission register (item 2): the save question of the last mission's end, and the
// option screens' help (the option menu registers item 2 itself on the title). The room
// registers the file whole while it runs (the continue dialog's hint after the second death among them), before the menus open: it holds none of the numbers from
// 20000 on, which each menu page brings with its own file (the status index's help lines, the
// shop's names, the mission select's question on leaving).
Bytes SceneTexts() {
  std::vector<Bytes> chunks(3);
  std::vector<formats::MessageItem> texts = SampleItemGetTexts();
  for (formats::MessageItem& text : SampleStatusTexts()) texts.push_back(std::move(text));
  chunks[1] = SampleTextChunk(texts);
  // The mission select registers item 2: the memory card's guide line comes with it.
  std::vector<formats::MessageItem> scene = SampleOptionTexts();
  scene.push_back({12600, {"Save the game before going on?"}});
  scene.push_back({SAMPLE_CONTINUE_HINT, {SAMPLE_CONTINUE_HINT_TEXT}});
  scene.push_back({SAMPLE_CARD_GUIDE, {SAMPLE_CARD_GUIDE_TEXT}});
  chunks[2] = SampleTextChunk(scene);
  return formats::PackageOfItems(chunks);
}

// The memory card's dialog and the slot list's words.
std::vector<formats::MessageItem> CardTexts() {
  return {
      {20000, {"Checking the memory card."}},
      {20001, {"Reading the memory card."}},
      {20002, {"The memory card is ready."}},
      {20003, {"No memory card is inserted. Go on without saving?"}},
      {20004, {"No memory card is inserted. Go on without saving?"}},
      {20005, {"The memory card is full. Go on without saving?"}},
      {20006, {"The memory cards are full. Go on without saving?"}},
      {20007, {"The memory card cannot be read. Go on without saving?"}},
      {20008, {"The memory cards cannot be read. Go on without saving?"}},
      {20009, {"There is no save data. Create it?"}},
      {20010, {"There is no save data. Create it?"}},
      {20011, {"The memory card is damaged. Go on without saving?"}},
      {20012, {"The memory cards are damaged. Go on without saving?"}},
      {20013, {"Save data of another edition was found."}},
      {20014, {"Save data of another edition was found."}},
      {20019, {"The memory card failed."}},
      {20020, {"No memory card is inserted."}},
      {20021, {"The memory card was removed."}},
      {20022, {"The memory card has no room left."}},
      {20030, {"Choose a memory card."}},
      {20031, {"Reading the saves."}},
      {20032, {"The saves could not be read."}},
      {20033, {"The save could not be read."}},
      {20034, {"The save data is damaged."}},
      {20040, {"Format the memory card?"}},
      {20041, {"Formatting the memory card."}},
      {20042, {"The memory card could not be formatted."}},
      {20043, {"The memory card is formatted."}},
      {20044, {"Creating the save data."}},
      {20045, {"The save data could not be created."}},
      {20046, {"Saving. Do not remove the memory card."}},
      {20047, {"The game could not be saved."}},
      {20048, {"Choose where to save."}},
      {20049, {"Save here?"}},
      {20050, {"Overwrite this save?"}},
      {20051, {"The game is saved."}},
      {20060, {"No save to load."}},
      {20061, {"Choose a save to load."}},
      {20062, {"Load this save?"}},
      {20063, {"The save is loaded."}},
      {20098, {"Damaged save"}},
      {20099, {"No save"}},
  };
}

// The mission select: its eleven layouts, its question on leaving as item 22 and the box behind the
// question as item 23.
Bytes MisSelectFile() {
  std::vector<Bytes> chunks = SampleMisSelectChunks();
  chunks.resize(24);
  chunks[22] = SampleTextChunk({{20000, {"Return to the title screen?"}}});
  chunks[23] = SampleWindowPicture();
  return formats::PackageOfItems(chunks);
}

// A costume preview: the model in chunk 0, textures in chunk 1.
Bytes CostumeFile() { return formats::PackageOfItems(SampleCostumeChunks()); }

// The memory card page: its nine layouts, and the card's dialog as item 18.
Bytes CardFile() {
  std::vector<Bytes> chunks = SampleCardChunks();
  chunks.resize(19);
  chunks[18] = SampleTextChunk(CardTexts());
  return formats::PackageOfItems(chunks);
}

// The memory card check of the boot: its texts, a message file used whole, one for each language
// (the boot reads them by number).
constexpr int kBootCardTexts[] = {227, 228, 229, 230, 231, 232, 233, 13004, 13005, 13006, 13007};

// The save's icon files: blank icons of the sizes the card keeps for them.
constexpr std::pair<int, int> kIcons[] = {{234, 964}, {235, 109016}, {236, 128088}, {237, 109016}};

// The result pictures of the first character, and the other characters' ones.
constexpr int kResultPictures[] = {240, 245, 246, 247, 248, 249, 270, 271, 273, 274,
                                   275, 276, 277, 278, 279, 290, 291, 292};
constexpr int kCardPictureFirst = 7030;  // the save slot picture of mission n is 7030 + n
constexpr int kMissions = 20;
constexpr int kLanguages = 11;

}  // namespace

std::vector<std::pair<int, std::vector<uint8_t>>> SampleScreenFiles() {
  std::vector<std::pair<int, Bytes>> files;
  files.emplace_back(SAMPLE_RESULT_FILE, formats::PackageOfItems(SampleResultChunks()));
  files.emplace_back(SAMPLE_TEXT_FILE, SceneTexts());
  files.emplace_back(SAMPLE_MIS_SELECT_FILE, MisSelectFile());
  files.emplace_back(SAMPLE_COSTUME_FILE, CostumeFile());
  files.emplace_back(SAMPLE_CARD_FILE, CardFile());
  files.emplace_back(SAMPLE_PICTURE_FILE, formats::PackageOfItems(SampleCardPictureChunks()));
  files.emplace_back(SAMPLE_RESULT_PICTURE_FILE, formats::PackageOfItems(SampleResultPictureChunks()));
  files.emplace_back(SAMPLE_SAVE_PROMPT_FILE, formats::PackageOfItems(formats::SingleLayoutChunks()));
  for (const auto& [number, size] : kIcons) files.emplace_back(number, Bytes(static_cast<size_t>(size), 0));
  for (int number : kBootCardTexts) files.emplace_back(number, SampleTextChunk(CardTexts()));
  return files;
}

std::string SampleScreenFileIds() {
  const auto fixed = SampleFixedFileId;
  // The first character's mission result, a file for each language (the game knows the first).
  std::string ids = "221 row";
  for (int language = 0; language < kLanguages; ++language) ids += " 0:" + std::to_string(SAMPLE_RESULT_FILE);
  ids += "\n" + fixed(5000, SAMPLE_MIS_SELECT_FILE);
  for (int costume = 5001; costume <= 5003; ++costume) ids += fixed(costume, SAMPLE_COSTUME_FILE);
  ids += fixed(7008, SAMPLE_CARD_FILE);
  ids += fixed(3822, SAMPLE_SAVE_PROMPT_FILE);
  for (int picture : kResultPictures) ids += fixed(picture, SAMPLE_RESULT_PICTURE_FILE);
  for (int mission = 1; mission <= kMissions; ++mission) ids += fixed(kCardPictureFirst + mission, SAMPLE_PICTURE_FILE);
  return ids;
}

}  // namespace sample
