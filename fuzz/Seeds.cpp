// Writes the starting corpus of every fuzz target, built with the tests' fixture writers, into
// <folder>/<target>/seed-<n> (the folders are made; files there are replaced).
// Usage: fuzz_seeds <folder>
#include <array>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "fuzz/FuzzCommon.h"
#include "game/enemy/em010/CEm010.h"
#include "game/enemy/em014/CEm014.h"
#include "game/enemy/em016/CEm016.h"
#include "game/enemy/em028/CEm028.h"
#include "game/enemy/em030/CEm030.h"
#include "game/enemy/em031/CEm031.h"
#include "game/enemy/em032/CEm032.h"
#include "game/enemy/em034/CEm034.h"
#include "high/screen/CScrEfcParam.h"
#include "formats/CameraMotionWriter.h"
#include "rigs/BodyEnemyPackage.h"
#include "formats/DemoPackageWriter.h"
#include "rigs/EffectEnv.h"
#include "formats/EnemySetWriter.h"
#include "formats/EffectRecordWriter.h"
#include "rigs/Em010Package.h"
#include "rigs/Em023Package.h"
#include "rigs/Em025Package.h"
#include "rigs/Em028Package.h"
#include "rigs/Em030Package.h"
#include "rigs/Em031Package.h"
#include "rigs/Em032Package.h"
#include "rigs/Em034Package.h"
#include "rigs/Em035Package.h"
#include "formats/EventScriptWriter.h"
#include "formats/FontWriter.h"
#include "formats/GameParticleWriter.h"
#include "rigs/GroupEnemyPackage.h"
#include "formats/MessageWriter.h"
#include "formats/ModelWriter.h"
#include "formats/MotionWriter.h"
#include "rigs/RoutineEnemyPackage.h"
#include "formats/SaveImageWriter.h"
#include "rigs/TwinBladePackage.h"
#include "formats/ScreenEffectSetWriter.h"

namespace {

using Bytes = std::vector<uint8_t>;
using fuzz::JoinPieces;
using fuzz::TextPiece;

// Puts one selector byte ahead of the content, for targets that choose a reader from the first
// byte. The text-table target takes that byte modulo 5 and writes the rest to the chosen file, so
// the byte must not go through TextPiece with the text.
Bytes Prefixed(uint8_t first, const Bytes& rest) {
  Bytes out{first};
  out.insert(out.end(), rest.begin(), rest.end());
  return out;
}

// Each seed is three pieces in fixed order: model, shadow, scroll text. A seed without a shadow or
// scroll text passes an empty piece in its place, because pieces are told apart by position and
// dropping one would move the next into the wrong role.
std::vector<Bytes> ModelSeeds() {
  // The two Start entries are numbered 0 and 1 and go with the scrollEntries value of 2 set on the
  // chain model. The second names joint 1, which exists because the chain has three joints, so a
  // change to either count has to be carried into this text.
  const std::string scroll = ".TSC\n# RELATIVE\n<Start ScrlNo 0 ScrlType 0 DirUV left down RateUV 0.25 0.5 End>\n"
                             "<Start ScrlNo 1 ScrlType 2 JntNo 1 DirUV left stay RateUV 0.5 0 MinimumUV 0.125 0 End>\n"
                             "<Finish>\n";
  // The base model: the other three are value copies taken from it further down. Anything set on
  // it before those copies reaches all four seeds, while a change made after a copy stays with the
  // model it is made on.
  formats::MdlSpec chain;
  chain.joints.assign(3, formats::MdlJointSpec{});
  chain.joints[1].translation[1] = 1.0f;
  chain.joints[2].translation[1] = 1.0f;
  chain.joints[2].rotation[2] = 0.5f;
  chain.scrollEntries = 2;
  chain.parts.resize(2);
  chain.parts[1].flags = 1u << 24;
  // Both materials are put in place before the second is indexed on the next line. Its skinJoint
  // of 2 is the last valid index of the three joints.
  chain.parts[1].materials = {formats::MdlMaterialSpec{}, formats::MdlMaterialSpec{}};
  chain.parts[1].materials[1].skinJoint = 2;
  // Cuts the copy down to one part with one four-vertex material and no scroll entries, which is
  // why its seed passes an empty scroll piece. The three joints are kept from the chain.
  formats::MdlSpec quad = chain;
  quad.scrollEntries = 0;
  quad.parts.resize(1);
  quad.parts[0].materials[0].vertices = 4;
  // One row per vertex: four rows here and four values in flagList below, to agree with vertices =
  // 4. Changing the vertex count means resizing both lists.
  quad.parts[0].materials[0].skinList = {{0, 0, 0, 0}, {0, 0, 0, 0}, {0, 4, 8, 0}, {0, 4, 0, 0}};
  quad.parts[0].materials[0].flagList = {0x8000, 0x8000, 0, 0};
  // Copied from the chain and not from the quad, so it still has both parts, including the second
  // one with its two materials. Only the tag, the scroll count and one sphere value differ.
  formats::MdlSpec scm = chain;
  scm.tag = "SCM ";
  scm.scrollEntries = 0;
  scm.parts[0].sphere[0] = 5.0f;
  // Differs from the chain in its tag alone, so it still declares two scroll entries although its
  // seed carries no scroll text.
  formats::MdlSpec efm = chain;
  efm.tag = "EFM ";
  formats::ShwSpec shadow;
  shadow.parts = {formats::ShwPartSpec{{{0, 1, 2}, {1, 2, 3}}, {0, 1, 2, 2}, {}}};
  const Bytes shw = formats::WriteShadow(shadow).bytes;
  return {
      JoinPieces({formats::WriteModel(chain).bytes, shw, TextPiece(scroll)}),
      JoinPieces({formats::WriteModel(quad).bytes, formats::WriteShadow({}).bytes, {}}),
      JoinPieces({formats::WriteModel(scm).bytes, {}, {}}),
      JoinPieces({formats::WriteModel(efm).bytes, shw, {}}),
  };
}

// Pieces in order: motion, hide, camera motion, step bytes. The first seed uses keyed curves, the
// second baked values. The second has no hide data and passes an empty piece so that the camera
// motion stays third.
std::vector<Bytes> MotionSeeds() {
  constexpr uint16_t TX = 0x40, TY = 0x80, RX = 0x08, SX = 0x01;
  formats::MotionSpec curves;
  curves.end = 20.0f;
  curves.loopEnd = 20.0f;
  curves.loop = true;
  // One bit stands for one animated channel of a bone. The three bones have 2, 1 and 1 bits set,
  // four in all, and curves.channels must hold the same number: a plain float channel and one each
  // of types 1, 2 and 3.
  curves.boneFlags = {TX | TY, RX, SX};
  formats::ChannelSpec hermite;
  hermite.type = 1;
  hermite.keys = {formats::KeySpec{0, true, 0.0f, 1.0f, 1.0f}, formats::KeySpec{10, false, 2.0f, 0.0f, 0.0f}};
  formats::ChannelSpec quantised;
  quantised.type = 2;
  // For types 2 and 3 the float fields stay 0 and the key values are given in the trailing
  // integers, such as 100 at key time 0 and 4000 at time 5. Type 1 above does the reverse and uses
  // the floats.
  quantised.keys = {formats::KeySpec{0, false, 0, 0, 0, 100}, formats::KeySpec{5, false, 0, 0, 0, 4000}};
  formats::ChannelSpec quantisedHermite;
  quantisedHermite.type = 3;
  quantisedHermite.keys = {formats::KeySpec{0, true, 0, 0, 0, 100, 3, 4}, formats::KeySpec{8, false, 0, 0, 0, 900, 1, 2}};
  curves.channels = {formats::FloatChannel({{0, 1.0f}, {20, 3.0f}}), hermite, quantised, quantisedHermite};
  formats::MotionSpec baked;
  baked.baked = true;
  baked.bakedBones = 3;
  baked.end = 2.0f;
  baked.loopEnd = 2.0f;
  // 9 values for each of 3 bones, twice over, gives 54 floats. The 3 repeats bakedBones and the 2
  // agrees with the end time of 2.0, so the three settings have to change together.
  baked.bakedValues.assign(9 * 3 * 2, 0.5f);
  formats::HideSpec hide;
  hide.loop = true;
  // Two parts, and two switch channels on the next line. The first channel goes from on to off at
  // 5, the second from off to on at 7, so the parts change in opposite directions at different
  // times.
  hide.partFlags = {1, 1};
  hide.channels = {formats::SwitchChannel({{0, true}, {5, false}}), formats::SwitchChannel({{2, false}, {7, true}})};
  formats::CameraMotionSpec camera;
  // 0x1005 has bits 0, 2 and 12 set, three in all, matching the three channels below. Setting
  // another bit calls for another channel.
  camera.present = 0x1005;
  camera.loop = true;
  camera.channels = {formats::FloatChannel({{0, 11.0f}}), formats::FloatChannel({{0, 22.0f}, {10, 32.0f}}),
                     formats::FloatChannel({{0, 90.0f}})};
  const Bytes steps = {4, 4, 8, 0xFC, 40, 2, 0x80, 0x7F};
  return {
      JoinPieces({formats::WriteMotion(curves), formats::WriteHide(hide), formats::WriteCameraMotion(camera), steps}),
      JoinPieces({formats::WriteMotion(baked), {}, formats::WriteCameraMotion(0.0f, 100.0f), {4}}),
  };
}

std::vector<Bytes> EffectSeeds() {
  // An effect package is two items: a text list, then a nested package with the records. The list
  // has one line per record in the same order, giving a type letter and a number, and closes with
  // a # line.
  const auto package = [](const std::string& list, const std::vector<std::optional<Bytes>>& items) {
    return formats::WriteDataPackage({formats::TextBytes(list), formats::WriteDataPackage(items)});
  };
  // The records refer to one another by the numbers in the list text, not by pointers. In the
  // first package the picture is listed as T 7 and the curve as C 6, so renumbering the list means
  // changing the references in these records too.
  formats::EffectRecord keyed;
  keyed.Loop(true).ScaleKeys(0, true, {5, 5}, {1.0f, 2.0f}).RotationKeys(1, false, {3, -1}, {0.5f, 1.0f});
  keyed.Spin(0.1f, 0.0f, 0.0f).Launch(0.5f, 0.2f, 3.0f, 0.1f);
  formats::EffectRecord textured;
  // Texture 7 is the picture listed as T 7, which is 8 by 8, so the 8 by 8 area starting at 0, 0
  // covers it exactly.
  textured.Texture(7, 0, 0, 8, 8).Anime(5).Scroll(true, 1.5f, true, -0.5f).Flip(true, false);
  formats::GeneratorSpec generator;
  // Child 0 is the keyed record, listed as E 0, and curve 6 is the three-point curve listed as C
  // 6. The second package has no generator, and its numbers start at 3, which shows that a number
  // need not equal the item's position.
  generator.childNo = 0;
  generator.curve = 6;
  generator.path = 1;
  generator.interval = 3;
  return {
      package("E 0\nE 1\nG 2\nV 3\nP 4\nA 5\nC 6\nT 7\n#",
              {keyed.bytes, textured.bytes, formats::WriteGenerator(generator), formats::WriteValue({formats::ValueEntry{}}),
               formats::GameParticle(formats::kSprt00).Write(), formats::WriteTexAnime(2, true, 0, {{0, 0, 8, 8}, {8, 0, 8, 8}}),
               formats::WriteCurve({{0, 0, 0}, {1, 0, 0}, {2, 1, 0}}), rigs::SolidPicture(8, 8, 0x80FFFFFFu)}),
      package("E 3\nP 4\nP 5\n#", {formats::EffectRecord().Life(30).bytes, formats::GameParticle(formats::kLine00).Write(),
                                   formats::GameParticle(formats::kPoly01).Write()}),
  };
}

// Builds one entry for each of 15 effect kinds, then packs them in two ways: all together in one
// seed, and each alone in a seed of its own, 16 seeds in total.
std::vector<Bytes> ScreenEffectSeeds() {
  // Generic because each kind has its own record type; the record is flattened to bytes so that
  // entries of different types fit in one vector. Nothing here checks the kind against the record,
  // so each pair has to be matched by hand. The two bloom kinds share one record type.
  const auto entry = [](uint32_t kind, const auto& record) {
    return formats::ScreenEffectEntry{kind, formats::RecordBytes(record)};
  };
  // Most records are left zeroed. The star glare, random noise and depth field are given values,
  // so that their seeds start from something other than an all-zero record.
  SScrEfcStarGlareRecord star{};
  star.DirNum = 4;
  star.Feedback = 5;
  SScrEfcRandomNoiseRecord noise{};
  noise.ScaleX = 50;
  noise.ScaleY = 50;
  noise.Wait = 3;
  SScrEfcDepthFieldRecord depth{500.0f, 600.0f, 0x80808080, 1, 0, {}};
  std::vector<formats::ScreenEffectEntry> all = {
      entry(SCREFC_ANTI_FLICKER, SScrEfcAntiFlickerRecord{}), entry(SCREFC_DEPTH_FIELD, depth),
      entry(SCREFC_FOCUS, SScrEfcFocusRecord{}), entry(SCREFC_GRADATION_FOG, SScrEfcGradationFogRecord{}),
      entry(SCREFC_COLOR_CORRECTION, SScrEfcColorCorrectionRecord{}),
      entry(SCREFC_LIGHT_GLARE, SScrEfcLightGlareRecord{}), entry(SCREFC_STAR_GLARE, star),
      entry(SCREFC_BLOOM_GLARE, SScrEfcBloomRecord{}), entry(SCREFC_BLOOM_GLOW, SScrEfcBloomRecord{}),
      entry(SCREFC_DIRECTIONAL_GLOW, SScrEfcDirectionalGlowRecord{}), entry(SCREFC_HEAT_HAZE, SScrEfcHeatHazeRecord{}),
      entry(SCREFC_RANDOM_NOISE, noise), entry(SCREFC_PROCEDURAL_MIST, SScrEfcProceduralMistRecord{}),
      entry(SCREFC_EDGE_DETECT, SScrEfcEdgeDetectRecord{}), entry(SCREFC_EDGE_ANTIALIASE, SScrEfcEdgeAntialiasRecord{})};
  // Splits the 15 entries into a set of 8 and a set of 7. The target applies up to 8 sets and runs
  // 3 frames after each, so both sets are reached. The split point is fixed at 8, so the list must
  // keep at least that many entries.
  std::vector<Bytes> seeds = {formats::WriteScreenEffectSets({{1, {all.begin(), all.begin() + 8}},
                                                           {1, {all.begin() + 8, all.end()}}})};
  // Each single-effect seed is followed by a second set with no entries, so the target also goes
  // from an active effect to an empty set.
  for (const formats::ScreenEffectEntry& e : all) seeds.push_back(formats::WriteScreenEffectSets({{1, {e}}, {1, {}, true}}));
  return seeds;
}

std::vector<Bytes> EnemySetSeeds() {
  using formats::SetCmd;
  // Each Add call makes one set, which has to finish with its own SetEnd. This writer holds two
  // sets in one file, and the writer named loop holds one, so the function returns two files.
  formats::EnemySetWriter w;
  w.Add({SetCmd(2, {5, 3}), SetCmd(3, {100, 0, 0}), SetCmd(5, {90}), SetCmd(7, {101}), SetCmd(8, {4, 1, 2, 3, 4}),
         formats::SetWaitCount(0, 3), SetCmd(11, {1}), formats::SetSpawn(21, 0, 0, 0), formats::SetWaitTime(2),
         SetCmd(12, {3}), SetCmd(13, {40}), SetCmd(10, {1}), formats::SetEnd()});
  w.Add({formats::SetSpawn(27, 1, 2, 3), SetCmd(2, {0, 0}), SetCmd(4), SetCmd(6), formats::SetWaitCount(1, 0), formats::SetEnd()});
  formats::EnemySetWriter loop;
  loop.Add({SetCmd(11, {2}), SetCmd(14, {1}), SetCmd(10, {2}), formats::SetEnd()});
  return {w.Build(), loop.Build()};
}

std::vector<Bytes> EventFileSeeds() {
  using formats::EventScriptWriter;
  // Each Line is a command number with its arguments, and all four scripts finish with command 1.
  // In the three main scripts each 7 is matched by a later 8 and each 13 by a later 14; keep those
  // pairs balanced when adding lines.
  EventScriptWriter s;
  s.Line(3, {100, 0}).Line(7, {100}).Line(13, {1, -1}).Line(80, {0, 1}).Line(14)
      .Line(13, {1, -1}).Line(16, {2}).Line(44, {0}).Line(101, {2, 1}).Line(48).Line(61, {0}).Line(49)
      .Line(88, {1}).Line(17, {5}).Line(45, {3}).Line(103, {5}).Line(49).Line(61, {1}).Line(14).Line(8).Line(1);
  // Goes in as the second script of the first and third files, so a change here alters both seeds.
  // Unlike the main scripts it has a 14 with no 13 before it.
  EventScriptWriter sub;
  sub.Line(87, {2}).Line(102, {6, 1}).Line(14).Line(1);
  EventScriptWriter reward;
  reward.Line(7, {100}).Line(13, {0, -1}).Line(139, {200, 0, 200, 1}).Line(122).Line(61, {1}).Line(14).Line(8).Line(1);
  EventScriptWriter rooms;
  rooms.Line(3, {100, 0})
      .Line(7, {100}).Line(13, {1, -1}).Line(14).Line(13, {0, -1}).Line(108, {1}).Line(109).Line(14).Line(8)
      .Line(7, {101}).Line(13, {2, 5}).Line(98, {1}).Line(99, {2}).Line(14).Line(8).Line(1);
  return {EventScriptWriter::File({s.Bytes(), sub.Bytes()}), EventScriptWriter::File({reward.Bytes()}),
          EventScriptWriter::File({rooms.Bytes(), sub.Bytes()})};
}

// Lays a cutscene out as the script, then a name piece and a text piece for each parameter file.
// Two parameter files therefore give 1 + 2 * 2 = 5 pieces. The vector of pairs keeps the order
// given, so the output is the same on each run.
Bytes Cutscene(const std::string& script, const std::vector<std::pair<std::string, std::string>>& params) {
  std::vector<Bytes> pieces = {TextPiece(script)};
  for (const auto& [name, text] : params) {
    pieces.push_back(TextPiece(name));
    pieces.push_back(TextPiece(text));
  }
  return JoinPieces(pieces);
}

// The name in each pair must be spelled as in the script: "Camera cam" finds its text under "cam".
// Each script loads its parameters first and then sets the same list. One program argument,
// 2155905152, is above 2147483647, so it does not fit a signed 32-bit integer.
std::vector<Bytes> CutsceneSeeds() {
  return {
      Cutscene("# Load Camera cam Fade fade # Set Camera cam Fade fade # End",
               {{"cam", "# Clip Camera still Life 100 FogNear 500.7 FogColor 1 2 3 # End"},
                {"fade", "# Clip FadeType Out DistRGBA 255 0 0 10 Life 30 # End"}}),
      Cutscene("# Load Model 0 m Motion 0 mo Hide 0 h # Set Model 0 m Motion 0 mo Hide 0 h # End",
               {{"m", "# Clip Model mdl Texture tex Shadow shw Pos 1 2 3 Rot 90 0 -90 CnsPos 0 2 OtPri 4 "
                      "Crush ALL HALF # End"},
                {"mo", "# Clip Id run SetFrame 2 SkipFrame 1 CutFrame 3.5 ClipScale 0.5 # End"},
                {"h", "# Clip Id blink HideKind Hxyz Shadow 3 ColChangeG 1 2 3 4 AlphaChange 2 # End"}}),
      Cutscene("# Load WorkRate rate ScrEfc s Light l # Set WorkRate rate ScrEfc s Light l # End",
               {{"rate", "# Clip ChangeType Linear Life 30 SrcValue 1 DistValue 0.5 # End"},
                {"s", "# Clip Id RDN Life 60 Param Wait 300 # Clip Id CCT Param ObjectId 1 2 Alpha 1 2 # End"},
                {"l", "# Clip ValidType 9 IsMinus 4 SrcRgb 1 2 3 MoveType 2 Life 30 # End"}}),
      Cutscene("# Load Message msg PadVibe pad Program p Effect e # Set Message msg PadVibe pad Program p Effect e # End",
               {{"msg", "# Clip No 5 # End"},
                {"pad", "# Clip LMotorSt 0 LMotorEd 255 Life 10 # End"},
                {"p", "# Clip No 3 Arg 1 -2 3 2155905152 # End"},
                {"e", "# Clip Id Gen No 12 Sca 2 2 2 SpFlag 3 IsChain 5 # End"}}),
  };
}

// The first argument is the selector byte: 0 game tables, 1 player effects, 2 weapon holds, 3
// still pictures, 4 the data-file table. These follow the order of kFiles in the text-table
// target, so reordering that array would send the texts to the wrong reader. Table 0 has two seeds
// that cover different sections.
std::vector<Bytes> TextTableSeeds() {
  const auto text = [](uint8_t table, const std::string& s) { return Prefixed(table, TextPiece(s)); };
  return {
      text(0, "# tables\n[file-ids]\n173 fixed 0:5173\n200 row 0:1497 0:1 0:2 0:3 0:4 0:5 0:6 0:7 0:8 0:9 0:10\n"
              "[cutscenes]\n5 0:400 -1\n[enemy-groups]\n28 0:117 0:303\n"
              "[rank]\n0 3 2 100 200 0.5 1 2 3 4 5 6 7 8 900 800 700 600\n"
              "[map-room-keys]\n100 7\n[map-keys]\n7 4 3\n[map-bits]\n5 7 2\n[map-menu]\n2 4 5 6\n"
              "[room-effects]\n105 1 3 1200\n[movies]\n40 m40.sfd 512 224\n[staff-roll]\n1 10\n2 20\n"),
      text(0, "[common-script]\n7 1 0 0 100\n13 2 0 0 0 -1\n14 0 0 0\n8 0 0 0\n1 0 0 0\n[pickup-keys]\n0 16777221\n"),
      text(1, "# number, effects, keep and stop\n12 effect V 500 parent rgb:10/20/30 keep attack 3 9 stop soft\n"),
      text(2, "gun 7 3 4 1 6 10 20 30 0.3 0.5 0.7 0 8 -1 -2 -3 0.1 0.2 0.3\nlaser 20 5 0 0 9 0 0 0 0 0 0\n"
              "shotgun 20 1 0 0 9 0 0 0 0 0 0\n"),
      text(3, "# still pictures\n3275 id5500.mpg\n3498 id6927.mpg\n"),
      text(4, "3 loose.pac\n121 em010.pac\n234 icon.sys\n"),
  };
}

// The selector byte tells the font formats apart: 1 for the table font, 2 and 3 for the two sizes
// of the fox font, 0 for the Shift-JIS font. The last is given glyph positions counted in rows of
// 94: 8 * 94 + 0x20 = 784 and 15 * 94 = 1410.
std::vector<Bytes> FontSeeds() {
  formats::TableFontSpec table;
  table.characters = {{'A', 10}, {'B', 11}, {'?', 5}, {0x3A9, 195}};
  // These are glyph numbers, not positions in the character list: 10 belongs to 'A' and 5 to '?'.
  // The other two characters, with glyphs 11 and 195, are left out of the solid list.
  table.solidGlyphs = {10, 5};
  formats::FoxFontSpec fox;
  fox.glyphSize = 28;
  fox.codes = {'A', 'B', 0x414};
  fox.solidGlyphs = {0, 1};
  // Same codes and solid glyphs as the 28-size font, with only the size changed, so the two seeds
  // differ in glyph size and selector byte.
  formats::FoxFontSpec small = fox;
  small.glyphSize = 16;
  return {Prefixed(1, formats::WriteTableFont(table)), Prefixed(2, formats::WriteFoxFont(fox)),
          Prefixed(3, formats::WriteFoxFont(small)), Prefixed(0, formats::WriteSjisFont({8 * 94 + 0x20, 15 * 94}))};
}

// Each file maps message numbers to lists of tagged strings; message 2 has two strings, the others
// one. The tags vary in their arguments: none, whole numbers, a fraction such as 0.5, and several
// in a row.
std::vector<Bytes> MessageSeeds() {
  return {
      TextPiece(formats::WriteMessageFile({{1, {"<IT 0>ab<NE>"}}, {2, {"<IT 0.5>abc", "<WT 3>def<CL>gh"}},
                                        {3, {"<FC 1 2 3>red<SZ 30>big<SZ 20>; $"}}})),
      TextPiece(formats::WriteMessageFile({{5, {"<AL 200><BR 3>one<HBR><BTN 16>two<FO 4><JP 4>"}},
                                        {6, {"<PS 20 0>x<WI><IT 2>yy<NE>"}}},
                                       true)),
  };
}

std::vector<Bytes> SaveSeeds() {
  // The three buffers have the full sizes the save target accepts: 308, 56 and 1800 bytes. It cuts
  // longer pieces to these sizes. No checksum is written here, because the target seals the image
  // when it builds it.
  Bytes header(308, 0);
  header[4] = 1;
  Bytes slotHeader(56, 0);
  slotHeader[0] = 1;
  slotHeader[1] = 0x10;
  slotHeader[2] = 1;
  slotHeader[3] = 1;
  slotHeader[8] = 3;    // mission
  slotHeader[16] = 100; // room
  Bytes slotData(1800, 0);
  Bytes gunSlot = slotData;
  // Scatters values through the slot data by writing the low byte of the index at each 37th
  // position. Position 37 gets 37, and position 259 gets 259 - 256 = 3. Position 0 stays 0, and
  // the last one written is 1776, inside the 1800 bytes.
  for (size_t i = 0; i < gunSlot.size(); i += 37) gunSlot[i] = static_cast<uint8_t>(i);
  return {JoinPieces({header, slotHeader, slotData}), JoinPieces({header, slotHeader, gunSlot})};
}

// The target takes its whole input as the text, so there is no selector byte or piece joining.
// Model numbers are indexes into the target's joint table: ROAD with model 5 gets 16 joints, so
// reordering that table changes what these sets receive. The target reads each text in both
// phases, and the third text has a DEMO section as well as a GAME one.
std::vector<Bytes> StageSetSeeds() {
  // Models 0 to 7 of the target's package: 1 joint, a scene model, 2, 12, 14, 16, 20 and 65 joints.
  return {
      TextPiece("# COMMON\n# SET 5 STAY model 0 pos 1 2 3 rot 0 90 0 scale 1 2 1 hit sphere 0 0 0 50 hit_jnt 0 "
                "material 3 hitattr off shellhit eff E 3 epos 0 10 0\n"
                "# SET 6 BREAK model 0 bmodel 0 vital 3 remain on item RED_ORB 5 30 item GREEN_ORB0 2 30 "
                "item BLUE_ORB_FRAGMENT 7 40 atk pl lockon 0 10 0 near special 1\n"
                "# SET 7 COLOR id 5 move loop1 valid linear time 30 parts 2 srgb 255 0 0 ergb 0 0 255\n"
                "# SET 8 HANG model 3 color 10 20 30 length 900 distance 500 math 21.9 time 700\n"
                "# SET 9 BINGO model 1 pos 0 0 0\n"
                "# SET 10 COMBO model 0 pos 100 0 200 rank b weapon sword item 7\n#"),
      TextPiece("# GAME # SET 100 TRUCK base 0 0 0 1000 parts_p 0 0 40 parts_p 0 0 50 parts_m 2 speed 10 "
                "connect 3 0 1 2 em_model 1 2 3 em_base 0 0 0 1000 em_hit 0 0 0 100 10 100 "
                "# SET 3 SWITCH model 4 type 1 pos 0 100 0 # SET 4 GEAR_ARCH model 2 fix 2 interval 20 "
                "# SET 5 LIFT model 6 hit box 0 0 0 100 10 100 type 2 # SET 6 ROAD model 5 "
                "# SET 7 HANG2 model 3 pos 0 0 0 model2 3 pos2 400 0 0 # SET 0 CONFIG shadow maru #"),
      TextPiece("# GAME # SET 1 COLLISION psh true pos 10 20 30 # SET 2 SE # SET 3 SEAL model 0 bmodel 2 "
                "# SET 4 YURE model 0 fparam0 1 fparam1 1 # SET 5 EYE model 0 1 2 pos 100 0 50 "
                "# SET 6 NEEDLE model 0 # SET 7 SLIDE model 0 pos 100 0 50 # SET 8 DUMMY a b "
                "# DEMO # SET 9 STAY model 0 # SET 10 BREAK model 0 # SET 11 ORBREAK model 0 # DEMO_END #"),
  };
}

// An input of the enemy package target: the record's id, appearance word and four parameters,
// then the package.
Bytes EnemyInput(int id, const Bytes& package, std::array<int32_t, 4> params = {}) {
  // The header is 3 bytes plus 4 * 4 for the parameters, 19 in all, and the package follows with
  // no length before it. The id is stored in one byte, so it must be below 256. The two zero bytes
  // are the appearance word.
  Bytes out{static_cast<uint8_t>(id), 0, 0};
  for (int32_t p : params) {
    // Writes the lowest byte first whatever the host's byte order, so 1 becomes 1, 0, 0, 0. The
    // cast to unsigned keeps the shift well defined for negative parameters; -1 becomes four 0xFF
    // bytes.
    for (int b = 0; b < 4; ++b) out.push_back(static_cast<uint8_t>(static_cast<uint32_t>(p) >> (8 * b)));
  }
  out.insert(out.end(), package.begin(), package.end());
  return out;
}

std::vector<Bytes> EnemyPackageSeeds() {
  std::vector<Bytes> seeds;
  // The simple enemies of classes 0 to 4 (first ids 0, 4, 8, 12 and 16).
  for (int kind = 0; kind < 5; ++kind) {
    // Adding kind % 4 picks a different member of each class while staying within its four ids:
    // kinds 0 to 4 give ids 0, 5, 10, 15 and 16.
    static constexpr int kFirstId[5] = {0, 4, 8, 12, 16};
    seeds.push_back(EnemyInput(kFirstId[kind] + kind % 4, formats::PackageOfItems(formats::SimpleEnemyItems(kind))));
  }
  seeds.push_back(EnemyInput(24, formats::PackageOfItems(rigs::BodyEnemyItems(6))));
  // The second parameter is 1 here, while most seeds leave all four at 0.
  seeds.push_back(EnemyInput(26, formats::PackageOfItems(rigs::BossItems()), {0, 1, 0, 0}));
  seeds.push_back(EnemyInput(58, rigs::Em035Package(rigs::Em035PackageSpec{.bind = false}).bytes, {1, 0, 0, 0}));
  seeds.push_back(EnemyInput(43, rigs::Em025Items(rigs::Em025Spec{})));
  // The two-bodied enemy in both variants (the second parameter), the routine enemies, the group
  // enemies' two packages, the twin-blade pair and the bosses, each package as its file holds it.
  seeds.push_back(EnemyInput(EM010_ENEMY_ID, rigs::Em010Package(rigs::Em010PackageSpec{.bind = false}).bytes));
  seeds.push_back(
      EnemyInput(EM010_ENEMY_ID, rigs::Em010Package(rigs::Em010PackageSpec{.bind = false}).bytes, {0, 1, 0, 0}));
  seeds.push_back(EnemyInput(EM014_ENEMY_ID, rigs::RoutineEnemyFile(EM014_BONES, EM014_ITEMS, 40.0f, 80.0f)));
  seeds.push_back(EnemyInput(EM016_ENEMY_ID, rigs::RoutineEnemyFile(EM016_BONES, EM016_ITEMS, 40.0f, 80.0f)));
  // The two group packages go with different ids: 35 takes the default one and 39 the large one,
  // so the id and the large flag should be changed together.
  seeds.push_back(EnemyInput(35, rigs::GroupEnemyFile({.bound = false})));
  seeds.push_back(EnemyInput(39, rigs::GroupEnemyFile({.large = true, .bound = false})));
  seeds.push_back(EnemyInput(EM023_ENEMY_ID, rigs::Em023Package(rigs::Em023PackageSpec{.bind = false}).bytes));
  seeds.push_back(EnemyInput(45, formats::PackageOfItems(rigs::TwinBladeItems({.bodyVolume = true}))));  // the pair
  seeds.push_back(EnemyInput(EM028_ENEMY_ID, rigs::Em028Package({24, 24, 15, 12}, 10.0f, {}, false).bytes));
  seeds.push_back(EnemyInput(EM030_ENEMY_ID, rigs::Em030Package(rigs::Em030PackageSpec{.bind = false}).bytes));
  seeds.push_back(EnemyInput(EM031_ENEMY_ID, formats::PackageOfItems(rigs::Em031Items({}))));
  seeds.push_back(EnemyInput(EM032_ENEMY_ID, rigs::Em032Items()));
  seeds.push_back(EnemyInput(EM034_ENEMY_ID, rigs::Em034Items()));
  return seeds;
}

// Writes the seeds of one target, numbered by their place in the vector. Inserting a seed in the
// middle renumbers those after it, and files with numbers beyond the new count are left as they
// are.
bool WriteSeeds(const std::filesystem::path& folder, const std::string& target, const std::vector<Bytes>& seeds) {
  const std::filesystem::path dir = folder / target;
  std::error_code error;
  // The error-code overload reports a failure without throwing. The code is not tested here
  // because a folder that could not be made shows up below, when the first file in it fails to
  // open.
  std::filesystem::create_directories(dir, error);
  for (size_t i = 0; i < seeds.size(); ++i) {
    std::ofstream out(dir / ("seed-" + std::to_string(i)), std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(seeds[i].data()), static_cast<std::streamsize>(seeds[i].size()));
    // A failed open leaves the stream in a failed state that the write does not clear, so this one
    // test covers opening as well as writing. The first failure ends this target, and its
    // remaining seeds are not written.
    if (!out) {
      std::fprintf(stderr, "fuzz_seeds: cannot write %s\n", (dir / ("seed-" + std::to_string(i))).c_str());
      return false;
    }
  }
  std::printf("%-14s %zu seeds\n", target.c_str(), seeds.size());
  return true;
}

}  // namespace

// Exit codes: 2 for a wrong argument count, 1 if at least one target could not be written, 0
// otherwise.
int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: fuzz_seeds <corpus folder>\n");
    return 2;
  }
  const std::filesystem::path folder = argv[1];
  bool ok = true;
  // The &= operator does not short-circuit, so a failure in one target is remembered while the
  // later ones are still written. Rewriting this as ok = ok && WriteSeeds(...) would skip
  // everything after the first failure.
  ok &= WriteSeeds(folder, "model", ModelSeeds());
  ok &= WriteSeeds(folder, "motion", MotionSeeds());
  ok &= WriteSeeds(folder, "effect", EffectSeeds());
  ok &= WriteSeeds(folder, "screen_effect", ScreenEffectSeeds());
  ok &= WriteSeeds(folder, "event_file", EventFileSeeds());
  ok &= WriteSeeds(folder, "enemy_set", EnemySetSeeds());
  ok &= WriteSeeds(folder, "cutscene", CutsceneSeeds());
  ok &= WriteSeeds(folder, "text_table", TextTableSeeds());
  ok &= WriteSeeds(folder, "font", FontSeeds());
  ok &= WriteSeeds(folder, "message", MessageSeeds());
  ok &= WriteSeeds(folder, "save", SaveSeeds());
  ok &= WriteSeeds(folder, "stage_set", StageSetSeeds());
  ok &= WriteSeeds(folder, "enemy_package", EnemyPackageSeeds());
  return ok ? 0 : 1;
}
