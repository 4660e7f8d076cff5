// Model instances: world matrices, the draw entries and the draw programs.
#include "high/CModel.h"

#include "high/MdlFile.h"
#include "low/EngineDma.h"
#include "low/GraphArena.h"
#include "low/GraphEnv.h"
#include "low/GraphPacket.h"
#include "low/KernelAssert.h"
#include "low/KernelStep.h"
#include "low/LittleEndian.h"

namespace {

constexpr char SOURCE[] = "high/CModelDraw";

// Each program's packet: one tag whose second VIF word starts the program (MSCAL with its number).
constexpr uint32_t PROGRAM_BYTES = 16;
constexpr uint32_t VIF_MSCAL = 0x14u << 24;
// The two programs every frame's models rely on go to the GS queue at start-up.
constexpr int START_PROGRAMS[] = {0, 13};
constexpr int DRAW_QUEUE = 1;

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
  for (int i = 0; i < mJointNum; ++i) {
    const SMdlJoint& joint = mpJoints[mpOrderTable[i]];
    Vu0MulMatrix(&mpWorldMatrices[joint.index], joint.parentWorld, &joint.local);
  }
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
  if (!(mFlags & (MDL_FLAG_DRAWN | MDL_FLAG_SHADOW))) return;
  // The skinning matrices of the current buffer: a shadow uses them even when the model is hidden.
  const int buffer = gGraphEnv.bufferIndex & 1;
  FMATRIX* skin = mpSkinMatrices[buffer];
  for (int j = 0; j < mJointNum; ++j) Vu0MulMatrix(&skin[j], &mpWorldMatrices[j], &mpJoints[j].inverseBind);
  if (!(mFlags & MDL_FLAG_DRAWN)) return;
  DrawBuffer(buffer);
}

void CModel::DrawScmNoUpdate() {
  if (!CheckTwin(true)) return;
  if (!(mFlags & MDL_FLAG_DRAWN)) return;
  DrawScmBuffer(gGraphEnv.bufferIndex & 1);
}
