/*
 * Prepares a model's shadow for drawing: it unpacks bound shadow data into part records and packet
 * chains, then keeps two points up to date, where the light stands and where the shadow falls.
 * Bind comes first, then CalcWorkSize tells the caller how large a block to hand to Build, which
 * places the parts and both chains in it. Each frame UpdateLight should run before Draw, because
 * Draw derives the shadow point from the light point last stored. The class keeps pointers to the
 * model, the shadow data and the work block, so all three must outlive its use of them.
 */
#include "high/model/CShadowModel.h"

#include <cmath>
#include <new>

#include "gs/GsModel.h"
#include "high/model/CLightMgr.h"
#include "high/model/CModel.h"
#include "high/work/CView.h"
#include "high/model/MdlFile.h"
#include "low/GraphArena.h"
#include "low/GraphEnv.h"
#include "low/GraphPacket.h"
#include "low/GraphRegs.h"
#include "low/KernelAssert.h"
#include "low/LittleEndian.h"

namespace {

constexpr char SOURCE[] = "high/CShadowModel";

// Bytes of the packet chain of one buffer: the head with the shadow's register settings, and per
// part its tags, its vertex area and its triangles.
constexpr uint32_t HEAD_BYTES = 320;
// Four 16-byte tags: vertices, triangles, program, and the link to the next part.
constexpr uint32_t PART_TAG_BYTES = 64;
constexpr uint32_t VERTEX_BYTES = 16;
constexpr uint32_t TRIANGLE_BYTES = 64;
constexpr int SHADOW_PROGRAM = 6;

constexpr uint32_t SHADOW_PRIM = 0x44;       // triangles with alpha blending, untextured
constexpr uint32_t SHADOW_TEST = 0x71001;    // the alpha test always fails, writing colour only
constexpr uint32_t SHADOW_COLOR = 0x80202020;
constexpr uint32_t SHADOW_ALPHA[2] = {0x29, 0xA1};

// The search for the light that casts a shadow: both chains, lights of types 4 to 7 only.
constexpr uint32_t SHADOW_SEARCH = LIGHT_SEARCH_OWN | LIGHT_SEARCH_DYNAMIC | LIGHT_SEARCH_TYPE_BIT2;
// Where the light stands from the joint when no light is found.
constexpr FVECTOR DEFAULT_LIGHT{200.0f, 300.0f, 50.0f, 0.0f};

// A size of 0 means the data is not bound, and is ruled out before the kind is looked up with that
// size.
bool IsBoundShadow(uint8_t* shw) {
  const uint32_t size = MdlBoundSize(shw);
  return size != 0 && MdlGetKind(shw, size) == MDL_KIND_SHW;
}

// One address-and-data quadword: the 64-bit value first, then the number of the register that
// takes it.
void WriteRegister(uint8_t* quadword, uint64_t value, uint8_t reg) {
  WriteU64LE(quadword, value);
  WriteU64LE(quadword + 8, reg);
}

}  // namespace

// A null model is accepted here, but Build refuses to run without one.
void CShadowModel::Bind(CModel* model, void* shw) {
  mpModel = model;
  mpData = static_cast<uint8_t*>(shw);
  if (model != nullptr) model->AttachShadow(this);
}

// Must count exactly what Build lays out, or Build writes past the block. One part with 10
// vertices and 4 triangles needs 320 + 256 + 160 + 64 = 800 bytes per chain, so 1600 for the two,
// plus one SShwPart. Returns 0 for missing or unbound data.
int32_t CShadowModel::CalcWorkSize() const {
  if (mpData == nullptr || !IsBoundShadow(mpData)) return 0;
  const int parts = mpData[0x10];
  uint64_t chain = HEAD_BYTES;
  for (int i = 0; i < parts; ++i) {
    const uint8_t* record = MdlHeader::ShwPart(mpData, i);
    chain += static_cast<uint64_t>(ReadI16LE(record + 2)) * TRIANGLE_BYTES + static_cast<uint64_t>(ReadI16LE(record)) * VERTEX_BYTES +
             PART_TAG_BYTES;
  }
  return static_cast<int32_t>(parts * sizeof(SShwPart) + 2 * chain);
}

// All checks come before the first write, so a refused call leaves the object's earlier state as
// it was.
bool CShadowModel::Build(void* work) {
  if (!KernelAssert(mpData != nullptr && IsBoundShadow(mpData) && mpModel != nullptr, "bound shadow and model", SOURCE, __LINE__)) {
    return false;
  }
  if (!KernelAssert(work != nullptr && reinterpret_cast<uintptr_t>(work) % 16 == 0, "work on 16 bytes", SOURCE, __LINE__)) return false;
  // Every shadow vertex must name a joint of the model's skeleton.
  if (!KernelAssert(MdlShwJointLimit(mpData) <= mpModel->mJointNum, "shadow joints within the model's", SOURCE, __LINE__)) {
    return false;
  }
  mPartNum = mpData[0x10];
  mCount2 = mpData[0x11];
  mCount3 = mpData[0x12];
  mFixedLength = 0.0f;
  mFixedLengthOn = 0;
  auto* cursor = static_cast<uint8_t*>(work);
  mpParts = reinterpret_cast<SShwPart*>(cursor);
  // The chains follow the part array directly, so their 16-byte alignment rests on the size of
  // SShwPart as well as on the block's own.
  cursor += mPartNum * sizeof(SShwPart);
  for (int i = 0; i < mPartNum; ++i) {
    uint8_t* record = MdlHeader::ShwPart(mpData, i);
    SShwPart* part = new (&mpParts[i]) SShwPart{};
    part->index = static_cast<int16_t>(i);
    part->one = 1;
    part->vertexCount = static_cast<uint32_t>(ReadI16LE(record));
    part->triangleCount = static_cast<uint32_t>(ReadI16LE(record + 2));
    part->record = record;
    // The record holds offsets, which are resolved against the start of the shadow data; the parts
    // point into that data and copy none of it.
    part->triangles = MdlResolve(mpData, ReadU32LE(record + 0x10));
    part->second = MdlResolve(mpData, ReadU32LE(record + 0x14));
    part->positions = MdlResolve(mpData, ReadU32LE(record + 0x18));
    part->joints = MdlResolve(mpData, ReadU32LE(record + 0x1C));
  }
  // The console draw path's chains (nothing on this host runs them).
  for (int b = 0; b < 2; ++b) {
    uint8_t* head = cursor;
    mpChains[b] = head;
    cursor += HEAD_BYTES;
    // The count leaves out this tag and the closing one: 320 / 16 - 2 = 18 quadwords.
    GraphWriteTag(head, GRAPH_DMA_CNT, HEAD_BYTES / 16 - 2, 0);
    // The 6 is the number of register writes below; adding or removing one means changing it too.
    WriteU64LE(head + 16, GsGifTagLow(6, true, 1));
    WriteU64LE(head + 24, GS_GIF_REG_AD);
    WriteRegister(head + 32, SHADOW_PRIM, GS_PRIM);
    WriteRegister(head + 48, SHADOW_TEST, GS_TEST_1);
    WriteRegister(head + 64, SHADOW_COLOR, GS_RGBAQ);
    WriteRegister(head + 80, SHADOW_ALPHA[0], GS_ALPHA_1);
    WriteRegister(head + 96, SHADOW_ALPHA[1], GS_ALPHA_2);
    WriteRegister(head + 112, 0, GS_TEXFLUSH);
    // Always the tag still waiting for its successor's address. It starts as the head's closing
    // tag and moves to each part's fourth tag in turn.
    uint8_t* last = head + HEAD_BYTES - 16;
    GraphWriteTag(last, GRAPH_DMA_NEXT, 0, 0);
    for (int i = 0; i < mPartNum; ++i) {
      SShwPart& part = mpParts[i];
      uint8_t* tags = cursor;
      uint8_t* vertices = tags + PART_TAG_BYTES;
      uint8_t* triangles = vertices + part.vertexCount * VERTEX_BYTES;
      cursor = triangles + part.triangleCount * TRIANGLE_BYTES;
      part.chains[b] = tags;
      // A vertex takes one quadword, so the vertex count is also the transfer length; a triangle
      // takes four.
      GraphWriteTag(tags, GRAPH_DMA_REF, part.vertexCount, GraphAddress(vertices));
      GraphWriteTag(tags + 16, GRAPH_DMA_REF, part.triangleCount * (TRIANGLE_BYTES / 16), GraphAddress(triangles));
      GraphWriteTag(tags + 32, GRAPH_DMA_REF, gMdlPrograms[SHADOW_PROGRAM].size / 16, gMdlPrograms[SHADOW_PROGRAM].address);
      GraphWriteTag(tags + 48, GRAPH_DMA_NEXT, 0, 0);
      for (uint32_t t = 0; t < part.triangleCount; ++t) {
        // Source triangles are 16 bytes apart and the chain's are 64 apart. Three words of each
        // are copied and the source's fourth is passed over.
        for (int k = 0; k < 3; ++k) WriteU32LE(triangles + TRIANGLE_BYTES * t + 4 * k, ReadU32LE(part.triangles + 16 * t + 4 * k));
      }
      // Patches the address field of the previous tag, which could not be known when that tag was
      // written.
      WriteU32LE(last + 4, GraphAddress(tags));
      last = tags + 48;
    }
    // Turns the last open link into the end of the chain; with no parts that is the head's own
    // closing tag.
    GraphWriteTag(last, GRAPH_DMA_END, 0, 0);
  }
  mWorkUsed = static_cast<int32_t>(cursor - static_cast<uint8_t*>(work));
  return true;
}

// Each early return leaves the previous light point in place.
void CShadowModel::UpdateLight(CLightMgr* manager) {
  if (manager == nullptr || mpModel == nullptr || mpModel->mpWorldMatrices == nullptr) return;
  // An anchor stands in with this model's reference-joint number; one with fewer joints than
  // that number stands in with its own reference joint.
  const CModel* anchor = mpModel->GetLightAnchor() != nullptr ? mpModel->GetLightAnchor() : mpModel;
  if (anchor->mpWorldMatrices == nullptr) return;
  const int joint = mpModel->mRefJoint < anchor->mJointNum ? mpModel->mRefJoint : anchor->mRefJoint;
  const FVECTOR position = MdlTranslation(anchor->mpWorldMatrices[joint]);
  const SLightEntry* found = manager->Search(&position, SHADOW_SEARCH, nullptr);
  // The found vector is an offset from the joint, like the default. With no light and the joint at
  // (10, 0, 0) the light point becomes (210, 300, 50).
  const FVECTOR offset = found[0].strength > 0.0f ? FVECTOR{found[0].vector[0], found[0].vector[1], found[0].vector[2], 0.0f}
                                                   : DEFAULT_LIGHT;
  mLightPoint = FVECTOR{position.x + offset.x, position.y + offset.y, position.z + offset.z, 1.0f};
}

void CShadowModel::CalcShadowPoint() {
  if (mpModel == nullptr || mpModel->mpWorldMatrices == nullptr) return;
  const FVECTOR joint = MdlTranslation(mpModel->mpWorldMatrices[mpModel->mRefJoint]);
  // Measured from this model's own joint, even when UpdateLight placed the light from an anchor.
  FVECTOR toLight{mLightPoint.x - joint.x, mLightPoint.y - joint.y, mLightPoint.z - joint.z, 0.0f};
  float length = mFixedLength;
  const CView* view = CView::GetCurrent();
  FVECTOR eye;
  FVECTOR back;
  // Without a fixed length or a view to measure by, mFixedLength is used as it stands; Build sets
  // it to 0, which puts the shadow point on the joint itself.
  if (!mFixedLengthOn && MdlViewEye(&eye, &back)) {
    // Longer when the light stands behind the joint as the camera sees it, and lower on the screen.
    FVECTOR k;
    Vu0UnitVector(&k, &toLight);
    const FVECTOR fromEye{joint.x - eye.x, joint.y - eye.y, joint.z - eye.z, 0.0f};
    float d = Vu0Length(&fromEye);
    // With d = 100 and no screen term, o = 0.5 gives 100 * 1.5 = 150, while o = -0.5 halves d and
    // gives 50 * 1.1 = 55.
    const float o = Vu0InnerProduct(&back, &k);
    length = std::fabs(o);
    if (o < 0.0f) {
      length = (1.0f - std::fabs(o)) * 0.2f;
      d *= 0.5f;
    }
    FVECTOR screen;
    Vu0ApplyMatrix(&screen, view->GetWorldScreen(), &joint);
    // 2048 is taken as the middle of the screen's y range. At a height of 448, a difference of 112
    // raises the factor to 112 / 224 + 1 = 1.5; zero or a negative difference leaves d alone.
    const float below = 2048.0f - screen.y / screen.w;
    const float halfHeight = static_cast<float>(gGraphEnv.height) * 0.5f;
    const float q = below > 0.0f ? d * (below / halfHeight + 1.0f) : d;
    length = q * (length + 1.0f);
  }
  // The shadow point lies on the line from the light through the joint, on the far side of the
  // joint.
  FVECTOR away{-toLight.x, -toLight.y, -toLight.z, 0.0f};
  Vu0UnitVector(&away, &away);
  mShadowPoint = FVECTOR{joint.x + away.x * length, joint.y + away.y * length, joint.z + away.z * length, 1.0f};
}

void CShadowModel::Draw() {
  // Recomputed for each draw, since the joint and the camera may both have moved since the last
  // one.
  CalcShadowPoint();
  Gs_DrawShadowModel(this);
}
