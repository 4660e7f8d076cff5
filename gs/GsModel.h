#pragma once
// Model geometry submission: model instances turned into draw commands and vertices of the draw
// layers. MOD and EFM models are skinned on the CPU into world space when their ordering bucket
// hands them over; SCM (stage) models are queued and drawn at the scene begin with one world
// matrix per part and point lights; break-apart pieces are drawn as screen triangles and shadow
// meshes flattened onto the shadow plane in the shadow pass.
#include <cstdint>

#include "host/GraphicsDevice.h"

class CModel;
class CShadowModel;

// Draw kinds 0-15 name draw layers; 10 and 14 draw in screen space; 15 and above draw nothing.
void Gs_SetModelDrawKind(int kind);
int Gs_GetModelLayer();
bool Gs_IsModelScreenSpace();

void Gs_DrawModel(CModel* model, int kind, uint32_t sortKey);
// SCM models wait in the frame's queue for the scene begin, which draws them in order.
void Gs_QueueStaticModel(CModel* model, int kind, uint32_t sortKey);
void Gs_DrawStaticModel(CModel* model, int kind, uint32_t sortKey);
void Gs_DrawShadowModel(CShadowModel* shadow);

// The game frame's per-frame settings.
void Gs_SetColorScale(float scale);
void Gs_SetShadowHeight(float height);
void Gs_SetShadowColor(uint32_t color);

// Skinning takes the processor's widest registers it has a path for; off keeps it to the four-lane
// path every processor has (tests hold both to the same results).
void Gs_SetWideSkinningForTest(bool on);

// Vertices skinned since the start (a model outside the view skins none).
uint64_t Gs_GetSkinnedVertexCount();

// Device listener: drains the static-model queue at the scene begin, drops it at the frame end.
void Gs_StaticModelListener(int event, host::GfxDevice* device);
