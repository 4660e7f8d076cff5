#pragma once
// The model ordering buckets: ten ordering tables into which every drawn model instance goes at
// the end of its draw step, chosen by its OT mode. A bucket holds per buffer half one DMA tag per
// level and one for the end; level L lives in slot L + 1 and the chain runs from the top slot
// down to slot 0, so models at higher levels (farther away) run first and, within a level, the
// newest first. Adding a model links its packet chain into its level and has the rendering
// layer record its draw in the draw layer of the bucket's draw kind; the application's frame
// draw later flushes each bucket into a fixed draw bucket of the draw environment.
#include <cstdint>

class CModel;

// OT modes (CModel::SetOtLv* and friends).
enum : uint16_t {
  MDL_OT_MODE_DEFAULT = 0,
  MDL_OT_MODE_FAR = 1,
  MDL_OT_MODE_STG = 2,
  MDL_OT_MODE_OBJ = 4,
  MDL_OT_MODE_POST_STX = 8,
  MDL_OT_MODE_SEMI = 16,
  MDL_OT_MODE_TRANS = 32,
  MDL_OT_MODE_64 = 64,
  MDL_OT_MODE_128 = 128,
  MDL_OT_MODE_FRONT = 256,
};

// The ordering tables; the screen-texture bucket has two lists of one level.
enum MdlOtList : int {
  MDL_OT_FAR,
  MDL_OT_STG,
  MDL_OT_OBJ,
  MDL_OT_STX_A,
  MDL_OT_STX_B,
  MDL_OT_POST_STX,
  MDL_OT_SEMI,
  MDL_OT_MODE64,
  MDL_OT_TRANS,
  MDL_OT_MODE128,
  MDL_OT_FRONT,
  MDL_OT_LIST_COUNT,
};

// DMA tag slots of one buffer half of all lists.
constexpr int MDL_OT_SLOT_COUNT = 646;

struct SMdlOtCounters {
  int32_t models;
  int32_t packets;
  int32_t crushPackets;
  int32_t parts;
  int32_t workBytes;
};

// The level of a depth (larger is nearer) in a table of top level `top`: near models get low
// levels. `shiftBase` sets the scale against the depth format of the draw environment.
int MdlOtDepthLevel(uint32_t depth, int top, int shiftBase);

// Generic forms of the per-bucket operations below.
void MdlOtClear(MdlOtList list);
void MdlOtLink(MdlOtList list, uint8_t* head, uint8_t* endTag, int level);
void MdlOtAdd(MdlOtList list, CModel* model, int level);
int MdlOtLevel(MdlOtList list, uint32_t depth);
void MdlOtFlush(MdlOtList list, int bucket);
// The draw kind of the rendering layer for a model of a list (-1: SCM models never use it).
int MdlOtDrawKind(MdlOtList list, bool scm);
int MdlOtTopLevel(MdlOtList list);
// A level outside 0..top becomes the top level.
int MdlOtClampLevel(MdlOtList list, int level);
const SMdlOtCounters& MdlOtGetCounters(MdlOtList list);
// The slot of a level in the current half (for readers of the chain).
const uint8_t* MdlOtSlot(MdlOtList list, int level);

// The clears of every list, run at each frame begin.
void MdlOtClearAll();

void MdlOtClearFar();
void MdlOtLinkFar(uint8_t* head, uint8_t* endTag, int level);
void MdlOtAddFar(CModel* model, int level);
void MdlOtFlushFar(int bucket);

void MdlOtClearStg();
void MdlOtLinkStg(uint8_t* head, uint8_t* endTag, int level);
void MdlOtAddStg(CModel* model, int level);
int MdlOtLevelStg(uint32_t depth);
void MdlOtFlushStg(int bucket);

void MdlOtClearObj();
void MdlOtLinkObj(uint8_t* head, uint8_t* endTag, int level);
void MdlOtAddObj(CModel* model, int level);
int MdlOtLevelObj(uint32_t depth);
void MdlOtFlushObj(int bucket);

// The screen-texture lists: a model with its list-select flag goes to the first.
void MdlOtClearStx();
void MdlOtLinkStxA(uint8_t* head, uint8_t* endTag, int level);
void MdlOtLinkStxB(uint8_t* head, uint8_t* endTag, int level);
void MdlOtAddStx(CModel* model, int level);
// The first list after a capture of the draw buffer in bucket 6, the second after one in the
// given bucket; each between the texture-alpha and offset passes.
void MdlOtFlushStx(int bucket);

void MdlOtClearPostStx();
void MdlOtLinkPostStx(uint8_t* head, uint8_t* endTag, int level);
void MdlOtAddPostStx(CModel* model, int level);
int MdlOtLevelPostStx(uint32_t depth);
void MdlOtFlushPostStx(int bucket);

void MdlOtClearSemi();
void MdlOtLinkSemi(uint8_t* head, uint8_t* endTag, int level);
void MdlOtAddSemi(CModel* model, int level);
int MdlOtLevelSemi(uint32_t depth);
void MdlOtFlushSemi(int bucket);

void MdlOtClearMode64();
void MdlOtLinkMode64(uint8_t* head, uint8_t* endTag, int level);
void MdlOtAddMode64(CModel* model, int level);
int MdlOtLevelMode64(uint32_t depth);
void MdlOtFlushMode64(int bucket);

// The translucent layer: its models are drawn into the cleared work buffer and blended onto the
// screen with the translucent-layer alpha.
void MdlOtClearTrans();
void MdlOtLinkTrans(uint8_t* head, uint8_t* endTag, int level);
void MdlOtAddTrans(CModel* model, int level);
int MdlOtLevelTrans(uint32_t depth);
void MdlOtFlushTrans(int bucket);

void MdlOtClearMode128();
void MdlOtLinkMode128(uint8_t* head, uint8_t* endTag, int level);
void MdlOtAddMode128(CModel* model, int level);
int MdlOtLevelMode128(uint32_t depth);
void MdlOtFlushMode128(int bucket);

void MdlOtClearFront();
void MdlOtLinkFront(uint8_t* head, uint8_t* endTag, int level);
void MdlOtAddFront(CModel* model, int level);
int MdlOtLevelFront(uint32_t depth);
void MdlOtFlushFront(int bucket);
