#pragma once
// The segmented boss set up in a room (seven segments, paused on its path so that the segments
// hold still) for the tests of its shells, with the sound engine capturing. Frame() runs the boss,
// its segments and the shell list (CollisionFrame() inside the collision frame, with a target);
// the shells are made by the test.
#include <cstring>

#include "game/core/UtilityFunc.h"
#include "game/enemy/em023/CEm023.h"
#include "game/enemy/em023/CEm023Body.h"
#include "game/enemy/em023/CEm023Shell.h"
#include "high/effect/CEffectBase.h"
#include "high/work/CWorkMove.h"
#include "mw/MSE/MseGrm.h"
#include "rigs/FakeRoom.h"
#include "tests/support/CollisionActor.h"
#include "rigs/Em023Package.h"
#include "rigs/EnemyRig.h"
#include "rigs/FakePlayer.h"
#include "rigs/SoundCapture.h"

namespace test {

// The bank entry an enemy sound number of the boss reaches.
inline int Em023SoundEntry(rigs::SoundCapture& sounds, int number) {
  const FVECTOR at{0.0f, 0.0f, 0.0f, 1.0f};
  sounds.played.clear();
  UtilPlayEnemySe(static_cast<uint32_t>(number), &at, EM023_ENEMY_ID, 0, 0);
  const int entry = sounds.played.empty() ? -2 : sounds.played.back().entry;
  sounds.played.clear();
  return entry;
}

// Segment i of the boss broken as hits break it: one hit point a hit, of a class that takes
// nothing from the head's vitality.
inline void BreakSegment(CEm023* boss, int i) {
  CEm023Body* body = boss->Segment(i);
  SAttackStatus noDamage{};
  noDamage.hitType = 2;
  const FVECTOR at = body->mPos;
  while (body->mHitPoint > 0) body->Damage(&noDamage, nullptr, &at);
}

// A target on the player's side for the shells' attacks: a defence sphere of radius 10, far below
// the room until the test places it.
struct Em023Target : CollisionActor {
  Em023Target() : CollisionActor(0, {{COLLISION_ENTRY_DEFENCE, Sphere(10.0f)}}, ACTOR_KIND_PLAYER) {
    Place(0, 0.0f, -100000.0f, 0.0f);
    Activate(0);
  }
};

// The sound engine before the world: it takes the game memory first.
struct Em023SoundFirst {
  rigs::SoundCapture sounds;
};

struct Em023ShellRig : Em023SoundFirst {
  rigs::EnemyWorld world;
  rigs::Room room;
  rigs::Em023Package package;
  CEm023* boss = nullptr;

  Em023ShellRig() {
    world.RegisterEffects({{3, 445}, {3, 444}, {3, 826}, {3, 827}, {3, 828}, {3, 908}, {3, 926}, {3, 960}, {1, 1477}});
    room.player->mPos = FVECTOR{0.0f, 0.0f, 3000.0f, 1.0f};
    SEnemyCreateData record = rigs::EnemyRecord(EM023_ENEMY_ID);
    const uint16_t laid = 2;
    std::memcpy(reinterpret_cast<uint8_t*>(&record) + 34, &laid, 2);
    boss = CEm023::CreateSized(&record, package.data(), package.Size());
    if (boss == nullptr) return;
    boss->Move();
    for (const TWorkRef<CEm023Body>& segment : boss->mBody) {
      CEm023Body* body = segment.GetLinked();
      if (body != nullptr) body->Move();
    }
    Frame();
  }
  ~Em023ShellRig() { rigs::EffectEnv::EndAllWorks(); }

  // A frame of the boss (paused on its path), its segments and the shells.
  void Frame() {
    if (boss != nullptr && !boss->IsGone()) {
      boss->mPauseTime = 10.0f;
      boss->Move();
      for (const TWorkRef<CEm023Body>& segment : boss->mBody) {
        CEm023Body* body = segment.GetLinked();
        if (body != nullptr && !body->IsGone()) body->Move();
      }
    }
    gWorkMove.MoveList(EM023_SHELL_WORK_LIST);
    gWorkMove.PostMoveList(EM023_SHELL_WORK_LIST);
  }
  void Frames(int count) {
    for (int i = 0; i < count; ++i) Frame();
  }
  void BreakSegment(int i) { test::BreakSegment(boss, i); }
  // The same inside the collision frame, the target's volumes entered first (as the player's are).
  void CollisionFrame(Em023Target& target) {
    room.collisionGame.BeginFrame();
    target.manager.Update(0, 1.0f);
    Frame();
    room.collisionGame.EndFrame();
  }
  // Effects of that (kind, number) alive now.
  static int CountEffects(int kind, int no) {
    int n = 0;
    for (const rigs::MadeEffect& e : rigs::EnemyWorld::Effects()) n += e.kind == kind && e.no == no ? 1 : 0;
    return n;
  }
  // The live effect work of that (kind, number) made last; null when none lives.
  static const CEffectBase* LiveEffect(int kind, int no) {
    const CEffectBase* found = nullptr;
    for (const rigs::MadeEffect& e : rigs::EnemyWorld::Effects()) {
      if (e.kind == kind && e.no == no && !e.work->IsGone()) found = e.work;
    }
    return found;
  }
  int SoundEntry(int number) { return Em023SoundEntry(sounds, number); }
  // The listener stands at `at`, facing +z.
  static void ListenAt(const FVECTOR& at) {
    FMATRIX m;
    Vu0UnitMatrix(&m);
    for (int i = 0; i < 3; ++i) m.m[3][i] = -at[i];
    gMseGrm.SetListenerMatrix(m);
  }
  // The voice request the boss's sound `number` makes when played at `from` (the capture is
  // cleared); a request of volume 0 when it is not heard.
  MseVoiceRequest RequestAt(int number, const FVECTOR& from) {
    sounds.played.clear();
    UtilPlayEnemySe(static_cast<uint32_t>(number), &from, EM023_ENEMY_ID, 0, 0);
    const MseVoiceRequest request = sounds.played.empty() ? MseVoiceRequest{} : sounds.played.back().request;
    sounds.played.clear();
    return request;
  }
  // The request of the last sound of that bank entry captured; volume 0 when none was.
  MseVoiceRequest LastPlayed(int entry) const {
    for (auto p = sounds.played.rbegin(); p != sounds.played.rend(); ++p) {
      if (p->entry == entry) return p->request;
    }
    return MseVoiceRequest{};
  }
  int Played(int entry) const {
    int n = 0;
    for (const rigs::PlayedSound& p : sounds.played) n += p.entry == entry ? 1 : 0;
    return n;
  }
};

}  // namespace test
