/*
 * Keeps pictures by number and hands out a texture entry for each, by one of two paths. Resident
 * pictures are loaded in Register and stay until FreeResident. On-demand pictures are only noted
 * there; GetTexture sets them up on first use, packing them one after another into the shared
 * transfer area. Reset must run before the first GetTexture of a scene, since it sets the transfer
 * position and makes the temporary entries available again.
 */
#include "high/effect/CTextureMgr.h"

#include "gs/GsTexture.h"
#include "low/GraphEnv.h"
#include "low/GraphTim2.h"
#include "low/KernelAssert.h"

CVramTexBuf gEffectTexBuf;
constinit CTextureMgr gEffectTextureMgr{gEffectTexBuf.bank()};
constinit CTextureMgr gStageTextureMgr{};

namespace {

constexpr const char* kSource = "high/CTextureMgr";

// The shared transfer area: the blocks the texture manager reserves at the top of the texture area.
int32_t TransferStart() { return gVram.areaEnd(); }
int32_t TransferEnd() { return gVram.areaEnd() + gVram.reserved(); }

}  // namespace

// Releases no video memory. FreeResident walks the entries up to mCount, so it has to run before
// this or the resident textures can no longer be reached.
void CTextureMgr::Clear() {
  mCount = 0;
  for (Entry& entry : mEntries) entry = Entry{-1, 0, 0, nullptr, 0, nullptr};
}

void CTextureMgr::FreeResident() {
  for (int i = 0; i < mCount; ++i) {
    Entry& entry = mEntries[i];
    // An on-demand texture points into mTemporary and is not one to hand to gVram.Free. The null
    // test lets this run twice without freeing a texture again.
    if (entry.onDemand == 1 || entry.texture == nullptr) continue;
    gVram.Free(entry.texture);
    entry.texture = nullptr;
    entry.transferred = 0;
  }
}

void CTextureMgr::Reset() {
  mTemporaryUsed = 0;
  mTransferPosition = TransferStart();
  for (int i = 0; i < mCount; ++i) {
    // The old texture pointer stays in the entry, but GetTexture does not use it while transferred
    // is 0.
    if (mEntries[i].onDemand == 1) mEntries[i].transferred = 0;
  }
}

const CTextureMgr::Entry* CTextureMgr::FindEntry(int16_t no) const {
  for (int i = 0; i < mCount; ++i) {
    if (mEntries[i].no == no) return &mEntries[i];
  }
  return nullptr;
}

CTextureMgr::Entry* CTextureMgr::FindEntry(int16_t no) {
  return const_cast<Entry*>(static_cast<const CTextureMgr*>(this)->FindEntry(no));
}

bool CTextureMgr::Register(uint8_t* picture, uint32_t size, int16_t no, uint8_t onDemand, uint8_t useOwnClut) {
  if (FindEntry(no) != nullptr) return true;
  if (!KernelAssert(mCount < TEXTURE_MGR_SIZE, "false", kSource, 275)) return false;
  SVramTex* texture = nullptr;
  uint8_t transferred = 0;
  // An on-demand picture is not looked at here; a null or unusable one first shows up as a failure
  // in GetTexture.
  if (onDemand != 1) {
    if (picture == nullptr) return false;
    texture = useOwnClut == 1 ? Tim2LoadTextureEx(picture, size, mpClutBank, -1) : Tim2LoadTexture(picture, size);
    if (texture == nullptr) return false;
    transferred = 1;
  }
  mEntries[mCount] = Entry{no, onDemand, transferred, picture, size, texture};
  ++mCount;
  return true;
}

const uint8_t* CTextureMgr::GetData(int16_t no) const {
  const Entry* entry = FindEntry(no);
  return entry != nullptr ? entry->picture : nullptr;
}

bool CTextureMgr::GetPictureInfo(int16_t no, STim2Info* out) const {
  const Entry* entry = FindEntry(no);
  if (entry == nullptr || entry->picture == nullptr) return false;
  return Tim2GetInfo(entry->picture, entry->size, out) != 0;
}

int CTextureMgr::GetTexture(SVramTex** out, int16_t no) {
  Entry* entry = FindEntry(no);
  if (entry == nullptr) {
    KernelAssert(false, "false", kSource, 381);
    return EFFECT_TEXTURE_FAILED;
  }
  if (entry->onDemand != 1) {
    *out = entry->texture;
    return EFFECT_TEXTURE_RESIDENT;
  }
  // Later uses in the scene share the temporary entry, so the limit of eight counts different
  // pictures, not uses.
  if (entry->transferred != 0) {
    *out = entry->texture;
    return EFFECT_TEXTURE_IN_SCENE;
  }
  if (!KernelAssert(mTemporaryUsed < TEXTURE_MGR_TEMPORARY, "false", kSource, 396)) return EFFECT_TEXTURE_FAILED;
  SVramTex* temporary = &mTemporary[mTemporaryUsed];
  if (!KernelAssert(entry->picture != nullptr &&
                        Tim2SetupEntry(entry->picture, entry->size, temporary, mTransferPosition) != 0,
                    "false", kSource, 404)) {
    return EFFECT_TEXTURE_FAILED;
  }
  // The size is rounded to whole pages: 4 picture pages and 1 CLUT page move the position on by 5
  // * GRAPH_PAGE_BLOCKS.
  const int32_t end =
      mTransferPosition + (CVram::PicturePages(temporary) + CVram::ClutPages(temporary)) * GRAPH_PAGE_BLOCKS;
  // A picture that ends exactly at the end of the area still fits.
  if (!KernelAssert(end <= TransferEnd(), "false", kSource, 412)) return EFFECT_TEXTURE_FAILED;
  // State changes only after the last check, so a failed call uses up neither a temporary entry
  // nor room in the area, and the next picture tries the same place.
  ++mTemporaryUsed;
  entry->transferred = 1;
  entry->texture = temporary;
  mTransferPosition = end;
  // The picture reaches the screen through the Gs_ texture kept under the entry; an entry used
  // again for another picture gets a texture of that picture's size.
  const auto key = reinterpret_cast<GsTextureKey>(temporary);
  if (Gs_FindTexture(key) != nullptr) Gs_UnloadTexture(key);
  Gs_LoadTextureFromSVRAM(temporary);
  *out = temporary;
  return EFFECT_TEXTURE_TRANSFERRED;
}
