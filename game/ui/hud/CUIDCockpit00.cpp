/*
 * Draws the play display: vitality rows, transformation gauge, style icon, red orbs, timer and
 * counter. Create makes the layouts for one of three builds, and Move then reads the values every
 * frame, from the customize data when given and from the player otherwise. The gauge methods turn
 * values into joint scales, shown parts and lights; after them MoveMain settles the fade, rebuilds
 * changed root matrices and asks for the draw. That order matters, because the fade test compares
 * this frame's values with the previous ones kept by the gauge methods.
 */
#include "game/ui/hud/CUIDCockpit00.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <string>

#include "game/core/CAppli.h"
#include "game/player/CCustomizeData.h"
#include "game/enemy/CEnemySetCtrl.h"
#include "game/core/CGameMediator.h"
#include "game/core/CGameW.h"
#include "game/core/CLoadCtrl.h"
#include "game/player/CPlayer.h"
#include "game/world/IActor.h"
#include "game/ui/UIDCommon.h"
#include "high/work/CWorkPull.h"
#include "high/work/CWorkTrans.h"
#include "low/CPtxManager.h"
#include "low/GraphTim2.h"
#include "low/KernelAssert.h"
#include "low/KernelStep.h"
#include "win32/WinDebugLog.h"

namespace {

constexpr char kSource[] = "game/CUIDCockpit00";
constexpr int kFrontLevel = 1;
constexpr float kDegree = 3.14159265358979f / 180.0f;

// The display's picture sheet: the texture package that holds the digit glyphs and the gauges.
constexpr int kSheet = 0;
// The layouts the file gives no texture package of their own draw from the sheet as well: their
// model files carry no textures, the timer writes the sheet's glyph cells to its digits as the
// counters do, and the second vitality row is the first row's model.
constexpr int kOwn = kSheet;

// Model and texture chunks of the layouts (the style icon's depend on the icon: 19 + 2i, 18 + 2i).
struct SLayoutChunks {
  // Both are chunk numbers in the display's file. For the style layout they are the base values,
  // to which BuildLayout adds twice the icon number.
  int model;
  int textures;
};
constexpr SLayoutChunks kChunks[CUIDCockpit00::kLayouts] = {
    {4, kSheet}, {5, kOwn},   {5, kOwn},  {4, kOwn},    {5, kOwn},  {5, kOwn},   {6, kOwn},
    {19, 18},    {1, kSheet}, {52, kOwn}, {56, kSheet}, {54, 53},   {57, kOwn},
};
// Build orders.
// The root transform each layout's matrix was last built from, with the matrix built. A layout
// whose transform and matrix are still those keeps its matrix: building it again gives the same.
struct SRootBuilt {
  FVECTOR trans;
  FVECTOR rot;
  FVECTOR scale;
  FMATRIX matrix;
  bool built;
};
// Shared by all displays, not kept per object. Comparing the matrix as well as the transform makes
// a new display rebuild when its matrix isn't the remembered one.
SRootBuilt sRootBuilt[CUIDCockpit00::kLayouts];

// A byte comparison: 0.0 and -0.0 count as different, which costs one needless rebuild and nothing
// else.
bool Same(const void* a, const void* b, size_t bytes) { return std::memcmp(a, b, bytes) == 0; }

void CalcRootOnChange(CUIDLayout& layout, SRootBuilt& last) {
  const CTransform& root = layout.mRoot;
  if (last.built && Same(&last.trans, &root.mTrans, sizeof(FVECTOR)) && Same(&last.rot, &root.mRot, sizeof(FVECTOR)) &&
      Same(&last.scale, &root.mScale, sizeof(FVECTOR)) && Same(&last.matrix, &root.mMatrix, sizeof(FMATRIX))) {
    return;
  }
  layout.CalcRoot();
  // Stored after CalcRoot, so the matrix kept is the one just built. Storing it earlier would make
  // the next comparison fail.
  last = SRootBuilt{root.mTrans, root.mRot, root.mScale, root.mMatrix, true};
}

// The numbers are layout indices. The customize build leaves out 9 to 12, which is why code that
// touches the aura, charge, timer or counter layouts asks IsNormal first.
constexpr int kNormalOrder[] = {0, 1, 2, 3, 4, 5, 6, 8, 9, 12, 7, 11, 10};
constexpr int kCustomOrder[] = {0, 1, 2, 3, 4, 5, 6, 8, 7};

// The style icon of each style.
constexpr int kStyleIcon[6] = {1, 2, 0, 3, 4, 5};
constexpr int kStyleIcons = 6;

// Vitality: one row is 10000, one segment 1000.
constexpr float kRowHp = 10000.0f;
constexpr int kSegments = 10;
// The cap follows the ten segment parts 0 to 9 in the frame model.
constexpr int kEndCapPart = 10;
constexpr float kSecondRowY = -12.9189f;
// The end cap's place for n segments, from the origin.
constexpr float kEndCapOffset[kSegments + 1] = {0.0f,      -207.7667f, -184.6815f, -161.5963f, -138.5111f, -115.4259f,
                                                -92.3408f, -69.2556f,  -46.1704f,  -23.0852f,  0.0f};
constexpr uint32_t kBarColour = 0x0060ff40;
constexpr uint32_t kLagColour = 0x000a0090;

// Display alpha and its hold.
constexpr int kFullAlpha = 127;
// Counted in idle frames: the fade starts on the 91st. Going down by 3 from 127 takes 43 steps, so
// the display is gone on the 133rd.
constexpr float kHoldFrames = 90.0f;
constexpr int kFadeStep = 3;

// Transformation gauge: parts 1..10 fills, 11..20 frames, 0 decoration.
constexpr float kDfMaxLimit = 10000.0f;
constexpr uint32_t kNeutralLight = 0x7f7f7f;
constexpr int kAuraParts = 10;
// The last two aura parts show without a moving texture.
constexpr int kAuraScrolledParts = 8;
constexpr int kChargeParts = 10;
constexpr int kChargeJoints = 7;

// Red orbs.
constexpr int32_t kOrbLimit = 999999;
// Indexed by the number of digits less one.
constexpr float kOrbFrameEnd[6] = {194.793f, 181.4894f, 167.6156f, 155.0721f, 141.7685f, 127.7943f};
// Digit glyph cells in texels of a 256-texel texture.
constexpr int16_t kDigitCell[10][2] = {{0, 0}, {24, 0}, {48, 0}, {72, 0}, {96, 0}, {0, 40}, {24, 40}, {48, 40}, {72, 40}, {96, 40}};

// Style icon 3's pips by the style charge stage: P pulse, W white, N neutral.
enum Pip : uint8_t { PIP_N, PIP_P, PIP_W };
// Each stage moves one pip a step on, from neutral to pulse to white, left to right: stage 3 is
// white, pulse, neutral.
constexpr Pip kChargePips[7][3] = {
    {PIP_N, PIP_N, PIP_N}, {PIP_P, PIP_N, PIP_N}, {PIP_W, PIP_N, PIP_N}, {PIP_W, PIP_P, PIP_N},
    {PIP_W, PIP_W, PIP_N}, {PIP_W, PIP_W, PIP_P}, {PIP_W, PIP_W, PIP_W},
};
constexpr uint32_t kWhite = 0xffffffff;

uint32_t GreyLight(int g) {
  // Values above 255 would wrap, 256 giving black, so callers keep their pulses at 255 or below.
  const auto v = static_cast<uint32_t>(g & 0xFF);
  return v << 16 | v << 8 | v;
}

// Whether a texture package of the file holds a picture without a colour table. Models draw such a
// picture as the movie, which shows black while none plays.
bool HoldsDirectColour(const SLoadOne* file, int chunk) {
  uint32_t size = 0;
  const void* package = file != nullptr ? file->GetChunk(chunk, &size) : nullptr;
  // A missing package answers false and isn't refused here; SetModel decides about it.
  if (package == nullptr) return false;
  STim2Info infos[PTX_TABLE_ENTRIES];
  const int pictures = Tim2GetPackageInfo(package, size, infos, PTX_TABLE_ENTRIES);
  for (int i = 0; i < pictures; ++i) {
    if (infos[i].clut == nullptr || infos[i].clutFormat < 0) return true;
  }
  return false;
}

// Counts decimal digits, at least one and no more than most: 0 gives 1, 1234 gives 4. The cap also
// keeps limit from overflowing, as it stops at 1000000 for six digits.
int Digits(int32_t value, int most) {
  int digits = 1;
  for (int32_t limit = 10; digits < most && value >= limit; limit *= 10) ++digits;
  return digits;
}

}  // namespace

CUIDCockpit00::CUIDCockpit00(SLoadOne* file, CCustomizeData* custom) : mpFile(file), mpCustom(custom) {}

CUIDCockpit00* CUIDCockpit00::Create(SLoadOne* file, CCustomizeData* custom) {
  KernelStep("CUIDCockpit00::Create");
  CWorkPull pull;
  CUIDCockpit00* screen = pull.Start<CUIDCockpit00>(UID_WORK_LIST, file, custom);
  if (screen == nullptr) return nullptr;
  // Both counts start equal, so the orbs already owned don't count as a change and light up the
  // counter.
  screen->mOrbPrev = screen->mOrbCount = screen->ReadOrbs();
  if (!screen->Setup()) {
    KernelAssert(false, "false", kSource, 152);
    // The work is already in its list by now, so it is asked to end rather than deleted, and the
    // caller gets null.
    screen->RequestKill();
    return nullptr;
  }
  screen->mTimerShown = 0;
  screen->mTimerRunning = 0;
  screen->mCounterShown = 0;
  screen->mCounterRunning = 0;
  return screen;
}

// ---- set-up ----

bool CUIDCockpit00::BuildLayout(int index) {
  CUIDLayout& layout = mLayout[index];
  int model = kChunks[index].model;
  int textures = kChunks[index].textures;
  if (index == LAYOUT_STYLE) {
    // A style outside the table keeps an icon number the style routine refuses; it draws icon 0.
    const int icon = mStyleNo >= 0 && mStyleNo < kStyleIcons ? mStyleNo : 0;
    // Model and texture chunks alternate, so icon 2 uses model 23 and textures 22.
    model += 2 * icon;
    textures += 2 * icon;
  }
  if (HoldsDirectColour(mpFile, textures)) {
    WinDebugLog(("head-up display: texture chunk " + std::to_string(textures) + " of file " +
                 std::to_string(mpFile->desc != nullptr ? mpFile->desc->fileNo : -1) +
                 " holds a picture without a colour table, which is drawn as the movie; the display is not made")
                    .c_str());
    return false;
  }
  // A new model's parts are in an unknown state; this key makes the next part change go through
  // instead of being taken for a repeat.
  mPartsKey[index] = PARTS_UNKNOWN;
  if (!layout.SetModel(mpFile, model, textures, 255)) return false;
  layout.SetFrontLevel(kFrontLevel);
  layout.ResetRoot();
  // Set once everything has worked. SetLayoutAlpha uses it to leave layouts outside this build
  // alone.
  mBuilt[index] = 1;
  return true;
}

bool CUIDCockpit00::Setup() {
  const CGameMediator* context = GetGameContext();
  // Customize data wins over the staff roll test.
  if (mpCustom != nullptr) {
    mBuild = BUILD_CUSTOM;
  } else if (context != nullptr && context->mStaffRollRoom != 0) {
    mBuild = BUILD_STAFF_ROLL;
  }
  const int style = mpCustom != nullptr ? mpCustom->mStatus.style : (Player() != nullptr ? Player()->mStyle : 0);
  // The icon isn't the style number: style 2 has icon 0, style 0 has icon 1. A style outside the
  // table gets 6, which MoveStyle refuses.
  mStyleNo = style >= 0 && style < kStyleIcons ? kStyleIcon[style] : kStyleIcons;
  if (mBuild == BUILD_STAFF_ROLL) return BuildLayout(LAYOUT_COUNTER);
  if (mBuild == BUILD_CUSTOM) {
    for (int index : kCustomOrder) {
      if (!BuildLayout(index)) return false;
    }
    return true;
  }
  for (int index : kNormalOrder) {
    if (!BuildLayout(index)) return false;
  }
  return true;
}

// ---- readings ----

CPlayer* CUIDCockpit00::Player() const {
  const CGameMediator* context = GetGameContext();
  return context != nullptr ? context->mpPlayer[PL_MAIN] : nullptr;
}

float CUIDCockpit00::ReadHp() const {
  if (mpCustom != nullptr) return mpCustom->mStatus.hp;
  CPlayer* player = Player();
  IActor* actor = player != nullptr ? player->GetActor() : nullptr;
  // Stays 0 when there is no player or actor, so the gauge shows empty.
  float value = 0.0f;
  if (actor != nullptr) actor->GetHp(&value);
  return value;
}

float CUIDCockpit00::ReadHpMax() const {
  if (mpCustom != nullptr) return mpCustom->mStatus.hpMax;
  CPlayer* player = Player();
  IActor* actor = player != nullptr ? player->GetActor() : nullptr;
  float value = 0.0f;
  if (actor != nullptr) actor->GetHpMax(&value);
  return value;
}

void CUIDCockpit00::ReadDreadfire(float* value, float* maximum) const {
  *value = 0.0f;
  *maximum = 0.0f;
  if (mpCustom != nullptr) {
    *value = mpCustom->mStatus.dtGauge;
    *maximum = mpCustom->mStatus.dtGaugeMax;
  } else if (const CPlayer* player = Player()) {
    *value = player->mDtGauge;
    *maximum = player->mDtGaugeMax;
  }
}

int32_t CUIDCockpit00::ReadOrbs() const {
  // Customize data carries its own orb count; otherwise item 0 of the game record is read.
  if (mpCustom != nullptr) return mpCustom->mRedOrb;
  const CGameMediator* context = GetGameContext();
  return context != nullptr && context->mpGameW != nullptr ? context->mpGameW->GetItemCount(0) : 0;
}

bool CUIDCockpit00::IsLockOnHeld() const {
  const CPlayer* player = Player();
  return mpCustom == nullptr && player != nullptr && player->IsLockOnHeld();
}

// ---- joints, parts, digits ----

void CUIDCockpit00::SetBarLength(int layout, float length) {
  // Entry [0][0] of joint 1's local matrix scales the bar along x, with 1.0 a full row of 10000.
  CModel* model = mLayout[layout].GetModel();
  if (model->GetJointNum() > 1) model->GetJoints()[1].local.m[0][0] = length;
}

void CUIDCockpit00::SetEndCap(int layout, float x) {
  // Row 3 of the local matrix is the translation, so this places joint 1 along x. The red orb
  // frame uses it too.
  CModel* model = mLayout[layout].GetModel();
  if (model->GetJointNum() > 1) model->GetJoints()[1].local.m[3][0] = x;
}

float CUIDCockpit00::GetEndCap(int layout) {
  CModel* model = mLayout[layout].GetModel();
  return model->GetJointNum() > 1 ? model->GetJoints()[1].local.m[3][0] : 0.0f;
}

bool CUIDCockpit00::PartsChange(int layout, int key) {
  if (mBuilt[layout] == 0) return true;
  // The key stands for the parts now shown: a count or one of the PARTS_ values. It holds as long
  // as the layout's parts are switched through these helpers; a ShowPart from elsewhere would
  // leave it stale.
  if (mPartsKey[layout] == key) return false;
  mPartsKey[layout] = static_cast<int16_t>(key);
  return true;
}

void CUIDCockpit00::ShowAllOf(int layout) {
  if (PartsChange(layout, PARTS_ALL_SHOWN)) mLayout[layout].GetModel()->ShowAllParts();
}

void CUIDCockpit00::HideAllOf(int layout) {
  if (PartsChange(layout, PARTS_ALL_HIDDEN)) mLayout[layout].GetModel()->HideAllParts();
}

bool CUIDCockpit00::ShowFirstParts(int layout, int n) {
  // The answer tells callers whether the parts were set anew. ShowSegments needs it, because
  // hiding all parts also hides the end cap.
  if (!PartsChange(layout, n)) return false;
  CModel* model = mLayout[layout].GetModel();
  model->HideAllParts();
  for (int i = 0; i < n; ++i) model->ShowPart(i);
  return true;
}

void CUIDCockpit00::ShowSegments(int layout, int n) {
  if (ShowFirstParts(layout, n)) mLayout[layout].GetModel()->ShowPart(kEndCapPart);
}

void CUIDCockpit00::SetDigit(int layout, int part, int digit) {
  // Cells are in texels and the offset in sixteenths of a texel: digit 7 at (48, 40) becomes (768,
  // 640).
  mLayout[layout].GetModel()->SetPartUvOffset(part, kDigitCell[digit][0] * 16, kDigitCell[digit][1] * 16);
}

void CUIDCockpit00::SetLayoutAlpha(int layout, int alpha) {
  if (mBuilt[layout] != 0) mLayout[layout].SetPartsAlphaValue(alpha);
}

// ---- the frame ----

void CUIDCockpit00::Move() {
  UpdateSpeed();
  switch (mStep[0]) {
    case 0:
      Init();
      break;
    case 1:
      MoveMain();
      break;
    default:
      KernelAssertMsg(false, "false", "CUIDCockpit00 mRno[0] Err.", kSource, __LINE__);
      break;
  }
}

// Takes one frame of its own: nothing is drawn until the next Move runs MoveMain. The zeroed
// sub-states make the gauges take their first readings there.
void CUIDCockpit00::Init() {
  mRNoHP = 0;
  mRNoDF = 0;
  mRNoOrb = 0;
  mShakeStrength = 0;
  mShakeTimer = 0.0f;
  mShakeAmp = 0;
  mOffset = FVECTOR{};
  mStep[0] = 1;
}

bool CUIDCockpit00::IsHidden() const { return mpCustom == nullptr && UidIsHudHidden(); }

// Anything that counts as action keeps the gauges lit: enemy script or live enemies, a held
// lock-on, a changed value or a transformation charge. The customize screen uses its own shown
// flag in place of the game state.
bool CUIDCockpit00::IsActive() const {
  if (mpCustom != nullptr && mGaugesShown == 1) return true;
  if (mpCustom == nullptr) {
    const CGameMediator* context = GetGameContext();
    const CEnemySetCtrl* sets = context != nullptr ? context->mpEnemySetCtrl : nullptr;
    if (sets != nullptr) {
      const uint8_t* command = sets->GetScriptCursor();
      if ((command != nullptr && *command != 0) || sets->GetLiveCount() != 0 || sets->mHold == 1) return true;
    }
    if (IsLockOnHeld()) return true;
  }
  // True for a rise as well as a fall. The previous values are those kept by this frame's gauge
  // methods, so this must be asked after them.
  if (mHp != mHpPrev || mDf != mDfPrev) return true;
  const CPlayer* player = Player();
  return mpCustom == nullptr && player != nullptr && player->mDtChargeDisplay != 0.0f;
}

void CUIDCockpit00::MoveMain() {
  if (mBuild == BUILD_STAFF_ROLL) {
    MoveCounter();
  } else {
    MoveHpGauge();
    MoveDreadfireGauge();
    MoveStyle();
    MoveOrb();
    if (IsNormal()) {
      MoveTimer();
      MoveCounter();
    }
  }
  if (IsActive()) {
    mAlpha = kFullAlpha;
    mHold = kHoldFrames;
  } else {
    mHold -= 1.0f;
    if (mHold < 0.0f) mAlpha = static_cast<int16_t>(mAlpha > kFadeStep ? mAlpha - kFadeStep : 0);
  }
  // The staff roll build has no gauge layouts, so their colours and alphas are left alone.
  if (mBuild != BUILD_STAFF_ROLL) ApplyAlphas();
  for (int i = 0; i < kLayouts; ++i) CalcRootOnChange(mLayout[i], sRootBuilt[i]);
  // Hiding skips just the draw request; gauges, timers and fades go on, so the display is up to
  // date when it returns.
  if (!IsHidden()) CWorkTrans::RequestDraw(this);
}

void CUIDCockpit00::ApplyAlphas() {
  mLayout[LAYOUT_HP_BAR].mDraw.SetPartsColor(kBarColour);
  mLayout[LAYOUT_HP_BAR2].mDraw.SetPartsColor(kBarColour);
  mLayout[LAYOUT_HP_LAG].mDraw.SetPartsColor(kLagColour);
  mLayout[LAYOUT_HP_LAG2].mDraw.SetPartsColor(kLagColour);
  for (int layout = LAYOUT_HP_FRAME; layout <= LAYOUT_HP_LAG2; ++layout) SetLayoutAlpha(layout, mAlpha);
  // A partly charged orb is drawn fainter.
  CUIDLayout& gauge = mLayout[LAYOUT_DREADFIRE];
  gauge.SetPartAlphaValue(0, mAlpha);
  for (int i = 0; i < kOrbs; ++i) {
    // The fill's alpha follows its charge: at alpha 127, an orb filled to 0.5 gets 63, while its
    // frame keeps 127.
    gauge.SetPartAlphaValue(1 + i, static_cast<int>(static_cast<float>(mAlpha) * mFill[i]));
    gauge.SetPartAlphaValue(11 + i, mAlpha);
  }
  if (IsNormal()) SetLayoutAlpha(LAYOUT_AURA, mAlpha);
  SetLayoutAlpha(LAYOUT_STYLE, mAlpha);
}

// ---- vitality ----

void CUIDCockpit00::StartShake(int strength) {
  // A new hit restarts the shake even if a stronger one is still running.
  mShakeStrength = strength;
  switch (strength) {
    case 0: mShakeTimer = 5.0f; mShakeAmp = 3; break;
    case 1: mShakeTimer = 5.0f; mShakeAmp = 5; break;
    case 2: mShakeTimer = 15.0f; mShakeAmp = 10; break;
    default: break;
  }
}

void CUIDCockpit00::MoveHpGauge() {
  if (mRNoHP > 1) {
    KernelAssertMsg(false, "false", "CUIDCockpit00::MoveHpGauge mRNoHP[0] Err.", kSource, __LINE__);
    return;
  }
  if (mRNoHP == 0) {
    // All three values start equal, so the first frame sees neither damage nor a lag.
    mHpPrev = mHp = mLag.value = ReadHp();
    mHpMax = ReadHpMax();
    // Must be read before the first SetEndCap: it is the model's own cap position, from which
    // later offsets are measured.
    mCapOrigin = GetEndCap(LAYOUT_HP_FRAME);
    mShakeTimer = 0.0f;
    mShakeAmp = 0;
    mLag.state = 0;
    mRNoHP = 1;
  }
  mHpPrev = mHp;
  mHp = ReadHp();
  mHpMax = ReadHpMax();
  // Taken before the limits below, from the reading itself: a fall from 300 to -200 counts as 500.
  const float damage = mHpPrev - mHp;
  if (mHp < 0.0f) mHp = mHpPrev = 0.0f;
  if (mHpMax < 0.0f) mHpMax = 0.0f;
  if (mHp > mHpMax) mHp = mHpMax;
  // Damage of 49 gives strength 0, 50 to 999 strength 1, and 1000 or more strength 2. Recovery is
  // negative and shakes nothing.
  if (damage > 0.0f) StartShake(damage < 50.0f ? 0 : (damage < 1000.0f ? 1 : 2));
  mLag.Update(mHpPrev, mHp);

  float gaugeY = 0.0f;
  if (mHpMax <= kRowHp) {
    // The added 0.1 keeps a product just below a whole number from losing a segment. A maximum of
    // 7000 gives 7.1, so 7.
    int n = static_cast<int>(mHpMax * 0.0001f * 10.0f + 0.1f);
    if (!KernelAssert(n <= kSegments, "false", kSource, __LINE__)) n = kSegments;
    ShowSegments(LAYOUT_HP_FRAME, n);
    // Each missing segment moves the cap by 23.0852: with 7 of 10 shown it goes by -69.2556.
    SetEndCap(LAYOUT_HP_FRAME, mCapOrigin + kEndCapOffset[n]);
    ShowAllOf(LAYOUT_HP_BAR);
    ShowAllOf(LAYOUT_HP_LAG);
    for (int layout : {LAYOUT_HP_FRAME2, LAYOUT_HP_BAR2, LAYOUT_HP_LAG2}) HideAllOf(layout);
    SetBarLength(LAYOUT_HP_BAR, mHp * 0.0001f);
    SetBarLength(LAYOUT_HP_LAG, mLag.value * 0.0001f);
  } else {
    for (int layout : {LAYOUT_HP_FRAME, LAYOUT_HP_BAR, LAYOUT_HP_LAG, LAYOUT_HP_BAR2, LAYOUT_HP_LAG2}) ShowAllOf(layout);
    // The second row holds what is above 10000: a maximum of 13000 gives it 3 segments.
    int n = static_cast<int>((mHpMax - kRowHp) * 0.0001f * 10.0f + 0.1f);
    if (!KernelAssert(n <= kSegments, "false", kSource, __LINE__)) n = kSegments;
    ShowSegments(LAYOUT_HP_FRAME2, n);
    // The first row is full here, so its cap returns to the origin, undoing any shorter place it
    // had with a lower maximum.
    SetEndCap(LAYOUT_HP_FRAME, mCapOrigin);
    SetEndCap(LAYOUT_HP_FRAME2, mCapOrigin + kEndCapOffset[n]);
    // Splits a value over the two rows: 12500 fills the first and scales the second to 0.25, while
    // 8000 gives 0.8 and an empty second row.
    const auto rows = [this](int first, int second, float value) {
      if (value < kRowHp) {
        SetBarLength(first, value * 0.0001f);
        SetBarLength(second, 0.0f);
      } else {
        SetBarLength(first, 1.0f);
        SetBarLength(second, (value - kRowHp) * 0.0001f);
      }
    };
    rows(LAYOUT_HP_BAR, LAYOUT_HP_BAR2, mHp);
    rows(LAYOUT_HP_LAG, LAYOUT_HP_LAG2, mLag.value);
    gaugeY = kSecondRowY;
  }
  // With two rows, the gauge and its aura move by the second row's offset to make room. They don't
  // take part in the shake.
  mLayout[LAYOUT_DREADFIRE].mRoot.mTrans.y = gaugeY;
  if (IsNormal()) mLayout[LAYOUT_AURA].mRoot.mTrans.y = gaugeY;

  mOffset = FVECTOR{0.0f, UidShakeOffset(&mShakeTimer, mShakeAmp, mSpeed), 0.0f, 0.0f};
  for (int layout = LAYOUT_HP_FRAME; layout <= LAYOUT_HP_LAG2; ++layout) {
    FVECTOR& at = mLayout[layout].mRoot.mTrans;
    at.x = mOffset.x;
    // The comparison relies on the enum placing the second row's layouts after the first row's.
    at.y = mOffset.y + (layout >= LAYOUT_HP_FRAME2 ? kSecondRowY : 0.0f);
  }
}

// ---- transformation gauge ----

void CUIDCockpit00::MoveDreadfireGauge() {
  if (mRNoDF > 1) return;
  if (mRNoDF == 0) {
    ReadDreadfire(&mDf, &mDfMax);
    mDfPrev = mDf;
    mDfMaxPrev = mDfMax;
    mRNoDF = 1;
  }
  // Steps per frame, without mSpeed, so the pulses keep their pace when the game speed changes.
  // The charge overlay and style icon use this angle too.
  mPulseAngle += 3.0f;
  if (mPulseAngle > 360.0f) mPulseAngle = 0.0f;
  mDfPrev = mDf;
  // Kept before the new reading, because MoveFlash finds a raised maximum by comparing the two.
  mDfMaxPrev = mDfMax;
  ReadDreadfire(&mDf, &mDfMax);
  if (mDf < 0.0f) mDf = 0.0f;
  if (mDfMax < 0.0f) mDfMax = 0.0f;
  if (mDfMax > kDfMaxLimit) mDfMax = kDfMaxLimit;
  if (mDf > mDfMax) mDf = mDfMax;

  CUIDLayout& layout = mLayout[LAYOUT_DREADFIRE];
  CModel* model = layout.GetModel();
  // One orb stands for 1000, so the limit of 10000 keeps this at ten or fewer.
  const int orbs = static_cast<int>(mDfMax * 0.001f);
  if (orbs <= kOrbs) {
    for (int i = 0; i < kOrbs; ++i) i < orbs ? model->ShowPart(11 + i) : model->HidePart(11 + i);
  }
  orbs >= 3 ? model->ShowPart(0) : model->HidePart(0);
  const int whole = static_cast<int>(mDf);
  // A started orb counts as filled: 2500 gives 3, and 3000 gives 3 as well.
  const int filled = static_cast<int>(mDf * 0.001f) + (whole % 1000 != 0 ? 1 : 0);
  if (filled <= kOrbs) {
    for (int i = 0; i < filled; ++i) {
      model->ShowPart(1 + i);
      model->SetPartLightColor(1 + i, kNeutralLight);
      mFill[i] = 1.0f;
    }
    const int rest = whole % 1000;
    // The last orb takes the remainder: 0.5 at 2500, and full when the value is an exact multiple.
    // At zero this writes entry 0, whose part is hidden just below.
    mFill[filled > 0 ? filled - 1 : 0] = static_cast<float>(rest != 0 ? rest : 1000) * 0.001f;
    for (int i = filled; i < kOrbs; ++i) model->HidePart(1 + i);
  }
  const CPlayer* player = Player();
  const bool transformed = mpCustom == nullptr && player != nullptr && player->GetTransformedFlag() != 0;
  uint32_t frameLight = kNeutralLight;
  // The frames pulse between 127 and 255 once three orbs are full or while transformed. The
  // customize screen keeps them steady.
  if (mpCustom == nullptr && (mDf >= 3000.0f || transformed)) {
    frameLight = GreyLight(static_cast<int>((std::sin(mPulseAngle * kDegree) + 1.0f) * 0.5f * 128.0f + 127.0f));
  }
  for (int i = 0; i < kOrbs; ++i) model->SetPartLightColor(11 + i, frameLight);

  if (IsNormal()) {
    MoveAura(transformed ? orbs : -1);
    MoveChargeOverlay();
  }
  // Comes last, since it overwrites the lights set above for the orb that flashes.
  MoveFlash();
}

void CUIDCockpit00::MoveAura(int orbs) {
  CModel* aura = mLayout[LAYOUT_AURA].GetModel();
  int shown = 0;
  if (orbs >= 0) {
    // Up to three orbs show one part, then one more for each orb: 4 gives 2, 9 gives 7. A full ten
    // jumps to all ten parts; -1 shows none.
    shown = orbs <= 3 ? 1 : orbs - 2;
    if (orbs >= kOrbs) shown = kAuraParts;
    KernelAssert(orbs <= kOrbs, "false", kSource, __LINE__);
  }
  ShowFirstParts(LAYOUT_AURA, shown);
  for (int i = 0; i < kAuraScrolledParts; ++i) aura->SetUvOffsetF(i, 0, mAuraScroll, 0.0f);
  // Runs on even while no part shows. At speed 1 the texture passes once in about 20 frames.
  mAuraScroll += mSpeed * 0.05f;
  if (mAuraScroll > 1.0f) mAuraScroll = 0.0f;
}

void CUIDCockpit00::MoveChargeOverlay() {
  const CPlayer* player = Player();
  const float charge = player != nullptr ? player->mDtChargeDisplay : 0.0f;
  const int count = player != nullptr ? player->mDtChargeUnits : 0;
  CUIDLayout& layout = mLayout[LAYOUT_CHARGE];
  CModel* model = layout.GetModel();
  const auto scaleJoints = [model](float scale) {
    // Joint 0 keeps its scale, and a model with fewer joints ends the loop early.
    for (int j = 1; j <= kChargeJoints && j < model->GetJointNum(); ++j) {
      model->GetJoints()[j].local.m[0][0] = scale;
      model->GetJoints()[j].local.m[1][1] = scale;
    }
  };
  // State 0 is hidden, 1 pulses with one part per charge unit, and 2 grows and fades out when the
  // charge stops or has no units left.
  switch (mOverlayState) {
    case 0:
      HideAllOf(LAYOUT_CHARGE);
      if (charge != 0.0f) {
        mOverlayTimer = 10.0f;
        mOverlayState = 1;
      }
      break;
    case 1:
      if (charge == 0.0f) {
        mOverlayState = 2;
        mOverlayTimer = 10.0f;
        layout.SetPartsAlphaValue(UID_PART_OPAQUE);
        scaleJoints(1.0f);
      } else if (count == 0) {
        mOverlayState = 2;
        mOverlayTimer = 10.0f;
      } else {
        ShowFirstParts(LAYOUT_CHARGE, std::clamp(count, 0, kChargeParts));
        layout.SetPartsAlphaValue(static_cast<int>((std::sin(mPulseAngle * kDegree) + 1.0f) * 0.5f * 128.0f));
        mOverlayTimer -= mSpeed * 0.1f;
        if (mOverlayTimer < 0.0f) mOverlayTimer = 10.0f;
      }
      break;
    case 2:
      // As the timer falls from 10 to 0, the scale grows from 1 to 5 and the alpha falls from 128
      // to 0: at 5 they are 3 and 64.
      scaleJoints((10.0f - mOverlayTimer) * 0.1f * 4.0f + 1.0f);
      layout.SetPartsAlphaValue(static_cast<int>(mOverlayTimer * 0.1f * 128.0f));
      // A new charge cuts the fade short, so that state 0 can start it afresh.
      if (charge != 0.0f) mOverlayTimer = 0.0f;
      mOverlayTimer -= mSpeed;
      if (mOverlayTimer < 0.0f) {
        mOverlayState = 0;
        // Scale and alpha go back to normal before hiding, or the next charge would begin with the
        // faded, enlarged parts.
        layout.SetPartsAlphaValue(UID_PART_OPAQUE);
        scaleJoints(1.0f);
        HideAllOf(LAYOUT_CHARGE);
      }
      break;
    default:
      break;
  }
}

void CUIDCockpit00::MoveFlash() {
  // Tested before the running states, so another rise during a flash starts it again at the newer
  // orb.
  const bool rose = mDfMax > mDfMaxPrev;
  if (rose) {
    mFlashState = 1;
    mFlashTimer = 10.0f;
    // The newest orb, counted from 0: a maximum of 4000 gives 3.
    mFlashOrb = static_cast<int>(mDfMax * 0.001f - 1.0f);
    mFlashBright = 255;
  } else if (mFlashState == 1) {
    mFlashTimer -= mSpeed;
    if (mFlashTimer < 0.0f) mFlashState = 2;
  } else if (mFlashState == 2) {
    // After the hold the light falls from 255 by 2 a frame and reaches 127 after 64 frames. That
    // frame returns below, leaving the gauge's own lights in place.
    mFlashBright -= 2;
    if (mFlashBright <= 127) mFlashState = 0;
  }
  if (mFlashState == 0 || mFlashOrb < 0 || mFlashOrb >= kOrbs) return;
  CModel* model = mLayout[LAYOUT_DREADFIRE].GetModel();
  model->SetPartLightColor(11 + mFlashOrb, GreyLight(mFlashBright));
  model->SetPartLightColor(1 + mFlashOrb, GreyLight(mFlashBright));
}

// ---- style icon ----

void CUIDCockpit00::MoveStyle() {
  if (mStyleNo < 0 || mStyleNo >= kStyleIcons) {
    KernelAssertMsg(false, "false", "mStyleNo Err.", kSource, __LINE__);
    return;
  }
  const CPlayer* player = mpCustom == nullptr ? Player() : nullptr;
  CUIDLayout& layout = mLayout[LAYOUT_STYLE];
  CModel* model = layout.GetModel();
  // Swings between 63 and 255, deeper than the gauge's pulse.
  const uint32_t pulse = GreyLight(static_cast<int>((std::sin(mPulseAngle * kDegree) + 1.0f) * 0.5f * 192.0f + 63.0f));
  const uint32_t neutral = UID_GREY_NEUTRAL;
  const bool action = player != nullptr && player->mStyleReady != 0;
  // Icons 0 to 3 have an experience bar and level pips; 4 and 5 have just lights.
  if (mStyleNo <= 3) {
    const int style = mpCustom != nullptr ? mpCustom->mStatus.style : (player != nullptr ? player->mStyle : 0);
    const int level = mpCustom != nullptr ? mpCustom->mStatus.styleLevel : (player != nullptr ? player->mStyleLevel : 0);
    const float exp = mpCustom != nullptr ? mpCustom->mStatus.styleExp : (player != nullptr ? player->mStyleExp : 0.0f);
    const float next = GetStyleNextExp(style, level);
    int segments = 0;
    // The 0.09 rounds a started segment up unless it is under a hundredth of the whole: 250 of
    // 1000 gives 3 segments. When next is zero or less, none show, which also avoids the division.
    if (exp > 0.0f && next > 0.0f) segments = std::min(static_cast<int>((exp / next + 0.09f) * 10.0f), kSegments);
    for (int i = 0; i < kSegments; ++i) i < segments ? model->ShowPart(i) : model->HidePart(i);
    // Levels count from 0, so level 0 shows one pip.
    int pips = level + 1;
    if (!KernelAssert(pips <= 3, "false", kSource, __LINE__)) pips = 3;
    for (int i = 0; i < 3; ++i) i < pips ? model->ShowPart(11 + i) : model->HidePart(11 + i);
    if (mStyleNo == 3) {
      // The guard style's pips fill with its guard gauge: the guard level 0..6.
      int stage = player != nullptr ? player->mGuardLevel : 0;
      if (!KernelAssert(stage <= 6, "false", kSource, __LINE__)) stage = 6;
      for (int i = 0; i < 3; ++i) {
        const Pip pip = kChargePips[stage][i];
        model->SetPartLightColor(11 + i, pip == PIP_W ? kWhite : (pip == PIP_P ? pulse : neutral));
      }
    }
  } else if (mStyleNo == 4) {
    model->SetPartLightColor(1, action ? pulse : neutral);
  } else if (player != nullptr && player->mSplitHold != 0) {
    // While the double style's split runs, its two lights tell how far behind the split player
    // acts: both at the shortest key delay, one at the middle, none at the longest.
    const int stage = player->mKeyDelayLevel;
    // Level 0 lights both, level 1 the first, and higher levels neither.
    model->SetPartLightColor(1, stage <= 1 ? kWhite : neutral);
    model->SetPartLightColor(2, stage == 0 ? kWhite : neutral);
  } else {
    model->SetPartLightColor(1, action ? pulse : neutral);
    model->SetPartLightColor(2, action ? pulse : neutral);
  }
}

// ---- red orbs ----

bool CUIDCockpit00::IsOrbActive() const {
  // The orb counter has its own test and fade, so picking up orbs lights it without bringing back
  // the gauges.
  if (mpCustom != nullptr && mOrbsShown == 1) return true;
  return IsLockOnHeld() || mOrbCount != mOrbPrev;
}

void CUIDCockpit00::MoveOrb() {
  if (mRNoOrb > 1) {
    KernelAssertMsg(false, "false", "CUIDCockpit00::MoveHpGauge mRNoOrb[0] Err.", kSource, __LINE__);
    return;
  }
  mRNoOrb = 1;
  // Must come before the new reading, or IsOrbActive could not see a change.
  mOrbPrev = mOrbCount;
  mOrbCount = ReadOrbs();
  if (mOrbCount < 0) mOrbCount = 0;
  if (mOrbCount > kOrbLimit) mOrbCount = kOrbLimit;
  const int digits = Digits(mOrbCount, 6);
  CModel* model = mLayout[LAYOUT_ORBS].GetModel();
  int32_t rest = mOrbCount;
  for (int i = 0; i < 6; ++i) {
    if (i < digits) {
      // Part 0 is the lowest digit: 305 writes 5, 0 and 3 to parts 0 to 2, and the parts above are
      // hidden.
      SetDigit(LAYOUT_ORBS, i, rest % 10);
      model->ShowPart(i);
    } else {
      model->HidePart(i);
    }
    rest /= 10;
  }
  // An absolute x, unlike the vitality cap, which is offset from its origin. Digits answers at
  // least 1, so the index stays in the table.
  SetEndCap(LAYOUT_ORBS, kOrbFrameEnd[digits - 1]);
  if (IsOrbActive()) {
    mOrbAlpha = kFullAlpha;
    mOrbHold = kHoldFrames;
  } else {
    mOrbHold -= 1.0f;
    if (mOrbHold < 0.0f) mOrbAlpha = static_cast<int16_t>(mOrbAlpha > kFadeStep ? mOrbAlpha - kFadeStep : 0);
  }
  SetLayoutAlpha(LAYOUT_ORBS, mOrbAlpha);
}

// ---- drawing and exit ----

void CUIDCockpit00::Draw() {
  if (mBuild == BUILD_STAFF_ROLL) {
    // The counter is the one layout this build has.
    if (mCounterShown == 1) mLayout[LAYOUT_COUNTER].Draw();
    return;
  }
  // Drawn with the gauge's matrix instead of its own, so it follows the gauge when a second
  // vitality row moves it.
  if (IsNormal()) mLayout[LAYOUT_CHARGE].Draw(&mLayout[LAYOUT_DREADFIRE].mRoot.mMatrix);
  mLayout[LAYOUT_STYLE].Draw();
  if (IsNormal()) mLayout[LAYOUT_AURA].Draw();
  for (int layout = LAYOUT_HP_FRAME; layout <= LAYOUT_DREADFIRE; ++layout) mLayout[layout].Draw();
  mLayout[LAYOUT_ORBS].Draw();
  if (IsNormal() && mTimerShown == 1) mLayout[LAYOUT_TIMER].Draw();
  if (IsNormal() && mCounterShown == 1) mLayout[LAYOUT_COUNTER].Draw();
}

void CUIDCockpit00::OnExit() {
  for (CUIDLayout& layout : mLayout) layout.Release();
}
