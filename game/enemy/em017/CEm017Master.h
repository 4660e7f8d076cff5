#pragma once
// The invisible controller of the group enemies (enemy id 56): every frame it counts the running
// members, grants the longest waiters leave to act (as many at once as the difficulty allows),
// grants special moves after a member was hurt, swaps an id-38 member with a hurt id-40 member,
// alerts the id-39 members and, once the last id-40 member is gone, dismisses the others one by
// one. It also keeps the view area between camera and player that members fade in. It removes
// itself in the first frame that counts no member.
#include <cstdint>

#include "game/enemy/CNonPlayer.h"

class CEm017;

constexpr int EM017_MASTER_MEMBERS = 32;
constexpr int EM017_MASTER_READY = 4;
constexpr uint32_t EM017_MASTER_SEEN_40 = 0x80000000u;

class CEm017Master : public CNonPlayer {
 public:
  CEm017Master() = default;
  ~CEm017Master() override = default;

  // Pooled in the enemy work list and added to the room's enemy list; null when memory runs out.
  static CEm017Master* Create();

  void Move() override;
  void OnExit() override {}
  void Draw() override {}
  void OnKillRequest() override;

  // A running member's value for the controller (id 35 .. 40), 0 (reported) for another id.
  static int MemberValue(int id);
  // The member behind an enemy of the list: one of class codes 17 to 22, else null.
  static CEm017* AsMember(CNonPlayer* enemy);

  CEm017* mpReady[EM017_MASTER_READY] = {};
  float mReadyTime[EM017_MASTER_READY] = {};
  CEm017* mpMember[EM017_MASTER_MEMBERS] = {};
  CEm017* mpHurt = nullptr;
  uint32_t mSeen = 0;
  uint8_t mCount[6] = {};
  uint8_t mMemberNum = 0;  // members in mpMember (at most 32)
  uint8_t mBusyNum = 0;
  uint8_t mActMax = 4;
  uint8_t mHurtValue = 0;
  uint8_t mSpecialLeft = 2;
  uint8_t mAlert = 0;
  uint8_t mDissolveTimer = 0;
  bool mOverflowReported = false;

 private:
  void SetupFields();
  void Run();
  void CountMembers();
  void PickWaiting();
  void GrantPermits();
  void Swap();
};
