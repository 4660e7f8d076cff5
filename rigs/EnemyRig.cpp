/*
 * Builds an enemy resource package in memory, binds a pooled enemy to it and steps the work lists
 * that move and draw it. The package constructor writes the items into one byte buffer, and Bind
 * later hands the enemy pointers into that buffer and to the motion bank, so a package has to
 * outlive its enemies. EnemyWorld sets up the effect environment, and its Frames runs MovePass and
 * then PostMoveAndDraw. The work rate is file-wide state shared by all worlds, which MovePass
 * writes again before each move.
 */
#include "rigs/EnemyRig.h"

#include <algorithm>

#include "game/core/CLoadCtrl.h"
#include "game/world/CCollisionGame.h"
#include "high/effect/CEffectMgr.h"
#include "high/effect/CGeneratorMgr.h"
#include "high/effect/CParticle.h"
#include "high/effect/CPtclMgr.h"
#include "high/effect/CValueMgr.h"
#include "high/model/MdlFile.h"
#include "high/work/CMtRandom.h"
#include "high/work/CWorkMove.h"
#include "high/work/CWorkRate.h"
#include "high/work/CWorkTrans.h"
#include "gs/GsDevice.h"
#include "low/GraphCVram.h"
#include "low/GraphPacket.h"
#include "formats/PackageWriter.h"
#include "formats/TexturePackageWriter.h"
#include "formats/DemoPackageWriter.h"
#include "rigs/DrawRig.h"
#include "formats/ModelWriter.h"
#include "formats/SoundWriter.h"
#include "rigs/TestParticles.h"

namespace rigs {

using namespace formats;

namespace {

// The data number that the value record's entry refers to; Effects() leaves works with this number
// out of its list.
constexpr int16_t kValueChild = 899;
float gRate = 1.0f;

MdlSpec Skeleton(int joints, int parts) { return ChainSkeleton(joints, parts); }

}  // namespace

EnemyPackage::EnemyPackage(const EnemyPackageSpec& spec) : spec_(spec) {
  // Defaults go into copies, so Spec() still returns what the caller gave. The table's mode is not
  // touched, so Bind can read it from there.
  std::vector<std::vector<uint8_t>> motions = spec.motions;
  if (motions.empty()) motions.push_back(EnemyMotion(spec.joints, 10.0f));
  CharTableSpec table = spec.table;
  if (table.groups.empty()) {
    table.groups = {{CharProgram().Motion(0, 0).End(CHARTBL_FRAME_OWN, 0)}};
    table.motionSets = {{BothLayers(0)}};
  }
  const MdlBytes model = WriteModel(Skeleton(spec.joints, spec.parts));
  // One slot per ENEMY_ITEM number; a slot left unset is an absent item.
  std::vector<std::optional<PackageBytes>> items(7);
  items[ENEMY_ITEM_MODEL] = model.bytes;
  if (spec.palettes > 0) items[ENEMY_ITEM_TEXTURES] = formats::SolidTexturePackage(spec.palettes, 0x80808080);
  items[ENEMY_ITEM_MOTIONS] = formats::WritePackage(motions);
  items[ENEMY_ITEM_TABLE] = WriteCharTable(table);
  // Taken from the unrelocated bytes, so each of the two copies is relocated on its own below.
  if (spec.ghost) items[ENEMY_ITEM_GHOST] = model.bytes;
  if (!spec.collisionList.empty()) items[ENEMY_ITEM_COLLISION] = spec.collisionList;
  if (!spec.shapes.empty()) items[ENEMY_ITEM_SHAPES] = spec.shapes;
  bytes_ = WriteDataPackage(items);
  uint32_t size = 0;
  if (uint8_t* body = Item(ENEMY_ITEM_MODEL, &size)) MdlRelocMod(body, size);
  if (uint8_t* ghost = Item(ENEMY_ITEM_GHOST, &size)) MdlRelocMod(ghost, size);
  // The bank points into bytes_, which therefore must not be resized or reallocated from here on.
  if (uint8_t* bank = Item(ENEMY_ITEM_MOTIONS, &size)) bank_ = SMotionBank{bank, size};
}

uint8_t* EnemyPackage::Item(int n, uint32_t* itemSize) {
  return PackageItem(bytes_.data(), size(), static_cast<uint32_t>(n), itemSize);
}

CharProgram TriggerProgram(uint8_t group, uint8_t index, int set, std::initializer_list<uint8_t> five, int16_t frame) {
  CharProgram program;
  program.Motion(group, index).End(frame, 0).Triggers(set, five).End(CHARTBL_FRAME_OWN, 0);
  return program;
}

RigEnemy* RigEnemy::Create(const SEnemyCreateData* record, EnemyPackage* package) {
  return CreateAs<RigEnemy>(record, package);
}

// The cap is the size of jointMatrices. CreateAs and Bind both go through it, so the pooled joint
// count and the matrix loop agree.
int RigEnemy::JointsOf(const EnemyPackage* package) { return std::min(package->Spec().joints, NPD_JOINT_MAX); }

bool RigEnemy::Bind(RigEnemy* enemy, const SEnemyCreateData* record, EnemyPackage* package) {
  const int joints = JointsOf(package);
  enemy->mPackageSize = package->size();
  // Only the odd bytes are written, as the array starts zeroed: i = 2 puts 2 in byte 5 and leaves
  // byte 4 at 0, giving the pair (0, 2).
  for (int i = 0; i < kMotionPairs; ++i) enemy->motionTable[2 * i + 1] = static_cast<uint8_t>(i);
  enemy->SetMotionTables(enemy->motionTable, kMotionPairs, enemy->motionTable, kMotionPairs);
  uint32_t size = 0;
  void* model = package->Item(ENEMY_ITEM_MODEL, &size);
  uint32_t texturesSize = 0;
  const void* textures = package->Item(ENEMY_ITEM_TEXTURES, &texturesSize);
  if (textures != nullptr) enemy->mDrawBody.SetTexFlag(1);
  // On false, CreateAs kills the enemy and returns null.
  if (model == nullptr || !enemy->mDrawBody.SetModel(model, textures, texturesSize)) return false;
  enemy->mDrawBody.AttachMotion(package->Motions(), enemy->mpJointWork);
  enemy->mDeathParam[1] = package->Motions();
  uint32_t tableSize = 0;
  const uint8_t* table = package->Item(ENEMY_ITEM_TABLE, &tableSize);
  // Filled before the loop because both tables are given this array; it is a member so that it
  // lives as long as they do.
  enemy->tableModels[0] = enemy->mDrawBody.GetModel();
  for (int layer = 0; layer < 2; ++layer) {
    enemy->mTable[layer].Init(table, tableSize, layer, package->Spec().table.mode, package->Motions(), 1,
                              &enemy->mDrawBody, enemy->tableModels, 1, &enemy->mSpeed, &enemy->mCollision);
  }
  SEnemyDamageParam& param = enemy->mDamageParam;
  std::fill(std::begin(param.damage.rates.classRate), std::end(param.damage.rates.classRate), 100.0f);
  std::fill(std::begin(param.damage.rates.typeRate), std::end(param.damage.rates.typeRate), 100.0f);
  // Copied after the fills, so guarded hits get the same 100s.
  param.damage.guardRates = param.damage.rates;
  param.calc = SDamageCalcParam{100.0f, 1000.0f, 1000.0f};
  enemy->mDamage.Init(&param.damage, &enemy->mDamageResult, &enemy->mDamageCalc, enemy, 0);
  enemy->SetUpHitMark(&enemy->hitState, enemy->markEffects, enemy->markRates);
  enemy->mDamageCalc.Init(&param.calc, &enemy->mDamageResult, enemy, 1);
  enemy->mpDamage = &enemy->mDamage;
  enemy->mpCom = &enemy->com;

  // These are pointers to the joints' world matrices, not copies, and they must be in place before
  // SetCollision receives the array.
  for (int i = 0; i < joints; ++i) enemy->jointMatrices[i] = enemy->mpJointWork[i]->mpWorld;
  uint32_t listSize = 0;
  uint32_t shapesSize = 0;
  const uint8_t* list = package->Item(ENEMY_ITEM_COLLISION, &listSize);
  const uint8_t* shapes = package->Item(ENEMY_ITEM_SHAPES, &shapesSize);
  // Collision is optional: if either item is absent or Init fails, the enemy is still created,
  // just with no entry switched on.
  if (list != nullptr && shapes != nullptr &&
      enemy->mCollision.Init(list, listSize, shapes, shapesSize, 2, nullptr, 0, enemy, &enemy->mDamage)) {
    // With 4-byte entries a 12-byte list switches on entries 0 to 2; leftover bytes are ignored by
    // the division.
    for (uint32_t n = 0; n < listSize / COLLISION_ENTRY_BYTES; ++n) {
      enemy->mCollision.SetCollision(static_cast<int>(n), -1, enemy->jointMatrices, joints);
    }
  }
  enemy->mPos = record != nullptr ? record->Pos : FVECTOR{0.0f, 0.0f, 0.0f, 1.0f};
  // Bit 4 matches the rate slot that EnemyWorld::SetRate writes.
  enemy->mRateMask |= 1u << 4;
  return true;
}

EnemyWorld::EnemyWorld() : env(std::make_unique<EffectEnv>()) {
  value_ = WriteValue({ValueEntry{1, static_cast<uint16_t>(kValueChild)}});
  gEffectMgr.Register(effect_.bytes.data(), 532, kValueChild);
  gMtRandom.SetSeed(1);
  SetRate(1.0f);
}

// Works end while their data still exists. The rate goes back to 1 because it is global and would
// reach the next world. env is reset by hand since, as the first member, it would otherwise be
// destroyed after the data buffers.
EnemyWorld::~EnemyWorld() {
  EffectEnv::EndAllWorks();
  CParticle::SetCreator(0, nullptr);
  SetRate(1.0f);
  env.reset();
}

void EnemyWorld::RegisterEffects(std::initializer_list<std::pair<int, int>> numbers) {
  for (const auto& [kind, no] : numbers) {
    const auto n = static_cast<int16_t>(no);
    switch (kind) {
      case EFFECT_KIND_PARTICLE: {
        InstallTestParticles(0);
        // Each registration gets its own file. When the outer vector grows, the inner vectors are
        // moved and keep their buffers, so pointers registered earlier stay valid.
        particles_.push_back(WriteTestParticle(TestParticleSpec{}));
        std::vector<uint8_t>& file = particles_.back();
        gPtclMgr.Entry(file.data(), static_cast<uint32_t>(file.size()), n);
        break;
      }
      case EFFECT_KIND_EFFECT: gEffectMgr.Register(effect_.bytes.data(), 532, n); break;
      case EFFECT_KIND_GENERATOR:
        gGeneratorMgr.Register(generator_.data(), static_cast<uint32_t>(generator_.size()), n);
        break;
      case EFFECT_KIND_VALUE: gValueMgr.Register(value_.data(), static_cast<uint32_t>(value_.size()), n); break;
      default: break;
    }
  }
}

std::vector<MadeEffect> EnemyWorld::Effects() {
  std::vector<MadeEffect> out;
  for (int list = 0; list < 64; ++list) {
    for (CWork* w = gWorkMove.GetHead(list); w != nullptr; w = w->GetNext()) {
      auto* e = dynamic_cast<CEffectBase*>(w);
      // Passes over works that are not effects, effects already gone and the value record's
      // children.
      if (e == nullptr || e->IsGone() || e->mDataNo == kValueChild) continue;
      out.push_back({e->mKind, e->mDataNo, e->mpParentMatrix, e->mLinkMode, e->mpStartParentMatrix,
                     e->mStartLinkMode, e});
    }
  }
  return out;
}

void EnemyWorld::Frames(int count) {
  for (int i = 0; i < count; ++i) {
    MovePass();
    PostMoveAndDraw();
  }
}

void EnemyWorld::MovePass() {
  // No device presents here: end the last frame as the device would, so that the layers' draw
  // lists and the frame memory start empty and do not grow frame after frame.
  Gs_NotifyDevice(GS_EVENT_FRAME_END, nullptr);
  // Restores slot 4 each frame, whatever the last frame's works did to it.
  SetRate(gRate);
  GraphResetOtLists();
  gVram.ResetTransferSlots();
  CView::SetCurrent(&view.view);
  gWorkMove.Move();
}

void EnemyWorld::PostMoveAndDraw() {
  gWorkMove.PostMove();
  // Set again so that the draw uses the rig's camera even if a work changed the current view.
  CView::SetCurrent(&view.view);
  CWorkTrans::DrawPass();
  CView::SetCurrent(&view.view);
}

void EnemyWorld::RoomFrame(CCollisionGame& collision) {
  // What works enter while moving falls between BeginFrame and EndFrame, so the post-move pass
  // already sees the resolved collisions.
  collision.BeginFrame();
  MovePass();
  collision.EndFrame();
  PostMoveAndDraw();
}

void EnemyWorld::SetRate(float rate) {
  gRate = rate;
  gWorkRate.mRate[4] = rate;
  // The pending entry gets the same value, so applying it later does not undo the rate.
  gWorkRate.mPending[4] = CWorkRate::Pending{rate, 1};
}

void EnemyWorld::Seed(uint32_t seed) { gMtRandom.SetSeed(seed); }

int EnemyWorld::EnemyWorks() { return EffectEnv::Count(ENEMY_WORK_LIST); }

SEnemyCreateData EnemyRecord(int id, float x, float y, float z, uint16_t dropCode) {
  SEnemyCreateData record{};
  // The id is narrowed to 8 signed bits, so it should stay within -128 to 127.
  record.EnemyID = static_cast<int8_t>(id);
  record.Pos = FVECTOR{x, y, z, 1.0f};
  record.DropCode = dropCode;
  return record;
}

}  // namespace rigs
