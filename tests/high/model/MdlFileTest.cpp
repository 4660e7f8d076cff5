/*
 * Builds model and shadow files in memory with the format writers, hands them to the MdlReloc
 * functions and checks what binding accepts, refuses and leaves unchanged. The tests on good files
 * bind first and then read the file back through the query functions. The tests on damaged files
 * change the writer's spec before writing or the bytes after it, then expect a refusal and an
 * assertion from high/MdlFile. Bind chooses the function for a model, so the kind a test asks for
 * can differ from the tag stored in the file.
 */
#include "high/model/MdlFile.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "tests/support/AssertRecorder.h"
#include "tests/support/ExactBytes.h"
#include "formats/ModelWriter.h"
#include "win32/WinDebugLog.h"

namespace {

using formats::MdlBytes;
using formats::MdlSpec;
using formats::WriteModel;

// Goes by the tag given here and does not look into the file, which lets a test pass a MOD file to
// the EFM function. A tag other than these three ends up at MdlRelocMod.
bool Bind(const std::string& tag, void* file, uint32_t size) {
  if (tag == "EFM ") return MdlRelocEfm(file, size);
  if (tag == "SCM ") return MdlRelocScm(file, size);
  if (tag == "SHW ") return MdlRelocShw(file, size);
  return MdlRelocMod(file, size);
}

TEST(MdlFileTest, KindsComeFromTheFourTagBytes) {
  struct Case {
    const char* tag;
    uint32_t kind;
  };
  // The fourth byte counts as much as the others: "MODX" and "MOD\0" differ from "MOD " there
  // alone and give 0. Case counts too, as "mod " shows.
  const Case cases[] = {{"MOD ", MDL_KIND_MOD}, {"EFM ", MDL_KIND_EFM}, {"SCM ", MDL_KIND_SCM}, {"MRP ", MDL_KIND_MRP},
                        {"MCV ", MDL_KIND_MCV}, {"SHW ", MDL_KIND_SHW}, {"MODX", 0},            {"MOD\0", 0},
                        {"mod ", 0},            {"TIM2", 0}};
  for (const Case& c : cases) EXPECT_EQ(MdlGetKind(c.tag, 4), c.kind) << c.tag;
  // The size is checked before the tag is believed: the literal holds all four bytes, but a stated
  // size of 3 gives no kind. A null pointer gives 0 even with a sufficient size.
  EXPECT_EQ(MdlGetKind("MOD ", 3), 0u);
  EXPECT_EQ(MdlGetKind(nullptr, 4), 0u);
}

TEST(MdlFileTest, AFileIsBoundOnce) {
  MdlSpec spec;
  spec.joints.resize(2);
  for (const char* tag : {"MOD ", "EFM ", "SCM "}) {
    spec.tag = tag;
    MdlBytes file = WriteModel(spec);
    const uint32_t size = static_cast<uint32_t>(file.bytes.size());
    // The bound size doubles as the test for being bound: 0 before binding, the full file size
    // after it.
    EXPECT_EQ(MdlBoundSize(file.bytes.data()), 0u) << tag;
    ASSERT_TRUE(Bind(tag, file.bytes.data(), size)) << tag;
    EXPECT_EQ(MdlBoundSize(file.bytes.data()), size) << tag;
    EXPECT_EQ(MdlGetKind(file.bytes.data(), size), MdlGetKind(tag, 4)) << "binding keeps the tag";
    // The stored offsets stay offsets.
    EXPECT_EQ(ReadU32LE(&file.bytes[file.materials[0] + 0x0C]), file.streams[0][0]) << tag;
    // Created after the successful bind, so the assertion it holds comes from the second, refused
    // one.
    AssertRecorder recorder;
    EXPECT_FALSE(Bind(tag, file.bytes.data(), size)) << tag;
    EXPECT_TRUE(recorder.From("high/MdlFile")) << tag;
    // The same bytes elsewhere are a file not yet bound.
    std::vector<uint8_t> copy = file.bytes;
    // The copy also carries what binding wrote into the header, so the mark must depend on where
    // the file lies and not on its bytes alone.
    EXPECT_EQ(MdlBoundSize(copy.data()), 0u) << tag;
  }
  MdlBytes shadow = formats::WriteShadow(formats::ShwSpec{});
  ASSERT_TRUE(MdlRelocShw(shadow.bytes.data(), static_cast<uint32_t>(shadow.bytes.size())));
  // Shadows follow the same rule as models: a second bind at the same address is refused.
  EXPECT_FALSE(MdlRelocShw(shadow.bytes.data(), static_cast<uint32_t>(shadow.bytes.size())));
}

TEST(MdlFileTest, ResolvingAZeroOffsetGivesNoStream) {
  uint8_t file[16] = {};
  // Offset 0 stands for an absent stream, so it must not resolve to the start of the file.
  EXPECT_EQ(MdlResolve(file, 0), nullptr);
  // Other offsets are plain additions. Even 12, which lies in the header, resolves here; keeping
  // streams out of the header is the work of binding.
  EXPECT_EQ(MdlResolve(file, 12), file + 12);
}

TEST(MdlFileTest, JointTablesAndShadowJoints) {
  MdlSpec spec;
  spec.joints.resize(3);
  // The parents run parallel to this order and not to the joint numbers: joint 2 comes first and
  // is the root (0xFF), joint 0 hangs from 2, and joint 1 from 0. A parent thus stands before its
  // child, as binding demands.
  spec.order = {2, 0, 1};
  spec.parents = {0xFF, 2, 0};
  MdlBytes file = WriteModel(spec);
  ASSERT_TRUE(MdlRelocMod(file.bytes.data(), static_cast<uint32_t>(file.bytes.size())));
  const MdlJointTables tables = MdlGetJointTables(file.bytes.data());
  EXPECT_EQ(tables.order[0], 2);
  EXPECT_EQ(tables.parents[2], 0);

  formats::ShwSpec shadowSpec;
  // The first part has one triangle and three vertices on joints 0, 4 and 1. The second has no
  // triangle and one vertex on joint 2.
  shadowSpec.parts = {{{{0, 1, 2}}, {0, 4, 1}}, {{}, {2}}};
  MdlBytes shadow = formats::WriteShadow(shadowSpec);
  ASSERT_TRUE(MdlRelocShw(shadow.bytes.data(), static_cast<uint32_t>(shadow.bytes.size())));
  // The limit is one more than the highest joint index in the parts: the highest is 4, so a
  // skeleton needs at least 5 joints.
  EXPECT_EQ(MdlShwJointLimit(shadow.bytes.data()), 5);
}

// A damaged copy of a good file: the writer's spec, then bytes changed by offset.
struct Damage {
  const char* name;
  // Chooses the binding function and is also the spec's first tag, which the spec change may still
  // replace.
  std::string tag;
  // Runs before the file is written, for faults that the writer itself can lay out.
  std::function<void(MdlSpec&)> spec;
  // Runs on the finished file, where the offsets recorded by the writer tell which bytes to
  // change.
  std::function<void(MdlBytes&)> bytes;
};

// Writes four bytes without a range check, so the offset must lie at least four bytes before the
// end of the file.
void Put32(MdlBytes& f, uint32_t at, uint32_t value) { WriteU32LE(&f.bytes[at], value); }

TEST(MdlFileTest, DamagedFilesAreRefused) {
  const auto none = [](MdlSpec&) {};
  const auto keep = [](MdlBytes&) {};
  // Offsets in the joint block count from the block, not from the file. An order offset of 4 -
  // jointBlock therefore wraps round as an unsigned value and lands on file byte 4, while -0x1000
  // lands before the file. Stream and material offsets count from the start of the file, so size -
  // 4 leaves room for just four bytes.
  const std::vector<Damage> damages = {
      {"cut in the header", "MOD ", none, [](MdlBytes& f) { f.bytes.resize(0x20); }},
      {"part records past the end", "MOD ", none, [](MdlBytes& f) { f.bytes[0x10] = 40; }},
      {"joint block past the end", "MOD ", none, [](MdlBytes& f) { Put32(f, 0x1C, 0xFFFFF0); }},
      {"joint block offset 0", "MOD ", none, [](MdlBytes& f) { Put32(f, 0x1C, 0); }},
      {"joint records past the end", "MOD ", none, [](MdlBytes& f) { Put32(f, f.jointBlock + 12, 0x7FFFFFF0); }},
      {"a joint table before the file", "MOD ", none, [](MdlBytes& f) { Put32(f, f.jointBlock, static_cast<uint32_t>(-0x1000)); }},
      {"order names a joint beyond the count", "MOD ", [](MdlSpec& s) { s.joints.resize(2); s.order = {0, 5}; }, keep},
      {"a child before its parent", "MOD ", [](MdlSpec& s) { s.joints.resize(3); s.order = {0, 2, 1}; s.parents = {0xFF, 1, 0}; }, keep},
      {"a root that names a parent", "MOD ", [](MdlSpec& s) { s.joints.resize(2); s.parents = {1, 0}; }, keep},
      {"materials past the end", "MOD ", none, [](MdlBytes& f) { Put32(f, f.parts[0] + 4, static_cast<uint32_t>(f.bytes.size()) - 8); }},
      {"materials at offset 0", "MOD ", none, [](MdlBytes& f) { Put32(f, f.parts[0] + 4, 0); }},
      {"vertex count past the positions", "MOD ", none, [](MdlBytes& f) { WriteU16LE(&f.bytes[f.materials[0]], 60000); }},
      {"a stream past the end", "MOD ", none, [](MdlBytes& f) { Put32(f, f.materials[0] + 0x14, static_cast<uint32_t>(f.bytes.size()) - 4); }},
      {"no positions", "MOD ", [](MdlSpec& s) { s.parts[0].materials[0].positions = false; }, keep},
      {"no skin", "MOD ", [](MdlSpec& s) { s.parts[0].materials[0].skin = false; }, keep},
      {"no flags", "EFM ", [](MdlSpec& s) { s.parts[0].materials[0].flags = false; }, keep},
      {"skin joint bytes beyond the joints", "MOD ", [](MdlSpec& s) { s.parts[0].materials[0].skinJoint = 1; }, keep},
      {"a weighted third joint beyond the joints", "MOD ",
       [](MdlSpec& s) {
         // With two joints the valid numbers are 0 and 1. The byte change stores 2 * 4, since
         // joint bytes hold the joint number times four, and so names joint 2. The flag word gives
         // that third joint a weight.
         s.joints.resize(2);
         s.parts[0].materials[0].flagWord = 0x7C00 | 1;  // weights on the first and third joint bytes
       },
       [](MdlBytes& f) { f.bytes[f.streams[0][3] + 3] = 2 * 4; }},
      {"EFM colours past the end", "EFM ", none, [](MdlBytes& f) { Put32(f, f.materials[0] + 0x20, static_cast<uint32_t>(f.bytes.size()) - 4); }},
      {"SCM without colours", "SCM ", [](MdlSpec& s) { s.parts[0].materials[0].colors = false; }, keep},
      {"SCM without positions", "SCM ", [](MdlSpec& s) { s.parts[0].materials[0].positions = false; }, keep},
      {"SCM size word 0", "SCM ", [](MdlSpec& s) { s.parts[0].materials.resize(2); s.parts[0].materials[0].scmSizeField = 0; }, keep},
      {"SCM next material past the end", "SCM ",
       [](MdlSpec& s) { s.parts[0].materials.resize(2); s.parts[0].materials[0].scmSizeField = 0x7FFFFFF0; }, keep},
      {"another kind's tag", "EFM ", [](MdlSpec& s) { s.tag = "MOD "; }, keep},
      // Every reader of the reference joint takes its world matrix: a model has a joint for it.
      {"no joints and no parts", "MOD ", [](MdlSpec& s) { s.joints.clear(); s.parts.clear(); }, keep},
      {"a stage model without joints", "SCM ", [](MdlSpec& s) { s.joints.clear(); }, keep},
      {"reference joint past the joints", "MOD ", [](MdlSpec& s) { s.joints.resize(2); s.referenceJoint = 2; }, keep},
      {"reference joint 255", "SCM ", [](MdlSpec& s) { s.referenceJoint = 255; }, keep},
      // Binding marks the file in header bytes 4 to 15: nothing may be read from there.
      {"a skin stream in the header", "MOD ", none, [](MdlBytes& f) { Put32(f, f.materials[0] + 0x18, 0x0B); }},
      {"colours in the header", "SCM ", none, [](MdlBytes& f) { Put32(f, f.materials[0] + 0x20, 4); }},
      {"an order table in the header", "MOD ", none, [](MdlBytes& f) { Put32(f, f.jointBlock + 4, 4 - f.jointBlock); }},
  };
  for (const Damage& d : damages) {
    MdlSpec spec;
    spec.tag = d.tag;
    // Has to follow the tag assignment: the case with another kind's tag overwrites it here, while
    // Bind below still gets the tag of the case.
    d.spec(spec);
    MdlBytes file = WriteModel(spec);
    d.bytes(file);
    // Copied after the damage, so a shortened file is passed with its shortened size.
    const test::ExactBytes bytes(file.bytes);
    // A new recorder and an empty log for each case keep an earlier refusal from passing for this
    // one.
    AssertRecorder recorder;
    WinDebugLogClear();
    EXPECT_FALSE(Bind(d.tag, bytes.data(), bytes.size())) << d.name;
    EXPECT_TRUE(recorder.From("high/MdlFile")) << d.name;
    // A refusal must leave no mark, or later code would take the file for a bound one.
    EXPECT_EQ(MdlBoundSize(bytes.data()), 0u) << d.name;
    // The assertion hook is silent: the log says a model was refused.
    EXPECT_EQ(WinDebugLogText().rfind("model file refused: ", 0), 0u) << d.name << ": " << WinDebugLogText();
  }
  // Leaves no refusal text behind for a test that reads the log later.
  WinDebugLogClear();
}

TEST(MdlFileTest, DamagedShadowsAreRefused) {
  struct Case {
    const char* name;
    formats::ShwSpec spec;
    std::function<void(MdlBytes&)> damage;
  };
  // An empty spec means the writer's default shadow. In the triangle cases three joint indices
  // make three vertices, so index 3 is one too far. The vertex count 0x8000 is -32768 as a signed
  // 16-bit number, which a check against an upper limit alone would let through.
  const Case cases[] = {
      {"cut in the part records", {}, [](MdlBytes& f) { f.bytes.resize(0x30); }},
      {"a triangle naming a vertex beyond the count", {{{{{0, 1, 3}}, {0, 0, 0}}}}, [](MdlBytes&) {}},
      {"a negative triangle index", {{{{{0, -1, 2}}, {0, 0, 0}}}}, [](MdlBytes&) {}},
      {"a negative vertex count", {}, [](MdlBytes& f) { WriteU16LE(&f.bytes[f.parts[0]], 0x8000); }},
      {"triangles past the end", {}, [](MdlBytes& f) { WriteU16LE(&f.bytes[f.parts[0] + 2], 400); }},
      {"no joint indices", {}, [](MdlBytes& f) { WriteU32LE(&f.bytes[f.parts[0] + 0x1C], 0); }},
      {"a triangle list in the header", {}, [](MdlBytes& f) { WriteU32LE(&f.bytes[f.parts[0] + 0x10], 8); }},
      {"joint indices in the header", {}, [](MdlBytes& f) { WriteU32LE(&f.bytes[f.parts[0] + 0x1C], 0x1D); }},
  };
  for (const Case& c : cases) {
    MdlBytes file = formats::WriteShadow(c.spec);
    c.damage(file);
    const test::ExactBytes bytes(file.bytes);
    // Made anew for each case, so the assertion found below belongs to this shadow.
    AssertRecorder recorder;
    EXPECT_FALSE(MdlRelocShw(bytes.data(), bytes.size())) << c.name;
    EXPECT_TRUE(recorder.From("high/MdlFile")) << c.name;
  }
}

}  // namespace
