#pragma once
// A player character for tests: the character operations of CPlayer report their names as steps
// (KernelStep, see StepRecorder) and do what the test asks through the hooks; SetStatus copies the
// record into the player. FakePlayerClassScope installs it as the character class of a type for
// CPlayer::Create.
#include <functional>

#include "game/player/CPlayer.h"
#include "game/player/SPlayerClass.h"
#include "low/KernelStep.h"

namespace rigs {

class FakePlayer : public CPlayer {
 public:
  explicit FakePlayer(int type = 0) : CPlayer(type) {}

  void SetStatus(const SPlayerStatus* status) override {
    KernelStep("SetStatus");
    ReadStatus(*status);
  }
  void CopyStatusTo(SPlayerStatus* status) override { WriteStatus(status); }
  void Init() override {
    KernelStep("Init");
    if (onInit) onInit(*this);
  }
  void UpdateAttachments() override { KernelStep("UpdateAttachments"); }
  void OnInput(int) override { KernelStep("OnInput"); }
  void MoveCharacter() override { KernelStep("MoveCharacter"); }
  void PostMoveForm() override { KernelStep("PostMoveForm"); }
  void DrawForm() override { KernelStep("DrawForm"); }
  void OnNotify(const SAttackStatus*, IActor*) override { KernelStep("OnNotify"); }
  void UpdateClothSetting() override {}
  void AttackDispatch(int layer) override { KernelStepArg("AttackDispatch", layer); }
  void Action18() override { KernelStep("Action18"); }
  // The automatic combos of the characters that have them.
  bool AutoCombo(const SAttackData* row) override {
    return GetCharType() == 0 ? AutoComboType0(row) : GetCharType() == 3 ? AutoComboType3(row) : false;
  }
  void OnExit() override { ReleaseDrawData(); }

  // The character's own bone tables.
  CBone* mOwnBones[2][160] = {};
  // What Init does (binding data, as a character's set-up does).
  std::function<void(FakePlayer&)> onInit;
};

// FakePlayer as the class of a character type, with its own two bone tables of the given sizes,
// while in scope; the type's class before it is put back afterwards.
class FakePlayerClassScope {
 public:
  explicit FakePlayerClassScope(int type = 0, int bones0 = 72, int bones1 = 39);
  ~FakePlayerClassScope();
  FakePlayerClassScope(const FakePlayerClassScope&) = delete;
  FakePlayerClassScope& operator=(const FakePlayerClassScope&) = delete;

 private:
  int type_;
  const SPlayerClass* before_;
  SPlayerClass class_;
};

}  // namespace rigs
