// The rows of the numbered player effects: those compiled in, and the others read from
// data2/player_effects.txt (format in the README).
#include <cstdint>
#include <cstring>
#include <iterator>
#include <string>
#include <string_view>

#include "game/effect/CEfcPub.h"
#include "high/effect/CEffectBase.h"
#include "win32/WinDebugLog.h"
#include "win32/WinInstallFiles.h"
#include "win32/WinTextLines.h"

namespace {

constexpr char kTableFile[] = "data2/player_effects.txt";
// Rows are indexed by the number itself, so the highest number needs one more element.
constexpr int kRows = EFC_NUMBER_MAX + 1;

// ---- building compiled rows ----

constexpr SEfcPubEffect Fx(int kind, int no, EfcAttach attach) {
  SEfcPubEffect fx;
  fx.kind = static_cast<int8_t>(kind);
  fx.attach = attach;
  fx.no[0] = static_cast<int16_t>(no);
  return fx;
}
// The order matters: ChooseNumber reads no[0] for water and no[1] for land.
constexpr SEfcPubEffect Ground(int kind, int water, int land, EfcAttach attach) {
  SEfcPubEffect fx = Fx(kind, water, attach);
  fx.choice = EFC_CHOICE_GROUND;
  fx.no[1] = static_cast<int16_t>(land);
  return fx;
}
// The order is plain, special, transformed, then both together. Number 11 gives 353, 955, 221 and
// 41 in these four cases.
constexpr SEfcPubEffect Costume(int kind, int a, int b, int c, int d, EfcAttach attach) {
  SEfcPubEffect fx = Fx(kind, a, attach);
  fx.choice = EFC_CHOICE_COSTUME;
  fx.no[1] = static_cast<int16_t>(b);
  fx.no[2] = static_cast<int16_t>(c);
  fx.no[3] = static_cast<int16_t>(d);
  return fx;
}
constexpr SEfcPubEffect Rgb(SEfcPubEffect fx, int r, int g, int b) {
  fx.colour = EFC_COLOUR_RGB;
  fx.rgb[0] = static_cast<uint8_t>(r);
  fx.rgb[1] = static_cast<uint8_t>(g);
  fx.rgb[2] = static_cast<uint8_t>(b);
  return fx;
}
constexpr SEfcPubEffect AtBone(SEfcPubEffect fx, int bone) {
  // This replaces the attachment given to Fx, so the helper can wrap an effect built with another
  // one.
  fx.attach = EFC_ATTACH_AT_BONE;
  fx.bone = static_cast<uint8_t>(bone);
  return fx;
}

constexpr int P = EFFECT_KIND_PARTICLE;
constexpr int E = EFFECT_KIND_EFFECT;
constexpr int G = EFFECT_KIND_GENERATOR;
constexpr int V = EFFECT_KIND_VALUE;

// An argument left out has kind -1, which Setup skips. The row starts with the defaults: kept
// until its stop bit, then a soft end.
constexpr SEfcPubRow Row(SEfcPubEffect a = {}, SEfcPubEffect b = {}, SEfcPubEffect c = {}) {
  SEfcPubRow row;
  row.defined = 1;
  row.effect[0] = a;
  row.effect[1] = b;
  row.effect[2] = c;
  return row;
}
constexpr SEfcPubRow Keep(SEfcPubRow row, EfcKeep keep, int a, int b = -1) {
  row.keep = keep;
  row.ids[0] = static_cast<int16_t>(a);
  row.idCount = 1;
  // A negative second id means there is none, and the count stays 1 so that Kept does not compare
  // with it.
  if (b >= 0) {
    row.ids[1] = static_cast<int16_t>(b);
    row.idCount = 2;
  }
  return row;
}
constexpr SEfcPubRow Stop(SEfcPubRow row, EfcStop stop, float frames = 0.0f, SEfcPubEffect a = {},
                          SEfcPubEffect b = {}) {
  row.stop = stop;
  row.frames = frames;
  row.stopEffect[0] = a;
  row.stopEffect[1] = b;
  return row;
}

// 10 and 11 (and 37): the ground variants at the own matrix, and their stop.
constexpr SEfcPubRow Row10() {
  // Number 10 lives while the attack id is 14 or 207. Its first stop ends the running effects and
  // places two at bone 1; a second stop removes it.
  return Stop(Keep(Row(Fx(G, 68, EFC_ATTACH_PARENT), Ground(G, 126, 125, EFC_ATTACH_AT_OWN)), EFC_KEEP_ATTACK, 14, 207),
              EFC_STOP_PLACE_AGAIN, 0.0f, AtBone(Fx(V, 152, EFC_ATTACH_AT_BONE), 1),
              AtBone(Ground(V, 241, 240, EFC_ATTACH_AT_BONE), 1));
}
constexpr SEfcPubRow Row11(int attack1, int attack2, EfcStop stop) {
  // The stop effect belongs to EFC_STOP_PLACE_AGAIN alone. Number 37 passes 200, -1 and
  // EFC_STOP_REMOVE, which gives one attack id and no stop effect.
  return Stop(Keep(Row(Fx(G, 95, EFC_ATTACH_PARENT), Costume(V, 353, 955, 221, 41, EFC_ATTACH_PARENT),
                       Ground(V, 213, 123, EFC_ATTACH_AT_OWN)),
                   EFC_KEEP_ATTACK, attack1, attack2),
              stop, 0.0f, stop == EFC_STOP_PLACE_AGAIN ? AtBone(Fx(V, 159, EFC_ATTACH_AT_BONE), 1) : SEfcPubEffect{});
}
// 16, 17, 27: one effect on the parent kept by attacks, ending softly.
constexpr SEfcPubRow AttackRow(int kind, int no, int a, int b = -1) {
  return Keep(Row(Fx(kind, no, EFC_ATTACH_PARENT)), EFC_KEEP_ATTACK, a, b);
}
// 28 and 46: the own matrix turns by the target yaw at the parent's position.
constexpr SEfcPubRow Row28(bool mark) {
  SEfcPubRow row = Keep(Row(Costume(V, 352, 192, 954, 953, EFC_ATTACH_OWN),
                            mark ? Rgb(Fx(V, 661, EFC_ATTACH_AT_OWN), 255, 0, 0) : SEfcPubEffect{}),
                        EFC_KEEP_ACTION_KIND, 22, 23);
  // RefreshMatrices now rebuilds the own matrix each frame, so the costume effect turns with the
  // player, while the mark of number 46 stays where it was placed.
  row.ownYaw = 1;
  return Stop(row, EFC_STOP_END_ALL);
}
constexpr SEfcPubRow Row31() {
  // Effect 614 is not ended by the stop: it stays beside the newly placed 616 until the 10 frames
  // are over and the work is removed.
  return Stop(Row(Rgb(Fx(V, 614, EFC_ATTACH_PARENT), 143, 112, 48)), EFC_STOP_PLACE_REMOVE, 10.0f,
              Rgb(Fx(V, 616, EFC_ATTACH_AT_PARENT), 143, 112, 48));
}
// The auras: burst (not kept), aura and value 60 on the translation of bone 1.
constexpr SEfcPubEffect Coloured(SEfcPubEffect fx, EfcColour colour, int type = 0) {
  fx.colour = colour;
  // For EFC_COLOUR_TYPE the first byte holds the type number, not a red value; the special and
  // aura colours do not read it.
  fx.rgb[0] = static_cast<uint8_t>(type);
  return fx;
}
// The two switches give four shapes: burst and aura (32), aura alone (66), burst alone (169), and
// neither (170), which shows nothing until its stop brings the flash.
constexpr SEfcPubRow AuraRow(bool burst, bool aura, EfcColour colour, int type, bool styled) {
  SEfcPubEffect burstFx = Coloured(Fx(V, 220, EFC_ATTACH_OWN_POS), colour, type);
  // Being in no slot, the burst is passed over by the hiding, recolouring and ending of this work
  // and plays out by itself.
  burstFx.notKept = 1;
  SEfcPubEffect auraFx = Coloured(Fx(E, 320, EFC_ATTACH_OWN_POS), colour, type);
  auraFx.aura = 1;
  SEfcPubRow row = Row(burst ? burstFx : SEfcPubEffect{}, aura ? auraFx : SEfcPubEffect{},
                       aura ? Fx(V, 60, EFC_ATTACH_OWN_POS) : SEfcPubEffect{});
  // The effects are attached to the own matrix, and this makes that matrix follow bone 1.
  row.ownBone = 1;
  row.hideWithDraw = 1;
  row.styleColour = styled ? 1 : 0;
  // A styled aura flashes in the colour it has at the stop. The others use the special colours, so
  // number 38 starts in colour type 14 but ends in a special-colour flash.
  const EfcColour flash = styled ? EFC_COLOUR_AURA : EFC_COLOUR_SPECIAL;
  return Stop(row, EFC_STOP_FLASH, 0.0f, Coloured(Fx(V, 233, EFC_ATTACH_OWN_POS), flash));
}
constexpr SEfcPubRow Row41() {
  // After the stop the row runs up to 10 frames more while the attack id is still 46, then ends
  // softly; a change of attack before that brings the normal end.
  return Stop(Keep(Row(Fx(V, 610, EFC_ATTACH_PARENT_POS)), EFC_KEEP_ATTACK, 46), EFC_STOP_PLACE_SOFT, 10.0f,
              Fx(V, 941, EFC_ATTACH_AT_PARENT));
}
constexpr SEfcPubRow Row42() {
  return Stop(Keep(Row(Fx(V, 604, EFC_ATTACH_AT_PARENT_POS)), EFC_KEEP_ATTACK, 67, 71), EFC_STOP_PLACE_SOFT, 10.0f,
              Fx(V, 626, EFC_ATTACH_AT_PARENT_POS));
}
constexpr SEfcPubRow BoneRow(int kind, int no, EfcAttach attach, int bone, bool turn) {
  SEfcPubEffect fx = Fx(kind, no, attach);
  fx.turnZ = turn ? 1 : 0;
  SEfcPubRow row = Row(fx);
  // Number 87 is made for a boss, without a player. There the value only has to differ from
  // EFC_BONE_NONE, and RefreshMatrices takes the splash matrix instead of a bone.
  row.parentBone = static_cast<int8_t>(bone);
  return row;
}

struct Compiled {
  int number;
  SEfcPubRow row;
};

// The look-up takes the first match, so a number should stand here once. A number that Reserved
// refuses would never be reached, since EfcPubFindRow tests that first.
constexpr Compiled kCompiled[] = {
    {10, Row10()},
    {11, Row11(7, 8, EFC_STOP_PLACE_AGAIN)},
    {16, [] {
       // No helper sets endWithEffect, so a lambda adds it. Number 16 goes when its effect has
       // ended, even if attack 93 goes on.
       SEfcPubRow row = AttackRow(G, 377, 93);
       row.endWithEffect = 1;
       return row;
     }()},
    {17, AttackRow(V, 199, 18)},
    {23, BoneRow(V, 347, EFC_ATTACH_PARENT, 13, true)},
    {27, AttackRow(G, 178, 144, 145)},
    {28, Row28(false)},
    {31, Row31()},
    {32, AuraRow(true, true, EFC_COLOUR_TYPE, 0, true)},
    {33, AuraRow(true, true, EFC_COLOUR_TYPE, 1, true)},
    {34, AuraRow(true, true, EFC_COLOUR_TYPE, 2, true)},
    {35, AuraRow(true, true, EFC_COLOUR_TYPE, 3, true)},
    {36, AuraRow(true, true, EFC_COLOUR_TYPE, 4, true)},
    {37, Row11(200, -1, EFC_STOP_REMOVE)},
    {38, AuraRow(true, true, EFC_COLOUR_TYPE, 14, false)},
    {41, Row41()},
    {42, Row42()},
    {43, Stop(Keep(Row(Fx(V, 635, EFC_ATTACH_AT_PARENT_POS)), EFC_KEEP_ATTACK, 128), EFC_STOP_REMOVE)},
    {46, Row28(true)},
    {59, BoneRow(V, 799, EFC_ATTACH_PARENT_POS, 1, false)},
    {66, AuraRow(false, true, EFC_COLOUR_TYPE, 0, true)},
    {67, AuraRow(false, true, EFC_COLOUR_TYPE, 1, true)},
    {68, AuraRow(false, true, EFC_COLOUR_TYPE, 2, true)},
    {69, AuraRow(false, true, EFC_COLOUR_TYPE, 3, true)},
    {70, AuraRow(false, true, EFC_COLOUR_TYPE, 4, true)},
    {72, AuraRow(false, true, EFC_COLOUR_SPECIAL, 0, false)},
    {86, BoneRow(G, 568, EFC_ATTACH_PARENT, 0, false)},
    {87, BoneRow(G, 568, EFC_ATTACH_PARENT, 0, false)},
    {169, AuraRow(true, false, EFC_COLOUR_SPECIAL, 0, false)},
    {170, AuraRow(false, false, EFC_COLOUR_SPECIAL, 0, false)},
    {178, Stop(Keep(Row(Fx(V, 1049, EFC_ATTACH_PARENT)), EFC_KEEP_ACTION_ID, 18), EFC_STOP_REMOVE)},
};

// Split-player numbers known to repeat a lower number.
constexpr int kSplitRepeats[][2] = {{96, 10}, {97, 11}, {101, 19}, {113, 31}, {126, 86}};

// Numbers that never have a row here: the gun-side effects and the refused numbers.
bool Reserved(int number) {
  return number < 10 || number == 39 || number == 40 || number == 64 || number == 65 || number == 71 ||
         (number >= 128 && number <= 132) || number == 143 || (number >= 146 && number <= 150) ||
         number > EFC_NUMBER_MAX;
}

// All state of the look-up is kept in this one object, so that EfcPubResetTable can undo
// everything with a single assignment.
struct Table {
  bool read = false;
  SEfcPubRow rows[kRows];
  uint8_t compiled[kRows] = {};
  // A request set serves as a plain set of bits here, one for each number whose missing row was
  // already logged.
  SEfcPubRequest logged;
};
Table gTable;

const SEfcPubRow* CompiledRow(int number) {
  for (const Compiled& c : kCompiled) {
    if (c.number == number) return &c.row;
  }
  return nullptr;
}

// ---- the file ----

class Words {
 public:
  // The line is held by reference and must outlive this object.
  explicit Words(const std::string& line) : line_(line) {}
  bool Next(std::string* word) {
    const size_t start = line_.find_first_not_of(" \t", at_);
    // At the end of the line the caller's word is left as it was, which is why the parsers clear
    // theirs before they return.
    if (start == std::string::npos) return false;
    const size_t end = line_.find_first_of(" \t", start);
    *word = line_.substr(start, end == std::string::npos ? std::string::npos : end - start);
    at_ = end == std::string::npos ? line_.size() : end;
    return true;
  }

 private:
  const std::string& line_;
  size_t at_ = 0;
};

// "a/b/c" into up to `max` numbers of the range; the count comes back.
int ToInts(const std::string& word, long low, long high, long* out, int max) {
  int n = 0;
  size_t at = 0;
  // The test is <= so that an empty part after a trailing slash still goes to WinTextInt instead
  // of being passed over.
  while (at <= word.size()) {
    const size_t slash = word.find('/', at);
    const std::string part = word.substr(at, slash == std::string::npos ? std::string::npos : slash - at);
    // One part too many fails like a bad number: "1/2/3" with max 2 gives -1. By then earlier
    // parts are already in out, so callers must check the count before they use it.
    if (n >= max || !WinTextInt(part.c_str(), low, high, &out[n])) return -1;
    ++n;
    if (slash == std::string::npos) break;
    at = slash + 1;
  }
  return n;
}

// The order must be that of EfcAttach, because ParseEffect stores the index as the attachment.
constexpr const char* kAttachWords[EFC_ATTACH_COUNT] = {
    "parent", "parentpos", "own", "ownpos", "onceparent", "onceparentpos", "atown", "atparent", "atparentpos", "bone",
};

// effect <kind> <numbers> <attach> [rgb:r/g/b | type:n | special | aura] [turnz] [notkept] [aura]
// The last word taken is returned through `words`.
bool ParseEffect(Words* words, SEfcPubEffect* fx, std::string* next) {
  std::string kind, numbers, attach;
  if (!words->Next(&kind) || !words->Next(&numbers) || !words->Next(&attach)) return false;
  // A NUL byte is no kind, though a search of the letters would find their terminator.
  static constexpr std::string_view kKinds = "PEGV";
  const size_t kindIndex = kind.size() == 1 ? kKinds.find(kind[0]) : std::string_view::npos;
  if (kindIndex == std::string_view::npos) return false;
  // The position in kKinds is the engine kind: P 0, E 1, G 2, V 3. A reordering of the letters
  // would change what the lines of the file mean.
  fx->kind = static_cast<int8_t>(kindIndex);
  long values[4] = {};
  if (numbers.rfind("ground:", 0) == 0) {
    // "ground:126/125" gives 126 for water and 125 for land; exactly two numbers are required. The
    // entries not filled stay 0.
    if (ToInts(numbers.substr(7), 0, INT16_MAX, values, 2) != 2) return false;
    fx->choice = EFC_CHOICE_GROUND;
  } else if (numbers.rfind("costume:", 0) == 0) {
    if (ToInts(numbers.substr(8), 0, INT16_MAX, values, 4) != 4) return false;
    fx->choice = EFC_CHOICE_COSTUME;
  } else if (ToInts(numbers, 0, INT16_MAX, values, 1) != 1) {
    return false;
  }
  for (int i = 0; i < 4; ++i) fx->no[i] = static_cast<int16_t>(values[i]);
  long bone = 0;
  // "bone13" gives bone 13. A bone word with a bad number drops into the search below, which
  // leaves out the plain word "bone", so the line is refused.
  if (attach.rfind("bone", 0) == 0 && WinTextInt(attach.substr(4).c_str(), 0, 23, &bone)) {
    fx->attach = EFC_ATTACH_AT_BONE;
    fx->bone = static_cast<uint8_t>(bone);
  } else {
    int found = -1;
    for (int i = 0; i < EFC_ATTACH_COUNT; ++i) {
      if (i != EFC_ATTACH_AT_BONE && attach == kAttachWords[i]) found = i;
    }
    if (found < 0) return false;
    fx->attach = static_cast<uint8_t>(found);
  }
  // Options until a word that is not one.
  while (words->Next(next)) {
    long rgb[3];
    // A malformed option such as "rgb:1/2" matches no branch here. It goes back as the next word,
    // and ParseLine refuses the line because it knows no such part.
    if (next->rfind("rgb:", 0) == 0 && ToInts(next->substr(4), 0, 255, rgb, 3) == 3) {
      fx->colour = EFC_COLOUR_RGB;
      for (int i = 0; i < 3; ++i) fx->rgb[i] = static_cast<uint8_t>(rgb[i]);
    } else if (next->rfind("type:", 0) == 0 && WinTextInt(next->substr(5).c_str(), 0, 255, rgb)) {
      fx->colour = EFC_COLOUR_TYPE;
      fx->rgb[0] = static_cast<uint8_t>(rgb[0]);
    } else if (*next == "special") {
      fx->colour = EFC_COLOUR_SPECIAL;
    } else if (*next == "auracolour") {
      fx->colour = EFC_COLOUR_AURA;
    } else if (*next == "turnz") {
      fx->turnZ = 1;
    } else if (*next == "notkept") {
      fx->notKept = 1;
    } else if (*next == "aura") {
      fx->aura = 1;
    } else {
      // This word was already taken from the line, so it is handed back through next for ParseLine
      // to use as the start of the next part.
      return true;
    }
  }
  // At the end of the line next still holds the last option. Left there, ParseLine would read it
  // as a new part and refuse the line.
  next->clear();
  return true;
}

bool ParseIds(Words* words, SEfcPubRow* row, std::string* next) {
  row->idCount = 0;
  while (words->Next(next)) {
    long id = 0;
    // The first word that is not a number ends the list and stays in next as the following part.
    // At least one id is needed, since Kept would be false at once with none.
    if (!WinTextInt(next->c_str(), INT16_MIN, INT16_MAX, &id)) return row->idCount > 0;
    if (row->idCount >= EFC_PUB_IDS) return false;
    row->ids[row->idCount++] = static_cast<int16_t>(id);
  }
  next->clear();
  return row->idCount > 0;
}

// One line: "<number> same <number>", or "<number>" followed by its parts.
bool ParseLine(const std::string& line, int* number, SEfcPubRow* row) {
  Words words(line);
  std::string word;
  long value = 0;
  if (!words.Next(&word) || !WinTextInt(word.c_str(), 0, EFC_NUMBER_MAX, &value)) return false;
  *number = static_cast<int>(value);
  *row = SEfcPubRow{};
  row->defined = 1;
  int effects = 0;
  int stopEffects = 0;
  bool haveWord = words.Next(&word);
  if (haveWord && word == "same") {
    long other = 0;
    // Nothing may follow the copied number: a "same" line cannot change parts of the row it takes.
    if (!words.Next(&word) || !WinTextInt(word.c_str(), 0, EFC_NUMBER_MAX, &other) || words.Next(&word)) return false;
    // The table counts as read by now, so this call does not start a second read. It sees compiled
    // rows and earlier lines, so a "same" line must come after the line it copies.
    const SEfcPubRow* source = EfcPubFindRow(static_cast<int>(other));
    if (source == nullptr) return false;
    *row = *source;
    return true;
  }
  // Each part takes its own words and leaves the word after them in next; an empty next ends the
  // loop.
  while (haveWord) {
    std::string next;
    if (word == "effect" || word == "stopeffect") {
      const bool stop = word == "stopeffect";
      // Checked before the counter is used as an index: a fourth effect or a third stop effect
      // refuses the line.
      if (stop ? stopEffects >= EFC_PUB_STOP_EFFECTS : effects >= 3) return false;
      SEfcPubEffect* fx = stop ? &row->stopEffect[stopEffects++] : &row->effect[effects++];
      if (!ParseEffect(&words, fx, &next)) return false;
    } else if (word == "keep") {
      std::string rule;
      if (!words.Next(&rule)) return false;
      if (rule == "stop") {
        row->keep = EFC_KEEP_UNTIL_STOP;
        if (!words.Next(&next)) next.clear();
      } else {
        if (rule == "attack") {
          row->keep = EFC_KEEP_ATTACK;
        } else if (rule == "actionkind") {
          row->keep = EFC_KEEP_ACTION_KIND;
        } else if (rule == "actionid") {
          row->keep = EFC_KEEP_ACTION_ID;
        } else {
          return false;
        }
        if (!ParseIds(&words, row, &next)) return false;
      }
    } else if (word == "stop") {
      // The order must be that of EfcStop, because the index is stored as the rule.
      static constexpr const char* kStops[] = {"soft", "normal", "remove", "endall",
                                               "placeremove", "placesoft", "placeagain", "flash"};
      std::string rule;
      if (!words.Next(&rule)) return false;
      int found = -1;
      for (int i = 0; i < static_cast<int>(std::size(kStops)); ++i) {
        if (rule == kStops[i]) found = i;
      }
      if (found < 0) return false;
      row->stop = static_cast<uint8_t>(found);
      // These two rules take a frame count, as in "stop placesoft 10"; after the others the next
      // word already begins a new part.
      if (found == EFC_STOP_PLACE_REMOVE || found == EFC_STOP_PLACE_SOFT) {
        long frames = 0;
        if (!words.Next(&word) || !WinTextInt(word.c_str(), 0, 10000, &frames)) return false;
        row->frames = static_cast<float>(frames);
      }
      if (!words.Next(&next)) next.clear();
    } else if (word == "parentbone" || word == "ownbone") {
      int8_t* target = word == "parentbone" ? &row->parentBone : &row->ownBone;
      long bone = 0;
      // A row without a bone leaves the word out, as -1 is outside the accepted range.
      if (!words.Next(&word) || !WinTextInt(word.c_str(), 0, 23, &bone)) return false;
      *target = static_cast<int8_t>(bone);
      if (!words.Next(&next)) next.clear();
    } else {
      uint8_t* flag = word == "ownyaw"          ? &row->ownYaw
                      : word == "hidewithdraw"  ? &row->hideWithDraw
                      : word == "endwitheffect" ? &row->endWithEffect
                      : word == "stylecolour"   ? &row->styleColour
                                                : nullptr;
      // An unknown word refuses the whole line, so a misspelt flag cannot leave a row that is half
      // right.
      if (flag == nullptr) return false;
      *flag = 1;
      if (!words.Next(&next)) next.clear();
    }
    word = next;
    haveWord = !word.empty();
  }
  // A row has to show something: an effect while it runs or, as in the compiled number 170, a
  // flash when it stops.
  return effects > 0 || row->stop == EFC_STOP_FLASH;
}

void ReadTable() {
  // Set before the reading, because "same" lines call EfcPubFindRow, which would otherwise start
  // the read again. It also means a missing file is looked for once, not at each look-up, until
  // the table is reset.
  gTable.read = true;
  std::string path;
  if (!WinFindInstallFile(kTableFile, &path)) {
    WinDebugLog("player effects: data2/player_effects.txt is missing; numbers without a compiled row make nothing");
    return;
  }
  WinTextLines lines(path);
  while (lines.Next()) {
    int number = 0;
    SEfcPubRow row;
    // A NUL byte would end a word early for the number readers: no line of the table holds one.
    const bool parsed = lines.Text().find('\0') == std::string::npos && ParseLine(lines.Text(), &number, &row);
    // The order matters: Reserved also covers numbers past the end and so guards the two array
    // accesses after it. If a number has two lines, the first one stays.
    if (!parsed || Reserved(number) || gTable.compiled[number] != 0 || gTable.rows[number].defined != 0) {
      WinDebugLog(("player effects: line " + std::to_string(lines.LineNo()) +
                   " of data2/player_effects.txt refused").c_str());
      // A refused line costs only itself; the reading goes on with the next.
      continue;
    }
    gTable.rows[number] = row;
  }
}

}  // namespace

const SEfcPubRow* EfcPubFindRow(int number) {
  if (number < 0 || number > EFC_NUMBER_MAX || Reserved(number)) return nullptr;
  // Compiled rows come first, so asking for one of them does not cause the file to be read.
  if (const SEfcPubRow* row = CompiledRow(number)) return row;
  if (!gTable.read) {
    // Compiled numbers cannot be redefined by the file.
    for (const Compiled& c : kCompiled) gTable.compiled[c.number] = 1;
    ReadTable();
  }
  // The pointer leads into gTable and is no copy, so whoever holds it sees the row change when the
  // table is reset.
  if (gTable.rows[number].defined != 0) return &gTable.rows[number];
  // A split-player number without a row of its own repeats its lower number.
  const int base = EfcPubBaseNumber(number);
  // This goes one step deep, since no lower number in kSplitRepeats is itself a repeat. Number 101
  // ends up at 19, and if that has no row, the log names 19.
  if (base != number) return EfcPubFindRow(base);
  if (!gTable.logged.IsRaised(number)) {
    gTable.logged.Raise(number);
    WinDebugLog(("player effects: number " + std::to_string(number) + " has no row; nothing is made").c_str());
  }
  return nullptr;
}

// The read flag goes back to false too, so the next look-up of a number that is not compiled opens
// the file again and can log missing rows afresh.
void EfcPubResetTable() { gTable = Table{}; }

int EfcPubBaseNumber(int number) {
  // The pairs have no common distance (96 and 10 are 86 apart, 126 and 86 only 40), so they are
  // listed instead of computed. A number not listed comes back unchanged, which tells
  // EfcPubFindRow that there is nothing to fall back on.
  for (const auto& repeat : kSplitRepeats) {
    if (repeat[0] == number) return repeat[1];
  }
  return number;
}
