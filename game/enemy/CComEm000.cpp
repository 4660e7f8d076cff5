/*
 * Defines the hooks and routines of CComEm000 with neutral results: void bodies do nothing, bool
 * queries answer false and numeric getters return 0. No body here reads or writes a member, so
 * calls on this class may come in any order and leave the object as it was. The think table fills
 * slot 0 alone and the action table fills none, so code that dispatches through them has to expect
 * null entries. CComEm008 calls this Init from its own and adds its own tables and hit handlers.
 */
#include "game/enemy/CComEm000.h"

// Keeps none of its arguments and sets no member. CComEm008::Init calls it first and then zeroes
// its own stagger counter.
void CComEm000::Init(const SEnemyCreateData* createData, const SComParam* param, INonPlayer* nonPlayer, IActor* actor,
            void* jointWork, CCollisionMgr* collision, float* workSpeed) { }
void CComEm000::Think() { }
void CComEm000::MoveBody() { }
void CComEm000::UpdateCollision() { }
void CComEm000::OnPlayerAttack(uint8_t kind, void* data) { }
void CComEm000::OnPlayerNotice(uint8_t kind, const SAttackStatus* status, IActor* source) { }
void CComEm000::OnDeath(const SAttackStatus* status, IActor* attacker) { }
void CComEm000::OnDamageMode2(const SAttackStatus* status, IActor* attacker) { }
void CComEm000::OnStagger(const SAttackStatus* status, IActor* source) { }
// Answers false whatever the kind, as QueryAction does, so a caller gets the same reply at any
// moment of an action.
bool CComEm000::QueryDown(uint8_t kind) { return false; }
void CComEm000::NotifyDown(uint8_t kind) { }
bool CComEm000::QueryAction(uint8_t kind) { return false; }
void CComEm000::OnReaction(const SAttackStatus* status, IActor* source) { }
void CComEm000::BeginPowerUp() { }
void CComEm000::EndPowerUp() { }
void CComEm000::PowerUpEffect() { }
// The argument is a think number, an index into a think table, not an action number; CComEm008
// passes the result of SelectActionRow here. ChangeAction is the call that takes an action number.
void CComEm000::SetAction(int32_t think) { }
// Writes neither displacement nor velocityChange, so a caller that reaches this version has to
// initialise both before it reads them. CComEm008 has its own version, which fills x, y and z of
// each.
void CComEm000::IntegrateVelocity(FVECTOR* velocity, const FVECTOR* accel, FVECTOR* displacement,
                                 FVECTOR* velocityChange) { }
void CComEm000::TryAttack(float permitTime) { }
int32_t CComEm000::GetSoundKind() const { return 0; }
void CComEm000::UpdateAction() { }
// Neither stores the action nor looks it up in kActionTable; CComEm008::ChangeAction does both
// with its own table and does not call this one.
void CComEm000::ChangeAction(int32_t action) { }
void CComEm000::ThinkAppear() { }
void CComEm000::ThinkGuard() { }
void CComEm000::ThinkGuardHit() { }
void CComEm000::ThinkStand() { }
void CComEm000::ThinkChooseWait() { }
void CComEm000::ThinkApproach() { }
void CComEm000::ThinkWatch() { }
void CComEm000::ThinkStandAttack() { }
void CComEm000::ThinkStandNoAttack() { }
void CComEm000::ThinkTimedTurn() { }
void CComEm000::ThinkLeapSwell() { }
void CComEm000::StartHitFront() { }
void CComEm000::UpdateHitFront() { }
void CComEm000::StartHitBack() { }
void CComEm000::UpdateTurnRecover() { }
void CComEm000::StartBlowBack() { }
void CComEm000::UpdateBlowBack() { }
void CComEm000::StartBlowForward() { }
void CComEm000::UpdateBlowForward() { }
void CComEm000::StartKnockDown() { }
void CComEm000::UpdateKnockDown() { }
void CComEm000::StartSlam() { }
void CComEm000::UpdateSlam() { }
void CComEm000::StartHitVariant() { }
void CComEm000::UpdateEndNormal() { }
void CComEm000::StartThrowUp() { }
void CComEm000::UpdateThrowUp() { }
void CComEm000::StartAirHang() { }
void CComEm000::UpdateAirHang() { }
void CComEm000::StartKnockDownFront() { }
void CComEm000::UpdateGetUp() { }
void CComEm000::StartKnockDownBack() { }
void CComEm000::UpdateDownBack() { }
void CComEm000::StartDownVariant() { }
void CComEm000::UpdateDownVariant() { }
void CComEm000::StartAirStun() { }
void CComEm000::UpdateAirStun() { }
void CComEm000::StartAppear() { }
void CComEm000::UpdateAppear() { }
void CComEm000::StartStand() { }
void CComEm000::StartApproach() { }
void CComEm000::UpdateApproach() { }
void CComEm000::StartMotionA47() { }
void CComEm000::UpdateAttackTurn4() { }
void CComEm000::StartMotionA48() { }
void CComEm000::UpdateAttackTurn2() { }
void CComEm000::StartMotionA49() { }
void CComEm000::UpdateAttackTurn9() { }
void CComEm000::StartMotionA75() { }
void CComEm000::UpdateAttack19() { }
void CComEm000::StartMotionA70Attack() { }
void CComEm000::UpdateLeapAttack() { }
void CComEm000::StartTurnMotionA55() { }
void CComEm000::UpdateLeap() { }
void CComEm000::StartMotionA8() { }
void CComEm000::UpdateAttackTurn15() { }
void CComEm000::StartMotionA9() { }
void CComEm000::StartMotionA10() { }
void CComEm000::UpdateAttack24() { }
void CComEm000::StartMotionA75Hit() { }
void CComEm000::UpdateAttack25() { }
void CComEm000::StartGroundDeath() { }
void CComEm000::UpdateHoldPose() { }
void CComEm000::StartGuard() { }
void CComEm000::UpdateGuard() { }
void CComEm000::StartGuardHit() { }
void CComEm000::UpdateGuardHit() { }
void CComEm000::StartGuardEnd() { }
void CComEm000::UpdateGuardEnd() { }
void CComEm000::StartMotionA14() { }
void CComEm000::StartSwell() { }
void CComEm000::UpdateSwellStaged() { }
void CComEm000::StartMotionA53() { }
void CComEm000::StartBurst() { }
void CComEm000::UpdateBurst() { }
void CComEm000::StartAirDeath() { }
void CComEm000::UpdateAirDeath() { }
void CComEm000::StartMotionA38A39() { }
void CComEm000::UpdateMotionEnd() { }
void CComEm000::StartPowerUpMotion() { }
void CComEm000::UpdateSlowTurn() { }
void CComEm000::StartHop() { }
void CComEm000::UpdateHop() { }
void CComEm000::StartMotionA46Step() { }
void CComEm000::UpdateTeleport300() { }
void CComEm000::StartTurnToPlayer() { }
void CComEm000::UpdateTurnToPlayer() { }
void CComEm000::StartMotionA46() { }
void CComEm000::StartMotionA68Step() { }
void CComEm000::UpdateTeleport900() { }
void CComEm000::UpdateTeleport600() { }
void CComEm000::StartLieFaceUp() { }
void CComEm000::UpdateWaitMotionB21() { }
void CComEm000::StartLieFaceDown() { }
void CComEm000::UpdateWaitMotionB20() { }
void CComEm000::StartMotionA64Down() { }
void CComEm000::StartMotionA65Down() { }
void CComEm000::StartHeldFront() { }
void CComEm000::UpdateHeld() { }
void CComEm000::StartHeldBack() { }
void CComEm000::UpdateHeldBack() { }
void CComEm000::StartStaggerLeap() { }
void CComEm000::UpdateStaggerLeap() { }
void CComEm000::StartSpawnTurn() { }
void CComEm000::UpdateSpawnTurn() { }
void CComEm000::StartTeleportLate() { }
void CComEm000::UpdateTeleportLate() { }
void CComEm000::StartMotionA68() { }
void CComEm000::StartMotionA69() { }
void CComEm000::StartMotionA70() { }
void CComEm000::StartMotionA71() { }
void CComEm000::StartMotionA66() { }
void CComEm000::UpdateTeleportReentry() { }
void CComEm000::StartMotionA85() { }
void CComEm000::StartMotionA86() { }
void CComEm000::StartCharge() { }
void CComEm000::UpdateCharge() { }
void CComEm000::StartBurstWait() { }
void CComEm000::UpdateBurstWait() { }
void CComEm000::StartDeathStand() { }
void CComEm000::UpdateDeathStand() { }
void CComEm000::StartDeathFall() { }
void CComEm000::UpdateDeathFall() { }
void CComEm000::StartDeathLaunch() { }
void CComEm000::UpdateDeathLaunch() { }
void CComEm000::StartDissolve() { }
void CComEm000::UpdateDissolve() { }
void CComEm000::StartDropIn() { }
void CComEm000::UpdateDropIn() { }
void CComEm000::StartLeapIn() { }
void CComEm000::UpdateLeapIn() { }
void CComEm000::StartAppearMotionA1() { }
void CComEm000::UpdateAppearMotionA1() { }
void CComEm000::StartAppear7() { }
void CComEm000::UpdateAppear7() { }
void CComEm000::UpdateAppear8() { }
void CComEm000::UpdateAppear9() { }
void CComEm000::StartRiseIn() { }
void CComEm000::UpdateAppear10() { }
void CComEm000::UpdateAppear11() { }
void CComEm000::StartAppearMotionA87() { }
void CComEm000::UpdateAppear12() { }
void CComEm000::UpdateAppear14() { }
void CComEm000::UpdateAppearGeneric() { }
void CComEm000::UpdateAppearHover() { }
// Takes the three values but leaves the members unchanged.
void CComEm000::SetFlags(int32_t air, int32_t posture, int32_t hitClass) { }
void CComEm000::React(int32_t type) { }
void CComEm000::PlaySe(int32_t number) { }
void CComEm000::PlaySe(int32_t number, int32_t kind) { }
void CComEm000::Integrate() { }
void CComEm000::ZeroVectors() { }
// The answer is constant, so a loop or state that waits for true here needs another way to end.
bool CComEm000::IsLanding() { return false; }
void CComEm000::DrawWaitFrame() { }
void CComEm000::EndOnMotionEnd() { }
void CComEm000::ClampedTurn(int32_t limit) { }
void CComEm000::TurnWindow(float first, float last, float degrees) { }
void CComEm000::SetLaunch(float sign) { }
// The array parameter is really a pointer: the 5 is not checked by the compiler, so the caller has
// to supply that many floats itself.
void CComEm000::RunTeleport(float radius, const float frames[5]) { }
void CComEm000::PlaceAroundTarget(float radius) { }
// Returns 0 even after SetYaw, which drops its argument. An angle difference taken against this
// version is therefore the target angle itself.
uint16_t CComEm000::GetYaw() const { return 0; }
void CComEm000::SetYaw(uint16_t yaw) { }
int32_t CComEm000::GetEnemyId() const { return 0; }

// Both templates are defined in this source file, so another file that uses one with its own A
// needs an explicit instantiation here. The table below instantiates ThinkPlay<0>.
template <int32_t A> void CComEm000::ThinkPlay() {}
template <int32_t A> void CComEm000::ThinkPlayStay() {}
// One initialiser for the whole array: slot 0 gets ThinkPlay<0> and the later slots are
// value-initialised to null. Test a slot before calling through it.
constexpr CComEm000::Routine CComEm000::kThinkTable[THINK_SLOTS] = {&CComEm000::ThinkPlay<0>};
// With empty braces each entry is value-initialised and holds no routine. A dispatcher has to test
// for that, as CComEm008 does with its own table.
constexpr CComEm000::SActionRoutines CComEm000::kActionTable[ACTION_SLOTS] = {};
// Returns null, so callers must test the result before they use it; CComEm008::OnPlayerAttack
// gives up at that test.
CPlayer* ComFirstPlayer() { return nullptr; }
// Const objects at namespace scope have internal linkage unless an extern declaration is visible
// first, so other files can link to these records only if such a declaration comes before this
// line. The empty braces value-initialise each record.
const SComParam kComParamEm000{}, kComParamEm001{}, kComParamEm002{}, kComParamEm003{}, kComParamEm004{}, kComParamEm007{};
