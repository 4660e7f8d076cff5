#pragma once
// A room for the stage sets: the game heaps, a published mediator with its collision frame, its
// event object (room 100 begun, so unique numbers are handed out), a player and a stage; stage
// packages written from a set text and set models; frames of the sets' lists. Every work of the
// sets' lists is ended when the rig goes.
#include <gtest/gtest.h>

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "game/stage/CStageSet.h"
#include "game/item/CItem.h"
#include "game/world/CStage.h"
#include "high/model/MdlFile.h"
#include "high/work/CWorkMove.h"
#include "rigs/FakeRoom.h"
#include "formats/DemoPackageWriter.h"
#include "rigs/GameHeaps.h"
#include "rigs/ModelFixture.h"
#include "formats/ModelWriter.h"
#include "formats/MotionWriter.h"
#include "rigs/SoundCapture.h"

namespace rigs {

// A model of n joints (each the child of the one before), one part with the file flags given.
inline std::vector<uint8_t> SetModel(int joints = 1, const std::string& tag = "MOD ", uint32_t partFlags = 0) {
  formats::MdlSpec spec;
  spec.tag = tag;
  spec.parts[0].flags = partFlags;
  spec.joints.assign(static_cast<size_t>(joints), formats::MdlJointSpec{});
  if (tag == "SCM ") spec.joints.assign(1, formats::MdlJointSpec{});
  return formats::WriteModel(spec).bytes;
}

// A motion bank, one motion of each length in frames (nothing moves), with the bone flags of
// that many bones.
inline std::vector<uint8_t> SetMotions(const std::vector<float>& lengths, int bones = 0) {
  std::vector<std::optional<formats::PackageBytes>> motions;
  for (float frames : lengths) {
    formats::MotionSpec spec;
    spec.boneFlags.assign(static_cast<size_t>(bones), 0);
    spec.end = frames;
    spec.loopEnd = frames;
    motions.emplace_back(formats::WriteMotion(spec));
  }
  return formats::WriteDataPackage(motions);
}

// Model number n of a set-model package: its model file and, when given, its motion bank.
struct SetModelEntry {
  int number;
  std::vector<uint8_t> model;
  std::vector<uint8_t> motions;
  // Further items of the model: (k, bytes) for item 10 number + k.
  std::vector<std::pair<int, std::vector<uint8_t>>> items = {};
};

inline std::vector<uint8_t> SetModelPackage(const std::vector<SetModelEntry>& entries) {
  std::vector<std::optional<formats::PackageBytes>> items;
  for (const SetModelEntry& e : entries) {
    const size_t first = static_cast<size_t>(e.number) * SS_MODEL_ITEMS;
    if (items.size() < first + SS_MODEL_ITEMS) items.resize(first + SS_MODEL_ITEMS);
    items[first] = e.model;
    if (!e.motions.empty()) items[first + 1] = e.motions;
    for (const auto& [k, bytes] : e.items) items[first + static_cast<size_t>(k)] = bytes;
  }
  return formats::WriteDataPackage(items);
}

// A stage package: item 1 the textures, item 4 the set text, item 5 the set models.
inline std::vector<uint8_t> SetStagePackage(const std::string& text, const std::vector<uint8_t>& models) {
  return formats::WriteDataPackage({formats::PackageBytes(16, 0), formats::SolidTexturePackage(1, 0x80808080u), std::nullopt, std::nullopt,
                           formats::TextBytes(text), models.empty() ? std::optional<formats::PackageBytes>{} : models});
}

// A set of list 3 that writes down the colour operations it is given and offers a matrix (joint
// -1) that the test moves.
class RecordingSet : public CWork, public CStageSet {
 public:
  explicit RecordingSet(int number, int type = SSTYPE_STAY) {
    mNo = number;
    mType = type;
    Vu0UnitMatrix(&matrix);
    CWork::LinkCreated(this, STAGE_SET_WORK_LIST);
    Register();
  }
  ~RecordingSet() override {
    if (GetListIndex() != -1) gWorkMove.Unlink(this);
  }
  void Move() override {}
  void OnExit() override {}
  void Draw() override {}
  void OnKillRequest() override {}
  const FMATRIX* GetMatrix(int joint) override { return joint == -1 ? &matrix : nullptr; }
  void SetColor(int colour) override { colours.push_back({-1, static_cast<uint32_t>(colour)}); }
  void SetPartColor(int part, int colour) override { colours.push_back({part, static_cast<uint32_t>(colour)}); }
  void Start(int value) override { calls.push_back({1, value}); }
  void Stop(int value) override { calls.push_back({2, value}); }

  FMATRIX matrix;
  std::vector<std::pair<int, uint32_t>> colours;  // (part or -1, colour)
  std::vector<std::pair<int, int>> calls;         // (1 Start / 2 Stop, value)
};

// The entries of the room sounds (bank 8) played since the last call; the capture is emptied.
inline std::vector<int> TakeRoomSounds(SoundCapture* sounds) {
  std::vector<int> out;
  for (const PlayedSound& p : sounds->played) {
    if (p.bank == 8) out.push_back(p.entry);
  }
  sounds->played.clear();
  return out;
}

class StageSetRig {
 public:
  // With freshMemory false the heaps are laid out above what the game memory holds already (the
  // sound engine's buffers of a SoundCapture made before the rig).
  explicit StageSetRig(int roomNo = 100, bool freshMemory = true) {
    EXPECT_TRUE(freshMemory ? StartGameHeaps() : EnsureGameHeaps());
    room = std::make_unique<Room>();
    room->event.BeginRoom(roomNo);
  }
  ~StageSetRig() {
    EndWorks();
    room.reset();
  }
  // The room entered afresh: the works of the sets, shells and items end, its numbers restart.
  void Reset(int roomNo = 100) {
    EndWorks();
    room->event.BeginRoom(roomNo);
  }
  // Another room of the area (a breakable broken in one room stays broken there).
  void NextRoom() { Reset(++lastRoom); }
  static void EndWorks() {
    for (int list : {STAGE_SET_WORK_LIST, ITEM_WORK_LIST, 9}) {
      gWorkMove.KillList(list);
      gWorkMove.MoveList(list);
      gWorkMove.MoveList(list);
    }
  }
  StageSetRig(const StageSetRig&) = delete;
  StageSetRig& operator=(const StageSetRig&) = delete;

  // Reads the text with these set models; the package stays with the rig.
  bool Read(const std::string& text, const std::vector<uint8_t>& models = {}, int phase = 0) {
    packages.push_back(SetStagePackage(text, models));
    std::vector<uint8_t>& p = packages.back();
    return record.Read(p.data(), static_cast<uint32_t>(p.size()), phase);
  }
  // The sets of list 3 in list order.
  static std::vector<CStageSet*> Sets() {
    std::vector<CStageSet*> out;
    for (CWork* w = gWorkMove.GetHead(STAGE_SET_WORK_LIST); w != nullptr; w = w->GetNext()) {
      if (CStageSet* set = StageSetOf(w)) out.push_back(set);
    }
    return out;
  }
  // The first set of the room of class T, or null.
  template <class T>
  static T* First() {
    for (CStageSet* set : Sets()) {
      if (auto* t = dynamic_cast<T*>(set)) return t;
    }
    return nullptr;
  }
  static std::vector<std::pair<int, int>> NumbersAndTypes() {
    std::vector<std::pair<int, int>> out;
    for (CStageSet* set : Sets()) out.emplace_back(set->mNo, set->mType);
    return out;
  }
  // One frame of the sets and the shells inside a collision frame.
  void Frame() {
    room->collisionGame.BeginFrame();
    gWorkMove.MoveList(STAGE_SET_WORK_LIST);
    gWorkMove.MoveList(9);
    room->collisionGame.EndFrame();
    gWorkMove.PostMoveList(STAGE_SET_WORK_LIST);
  }
  void Frames(int n) {
    for (int i = 0; i < n; ++i) Frame();
  }
  // One frame of the sets in which the player casts a wall probe of `mask` (a collision group mask
  // of the scenery queries) 2000 along +x from the point: whether it met a volume.
  bool WallProbeHits(const FVECTOR& from, uint32_t mask) {
    room->collisionGame.BeginFrame();
    gWorkMove.MoveList(STAGE_SET_WORK_LIST);
    float cosine = 0.0f;
    SCollisionPoly hit{};
    const bool met = room->player->CastWallRay(&from, 2000.0f, 0x4000, &cosine, &hit, mask);
    room->collisionGame.EndFrame();
    gWorkMove.PostMoveList(STAGE_SET_WORK_LIST);
    return met;
  }

  std::unique_ptr<Room> room;
  int lastRoom = 100;
  CStageSetSetup record;
  std::vector<std::vector<uint8_t>> packages;
};

}  // namespace rigs
