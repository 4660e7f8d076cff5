// Model instances: world matrices, the draw entries and the draw programs.
#include "high/model/CModel.h"

#include <cstring>

#include "gs/GsModel.h"
#include "gs/GsSkinQueue.h"
#include "high/work/CView.h"
#include "high/model/MdlFile.h"
#include "low/EngineDma.h"
#include "low/GraphArena.h"
#include "low/GraphEnv.h"
#include "low/GraphPacket.h"
#include "low/KernelAssert.h"
#include "low/KernelStep.h"
#include "low/LittleEndian.h"
#include "low/Prefetch.h"
#include "low/Vu0Rows.h"

namespace {

constexpr char SOURCE[] = "high/CModelDraw";

// Each program's packet: one tag whose second VIF word starts the program (MSCAL with its number).
constexpr uint32_t PROGRAM_BYTES = 16;
constexpr uint32_t VIF_MSCAL = 0x14u << 24;
// The two programs every frame's models rely on go to the GS queue at start-up.
constexpr int START_PROGRAMS[] = {0, 13};
constexpr int DRAW_QUEUE = 1;

// out[j] = second[j] x first[j] for j below count (vu0rows::MulMatrix(&out[j], &first[j],
// &second[j])): each row of the product is the sum, k from 0 to 3 in turn, of the second
// matrix's element (i, k) times row k of the first; out holds neither input.
void MulMatrices(FMATRIX* out, const FMATRIX* first, const FMATRIX* second, int count);

#if defined(__x86_64__)
[[gnu::target("avx2")]] void MulMatricesWide(FMATRIX* out, const FMATRIX* first, const FMATRIX* second, int count) {
  for (int j = 0; j < count; ++j) vu0rows::MulMatrixWide(&out[j], &first[j], &second[j]);
}
#endif

void MulMatrices(FMATRIX* out, const FMATRIX* first, const FMATRIX* second, int count) {
#if defined(__x86_64__)
  static const bool avx2 = __builtin_cpu_supports("avx2");
  if (avx2) {
    MulMatricesWide(out, first, second, count);
    return;
  }
#endif
  for (int j = 0; j < count; ++j) vu0rows::MulMatrix(&out[j], &first[j], &second[j]);
}

}  // namespace

SMdlProgram gMdlPrograms[MDL_PROGRAM_COUNT];

void MdlInitPrograms() {
  KernelStep("MdlInitPrograms");
  uint8_t* packets = GraphArenaModelPrograms();
  for (int i = 0; i < MDL_PROGRAM_COUNT; ++i) {
    uint8_t* packet = packets + PROGRAM_BYTES * i;
    GraphWriteTag(packet, GRAPH_DMA_END, 0, 0);
    WriteU32LE(packet + 12, VIF_MSCAL | static_cast<uint32_t>(i));
    gMdlPrograms[i] = SMdlProgram{GraphAddress(packet), PROGRAM_BYTES};
  }
  for (const int program : START_PROGRAMS) cpDmaAddQueue(gMdlPrograms[program].address, DRAW_QUEUE);
}

bool CModel::CheckTwin(bool scm) const {
  const uint32_t kind = GetKind();
  const bool fits = scm ? kind == MDL_KIND_SCM : (kind == MDL_KIND_MOD || kind == MDL_KIND_EFM);
  return KernelAssert(fits, "model of the operation's kind", SOURCE, __LINE__);
}

void CModel::SetWorldMatrix(const FMATRIX* m) {
  mWorldMatrix = *m;
  // Each joint waits on its parent's product: the joint records' loads are asked for first so
  // that they overlap (timing only).
  for (int j = 0; j < mJointNum; ++j) {
    PrefetchBytes(&mpJoints[j].local, sizeof(FMATRIX));
    __builtin_prefetch(&mpJoints[j].parentWorld);
  }
  for (int i = 0; i < mJointNum; ++i) {
    const SMdlJoint& joint = mpJoints[mpOrderTable[i]];
    Vu0MulMatrix(&mpWorldMatrices[joint.index], joint.parentWorld, &joint.local);
  }
}

// The skinning pass reads two arrays and writes a third, each line once: all are asked for at
// once so that the fetches overlap (timing only).
void CModel::FetchSkinInputs(int buffer) const {
  const size_t bytes = sizeof(FMATRIX) * static_cast<size_t>(mJointNum);
  PrefetchBytes(mpInverseBinds, bytes);
  PrefetchBytes(mpWorldMatrices, bytes);
  PrefetchBytes<1>(mpSkinMatrices[buffer & 1], bytes);
}

void CModel::Draw(const FMATRIX* m) {
  SetWorldMatrix(m);
  DrawNoUpdate();
}

void CModel::DrawScm(const FMATRIX* m) {
  SetWorldMatrix(m);
  DrawScmNoUpdate();
}

void CModel::DrawNoUpdate() {
  if (!CheckTwin(false)) return;
  if (!(mFlags & (MDL_FLAG_DRAWN | MDL_FLAG_SHADOW)) && !mCalcAlways) return;
  // The skinning matrices of the current buffer: a shadow uses them even when the model is hidden,
  // and a model kept calculating has them made whether drawn or not.
  const int buffer = gGraphEnv.bufferIndex & 1;
  FMATRIX* skin = mpSkinMatrices[buffer];
  // Jobs of an earlier draw of this round may still read the matrices.
  if (mSkinRound == Gs_GetSkinningRound()) Gs_FinishSkinning();
  FetchSkinInputs(buffer);
  MulMatrices(skin, mpWorldMatrices, mpInverseBinds, mJointNum);
  if (!(mFlags & MDL_FLAG_DRAWN)) return;
  DrawBuffer(buffer);
}

void CModel::DrawScmNoUpdate() {
  if (!CheckTwin(true)) return;
  if (!(mFlags & MDL_FLAG_DRAWN)) return;
  DrawScmBuffer(gGraphEnv.bufferIndex & 1);
}

bool MdlViewEye(FVECTOR* eye, FVECTOR* back) {
  const CView* view = CView::GetCurrent();
  if (view == nullptr) return false;
  FVECTOR d;
  if (const CCamera* camera = view->GetCamera()) {
    *eye = camera->mEye;
    d = FVECTOR{camera->mEye.x - camera->mTarget.x, camera->mEye.y - camera->mTarget.y, camera->mEye.z - camera->mTarget.z, 0.0f};
  } else {
    *eye = MdlTranslation(*view->GetViewWorld());
    d = *view->GetCameraDir();
    d.w = 0.0f;
  }
  Vu0UnitVector(back, &d);
  return true;
}

namespace {

// The unit vector from the current camera's target to its eye (zero without a view).
FVECTOR ViewDirection() {
  FVECTOR eye;
  FVECTOR back{};
  MdlViewEye(&eye, &back);
  return back;
}

// The lines of a part record a buffer's update reads and writes, fetched one part ahead (timing
// only): the part's flags, counters and colours, and the buffer's copies.
void FetchPart(const SMdlPart& part, int b) {
  __builtin_prefetch(&part.flags);
  __builtin_prefetch(&part.lightColor);
  PrefetchBytes<1>(&part.buffer[b], sizeof(SMdlPartBuffer));
}

// Whether a material of the part still holds a change for the buffer of this bit.
bool MaterialsPending(const SMdlPart& part, uint8_t bit) {
  for (int m = 0; m < part.materialCount; ++m) {
    if ((part.materials[m].texDirty | part.materials[m].uvDirty) & bit) return true;
  }
  return false;
}

void ClearRows(FMATRIX* m, int first, int last) {
  for (int i = first; i <= last; ++i) std::memset(m->m[i], 0, sizeof m->m[i]);
}

}  // namespace

// The buffer's copies of what changed in a part, and its lighting block from the model's.
void CModel::UpdatePartBuffer(SMdlPart& part, int b, const FVECTOR& viewDirection, bool materials) {
  SMdlPartBuffer& buffer = part.buffer[b];
  const bool viewDependent = (part.flags & (MDL_PART_VIEW_A | MDL_PART_VIEW_B)) != 0;
  buffer.lightColor = viewDependent ? viewDirection : part.lightColor;
  buffer.color[0] = part.color[0];
  buffer.color[1] = part.color[1];
  buffer.color[2] = part.color[2];
  buffer.color[3] = part.fog;
  buffer.alpha = part.alpha;

  const FMATRIX* model = mLight[b];
  buffer.modelLights = 0;
  if ((mFlags & MDL_FLAG_STX) || !(part.flags & (MDL_PART_LIGHT_COLOR | MDL_PART_NO_LIGHTS | MDL_PART_VIEW_B))) {
    buffer.lightColors = model[0];
    buffer.lightDirections = model[1];
    buffer.modelLights = mLightCopies;
  } else if (part.flags & MDL_PART_LIGHT_COLOR) {
    // Lit flat by its own colour.
    ClearRows(&buffer.lightColors, 0, 2);
    std::memcpy(buffer.lightColors.m[3], &part.lightColor, sizeof part.lightColor);
    ClearRows(&buffer.lightDirections, 0, 3);
  } else if (part.flags & MDL_PART_NO_LIGHTS) {
    // The ambient row stays as it was.
    ClearRows(&buffer.lightColors, 0, 2);
    ClearRows(&buffer.lightDirections, 0, 3);
  } else {
    // View-dependent variant B: the first light's colour alone, over the model's directions.
    ClearRows(&buffer.lightColors, 1, 3);
    std::memcpy(buffer.lightColors.m[0], model[0].m[0], sizeof model[0].m[0]);
    buffer.lightDirections = model[1];
  }

  // The chain's program tag is written again only when the part changed its program.
  if (part.chainProgram[b] != part.program && buffer.programTag != nullptr) {
    const SMdlProgram& program = gMdlPrograms[part.program % MDL_PROGRAM_COUNT];
    GraphWriteTag(buffer.programTag, GRAPH_DMA_REF, program.size / 16, program.address);
    part.chainProgram[b] = part.program;
  }
  const uint8_t bit = static_cast<uint8_t>(1u << b);
  if (part.regDirty & bit) {
    std::memcpy(buffer.regs, part.regs, sizeof part.regs);
    part.regDirty &= static_cast<uint8_t>(~bit);
  }
  if (!materials) return;
  for (int m = 0; m < part.materialCount; ++m) {
    SMdlMaterial& mat = part.materials[m];
    if (mat.texDirty & bit) {
      std::memcpy(mat.bufferTexRegs[b], mat.texRegs, sizeof mat.texRegs);
      mat.texDirty &= static_cast<uint8_t>(~bit);
    }
    if (mat.uvDirty & bit) {
      mat.Buffer(b).uvRecord.u = mat.u;
      mat.Buffer(b).uvRecord.v = mat.v;
      mat.uvDirty &= static_cast<uint8_t>(~bit);
    }
  }
}

int CModel::OtLevel(MdlOtList list) {
  mOtDepthLevel = static_cast<int16_t>(MdlOtLevel(list, mDepth));
  if (!mOtFixed) mOtLevel = mOtDepthLevel;
  return mOtLevel;
}

namespace {

// The per-frame update shared by both kinds, before the parts: the colour record, the view's
// matrices and the shading constants of the buffer.
void UpdateModelBuffer(CModel& model, int b, FMATRIX* screenCopy) {
  if (model.mpColorRecord != nullptr) model.mpRegPacket[b]->fog[0] = model.mpColorRecord->fogColor;
  if (const CView* view = CView::GetCurrent()) {
    if (screenCopy != nullptr) *screenCopy = *view->GetWorldScreen();
    model.mViewMatrices[b][0] = *view->GetWorldScreen();
    model.mViewMatrices[b][1] = *view->GetWorldClip();
  }
  model.mpShading[b]->constants[0] = static_cast<float>(static_cast<int32_t>(model.mShadingConst[0]));
  model.mpShading[b]->constants[1] = static_cast<float>(static_cast<int32_t>(model.mShadingConst[1]));
}

// The integer depth of the root joint on the screen (0 without a view).
uint32_t RootDepth(const CModel& model) {
  const CView* view = CView::GetCurrent();
  if (view == nullptr || model.mJointNum == 0) return 0;
  const FVECTOR root = MdlTranslation(model.mpWorldMatrices[model.mpOrderTable[0]]);
  IVECTOR screen;
  Vu0RotTransPers(&screen, view->GetWorldScreen(), &root, 1);
  return static_cast<uint32_t>(screen.z);
}

}  // namespace

void CModel::DrawBuffer(int b) {
  if (mFlags & MDL_FLAG_COLOR_FADE) ApplyColorFade();
  if (mFlags & MDL_FLAG_STX) {
    // The screen-texture programs read the viewing direction and the two parameters.
    const FVECTOR view = ViewDirection();
    FMATRIX& colors = mLight[b][0];
    FMATRIX& directions = mLight[b][1];
    ClearRows(&colors, 0, 2);
    colors.m[0][0] = mStxParam[0];
    colors.m[0][1] = mStxParam[1];
    for (int axis = 0; axis < 3; ++axis) {
      directions.m[axis][0] = view[axis];
      directions.m[axis][1] = directions.m[axis][2] = directions.m[axis][3] = 0.0f;
    }
    if (!(mFlags & MDL_FLAG_STX_KEEP_FOG)) {
      mColor[3] = 255;
      for (int i = 0; i < mPartNum; ++i) GetPart(i)->fog = 4080;
    }
  }
  UpdateModelBuffer(*this, b, nullptr);
  RebuildCluts(b);
  const FVECTOR viewDirection = (mFlags & MDL_FLAG_VIEW_DEPENDENT) ? ViewDirection() : FVECTOR{};
  const uint8_t bit = static_cast<uint8_t>(1u << b);
  const bool materials = (mMaterialsDirty & bit) != 0;
  bool pending = false;
  if (++mLightCopies == 0) mLightCopies = 1;
  if (mPartNum > 0) FetchPart(*GetPart(0), b);
  for (int i = 0; i < mPartNum; ++i) {
    SMdlPart& part = *GetPart(i);
    if (i + 1 < mPartNum) FetchPart(*(&part + 1), b);
    if (!(part.flags & MDL_PART_VISIBLE)) {
      if (materials && !pending) pending = MaterialsPending(part, bit);
      continue;
    }
    UpdatePartBuffer(part, b, viewDirection, materials);
    if (part.flags & MDL_PART_CRUSH) DrawCrushPieces(part, b);
  }
  // A hidden part's materials keep their changes for a later draw; the model's bit stays while
  // one holds a change (every visible part's are taken now).
  if (!pending) mMaterialsDirty &= static_cast<uint8_t>(~bit);
  // The vertex-animation block stays off: nothing fills it.
  LinkPartChains(b);
  mDepth = RootDepth(*this);
  const MdlOtList list = SelectOtList();
  MdlOtAdd(list, this, OtLevel(list));
}

void CModel::DrawScmBuffer(int b) {
  if (mFlags & MDL_FLAG_COLOR_FADE) ApplyColorFade();
  UpdateModelBuffer(*this, b, &mLight[b][0]);
  RebuildCluts(b);
  mDepth = RootDepth(*this);
  const MdlOtList list = SelectOtList();
  const int level = MdlOtClampLevel(list, OtLevel(list));
  const CView* view = CView::GetCurrent();
  mCulledCount = 0;
  mPacketCount = 0;
  // A stage model's view-dependent parts take the view direction as the others' do.
  const FVECTOR viewDirection = (mFlags & MDL_FLAG_VIEW_DEPENDENT) ? ViewDirection() : FVECTOR{};
  const uint8_t bit = static_cast<uint8_t>(1u << b);
  const bool materials = (mMaterialsDirty & bit) != 0;
  bool pending = false;
  for (int i = 0; i < mPartNum; ++i) {
    auto& part = static_cast<SMdlPartScm&>(*GetPart(i));
    if (!(part.flags & MDL_PART_VISIBLE)) {
      if (materials && !pending) pending = MaterialsPending(part, bit);
      continue;
    }
    UpdatePartBuffer(part, b, viewDirection, materials);
    const FMATRIX& joint = mpWorldMatrices[part.joint];
    if (!(part.flags & MDL_PART_NO_CULL)) {
      const FVECTOR centre{part.sphere.x, part.sphere.y, part.sphere.z, 1.0f};
      FVECTOR world;
      Vu0ApplyMatrix(&world, &joint, &centre);
      const bool inside = view == nullptr || view->IsVisibleSphere(world.x, world.y, world.z, part.sphere.w) != 0;
      part.flags = inside ? (part.flags | MDL_PART_INSIDE) : (part.flags & ~MDL_PART_INSIDE);
    }
    if (!(part.flags & MDL_PART_INSIDE)) {
      ++mCulledCount;
      continue;
    }
    SMdlScmPartPacket* packet = part.packet[b];
    if (view != nullptr) {
      Vu0MulMatrix(&packet->screenWorld, view->GetWorldScreen(), &joint);
      Vu0MulMatrix(&packet->clipWorld, view->GetWorldClip(), &joint);
    }
    MdlOtLink(list, part.buffer[b].chainHead, part.buffer[b].chainTail, level);
    mPacketCount += part.packetCount;
  }
  if (!pending) mMaterialsDirty &= static_cast<uint8_t>(~bit);
  // The model's head runs before its parts: linked last into the same level.
  if (mPacketCount > 0) MdlOtLink(list, mpChainStart[b], mpChainStart[b] + MDL_CHAIN_HEAD_BYTES - 16, level);
  Gs_QueueStaticModel(this, MdlOtDrawKind(list, true), static_cast<uint32_t>(level));
}
