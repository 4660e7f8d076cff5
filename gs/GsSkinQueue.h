#pragma once
// Skinning beside the frame. A model's draw hands the vertices it would skin and write itself to
// workers on the processor's other cores, in packets of about a thousand vertices, and the frame
// goes on at once. What a job writes is the same to the bit as skinning in place: each job owns
// its span of the vertex store and reads only its model's skinning matrices and file streams.
//
// Gs_FinishSkinning waits until every queued job has written its vertices. It is called by every
// reader of the vertex stores (the upload, the frame's end, the vertex lookup), by the model whose
// skinning matrices are about to be rewritten while jobs of it are queued, and, through the
// kernel's fence, by every allocator before it gives memory back.
#include <cstdint>

#include "low/Vu0.h"

// The streams of a material's vertices that skinning reads.
struct GsSkinStreams {
  const FMATRIX* skin;
  const uint8_t* positions;
  const uint8_t* normals;  // may be null: zero normals
  const uint8_t* joints;
  const uint8_t* flags;
};

// One material's vertices first.. first + count - 1, skinned and written lit, side by side.
struct GsSkinJob {
  GsSkinStreams streams;
  const uint8_t* uvs;      // may be null: zero coordinates
  int32_t u, v;            // the coordinates' offsets, in 1/4096 of the texture
  uint8_t* out;
  uint32_t first, count;
  uint32_t diffuse, specular;
};

// Skins and writes one job's vertices.
using GsSkinJobRun = void (*)(const GsSkinJob& job);

// Whether skinning is queued to workers (else it is done in place by the draw).
bool Gs_IsSkinningQueued();
// Queues a job. A job that goes on where the last one queued stops (the same material, its next
// vertices right after in the store) widens it instead.
void Gs_QueueSkinning(const GsSkinJob& job, GsSkinJobRun run);
// Hands the packet still open to the workers, for a frame that has no more skinning to queue for
// a while: the workers end it beside the frame instead of the frame's end skinning it.
void Gs_SendSkinning();
// Every queued job has written its vertices when this returns.
void Gs_FinishSkinning();
// The queue's round: it changes at every finish that had jobs to wait for. A model drawn in the
// current round may have jobs still reading its skinning matrices.
uint32_t Gs_GetSkinningRound();
// Workers of the skinning: 0 skins in place on the frame's thread. Until set, the count
// GRM3SE_SKIN_WORKERS gives (0 to 8), else the machine's hardware threads but the frame's own, at
// most three.
void Gs_SetSkinningWorkers(int workers);
int Gs_GetSkinningWorkers();
