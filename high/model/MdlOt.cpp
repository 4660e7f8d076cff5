// The model ordering buckets, and the OT modes of model instances that choose them.
#include "high/model/MdlOt.h"

#include <initializer_list>

#include "gs/GsModel.h"
#include "high/model/CModel.h"
#include "high/model/MdlFile.h"
#include "low/GraphArena.h"
#include "low/GraphEnv.h"
#include "low/GraphPacket.h"
#include "low/GraphPass.h"
#include "low/KernelStep.h"
#include "low/LittleEndian.h"

namespace {

// The constants that set one bucket list apart from the others. The shared functions below take
// them from kLists by MdlOtList, so the table rows must stand in the order of that enum.
struct ListInfo {
  int levels;
  // A list takes levels + 1 slots, one for its end tag and one per level, so the next list starts
  // at firstSlot + levels + 1: the stage list at 32 with 127 levels puts the object list at 160.
  int firstSlot;   // in the half's slot area
  int top;         // top level
  int shiftBase;   // of the depth rule; 0: no depth rule (the level is fixed or 0)
  int drawKind;    // MOD and EFM models
  // The screen-texture lists hold -1 here because SelectOtList never sends an SCM model to them.
  int scmDrawKind;
};

constexpr ListInfo kLists[MDL_OT_LIST_COUNT] = {
    {31, 0, 30, 0, 1, 1},      // far
    {127, 32, 126, 7, 2, 2},   // stage
    {127, 160, 126, 7, 0, 4},  // object
    {1, 288, 0, 0, 11, -1},    // screen texture, first list
    {1, 290, 0, 0, 11, -1},    // screen texture, second list
    {127, 292, 126, 7, 5, 5},  // post screen texture
    {127, 420, 126, 7, 6, 6},  // semi-transparent
    {1, 548, 0, 1, 8, 8},      // mode 64
    {31, 550, 30, 5, 7, 7},    // translucent layer
    {31, 582, 30, 5, 9, 9},    // mode 128
    {31, 614, 30, 5, 10, 10},  // front
};
// The last row ends the area: 614 + 31 + 1 = 646 slots. A change to any level count moves every
// firstSlot after it.
static_assert(kLists[MDL_OT_LIST_COUNT - 1].firstSlot + kLists[MDL_OT_LIST_COUNT - 1].levels + 1 == MDL_OT_SLOT_COUNT);
static_assert(MDL_OT_SLOT_COUNT * 16 == GRAPH_MODEL_OT_BYTES);

// The bucket that captures the draw buffer for the first screen-texture list.
constexpr int STX_CAPTURE_BUCKET = 6;

// One set per list, shared by both buffer halves. The flushes take a model count of 0 to mean that
// there is nothing to draw.
SMdlOtCounters gCounters[MDL_OT_LIST_COUNT];

// The slots belong to the half that bufferIndex selects at the moment of the call, so clearing,
// linking and flushing a list must all happen before the index changes.
uint8_t* Slots(MdlOtList list) {
  return GraphArenaModelOt(gGraphEnv.bufferIndex & 1) + 16 * kLists[list].firstSlot;
}

}  // namespace

// A larger depth gives a lower level, which the chain reaches later. With depthFormat 0 and
// shiftBase 7 the shift is 9, so depth 1000 gives 12000 >> 9 = 23 and, from top 126, level 103.
int MdlOtDepthLevel(uint32_t depth, int top, int shiftBase) {
  const int32_t z = static_cast<int32_t>(depth);
  // Zero, or a depth with its top bit set, goes to level 0 and so to the end of the chain,
  // although a depth of 1 lands on the top level.
  if (z <= 0) return 0;
  const int shift = (8 * gGraphEnv.depthFormat - shiftBase + 16) & 31;
  // Multiplied unsigned because a large depth would overflow a signed product. A product that
  // wraps to a negative value lifts the level above top, and the clamp below brings it back.
  const int32_t scaled = static_cast<int32_t>(static_cast<uint32_t>(z) * 12u);
  const int32_t level = top - (scaled >> shift);
  return level < 0 ? 0 : (level > top ? top : level);
}

// Rebuilds the empty chain: slot 0 ends it and each slot k points to slot k - 1, so a walk from
// the highest slot passes every level down to 0. It must run before the first link of a frame, or
// the slots would still lead to chains linked earlier.
void MdlOtClear(MdlOtList list) {
  uint8_t* slots = Slots(list);
  GraphWriteTag(slots, GRAPH_DMA_END, 0, 0, 0, true);
  // The slots lie in the draw arena, whose addresses run with the bytes.
  const uint32_t first = GraphAddress(slots);
  for (int k = 1; k <= kLists[list].levels; ++k) {
    GraphWriteTag(slots + 16 * k, GRAPH_DMA_NEXT, 0, first + static_cast<uint32_t>(16 * (k - 1)));
  }
  gCounters[list] = SMdlOtCounters{};
}

// Inserts a packet chain at the front of a level: the chain's end tag takes over the slot's old
// target, then the slot points to the chain's head. Of two chains in one level, the one linked
// last is therefore drawn first. A chain may be linked only once between clears; linked twice in a
// row to the same level, its end would point to its own head and the walk would never finish.
void MdlOtLink(MdlOtList list, uint8_t* head, uint8_t* endTag, int level) {
  // A chain outside the emulated memory (a model built in plain memory) has nothing to link.
  const uint32_t headAddress = GraphAddress(head);
  if (headAddress == 0 || endTag == nullptr) return;
  // Level n lives in slot n + 1, since slot 0 holds the end tag.
  uint8_t* slot = Slots(list) + 16 * (MdlOtClampLevel(list, level) + 1);
  // Keeps the low 16 bits, the tag's quadword count, and replaces the tag kind, so the data sent
  // with the end tag stays the same.
  WriteU32LE(endTag, (ReadU32LE(endTag) & 0xFFFF) | GRAPH_DMA_NEXT << 28);
  // The slot's old target has to be read before the next line overwrites it, or everything linked
  // to this level and below would drop out of the chain.
  WriteU32LE(endTag + 4, ReadU32LE(slot + 4));
  WriteU32LE(slot + 4, headAddress);
}

void MdlOtAdd(MdlOtList list, CModel* model, int level) {
  // A model without packets is not counted either, so a list that received only such models is
  // still empty to the flushes.
  if (model->mPacketCount == 0 && model->mCrushPacketCount == 0) return;
  const int b = gGraphEnv.bufferIndex & 1;
  // Clamped here as well as in MdlOtLink, so that Gs_DrawModel gets the same level as the chain.
  level = MdlOtClampLevel(list, level);
  MdlOtLink(list, model->mpChainStart[b], model->mpChainEnd[b], level);
  SMdlOtCounters& c = gCounters[list];
  ++c.models;
  c.packets += model->mPacketCount;
  c.crushPackets += model->mCrushPacketCount;
  c.parts += model->mPartNum;
  c.workBytes += model->mWorkUsed;
  Gs_DrawModel(model, kLists[list].drawKind, static_cast<uint32_t>(level));
}

// Far and the screen-texture lists have no depth rule and give 0. Mode 64 has a rule, but its top
// level is 0, so the clamp makes every depth 0 too.
int MdlOtLevel(MdlOtList list, uint32_t depth) {
  const ListInfo& info = kLists[list];
  return info.shiftBase == 0 ? 0 : MdlOtDepthLevel(depth, info.top, info.shiftBase);
}

// Hands the whole list to a bucket, entered at its highest slot and left at slot 0. The counters
// stay until the next clear, so a second flush would add them to the statistics again.
void MdlOtFlush(MdlOtList list, int bucket) {
  const SMdlOtCounters& c = gCounters[list];
  if (c.models == 0) return;
  uint8_t* slots = Slots(list);
  GraphLinkToBucket(GraphAddress(slots + 16 * kLists[list].levels), GraphAddress(slots), bucket);
  gGraphEnv.statistics[0] += c.models;
  gGraphEnv.statistics[1] += c.packets;
  gGraphEnv.statistics[2] += c.parts;
  gGraphEnv.statistics[3] += c.workBytes;
}

int MdlOtDrawKind(MdlOtList list, bool scm) { return scm ? kLists[list].scmDrawKind : kLists[list].drawKind; }
int MdlOtTopLevel(MdlOtList list) { return kLists[list].top; }
// Any level out of range goes to the top level, not to the nearest end: in the object list both -1
// and 200 become 126.
int MdlOtClampLevel(MdlOtList list, int level) { return level < 0 || level > kLists[list].top ? kLists[list].top : level; }
const SMdlOtCounters& MdlOtGetCounters(MdlOtList list) { return gCounters[list]; }
const uint8_t* MdlOtSlot(MdlOtList list, int level) { return Slots(list) + 16 * (MdlOtClampLevel(list, level) + 1); }

void MdlOtClearAll() {
  MdlOtClearFar();
  MdlOtClearStg();
  MdlOtClearObj();
  MdlOtClearStx();
  MdlOtClearPostStx();
  MdlOtClearSemi();
  MdlOtClearMode64();
  MdlOtClearTrans();
  MdlOtClearMode128();
  MdlOtClearFront();
}

void MdlOtClearFar() { MdlOtClear(MDL_OT_FAR); }
void MdlOtLinkFar(uint8_t* head, uint8_t* endTag, int level) { MdlOtLink(MDL_OT_FAR, head, endTag, level); }
void MdlOtAddFar(CModel* model, int level) { MdlOtAdd(MDL_OT_FAR, model, level); }
void MdlOtFlushFar(int bucket) {
  KernelStepArg("MdlOtFlushFar", bucket);
  MdlOtFlush(MDL_OT_FAR, bucket);
}

void MdlOtClearStg() { MdlOtClear(MDL_OT_STG); }
void MdlOtLinkStg(uint8_t* head, uint8_t* endTag, int level) { MdlOtLink(MDL_OT_STG, head, endTag, level); }
void MdlOtAddStg(CModel* model, int level) { MdlOtAdd(MDL_OT_STG, model, level); }
int MdlOtLevelStg(uint32_t depth) { return MdlOtLevel(MDL_OT_STG, depth); }
void MdlOtFlushStg(int bucket) {
  KernelStepArg("MdlOtFlushStg", bucket);
  MdlOtFlush(MDL_OT_STG, bucket);
}

void MdlOtClearObj() { MdlOtClear(MDL_OT_OBJ); }
void MdlOtLinkObj(uint8_t* head, uint8_t* endTag, int level) { MdlOtLink(MDL_OT_OBJ, head, endTag, level); }
void MdlOtAddObj(CModel* model, int level) { MdlOtAdd(MDL_OT_OBJ, model, level); }
int MdlOtLevelObj(uint32_t depth) { return MdlOtLevel(MDL_OT_OBJ, depth); }
void MdlOtFlushObj(int bucket) {
  KernelStepArg("MdlOtFlushObj", bucket);
  MdlOtFlush(MDL_OT_OBJ, bucket);
}

void MdlOtClearStx() {
  MdlOtClear(MDL_OT_STX_A);
  MdlOtClear(MDL_OT_STX_B);
}
void MdlOtLinkStxA(uint8_t* head, uint8_t* endTag, int level) { MdlOtLink(MDL_OT_STX_A, head, endTag, level); }
void MdlOtLinkStxB(uint8_t* head, uint8_t* endTag, int level) { MdlOtLink(MDL_OT_STX_B, head, endTag, level); }
// Chooses by the same flag as SelectOtList; the two must agree.
void MdlOtAddStx(CModel* model, int level) {
  MdlOtAdd((model->mFlags & MDL_FLAG_STX_LIST) ? MDL_OT_STX_A : MDL_OT_STX_B, model, level);
}
// Each list that holds models gets its own capture and its own texture state, set before its
// models and put back after them. The first list's capture goes to a fixed bucket, the second's to
// the caller's.
void MdlOtFlushStx(int bucket) {
  KernelStepArg("MdlOtFlushStx", bucket);
  for (const MdlOtList list : {MDL_OT_STX_A, MDL_OT_STX_B}) {
    if (gCounters[list].models == 0) continue;
    GraphPassCapture(list == MDL_OT_STX_A ? STX_CAPTURE_BUCKET : bucket);
    GraphPassTexaOpaqueOffset(bucket);
    MdlOtFlush(list, bucket);
    GraphPassOffsetTexaDefault(bucket);
  }
}

void MdlOtClearPostStx() { MdlOtClear(MDL_OT_POST_STX); }
void MdlOtLinkPostStx(uint8_t* head, uint8_t* endTag, int level) { MdlOtLink(MDL_OT_POST_STX, head, endTag, level); }
void MdlOtAddPostStx(CModel* model, int level) { MdlOtAdd(MDL_OT_POST_STX, model, level); }
int MdlOtLevelPostStx(uint32_t depth) { return MdlOtLevel(MDL_OT_POST_STX, depth); }
void MdlOtFlushPostStx(int bucket) {
  KernelStepArg("MdlOtFlushPostStx", bucket);
  MdlOtFlush(MDL_OT_POST_STX, bucket);
}

void MdlOtClearSemi() { MdlOtClear(MDL_OT_SEMI); }
void MdlOtLinkSemi(uint8_t* head, uint8_t* endTag, int level) { MdlOtLink(MDL_OT_SEMI, head, endTag, level); }
void MdlOtAddSemi(CModel* model, int level) { MdlOtAdd(MDL_OT_SEMI, model, level); }
int MdlOtLevelSemi(uint32_t depth) { return MdlOtLevel(MDL_OT_SEMI, depth); }
void MdlOtFlushSemi(int bucket) {
  KernelStepArg("MdlOtFlushSemi", bucket);
  MdlOtFlush(MDL_OT_SEMI, bucket);
}

void MdlOtClearMode64() { MdlOtClear(MDL_OT_MODE64); }
void MdlOtLinkMode64(uint8_t* head, uint8_t* endTag, int level) { MdlOtLink(MDL_OT_MODE64, head, endTag, level); }
void MdlOtAddMode64(CModel* model, int level) { MdlOtAdd(MDL_OT_MODE64, model, level); }
int MdlOtLevelMode64(uint32_t depth) { return MdlOtLevel(MDL_OT_MODE64, depth); }
void MdlOtFlushMode64(int bucket) {
  KernelStepArg("MdlOtFlushMode64", bucket);
  MdlOtFlush(MDL_OT_MODE64, bucket);
}

void MdlOtClearTrans() { MdlOtClear(MDL_OT_TRANS); }
void MdlOtLinkTrans(uint8_t* head, uint8_t* endTag, int level) { MdlOtLink(MDL_OT_TRANS, head, endTag, level); }
void MdlOtAddTrans(CModel* model, int level) { MdlOtAdd(MDL_OT_TRANS, model, level); }
int MdlOtLevelTrans(uint32_t depth) { return MdlOtLevel(MDL_OT_TRANS, depth); }
void MdlOtFlushTrans(int bucket) {
  KernelStepArg("MdlOtFlushTrans", bucket);
  // MdlOtFlush checks this too, but without the test here the clear and the blend would be issued
  // around an empty list.
  if (gCounters[MDL_OT_TRANS].models == 0) return;
  GraphPassWorkClearBlack(bucket);
  MdlOtFlush(MDL_OT_TRANS, bucket);
  GraphPassTransBlend(bucket);
}

void MdlOtClearMode128() { MdlOtClear(MDL_OT_MODE128); }
void MdlOtLinkMode128(uint8_t* head, uint8_t* endTag, int level) { MdlOtLink(MDL_OT_MODE128, head, endTag, level); }
void MdlOtAddMode128(CModel* model, int level) { MdlOtAdd(MDL_OT_MODE128, model, level); }
int MdlOtLevelMode128(uint32_t depth) { return MdlOtLevel(MDL_OT_MODE128, depth); }
void MdlOtFlushMode128(int bucket) {
  KernelStepArg("MdlOtFlushMode128", bucket);
  MdlOtFlush(MDL_OT_MODE128, bucket);
}

void MdlOtClearFront() { MdlOtClear(MDL_OT_FRONT); }
void MdlOtLinkFront(uint8_t* head, uint8_t* endTag, int level) { MdlOtLink(MDL_OT_FRONT, head, endTag, level); }
void MdlOtAddFront(CModel* model, int level) { MdlOtAdd(MDL_OT_FRONT, model, level); }
int MdlOtLevelFront(uint32_t depth) { return MdlOtLevel(MDL_OT_FRONT, depth); }
void MdlOtFlushFront(int bucket) {
  KernelStepArg("MdlOtFlushFront", bucket);
  MdlOtFlush(MDL_OT_FRONT, bucket);
}

// ---- OT modes of a model instance ----

void CModel::SetOtMode(uint16_t mode) {
  // Setting the current mode again keeps the remembered one: after modes A, B, B, RestoreOtMode
  // still returns to A.
  if (mode != mOtMode) mOtModePrev = mOtMode;
  mOtMode = mode;
}

void CModel::ClearOtMode() {
  mOtMode = MDL_OT_MODE_DEFAULT;
  mOtFixed = 0;
}

// Brings back the mode only; mOtFixed and mOtLevel stay as the last setter left them.
void CModel::RestoreOtMode() { mOtMode = mOtModePrev; }

void CModel::SetOtLvFar(int level) {
  SetOtMode(MDL_OT_MODE_FAR);
  mOtFixed = 1;
  mOtLevel = static_cast<int16_t>(level);
}

// Only MOD and EFM need the explicit mode, since SelectOtList sends an opaque SCM model to the
// stage list by default. The default is stored directly, so mOtModePrev does not change.
void CModel::SetOtLvStg() {
  const uint32_t kind = GetKind();
  if (kind == MDL_KIND_MOD || kind == MDL_KIND_EFM) {
    SetOtMode(MDL_OT_MODE_STG);
  } else {
    mOtMode = MDL_OT_MODE_DEFAULT;
  }
  mOtFixed = 0;
}

// The mirror of SetOtLvStg: the object list is already the default for opaque models other than
// SCM.
void CModel::SetOtLvObj() {
  if (GetKind() == MDL_KIND_SCM) {
    SetOtMode(MDL_OT_MODE_OBJ);
  } else {
    mOtMode = MDL_OT_MODE_DEFAULT;
  }
  mOtFixed = 0;
}

void CModel::SetOtModeUnfixed(uint16_t mode) {
  SetOtMode(mode);
  mOtFixed = 0;
}

void CModel::SetOtLvPostStx() { SetOtModeUnfixed(MDL_OT_MODE_POST_STX); }
void CModel::SetOtLvSemi() { SetOtModeUnfixed(MDL_OT_MODE_SEMI); }
void CModel::SetOtTrans() { SetOtModeUnfixed(MDL_OT_MODE_TRANS); }
void CModel::SetOtMode64() { SetOtModeUnfixed(MDL_OT_MODE_64); }
void CModel::SetOtMode128() { SetOtModeUnfixed(MDL_OT_MODE_128); }
// Unlike the setters above, this leaves mOtFixed alone, so a level fixed earlier stays fixed.
void CModel::SetOtFront() { SetOtMode(MDL_OT_MODE_FRONT); }

void CModel::SetOtFrontFixed(int level) {
  SetOtMode(MDL_OT_MODE_FRONT);
  mOtFixed = 1;
  mOtLevel = static_cast<int16_t>(level);
}

void CModel::SetOtLevel(int level) {
  mOtFixed = 1;
  // A small negative level such as -1 has bit 15 set and becomes 0, the last level drawn;
  // MdlOtClampLevel would have made it the top.
  mOtLevel = (level & 0x8000) ? 0 : static_cast<int16_t>(level);
}

// Decides in order: screen texture, then the modes that name a list, then the alpha flag, then the
// default of the kind.
MdlOtList CModel::SelectOtList() const {
  const bool scm = GetKind() == MDL_KIND_SCM;
  // Drawing through the screen texture wins over any mode.
  if (!scm && (mFlags & MDL_FLAG_STX)) return (mFlags & MDL_FLAG_STX_LIST) ? MDL_OT_STX_A : MDL_OT_STX_B;
  switch (mOtMode) {
    case MDL_OT_MODE_FAR: return MDL_OT_FAR;
    case MDL_OT_MODE_POST_STX: return MDL_OT_POST_STX;
    case MDL_OT_MODE_TRANS: return MDL_OT_TRANS;
    case MDL_OT_MODE_64: return MDL_OT_MODE64;
    case MDL_OT_MODE_128: return MDL_OT_MODE128;
    case MDL_OT_MODE_FRONT: return MDL_OT_FRONT;
    case MDL_OT_MODE_STG:
      // Returns before the alpha test, so a MOD or EFM model in this mode stays in the stage list
      // even with the alpha flag. An SCM model goes on to the rules below.
      if (!scm) return MDL_OT_STG;
      break;
    default: break;
  }
  const bool alpha = (mFlags & MDL_FLAG_ALPHA) != 0;
  if (scm && mOtMode == MDL_OT_MODE_OBJ) return alpha ? MDL_OT_SEMI : MDL_OT_OBJ;
  if (alpha || mOtMode == MDL_OT_MODE_SEMI) return MDL_OT_SEMI;
  return scm ? MDL_OT_STG : MDL_OT_OBJ;
}
