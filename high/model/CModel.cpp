// Model instances: set-up, work size and the builders.
#include "high/model/CModel.h"

#include <algorithm>
#include <cstring>
#include <new>

#include "gs/GsReport.h"
#include "gs/GsSkinQueue.h"
#include "gs/GsTexture.h"
#include "high/work/CWorkRate.h"
#include "high/model/MdlFile.h"
#include "low/CPtxManager.h"
#include "low/GraphArena.h"
#include "low/GraphCVram.h"
#include "low/GraphEnv.h"
#include "low/GraphPacket.h"
#include "low/GraphRegs.h"
#include "low/GraphTim2.h"
#include "low/KernelAssert.h"
#include "low/LittleEndian.h"

namespace {

constexpr char SOURCE[] = "high/CModel";

// Packet sizes of the console draw path, per buffer: the model's head, a part's head (SCM: its
// whole per-buffer packet), the end, a material's head and one batch of vertices.
constexpr uint32_t CHAIN_HEAD_BYTES = MDL_CHAIN_HEAD_BYTES;
constexpr uint32_t CHAIN_PART_BYTES = 64;
constexpr uint32_t CHAIN_END_BYTES = 64;
constexpr uint32_t CHAIN_MATERIAL_BYTES = 64;
constexpr uint32_t CHAIN_BATCH_BYTES = 128;      // MOD; SCM
constexpr uint32_t CHAIN_EFM_BATCH_BYTES = 144;  // one more stream
static_assert(sizeof(SMdlScmPartPacket) == 384);

// DMA tag ids beyond the draw environment's: a call into a sub-chain and the return from it.
constexpr uint32_t DMA_CALL = 5;
constexpr uint32_t DMA_RET = 6;

// Rounds up to the next multiple of 16: 0 stays 0, 1 becomes 16, 16 stays 16 and 17 becomes 32.
// The sum is done in 64 bits and then cut to 32.
constexpr uint32_t Align16(uint64_t bytes) { return static_cast<uint32_t>((bytes + 15) & ~uint64_t{15}); }

// Work memory handed out front to back, each piece on a 16-byte boundary.
class WorkCursor {
 public:
  explicit WorkCursor(void* work) : base_(static_cast<uint8_t*>(work)) {}

  // An empty piece gives null and moves nothing. The cursor knows no end, so CalcWorkSize has to
  // count each piece with the same rounding, or a build would write past the work memory. The
  // bytes come back uninitialised, unlike those of Take.
  uint8_t* TakeBytes(uint64_t bytes) {
    if (bytes == 0) return nullptr;
    uint8_t* p = base_ + used_;
    used_ += Align16(bytes);
    return p;
  }
  template <class T>
  T* Take(uint64_t count) {
    T* p = reinterpret_cast<T*>(TakeBytes(count * sizeof(T)));
    // Constructs the elements in place, so their default member values hold before the builder
    // fills them. A count of 0 leaves the pointer null and the loop idle.
    for (uint64_t i = 0; i < count; ++i) new (&p[i]) T();
    return p;
  }
  uint32_t used() const { return used_; }

 private:
  uint8_t* base_;
  uint32_t used_ = 0;
};

// The materials of a bound file's part, MOD and EFM in a row, SCM by their size words.
uint8_t* NextMaterial(uint8_t* material, bool scm) {
  return material + (scm ? static_cast<uint32_t>(ReadI32LE(material + MDL_MAT_SCM_SIZE)) : MDL_MATERIAL_BYTES);
}

uint32_t BatchCount(uint32_t vertices, bool scm) {
  const uint32_t per = scm ? MDL_SCM_BATCH_VERTICES : MDL_BATCH_VERTICES;
  // Rounds up, so a partly filled last batch counts in full, and 0 vertices give 0 batches.
  // CalcWorkSize and Build both count through here, which keeps the size and the chain in step.
  return (vertices + per - 1) / per;
}

// Colour-table bytes of a picture: 256 or 16 colours of 4 (2 for 16-bit tables) bytes.
uint32_t PaletteBytes(const STim2Info& info) {
  if (info.clut == nullptr || info.clutFormat < 0) return 0;
  // Picture formats other than 19 and 20 have no table and give 0 bytes. A 256-colour picture with
  // 4-byte colours takes 1024, a 16-colour one with 2-byte colours 32.
  const uint32_t colours = info.pixelFormat == 19 ? 256 : (info.pixelFormat == 20 ? 16 : 0);
  return colours * ((info.clutFormat & 0x7F) == 2 ? 2 : 4);
}

// Level `level` of a picture as a free-standing texture record (the way the texture manager
// describes the levels of a picture it loads).
SVramTex DescribeLevel(const STim2Info& info, int level) {
  SVramTex e{};
  e.inUse = -1;
  e.index = -1;
  e.pixelFormat = static_cast<int16_t>(info.pixelFormat);
  e.level = static_cast<int16_t>(level);
  // The width halves per level but must not reach 0: a buffer width of 4 at level 3 would shift to
  // 0 and is held at 1.
  e.bufferWidth = static_cast<int16_t>(level == 0 ? info.bufferWidth : std::max(info.bufferWidth >> level, 1));
  e.width = static_cast<int16_t>(info.width >> level);
  e.height = static_cast<int16_t>(info.height >> level);
  const uint8_t* pixels = info.image;
  // The levels lie one after another in the image, so level 2 starts after the sizes of levels 0
  // and 1.
  for (int i = 0; i < level && pixels != nullptr; ++i) pixels += info.levelSize[i];
  e.pixels = pixels;
  e.clutFormat = -1;
  if (info.clut != nullptr && info.clutFormat >= 0) {
    e.clutFormat = static_cast<int16_t>(info.clutFormat);
    e.clut = info.clut;
    // Only level 0 carries the palette's dimensions and page count. The smaller levels keep the
    // format and the pointer, since they are drawn with level 0's palette.
    if (level == 0) {
      e.clutCount = static_cast<int16_t>(info.clutCount);
      e.clutWidth = static_cast<int16_t>(info.clutWidth);
      e.clutHeight = static_cast<int16_t>(info.clutHeight);
    }
  }
  e.pages = static_cast<int16_t>(CVram::PicturePages(&e));
  if (level == 0) e.clutPages = static_cast<int16_t>(CVram::ClutPages(&e));
  return e;
}

// Texture memory of one level placed by the instance: its pages, and a page for its palette.
int LevelBlocks(const SVramTex& e) { return e.pages * GRAPH_PAGE_BLOCKS + (e.clutFormat >= 0 ? GRAPH_PAGE_BLOCKS : 0); }

// The register block of a texture from its levels' records.
void FillTexRegs(SMdlTexRegs* regs, const SVramTex* const* levels, int count) {
  // At least one level is needed, as the main register and the width come from level 0. The bases
  // must already be placed, because they are packed into the registers here.
  const SVramTex& e = *levels[0];
  const bool clut = e.clutFormat >= 0;
  regs->tex0 = GsTex0(e.base, e.bufferWidth, e.pixelFormat, GraphSizeLog2(e.width), GraphSizeLog2(e.height),
                      clut ? e.clutBase : 0, clut ? (e.clutFormat & 0xF) : 0, clut);
  regs->maxLevel = count - 1;
  // The highest level number sits from bit 2 up: three levels give 2, which adds 8 to the
  // register.
  regs->tex1 = static_cast<uint64_t>(count - 1) << 2 | GsTex1(true);
  regs->clamp = 0;
  regs->miptbp1 = 0;
  for (int k = 1; k < count && k < TIM2_MAX_LEVELS; ++k) {
    // Each smaller level takes 20 bits, 14 for the base and 6 for the buffer width: level 1 from
    // bit 0, level 2 from bit 20 with its width from bit 34, level 3 from bit 40.
    const int shift = 20 * (k - 1);
    regs->miptbp1 |= static_cast<uint64_t>(levels[k]->base & 0x3FFF) << shift |
                     static_cast<uint64_t>(levels[k]->bufferWidth & 0x3F) << (shift + 14);
  }
  regs->width = e.width;
}

// What the texture flags need of the texture package.
struct TexturePlan {
  int count = 0;   // texture count: the package's first 16-bit word
  int pictures = 0;
  int levels = 0;  // levels per texture record row: the first picture's
  STim2Info infos[PTX_TABLE_ENTRIES] = {};
};

// False (reported) when the flags need the package's pictures and they cannot be read.
bool PlanTextures(const uint8_t* data, uint32_t size, int16_t flags, TexturePlan* plan) {
  // A missing package, one too short for its first word or a negative count all mean no textures,
  // not an error.
  plan->count = data != nullptr && size >= 2 ? std::max<int>(ReadI16LE(data), 0) : 0;
  // With no flags the pictures stay unread and the plan says 0 of them. CalcWorkSize needs no more
  // than the count then, and Build reads the package itself if it places its own textures.
  if (flags == 0 || plan->count == 0) return true;
  plan->pictures = Tim2GetPackageInfo(data, size, plan->infos, PTX_TABLE_ENTRIES);
  if (plan->pictures < 0) return KernelAssert(false, "texture package readable", SOURCE, __LINE__);
  // The first picture sets the row length for all textures, so record i x levels + j is level j of
  // texture i. Further levels of a later picture get no record.
  plan->levels = plan->pictures > 0 ? std::min(plan->infos[0].levels, TIM2_MAX_LEVELS) : 0;
  return true;
}

void WriteTag(uint8_t* quadword, uint32_t id, uint32_t qwc, const void* target) {
  GraphWriteTag(quadword, id, qwc, GraphAddress(target));
}

// A data quadword of four words.
void WriteWords(uint8_t* quadword, uint32_t a, uint32_t b, uint32_t c, uint32_t d) {
  WriteU32LE(quadword, a);
  WriteU32LE(quadword + 4, b);
  WriteU32LE(quadword + 8, c);
  WriteU32LE(quadword + 12, d);
}

// Points the NEXT tag at `tag` to `target`.
void LinkTag(uint8_t* tag, const void* target) { WriteU32LE(tag + 4, GraphAddress(target)); }

// The packet chain of one buffer: the model's head, every part's head and its materials' heads
// and batches (each batch refers to its slices of the vertex streams), and the end tag. The parts
// are linked into it by CModel::LinkPartChains.
void BuildChain(CModel& model, WorkCursor& cursor, int b, const uint8_t* uploads, uint32_t kind) {
  const bool scm = kind == MDL_KIND_SCM;
  const uint32_t batchBytes = kind == MDL_KIND_EFM ? CHAIN_EFM_BATCH_BYTES : CHAIN_BATCH_BYTES;
  uint8_t* head = cursor.TakeBytes(CHAIN_HEAD_BYTES);
  model.mpChainStart[b] = head;
  if (uploads != nullptr) {
    WriteTag(head, DMA_CALL, 0, uploads);
  } else {
    GraphWriteTag(head, GRAPH_DMA_CNT, 0, 0);
  }
  if (model.mpSkinMatrices[b] != nullptr) {
    // A joint matrix is four quadwords, so 10 joints transfer 40. Models without skinning matrices
    // get an empty tag instead, which keeps the later tags of the head at fixed offsets.
    WriteTag(head + 16, GRAPH_DMA_REF, 4u * model.mJointNum, model.mpSkinMatrices[b]);
  } else {
    GraphWriteTag(head + 16, GRAPH_DMA_CNT, 0, 0);
  }
  WriteTag(head + 32, GRAPH_DMA_REF, sizeof(SMdlShadingRecord) / 16, model.mpShading[b]);
  WriteTag(head + 48, GRAPH_DMA_REF, sizeof(SMdlRegPacket) / 16, model.mpRegPacket[b]);
  // LinkPartChains takes the last quadword of the head as the tag that leads to the first part, so
  // this tag must stay the final one in the head.
  GraphWriteTag(head + 64, GRAPH_DMA_NEXT, 0, 0);

  for (int i = 0; i < model.mPartNum; ++i) {
    SMdlPart& part = *model.GetPart(i);
    SMdlPartBuffer& buffer = part.buffer[b];
    uint8_t* partHead = nullptr;
    if (scm) {
      SMdlScmPartPacket* packet = cursor.Take<SMdlScmPartPacket>(1);
      static_cast<SMdlPartScm&>(part).packet[b] = packet;
      partHead = packet->head;
      WriteTag(partHead + 32, GRAPH_DMA_REF, 16, &packet->screenWorld);
    } else {
      partHead = cursor.TakeBytes(CHAIN_PART_BYTES);
      WriteTag(partHead + 32, GRAPH_DMA_REF, 8, &buffer.lightColors);
    }
    // The remainder keeps the index inside the program table. The number stored in chainProgram
    // below tells which program this buffer's tag currently names.
    const SMdlProgram& program = gMdlPrograms[part.program % MDL_PROGRAM_COUNT];
    GraphWriteTag(partHead, GRAPH_DMA_REF, program.size / 16, program.address);
    part.chainProgram[b] = part.program;
    WriteTag(partHead + 16, GRAPH_DMA_REF, 2, buffer.regs);
    GraphWriteTag(partHead + 48, GRAPH_DMA_NEXT, 0, 0);
    buffer.programTag = partHead;
    buffer.chainHead = partHead;
    // Within a part the links are written once, here. LinkPartChains later rewrites only the
    // part's final tag, so parts can be reordered or left out without touching their materials and
    // batches.
    uint8_t* last = partHead + 48;

    for (int m = 0; m < part.materialCount; ++m) {
      SMdlMaterial& mat = part.materials[m];
      const SMdlMaterialBuffer& streams = mat.Buffer(b);
      uint8_t* materialHead = cursor.TakeBytes(CHAIN_MATERIAL_BYTES);
      WriteTag(materialHead, GRAPH_DMA_REF, 2, mat.bufferTexRegs[b]);
      WriteTag(materialHead + 16, GRAPH_DMA_REF, 1, &streams.uvRecord);
      GraphWriteTag(materialHead + 32, GRAPH_DMA_CNT, 0, 0);
      WriteU32LE(materialHead + 40, mat.vertexCount);
      WriteU32LE(materialHead + 44, mat.textureKey);
      GraphWriteTag(materialHead + 48, GRAPH_DMA_NEXT, 0, 0);
      LinkTag(last, materialHead);
      last = materialHead + 48;

      const uint32_t per = scm ? MDL_SCM_BATCH_VERTICES : MDL_BATCH_VERTICES;
      for (uint32_t k = 0; k < mat.packetCount; ++k) {
        const uint32_t first = k * per;
        // The last batch takes what is left: if a batch held 32 vertices, 70 would split into 32,
        // 32 and 6, starting at 0, 32 and 64.
        const uint32_t count = std::min(per, mat.vertexCount - first);
        // Set only for an SCM batch after the first that has at least 4 vertices left, its own
        // included.
        const bool continued = scm && k > 0 && mat.vertexCount - first >= 4;
        uint8_t* batch = cursor.TakeBytes(batchBytes);
        GraphWriteTag(batch, GRAPH_DMA_CNT, 1, 0);
        WriteWords(batch + 16, first, count, continued ? 1u : 0u, k);
        // Each stream's slice of the batch.
        auto slice = [&](uint8_t* q, const uint8_t* stream, uint32_t stride) {
          // The transfer length is rounded up to whole quadwords: 5 vertices of 12 bytes are 60
          // bytes and go out as 4 quadwords, so the last one may take in bytes beyond the slice.
          WriteTag(q, GRAPH_DMA_REF, (count * stride + 15) / 16, stream != nullptr ? stream + first * stride : nullptr);
        };
        slice(batch + 32, streams.positions, MDL_POSITION_BYTES);
        slice(batch + 48, streams.normals, MDL_NORMAL_BYTES);
        slice(batch + 64, streams.uvs, MDL_UV_BYTES);
        if (scm) {
          slice(batch + 80, streams.colors, MDL_COLOR_BYTES);
          GraphWriteTag(batch + 96, GRAPH_DMA_CNT, 0, 0);
        } else {
          slice(batch + 80, streams.skin, MDL_SKIN_BYTES);
          slice(batch + 96, streams.flags, MDL_FLAG_BYTES);
          if (kind == MDL_KIND_EFM) slice(batch + 112, streams.colors, MDL_COLOR_BYTES);
        }
        // The link tag is the batch's last quadword: at 112 for MOD and SCM, at 128 for EFM, whose
        // colour slice takes 112. A further stream needs a larger batch size, or this tag would
        // overwrite its slice.
        uint8_t* next = batch + batchBytes - 16;
        GraphWriteTag(next, GRAPH_DMA_NEXT, 0, 0);
        LinkTag(last, batch);
        last = next;
      }
    }
    // A part without materials ends in its own head's link tag, so it can still be linked like the
    // others.
    buffer.chainTail = last;
  }

  uint8_t* end = cursor.TakeBytes(CHAIN_END_BYTES);
  // The first tag carries the two quadwords behind it and so leads on to the end tag at 48.
  // mpChainEnd points at that last tag, and LinkPartChains steps back 48 bytes to enter the block
  // at its start.
  GraphWriteTag(end, GRAPH_DMA_CNT, 2, 0);
  GraphWriteTag(end + 48, GRAPH_DMA_END, 0, 0);
  model.mpChainEnd[b] = end + 48;
}

}  // namespace

void CModel::InitRate() { mTimeRate = gWorkRate.mRate[0]; }

// Keeps the pointers and copies nothing. The built materials point into the file's vertex streams,
// so the file has to stay in place while the instance is used. Call this before CalcWorkSize and
// the builders, with the same flags for both.
void CModel::SetData(void* file, const void* textures, uint32_t texturesSize, int16_t textureFlags) {
  mpFile = static_cast<uint8_t*>(file);
  mpTextureData = static_cast<const uint8_t*>(textures);
  mTextureDataSize = texturesSize;
  mTextureFlags = textureFlags;
}

// Adds up the pieces Build takes from the cursor, each rounded alike; a piece added there must be
// added here too. Returns 0 after a reported failure and -1 when the instance's own textures do
// not fit in the texture area, so a caller must test for both before allocating.
int32_t CModel::CalcWorkSize() const {
  TexturePlan plan;
  if (!PlanTextures(mpTextureData, mTextureDataSize, mTextureFlags, &plan)) return 0;
  const uint32_t boundSize = MdlBoundSize(mpFile);
  uint32_t kind = 0;
  if (boundSize != 0) kind = MdlGetKind(mpFile, boundSize);
  const bool model = kind == MDL_KIND_MOD || kind == MDL_KIND_EFM || kind == MDL_KIND_SCM;
  const uint32_t joints = model ? MdlHeader::JointCount(mpFile) : 0;
  const uint64_t textures = plan.count;

  // Per joint: its world matrix, its inverse bind matrix and its record.
  uint64_t bytes = 2 * joints * uint64_t{Align16(sizeof(FMATRIX))} + Align16(joints * sizeof(SMdlJoint)) +
                   Align16(textures * sizeof(SMdlTexRegs)) + sizeof(SMdlColorRecord) + 2 * sizeof(SMdlRegPacket) +
                   2 * sizeof(SMdlShadingRecord);
  uint64_t uploadBytes = 0;
  if (mTextureFlags != 0) {
    const uint64_t records = textures * plan.levels;
    bytes += Align16(records * sizeof(SVramTex));
    // One 16-byte tag per level record and one for the return: 3 textures of 2 levels need 7 tags,
    // or 112 bytes. The amount is doubled further down, once per buffer.
    uploadBytes = (records + 1) * 16;
  }
  if (mTextureFlags & MDL_TEX_CUSTOM_CLUT) {
    bytes += Align16(textures * sizeof(SMdlClut));
    // Two palettes per picture, one for each buffer, rounded one by one because the cursor takes
    // them one by one.
    for (int i = 0; i < std::min<int>(plan.count, plan.pictures); ++i) bytes += 2 * uint64_t{Align16(PaletteBytes(plan.infos[i]))};
  }
  if (mTextureFlags & MDL_TEX_OWN) {
    int64_t blocks = 0;
    for (int i = 0; i < std::min<int>(plan.count, plan.pictures); ++i) {
      for (int j = 0; j < std::min(plan.infos[i].levels, TIM2_MAX_LEVELS); ++j) blocks += LevelBlocks(DescribeLevel(plan.infos[i], j));
    }
    if (blocks > gVram.areaSize()) return -1;
  }
  if (!KernelAssert(boundSize != 0, "model file bound", SOURCE, __LINE__)) return 0;
  // A file of another kind gets the size of the shared records alone; Build refuses such a file.
  if (!model) return static_cast<int32_t>(Align16(bytes));

  const bool scm = kind == MDL_KIND_SCM;
  const uint32_t parts = MdlHeader::PartCount(mpFile);
  const uint64_t batchBytes = kind == MDL_KIND_EFM ? CHAIN_EFM_BATCH_BYTES : CHAIN_BATCH_BYTES;
  uint64_t chain = CHAIN_HEAD_BYTES + CHAIN_END_BYTES + parts * uint64_t{scm ? sizeof(SMdlScmPartPacket) : CHAIN_PART_BYTES};
  uint64_t materials = 0;
  for (uint32_t i = 0; i < parts; ++i) {
    uint8_t* part = MdlHeader::Part(mpFile, i);
    uint8_t* material = MdlResolve(mpFile, ReadU32LE(part + 4));
    // Steps on only while another material follows, so the size word of the last SCM record is not
    // used to form an address beyond the list.
    for (int m = 0; m < part[0]; ++m, material = m < part[0] ? NextMaterial(material, scm) : material) {
      chain += CHAIN_MATERIAL_BYTES + BatchCount(ReadU16LE(material), scm) * batchBytes;
      ++materials;
    }
  }
  bytes += Align16(parts * uint64_t{scm ? sizeof(SMdlPartScm) : sizeof(SMdlPart)}) + Align16(materials * sizeof(SMdlMaterial));
  const uint64_t skin = scm ? 0 : joints * uint64_t{sizeof(FMATRIX)};
  // These three pieces exist once per buffer, so that one can be rewritten while the other is in
  // use. Each is rounded before doubling, as Build takes them separately.
  bytes += 2 * (Align16(uploadBytes) + Align16(skin) + Align16(chain));
  // The sum is kept in 64 bits so that this test sees a size the signed result could not hold; it
  // is reported and returned as 0.
  if (bytes > INT32_MAX) return KernelAssert(false, "work size fits", SOURCE, __LINE__);
  return static_cast<int32_t>(bytes);
}

// The four builders share Build and differ in two things: the file kinds they accept, MOD and EFM
// or SCM, and whether the textures come from the instance's own package or from a loaded set,
// which must not be null.
bool CModel::BuildWork(void* work, uint32_t flags) { return Build(work, nullptr, flags, false); }
bool CModel::BuildWorkTex(void* work, const SPtxTable* textures, uint32_t flags) {
  return KernelAssert(textures != nullptr, "textures", SOURCE, __LINE__) && Build(work, textures, flags, false);
}
bool CModel::BuildWorkScm(void* work, uint32_t flags) { return Build(work, nullptr, flags, true); }
bool CModel::BuildWorkScmTex(void* work, const SPtxTable* textures, uint32_t flags) {
  return KernelAssert(textures != nullptr, "textures", SOURCE, __LINE__) && Build(work, textures, flags, true);
}

// Works in the order of dependence: joints, textures, register records, parts with their
// materials, then the packet chains. Materials copy the texture registers and the chains store
// addresses of the materials' data, so the steps cannot be swapped. The work memory stays the
// caller's and must outlive the instance's use of it.
bool CModel::Build(void* work, const SPtxTable* set, uint32_t flags, bool scm) {
  const uint32_t boundSize = MdlBoundSize(mpFile);
  if (!KernelAssert(boundSize != 0, "model file bound", SOURCE, __LINE__)) return false;
  const uint32_t kind = MdlGetKind(mpFile, boundSize);
  const bool kindFits = scm ? kind == MDL_KIND_SCM : (kind == MDL_KIND_MOD || kind == MDL_KIND_EFM);
  if (!KernelAssert(kindFits, "kind of the builder", SOURCE, __LINE__)) return false;
  if (!KernelAssert(work != nullptr && reinterpret_cast<uintptr_t>(work) % 16 == 0, "work on 16 bytes", SOURCE, __LINE__)) {
    return false;
  }
  TexturePlan plan;
  if (!PlanTextures(mpTextureData, mTextureDataSize, mTextureFlags, &plan)) return false;
  mMaterialsDirty = 3;  // the new materials are looked at on each buffer's first draw
  if (set == nullptr && plan.pictures == 0 && plan.count > 0) {
    // Own textures need the pictures even when the flags did not.
    plan.pictures = Tim2GetPackageInfo(mpTextureData, mTextureDataSize, plan.infos, PTX_TABLE_ENTRIES);
    if (!KernelAssert(plan.pictures >= 0, "texture package readable", SOURCE, __LINE__)) return false;
  }

  // The layout follows the flags CalcWorkSize saw, even where the build drops one.
  const int16_t layoutFlags = mTextureFlags;
  uint8_t* f = mpFile;
  WorkCursor cursor(work);
  mFlags = flags | kind | MDL_FLAG_DRAWN;
  mHeaderWord = ReadU32LE(f + 0x14);
  mPartNum = MdlHeader::PartCount(f);
  mJointNum = MdlHeader::JointCount(f);
  mRefJoint = MdlHeader::ReferenceJoint(f);
  mTextureNum = static_cast<int16_t>(plan.count);
  mCulledCount = 0;
  mPacketCount = 0;
  mCrushPacketCount = 0;
  mColor[0] = mColor[1] = mColor[2] = 0;
  mColor[3] = 255;
  Vu0UnitMatrix(&mWorldMatrix);

  // Joints: bind pose, parents, and for skinned models the inverse bind matrices.
  mpWorldMatrices = cursor.Take<FMATRIX>(mJointNum);
  mpInverseBinds = cursor.Take<FMATRIX>(mJointNum);
  mpJoints = cursor.Take<SMdlJoint>(mJointNum);
  const MdlJointTables tables = MdlGetJointTables(f);
  mpParentTable = tables.parents;
  mpOrderTable = tables.order;
  mpPartTable = tables.parts;
  mpJointRecords = tables.records;
  // First pass: local matrices from the file and safe starting values for every joint. Parents are
  // left to the second pass, which visits the joints in the order table's sequence rather than by
  // number.
  for (int j = 0; j < mJointNum; ++j) {
    const uint8_t* record = mpJointRecords + MDL_JOINT_RECORD_BYTES * j;
    const FVECTOR rotation{ReadF32LE(record + 16), ReadF32LE(record + 20), ReadF32LE(record + 24), 0.0f};
    const FVECTOR translation{ReadF32LE(record), ReadF32LE(record + 4), ReadF32LE(record + 8), 0.0f};
    SMdlJoint& joint = mpJoints[j];
    Vu0UnitMatrix(&joint.local);
    Vu0RotMatrixXYZ(&joint.local, &joint.local, &rotation);
    Vu0TransMatrix(&joint.local, &joint.local, &translation);
    Vu0UnitMatrix(&mpInverseBinds[j]);
    joint.index = static_cast<uint8_t>(j);
    joint.parent = 0xFF;
    joint.parentWorld = &mWorldMatrix;
  }
  // The order table must name a parent before its children, because a child multiplies by the
  // parent's finished world matrix. The parent table is indexed by position, not by joint:
  // order[2] = 5 with parents[2] = 1 hangs joint 5 from joint 1. A parent of 0xFF hangs the joint
  // from the model's own matrix.
  for (int i = 0; i < mJointNum; ++i) {
    SMdlJoint& joint = mpJoints[mpOrderTable[i]];
    const uint8_t parent = mpParentTable[i];
    joint.parent = parent;
    joint.parentWorld = parent == 0xFF ? &mWorldMatrix : &mpWorldMatrices[parent];
    Vu0MulMatrix(&mpWorldMatrices[joint.index], joint.parentWorld, &joint.local);
    // Taken from the bind pose just computed, so it must follow the world matrix. SCM joints keep
    // the unit matrix from the first pass.
    if (!scm) Vu0InverseMatrix(&mpInverseBinds[joint.index], &mpWorldMatrices[joint.index]);
  }

  // Textures: the register block of each, the instance's own records, custom palettes.
  mpTexRegs = cursor.Take<SMdlTexRegs>(plan.count);
  mTextureLevels = mTextureFlags != 0 ? plan.levels : 0;
  mpTextures = mTextureFlags != 0 ? cursor.Take<SVramTex>(uint64_t{static_cast<uint32_t>(plan.count)} * plan.levels) : nullptr;
  mpCluts = nullptr;
  if (mTextureFlags & MDL_TEX_CUSTOM_CLUT) {
    mpCluts = cursor.Take<SMdlClut>(plan.count);
    // The same limit as in CalcWorkSize; textures beyond the package's pictures keep null
    // palettes.
    for (int i = 0; i < std::min(plan.count, plan.pictures); ++i) {
      const uint32_t bytes = PaletteBytes(plan.infos[i]);
      mpCluts[i].palette[0] = cursor.TakeBytes(bytes);
      mpCluts[i].palette[1] = cursor.TakeBytes(bytes);
    }
  }
  const int textures = std::min(plan.count, set != nullptr ? set->pictureCount : plan.pictures);
  if (set == nullptr) {
    // Custom palettes work only with a loaded set. The flag is cleared before the loop because the
    // placing test there reads it. The palette memory already taken stays counted, and layoutFlags
    // still holds the old flags, so the layout matches the computed size.
    if (mpCluts != nullptr) {
      Gs_Assert(0, "Custom Clut is aborted.");
      mpCluts = nullptr;
      mTextureFlags &= ~MDL_TEX_CUSTOM_CLUT;
    }
    int base = gVram.areaStart();
    for (int i = 0; i < textures; ++i) {
      const STim2Info& info = plan.infos[i];
      SVramTex described[TIM2_MAX_LEVELS];
      const SVramTex* levels[TIM2_MAX_LEVELS];
      const int count = std::min(info.levels, TIM2_MAX_LEVELS);
      for (int j = 0; j < count; ++j) {
        SVramTex e = DescribeLevel(info, j);
        if ((mTextureFlags & MDL_TEX_OWN) || !(mTextureFlags & MDL_TEX_CUSTOM_CLUT)) {
          e.base = static_cast<int16_t>(base);
          base += e.pages * GRAPH_PAGE_BLOCKS;
          if (e.clutFormat >= 0) {
            // All levels use level 0's palette address, yet each level with a palette still moves
            // the base by a page, as LevelBlocks counts it. Levels of 2 and 1 pages lie at pages 0
            // and 3 with the palette at page 2, and 5 pages are used up.
            e.clutBase = static_cast<int16_t>(j == 0 ? base : described[0].clutBase);
            base += GRAPH_PAGE_BLOCKS;
          }
        }
        described[j] = e;
        levels[j] = &described[j];
        if (mpTextures != nullptr && j < mTextureLevels) {
          SVramTex* record = &mpTextures[i * mTextureLevels + j];
          *record = e;
          // From here on the level is the record in the work memory, not the local one. Its
          // address is what gets uploaded, and Clear looks textures up by the same address.
          levels[j] = record;
          if (mTextureFlags & MDL_TEX_OWN) gVram.Upload(record, CVram::UploadKindFor(record));
        }
      }
      FillTexRegs(&mpTexRegs[i], levels, count);
      // Without records of its own the instance has levels only in a local array that ends with
      // this pass, so no pointer to it may be kept.
      mpTexRegs[i].texture = mpTextures != nullptr ? levels[0] : nullptr;
    }
  } else {
    const int setLevels = set->levels;
    // Stops before a row that would run past the set's entry table.
    for (int i = 0; i < textures && (i + 1) * setLevels <= PTX_TABLE_ENTRIES; ++i) {
      // A picture with fewer levels than the first leaves the rest of its row empty.
      const SVramTex* levels[TIM2_MAX_LEVELS];
      int count = 0;
      while (count < std::min(setLevels, TIM2_MAX_LEVELS) && set->entries[i * setLevels + count] != nullptr) {
        levels[count] = set->entries[i * setLevels + count];
        ++count;
      }
      // FillTexRegs needs a level 0, so an empty row is passed over and its register block stays
      // as constructed.
      if (count == 0) continue;
      if (mpCluts != nullptr && i < plan.pictures) {
        // The instance keeps its own records and a palette copy per buffer.
        for (int j = 0; j < std::min(count, mTextureLevels); ++j) {
          mpTextures[i * mTextureLevels + j] = *levels[j];
          levels[j] = &mpTextures[i * mTextureLevels + j];
        }
        // The palette buffers were sized from the package's picture, while the colours come from
        // the set's record. Taking the smaller size keeps the copy inside both.
        const uint32_t bytes = std::min<uint32_t>(PaletteBytes(plan.infos[i]), CVram::ClutBytes(levels[0]));
        for (uint8_t* palette : mpCluts[i].palette) {
          if (palette != nullptr && bytes > 0) std::memcpy(palette, levels[0]->clut, bytes);
        }
        mpCluts[i].source = levels[0]->clut;
        mpCluts[i].bytes = levels[0]->clut != nullptr ? bytes : 0;
        // One bit per buffer: 3 marks both copies.
        mpCluts[i].dirty = 3;
      }
      FillTexRegs(&mpTexRegs[i], levels, count);
      mpTexRegs[i].texture = levels[0];
    }
  }

  // The colour register record, the two register packet templates and shading records.
  mpColorRecord = cursor.Take<SMdlColorRecord>(1);
  SMdlRegPacket* packets = cursor.Take<SMdlRegPacket>(2);
  SMdlShadingRecord* shading = cursor.Take<SMdlShadingRecord>(2);
  for (int b = 0; b < 2; ++b) {
    mpRegPacket[b] = &packets[b];
    packets[b].tag[0] = GsGifTagLow(2, true, 1);
    packets[b].tag[1] = GS_GIF_REG_AD;
    // Both cases write a register, so the packet keeps its two entries and its tag count whether
    // or not a texture flush is wanted.
    packets[b].flush[1] = (mTextureFlags & MDL_TEX_OWN) ? GS_TEXFLUSH : GS_NOP;
    packets[b].fog[1] = GS_FOGCOL;
    mpShading[b] = &shading[b];
  }

  // Parts and their materials.
  mpParts = scm ? static_cast<void*>(cursor.Take<SMdlPartScm>(mPartNum)) : static_cast<void*>(cursor.Take<SMdlPart>(mPartNum));
  int materialCount = 0;
  // Counted first because the materials of all parts share one array; each part then points at its
  // own run in it.
  for (int i = 0; i < mPartNum; ++i) materialCount += MdlHeader::Part(f, i)[0];
  mFileBlendParts = 0;
  mAlphaOverridden = 1;
  SMdlMaterial* material = cursor.Take<SMdlMaterial>(materialCount);
  for (int i = 0; i < mPartNum; ++i) {
    SMdlPart& part = *GetPart(i);
    uint8_t* header = MdlHeader::Part(f, i);
    const uint32_t fileFlags = ReadU32LE(header + 8);
    const bool semi = (fileFlags & MDL_FILE_BLEND_MASK) != 0;
    part.index = static_cast<uint8_t>(i);
    part.header = header;
    part.fileFlags = fileFlags;
    part.curFlags = fileFlags;
    part.flags = MDL_PART_VISIBLE | MDL_PART_INSIDE;
    const struct {
      uint32_t file;
      uint32_t part;
    } kFlagMap[] = {{MDL_FILE_NO_CULL, MDL_PART_NO_CULL},       {MDL_FILE_SCM_PROGRAM2, MDL_PART_SCM_PROGRAM2},
                    {MDL_FILE_NO_FOG, MDL_PART_NO_FOG},         {MDL_FILE_LIGHT_COLOR, MDL_PART_LIGHT_COLOR},
                    {MDL_FILE_NO_LIGHTS, MDL_PART_NO_LIGHTS},   {MDL_FILE_EFM_ALT, MDL_PART_EFM_ALT},
                    {MDL_FILE_VIEW_A, MDL_PART_VIEW_A},         {MDL_FILE_VIEW_B, MDL_PART_VIEW_B}};
    for (const auto& map : kFlagMap) {
      if (fileFlags & map.file) part.flags |= map.part;
    }
    if (semi) {
      part.flags |= MDL_PART_SEMI;
      // The mask has 64 bits, so parts from 64 on get the part flag but no bit here.
      if (i < 64) mFileBlendParts |= uint64_t{1} << i;
    }
    const uint32_t scroll = (fileFlags >> MDL_FILE_SCROLL_SHIFT) & 0xF;
    if (scroll != 0) {
      part.flags |= MDL_PART_SCROLL;
      // The field counts from 1 and 0 means no scrolling: a field of 3 selects entry 2.
      part.scrollEntry = static_cast<uint8_t>(scroll - 1);
    }
    if (part.flags & (MDL_PART_VIEW_A | MDL_PART_VIEW_B)) mFlags |= MDL_FLAG_VIEW_DEPENDENT;
    part.alpha = semi ? 128 : header[1];
    part.color[0] = part.color[1] = part.color[2] = 128;
    part.fog = 4080;
    const float light = (part.flags & MDL_PART_LIGHT_COLOR) ? 128.0f : 0.0f;
    part.lightColor = FVECTOR{light, light, light, 0.0f};
    part.lightWords[0] = ReadU32LE(header + 0x10);
    part.lightWords[1] = ReadU32LE(header + 0x14);
    part.sphere = FVECTOR{ReadF32LE(header + 0x20), ReadF32LE(header + 0x24), ReadF32LE(header + 0x28), ReadF32LE(header + 0x2C)};
    CalcPartRegisters(part.curFlags, part.fileFlags, semi, part.regs);
    // Follows the flag mapping above, since the choice depends on the view and alternate-program
    // bits set there.
    part.program = MdlDrawProgram(kind, part.flags);
    part.savedProgram = part.program;
    part.joint = 0;
    if (scm) {
      // An SCM part belongs to the first joint whose table entry names it; with none it stays with
      // joint 0.
      for (int j = 0; j < mJointNum; ++j) {
        if (mpPartTable[j] == i) {
          part.joint = static_cast<uint8_t>(j);
          break;
        }
      }
    }
    for (SMdlPartBuffer& buffer : part.buffer) {
      std::memcpy(buffer.regs, part.regs, sizeof part.regs);
      buffer.color[0] = buffer.color[1] = buffer.color[2] = 128;
      buffer.color[3] = part.fog;
      buffer.lightColor = part.lightColor;
      buffer.alpha = part.alpha;
    }

    part.materialCount = header[0];
    part.materials = part.materialCount > 0 ? material : nullptr;
    uint8_t* record = MdlResolve(f, ReadU32LE(header + 4));
    for (int m = 0; m < part.materialCount; ++m, ++material) {
      if (m > 0) record = NextMaterial(record, scm);
      SMdlMaterial& mat = *material;
      mat.file = record;
      mat.vertexCount = ReadU16LE(record);
      mat.textureKey = ReadU16LE(record + 2);
      mat.packetCount = BatchCount(mat.vertexCount, scm);
      part.packetCount += static_cast<int32_t>(mat.packetCount);
      mat.filePositions = MdlResolve(f, ReadU32LE(record + MDL_MAT_POSITIONS));
      // Both buffers start out on the same streams inside the file and nothing is copied. Writing
      // through one of these pointers therefore changes the file's data for both buffers, and for
      // other instances built on that file.
      for (int b = 0; b < 2; ++b) {
        SMdlMaterialBuffer& streams = mat.Buffer(b);
        streams.positions = mat.filePositions;
        streams.normals = MdlResolve(f, ReadU32LE(record + MDL_MAT_NORMALS));
        streams.uvs = MdlResolve(f, ReadU32LE(record + MDL_MAT_UVS));
        streams.skin = scm ? nullptr : MdlResolve(f, ReadU32LE(record + MDL_MAT_SKIN));
        streams.flags = scm ? nullptr : MdlResolve(f, ReadU32LE(record + MDL_MAT_FLAGS));
        streams.colors = kind == MDL_KIND_MOD ? nullptr : MdlResolve(f, ReadU32LE(record + MDL_MAT_COLORS));
      }
      // A key outside the texture list leaves the material's registers as constructed instead of
      // reading past the array.
      if (mat.textureKey < static_cast<uint32_t>(mTextureNum)) {
        const SMdlTexRegs& regs = mpTexRegs[mat.textureKey];
        mat.texRegs[0] = regs.tex0;
        mat.texRegs[1] = regs.tex1;
        mat.texRegs[2] = regs.clamp;
        mat.texRegs[3] = regs.miptbp1;
      }
      std::memcpy(mat.bufferTexRegs[0], mat.texRegs, sizeof mat.texRegs);
      std::memcpy(mat.bufferTexRegs[1], mat.texRegs, sizeof mat.texRegs);
    }
  }

  // Per buffer: the texture uploads, the skinning matrices and the packet chain.
  for (int b = 0; b < 2; ++b) {
    uint8_t* uploads = nullptr;
    if (layoutFlags != 0) {
      const int records = mTextureNum * mTextureLevels;
      uploads = cursor.TakeBytes((records + 1) * 16);
      for (int r = 0; r < records; ++r) {
        const SVramTex& record = mpTextures[r];
        // Ten quadwords per transfer: a record with 3 transfers refers to 30. The record's
        // transfer fields are read now, so the texture step has to be finished by this point.
        GraphWriteTag(uploads + 16 * r, GRAPH_DMA_REF, static_cast<uint32_t>(record.transferCount) * 10, record.firstTransfer);
      }
      GraphWriteTag(uploads + 16 * records, DMA_RET, 0, 0);
    }
    mpSkinMatrices[b] = scm ? nullptr : cursor.Take<FMATRIX>(mJointNum);
    BuildChain(*this, cursor, b, uploads, kind);
  }
  mWorkUsed = static_cast<int32_t>(cursor.used());
  // The tags are new, so nothing remembered from an earlier link may let LinkPartChains skip its
  // walk.
  mLinkedValid = 0;
  for (int b = 0; b < 2; ++b) LinkPartChains(b);
  return true;
}

namespace {

// A chain of part packets being linked: its first target and the tag that leads on from its last.
struct PartChain {
  const void* first = nullptr;
  uint8_t* last = nullptr;

  // The opaque run starts with a preset tag, so its first Add already writes a link and its first
  // target stays null. The semi-transparent run starts empty and remembers its first target until
  // it is appended.
  void Add(const void* head, uint8_t* tail) {
    if (last != nullptr) LinkTag(last, head);
    else first = head;
    last = tail;
  }
};

}  // namespace

// Links the visible parts of one buffer between the head and the end block and returns their batch
// count, without parts breaking apart; 0 if no chain was built. With parts 0 and 2 opaque and part
// 1 semi-transparent the order is 0, 2, 1; through the screen texture it is 0, 1, 2.
int CModel::LinkPartChains(int buffer) {
  const int b = buffer & 1;
  mPacketCount = 0;
  mCrushPacketCount = 0;
  if (mpChainStart[b] == nullptr) return 0;
  const bool stx = (mFlags & MDL_FLAG_STX) != 0;
  // The parts that link and those of them in the semi-transparent run. When both are as at the
  // walk that last wrote this buffer's tags, the tags hold what the walk would write again and it
  // is skipped. Never so with a part breaking apart (a new preparation builds its pieces' packets
  // afresh) or for a stage model (the ordering lists relink its parts' tails).
  uint64_t linked = 0;
  uint64_t semiParts = 0;
  int packets = 0;
  // Beyond 64 parts the masks can no longer tell parts apart, as part 64 would share bit 0 with
  // part 0, so such a model is relinked on each call.
  bool kept = mPartNum <= 64 && GetKind() != MDL_KIND_SCM;
  for (int i = 0; i < mPartNum; ++i) {
    const SMdlPart& part = *GetPart(i);
    if (!(part.flags & MDL_PART_VISIBLE) || !(part.flags & MDL_PART_INSIDE)) continue;
    if (part.flags & MDL_PART_CRUSH) {
      kept = false;
      continue;
    }
    packets += part.packetCount;
    const uint64_t bit = uint64_t{1} << (i & 63);
    linked |= bit;
    if (!stx && (part.flags & MDL_PART_SEMI)) semiParts |= bit;
  }
  mPacketCount = packets;
  const uint8_t bufferBit = static_cast<uint8_t>(1u << b);
  if (kept && (mLinkedValid & bufferBit) && linked == mLinkedParts[b] && semiParts == mLinkedSemi[b]) return mPacketCount;
  mLinkedParts[b] = linked;
  mLinkedSemi[b] = semiParts;
  // The masks count only while this buffer's bit is set. Clearing it after a walk that may not be
  // reused forces the next call to link again.
  mLinkedValid = kept ? static_cast<uint8_t>(mLinkedValid | bufferBit) : static_cast<uint8_t>(mLinkedValid & ~bufferBit);
  // Opaque parts first, then the semi-transparent ones; all in part order through the screen
  // texture. One walk links both runs, then the semi-transparent run follows the opaque one.
  PartChain opaque;
  opaque.last = mpChainStart[b] + CHAIN_HEAD_BYTES - 16;
  PartChain semi;
  for (int i = 0; i < mPartNum; ++i) {
    const SMdlPart& part = *GetPart(i);
    if (!(part.flags & MDL_PART_VISIBLE) || !(part.flags & MDL_PART_INSIDE)) continue;
    PartChain& chain = !stx && (part.flags & MDL_PART_SEMI) ? semi : opaque;
    if (part.flags & MDL_PART_CRUSH) {
      for (int m = 0; m < part.materialCount; ++m) {
        const SMdlCrushMaterial* crush = part.materials[m].crush;
        // Only materials that have pieces are linked; the others of this part drop out of the
        // chain.
        if (crush == nullptr) continue;
        SMdlCrushRegs* regs = crush->regs[b];
        chain.Add(regs, reinterpret_cast<uint8_t*>(&regs->words[MDL_CRUSH_TAIL_WORD]));
        ++mCrushPacketCount;
      }
      continue;
    }
    chain.Add(part.buffer[b].chainHead, part.buffer[b].chainTail);
  }
  // With no opaque part in the run this writes the head's own tag, so the semi-transparent parts
  // come straight after the head.
  if (semi.last != nullptr) opaque.Add(semi.first, semi.last);
  // Closes whichever run came last. If no part was linked, the head leads directly to the end
  // block.
  LinkTag(opaque.last, mpChainEnd[b] - (CHAIN_END_BYTES - 16));
  return mPacketCount;
}

// Picks the program from the file kind and the part's flags. The view bits matter for MOD and EFM
// only, and an unknown kind gives 0. Changing those flags later needs a new call, as the result is
// stored in the part.
uint8_t MdlDrawProgram(uint32_t kind, uint32_t partFlags) {
  const bool view = (partFlags & (MDL_PART_VIEW_A | MDL_PART_VIEW_B)) != 0;
  switch (kind) {
    case MDL_KIND_MOD: return view ? MDL_PROGRAM_MOD_VIEW : MDL_PROGRAM_MOD;
    case MDL_KIND_EFM:
      if (partFlags & MDL_PART_EFM_ALT) return view ? MDL_PROGRAM_EFM_ALT_VIEW : MDL_PROGRAM_EFM_ALT;
      return view ? MDL_PROGRAM_EFM_VIEW : MDL_PROGRAM_EFM;
    case MDL_KIND_SCM: return (partFlags & MDL_PART_SCM_PROGRAM2) ? MDL_PROGRAM_SCM2 : MDL_PROGRAM_SCM;
    default: return 0;
  }
}

void CModel::CalcPartRegisters(uint32_t curFlags, uint32_t fileFlags, bool semi, uint64_t regs[4]) {
  const uint32_t mode = curFlags & MDL_FILE_BLEND_MASK;
  regs[0] = PartDepthRegister();
  // An opaque part blends by entry 9 of the table.
  static const uint64_t kBlend[10] = {0x2A, 0x44, 0x48, 0x42, 0x44, 0, 0, 0, 0, 0x2A};
  // Mode 2 gives 0x48 and modes 5 to 8 give 0. Mode 0 and anything above 9 use the last entry,
  // which keeps the index inside the table.
  regs[2] = kBlend[mode == 0 ? 9 : std::min<uint32_t>(mode, 9)];
  // Tested before the semi-transparent case, so mode 4 keeps its own test value whatever the
  // file's alpha-test bit says.
  if (mode == 4) {
    regs[1] = 0x50007;
  } else if (semi) {
    regs[1] = (fileFlags & MDL_FILE_ALPHA_TEST16) ? 0x5010D : 0x5000D;
  } else {
    regs[1] = 0x5080B;
  }
  // The no-fog flag leaves out 0x20 and a blend mode adds 0x40: a fogged, blended part gets 0x7C,
  // an unfogged opaque one 0x1C.
  regs[3] = ((fileFlags & MDL_FILE_NO_FOG) ? 0x1C : 0x3C) | (mode != 0 ? 0x40 : 0);
}

// Reads the draw environment at the time of the call. Parts hold the result, so after a change of
// the depth buffer they keep the old value until their registers are computed again.
uint64_t CModel::PartDepthRegister() { return GsZbuf(gGraphEnv.depthBase / GRAPH_PAGE_BLOCKS, gGraphEnv.depthPsm - 0x30); }

// To be called after a change to the part's current flags or its semi-transparent flag. It
// rewrites the part's own registers only and marks both buffers, whose copies are still the old
// ones.
void CModel::UpdatePartRegisters(SMdlPart* part) const {
  CalcPartRegisters(part->curFlags, part->fileFlags, (part->flags & MDL_PART_SEMI) != 0, part->regs);
  part->regDirty = 3;
}

bool CModel::SetLightAnchor(CModel* model) {
  mpLightAnchor = model;
  return true;
}

// Without a shadow model the flag stays as it is and null is returned, so the flag is not raised
// here for a shadow that does not exist.
CShadowModel* CModel::EnableShadow() {
  if (mpShadow != nullptr) mFlags |= MDL_FLAG_SHADOW;
  return mpShadow;
}

CShadowModel* CModel::DisableShadow() {
  if (mpShadow != nullptr) mFlags &= ~MDL_FLAG_SHADOW;
  return mpShadow;
}

// Moves flag bits 25 to 31 up from bit 8 and puts bit 17 in bit 0: flags of 0x06020000 give 3 x
// 256 + 1 = 769.
uint32_t CModel::GetDrawStatus() const { return (mFlags >> 25) * 256 + ((mFlags >> 17) & 1); }

void CModel::SetShadingConstants(float a, float b) {
  mShadingConst[0] = static_cast<uint32_t>(Vu0FloatToInt(a));
  mShadingConst[1] = static_cast<uint32_t>(Vu0FloatToInt(b));
}

namespace {

// Returns 1 when done, 0 at the first material without a colour stream, and the model's actual
// kind when it is not the expected one. On 0 the materials before that one have already been
// recoloured.
uint32_t SetVertexColor(CModel& model, uint32_t kind, uint32_t color) {
  if (model.GetKind() != kind) return model.GetKind();
  for (int i = 0; i < model.mPartNum; ++i) {
    const SMdlPart& part = *model.GetPart(i);
    for (int m = 0; m < part.materialCount; ++m) {
      const SMdlMaterial& mat = part.materials[m];
      if (mat.Buffer(0).colors == nullptr) return 0;
      for (int b = 0; b < 2; ++b) {
        // Streams shared by both buffers need writing only once.
        if (b == 1 && mat.Buffer(1).colors == mat.Buffer(0).colors) break;
        for (uint32_t v = 0; v < mat.vertexCount; ++v) {
          uint8_t* rgba = mat.Buffer(b).colors + MDL_COLOR_BYTES * v;
          // The lowest byte goes first: 0x332211 writes 0x11, 0x22, 0x33. The fourth byte of each
          // vertex, its alpha, is left alone.
          rgba[0] = static_cast<uint8_t>(color);
          rgba[1] = static_cast<uint8_t>(color >> 8);
          rgba[2] = static_cast<uint8_t>(color >> 16);
        }
      }
    }
  }
  return 1;
}

}  // namespace

uint32_t CModel::SetVertexColorEfm(uint32_t color) { return SetVertexColor(*this, MDL_KIND_EFM, color); }
uint32_t CModel::SetVertexColorScm(uint32_t color) { return SetVertexColor(*this, MDL_KIND_SCM, color); }

// Must run while the work memory still exists: running jobs may read it, and the texture keys are
// addresses inside it. Jobs are finished first, then textures are unregistered, and only then is
// the instance reset, which drops the pointers without freeing the memory.
void CModel::Clear() {
  // Jobs of a draw of this round may still read the instance's matrices and streams.
  if (mSkinRound == Gs_GetSkinningRound()) Gs_FinishSkinning();
  // The textures this instance uploaded, or decoded from its own palettes, are registered with
  // the rendering layer under their records in the work memory.
  if (mpTextures != nullptr) {
    for (int i = 0; i < mTextureNum * mTextureLevels; ++i) {
      const auto key = reinterpret_cast<GsTextureKey>(&mpTextures[i]);
      // Not every record was registered, so each is looked up before it is unloaded.
      if (Gs_FindTexture(key) != nullptr) Gs_UnloadTexture(key);
    }
  }
  *this = CModel();
}
