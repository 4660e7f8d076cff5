#include "game/CCameraPlayer.h"

void CCameraPlayer::Init() { CCamera::Init(); }  // not built yet
void CCameraPlayer::SetConfig(float, float, float) {}  // not built yet
void CCameraPlayer::SetInitPositions(const FVECTOR*, int8_t) {}  // not built yet
void CCameraPlayer::Reset(float yaw) { mYaw = yaw; }  // not built yet
void CCameraPlayer::ResetToward(const FVECTOR*) {}  // not built yet
void CCameraPlayer::ResetTowardOwnEye() {}  // not built yet
void CCameraPlayer::Update() {}  // not built yet
