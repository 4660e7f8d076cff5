// Model instances: texture scroll. A ".TSC" text describes scroll entries; each part names in its
// flags the entry whose texture offsets it follows. Every frame the entries advance and the
// parts' materials take their offsets.
//
//   .TSC
//   # RELATIVE
//   <Start ScrlNo 0 ScrlType 0 TexNo -1 DirUV left stay RateUV 0.25 0 End>
//   <Finish>
#include "high/model/CModel.h"

#include <cmath>
#include <cstring>

#include "high/work/CMtRandom.h"
#include "high/work/CTextScan.h"
#include "high/work/CView.h"
#include "high/model/MdlFile.h"
#include "low/KernelAssert.h"

namespace {

constexpr char SOURCE[] = "high/CModelScroll";
// Type 10 takes its offsets from the view instead of stepping them, and the parser raises a
// model-wide flag for it so that UpdateScroll fetches the camera direction.
constexpr uint8_t TYPE_CAMERA = 10;
constexpr float HALF_TURN = 3.1415925f;

uint32_t RoundUp16(uint32_t bytes) { return (bytes + 15) & ~15u; }

bool Is(const char* word, const char* expected) { return std::strcmp(word, expected) == 0; }

// The fields of one axis (u or v) of an entry.
struct Axis {
  float& position;
  float& drift;
  float& rate;
  float& minimum;
  float& time;
  float& turnTime;
  float& intervalCount;
  float& turnCount;
  float& interval;
  int16_t& direction;
  float& randomMin;
  float& randomMax;
  int16_t& offset;
};

Axis AxisU(SMdlScroll& e) {
  return Axis{e.positionU,  e.driftU,     e.rateU,     e.minimumU,   e.timeU,      e.turnTimeU, e.intervalCountU,
              e.turnCountU, e.intervalU,  e.directionU, e.randomUMin, e.randomUMax, e.u};
}

Axis AxisV(SMdlScroll& e) {
  return Axis{e.positionV,  e.driftV,     e.rateV,     e.minimumV,   e.timeV,      e.turnTimeV, e.intervalCountV,
              e.turnCountV, e.intervalV,  e.directionV, e.randomVMin, e.randomVMax, e.v};
}

// Takes off or adds a single turn: 1.25 becomes 0.25, but 2.5 becomes 1.5. Exactly 1.0 is kept,
// which does no harm to the texture since SetUv masks the resulting 4096 to 0.
float Wrap(float value) {
  if (value > 1.0f) return value - 1.0f;
  if (value < 0.0f) return value + 1.0f;
  return value;
}

// Turns texture widths into 4096ths: 0.25 gives 1024.
int16_t Offset(float fraction) { return static_cast<int16_t>(Vu0FloatToInt(fraction * 4096.0f)); }

float RandomBetween(float low, float high) { return low + gMtRandom.GetFloat() * (high - low); }

// Counts the interval down; true when a step is due (the countdown starts again).
bool IntervalDue(Axis& a, float r) {
  a.intervalCount -= r;
  // With an interval of 4 and r = 1 the fourth call is due. An interval of 0 is due on each call,
  // since r is above zero here. The overshoot is dropped, not carried into the next countdown.
  if (a.intervalCount > 0.0f) return false;
  a.intervalCount = a.interval;
  return true;
}

// The time rate r paces the countdown alone; the step itself is direction * rate, unscaled. The
// random part is added without the direction, so an axis that stays can still jitter.
bool LinearStep(Axis& a, uint32_t flags, float r) {
  if (!IntervalDue(a, r)) return false;
  a.position += static_cast<float>(a.direction) * a.rate;
  if (flags & MDL_SCROLL_RANDOM) a.position += RandomBetween(a.randomMin, a.randomMax);
  a.position = Wrap(a.position);
  a.offset = Offset(a.position);
  return true;
}

bool TimedLinearStep(Axis& a, uint32_t flags, float r) {
  // Guards the division below and parks the axis at offset 0. The false result also keeps type 4
  // from counting towards its turn.
  if (a.time == 0.0f || a.direction == 0) {
    a.offset = 0;
    return false;
  }
  // Overwrites whatever RateUV gave. A time of 60 at r = 1 moves 1/60 per due step, so 60 such
  // steps cross the texture once.
  a.rate = 1.0f / a.time * r;
  return LinearStep(a, flags, r);
}

// The position runs linearly and only the offset taken from it is eased, so the wrap and the next
// step work on the uneased value. Here the random part follows the direction, unlike in
// LinearStep.
bool EasedStep(Axis& a, uint32_t flags, float r) {
  if (a.time == 0.0f || a.direction == 0) {
    a.offset = 0;
    return false;
  }
  if (!IntervalDue(a, r)) return false;
  const float direction = static_cast<float>(a.direction);
  a.position += direction * a.rate;
  if (flags & MDL_SCROLL_RANDOM) a.position += direction * RandomBetween(a.randomMin, a.randomMax);
  a.position = Wrap(a.position);
  // A half cosine that is slow at both ends: position 0 gives 0, 0.25 gives about 0.146, 0.5 gives
  // 0.5 and 1 gives about 1.
  float eased = (std::cos((1.0f - a.position) * HALF_TURN) + 1.0f) * 0.5f;
  if (flags & MDL_SCROLL_MINIMUM) {
    // The drift is a second, steady motion with its own wrap, so the texture keeps moving where
    // the curve is flat. The sum may pass 1; SetUv's mask brings it back into one texture width.
    a.drift = Wrap(a.drift + direction * a.minimum);
    eased += a.drift;
  }
  a.offset = Offset(eased);
  return true;
}

// Types 3 and 5 take their rate from the time.
bool EasedTimedStep(Axis& a, uint32_t flags, float r) {
  // A time of zero is left for EasedStep, which then sets the offset to 0 and reports no step.
  if (a.time != 0.0f) a.rate = 1.0f / a.time * r;
  return EasedStep(a, flags, r);
}

// Called only after a due step, so the turn time is spent per step and not per frame: with turn
// time 60, interval 4 and r = 1 the direction flips every 240 frames.
void Turn(Axis& a, float r) {
  a.turnCount -= r;
  if (a.turnCount > 0.0f) return;
  a.turnCount = a.turnTime;
  a.direction = static_cast<int16_t>(-a.direction);
}

void FaceCamera(Axis& a, const FMATRIX& joint, const FVECTOR& camera) {
  FVECTOR axis{joint.m[2][0], joint.m[2][1], joint.m[2][2], 0.0f};
  Vu0UnitVector(&axis, &axis);
  // Maps the cosine between the joint's third axis and the camera direction from -1..1 to 0..1,
  // and the next line reverses it: 1 gives 0, 0 gives 0.5, -1 gives 1. A value slightly below
  // zero, from a cosine just under -1, is wrapped up by one instead.
  float h = (Vu0InnerProduct(&axis, &camera) + 1.0f) * 0.5f;
  h = h < 0.0f ? h + 1.0f : 1.0f - h;
  if (a.rate != 0.0f && a.direction != 0) {
    // The position is set outright from the angle, not accumulated, so neither the time rate nor
    // the interval plays a part.
    a.position = static_cast<float>(a.direction) * h * a.rate;
    a.offset = Offset(a.position);
  } else {
    a.offset = 0;
  }
}

// Types 4 and 5 are types 1 and 3 with a turn added. An unknown type leaves the axis with the
// offset it has.
void StepAxis(Axis a, uint8_t type, uint32_t flags, float r, const FMATRIX& joint, const FVECTOR& camera) {
  switch (type) {
    case 0: LinearStep(a, flags, r); break;
    case 1: TimedLinearStep(a, flags, r); break;
    case 2: EasedStep(a, flags, r); break;
    case 3: EasedTimedStep(a, flags, r); break;
    case 4:
      if (TimedLinearStep(a, flags, r)) Turn(a, r);
      break;
    case 5:
      if (EasedTimedStep(a, flags, r)) Turn(a, r);
      break;
    case TYPE_CAMERA: FaceCamera(a, joint, camera); break;
    default: break;
  }
}

// The parser of a ".TSC" text into a model's entries.
class ScrollParser {
 public:
  ScrollParser(CModel& model, SMdlScroll* entries, int count) : model_(model), entries_(entries), count_(count) {}

  void Parse(const char* text) {
    scan_.SetText(text);
    // The first word must be the signature; otherwise nothing is parsed and the entries stay
    // inactive as SetupScroll left them.
    if (!Next() || !Is(word_, ".TSC")) return;
    while (Next()) {
      if (!Is(word_, "#")) continue;
      // The group's mode; other words before it are skipped.
      while (Next() && !Is(word_, "RELATIVE") && !Is(word_, "ABSOLUTE")) {
      }
      if (!Is(word_, "RELATIVE")) return;  // ABSOLUTE, or the end of the text
      if (!Group()) return;
    }
  }

 private:
  bool Next() { return scan_.GetToken(word_, sizeof word_) != nullptr; }

  // Entries up to "<Finish>" (true: look for the next group); anything else ends the parse.
  bool Group() {
    bool haveWord = Next();
    while (haveWord) {
      if (Is(word_, "<Finish>")) return true;
      if (!Is(word_, "<Start")) return false;
      // Entry has already read one word ahead, so the loop tests that word instead of fetching
      // another, which would skip a "<Start" or "<Finish>".
      haveWord = Entry();
    }
    return false;
  }

  // One entry after "<Start"; returns whether a word is waiting in word_ for the group.
  bool Entry() {
    if (!Next()) return false;
    if (!Is(word_, "ScrlNo")) return Next();
    const int number = scan_.GetInt();
    if (!Next()) return false;
    if (!Is(word_, "ScrlType")) return Next();
    const int type = scan_.GetInt();
    // A number the header has no entry for is read past, not stored.
    SMdlScroll ignored{};
    const bool stored = KernelAssert(number >= 0 && number < count_, "ScrlNo < scroll entry count", SOURCE, __LINE__);
    // Keys of an out-of-range entry go into the local one, so the scan still reaches its "End>"
    // and the entries that follow are read normally.
    SMdlScroll& e = stored ? entries_[number] : ignored;
    Defaults(e, number, type);
    if (type == TYPE_CAMERA && stored) model_.mScrollFlags |= MDL_SCROLLING_CAMERA;
    while (Next() && !Is(word_, "End>")) Key(e);
    return Next();
  }

  void Defaults(SMdlScroll& e, int number, int type) {
    // The slot is wiped first, so a later entry with the same number replaces the earlier one
    // completely. Times start at 1 because EasedStep parks an axis whose time is 0, even for type
    // 2, which takes its rate from RateUV.
    e = SMdlScroll{};
    e.flags = MDL_SCROLL_ACTIVE;
    e.number = static_cast<uint8_t>(number);
    e.type = static_cast<uint8_t>(type);
    e.joint = static_cast<uint8_t>(model_.mRefJoint);
    e.textureKey = -1;
    e.timeU = e.timeV = 1.0f;
    e.turnTimeU = e.turnTimeV = 1.0f;
  }

  // An unknown key does nothing, and its values then come through Entry's loop as words that match
  // no key either.
  void Key(SMdlScroll& e) {
    if (Is(word_, "TexNo")) {
      e.textureKey = static_cast<int16_t>(scan_.GetInt());
    } else if (Is(word_, "JntNo")) {
      // A joint the model lacks stands for the reference joint.
      const int joint = scan_.GetInt();
      e.joint = static_cast<uint8_t>(joint >= 0 && joint < model_.mJointNum ? joint : model_.mRefJoint);
    } else if (Is(word_, "DirUV")) {
      Next();
      e.directionU = static_cast<int16_t>(Is(word_, "left") ? 1 : (Is(word_, "right") ? -1 : 0));
      Next();
      e.directionV = static_cast<int16_t>(Is(word_, "up") ? 1 : (Is(word_, "down") ? -1 : 0));
    } else if (Is(word_, "RateUV")) {
      e.rateU = scan_.GetFloat();
      e.rateV = scan_.GetFloat();
    } else if (Is(word_, "TimeUV")) {
      e.timeU = scan_.GetFloat();
      e.timeV = scan_.GetFloat();
    } else if (Is(word_, "InterUV")) {
      // The countdown starts full, so the first step waits a whole interval; the turn time below
      // is treated the same way.
      e.intervalU = e.intervalCountU = scan_.GetFloat();
      e.intervalV = e.intervalCountV = scan_.GetFloat();
    } else if (Is(word_, "TurnTimeUV")) {
      e.turnTimeU = e.turnCountU = scan_.GetFloat();
      e.turnTimeV = e.turnCountV = scan_.GetFloat();
    } else if (Is(word_, "MinimumUV")) {
      e.minimumU = scan_.GetFloat();
      e.minimumV = scan_.GetFloat();
      e.flags |= MDL_SCROLL_MINIMUM;
    } else if (Is(word_, "RndUV")) {
      e.randomUMin = scan_.GetFloat();
      e.randomUMax = scan_.GetFloat();
      e.randomVMin = scan_.GetFloat();
      e.randomVMax = scan_.GetFloat();
      e.flags |= MDL_SCROLL_RANDOM;
    }
  }

  CModel& model_;
  SMdlScroll* entries_;
  int count_;
  CTextScan scan_;
  char word_[TEXT_SCAN_WORD_MAX];
};

}  // namespace

// Only the pointer is kept, so the text must stay alive until SetupScroll has parsed it.
// UpdateScroll afterwards uses it just as an on/off sign: clearing it stops the scroll and leaves
// the materials at their last offsets.
void CModel::SetScrollText(const char* text) { mpScrollText = text; }
void CModel::ClearScrollText() { mpScrollText = nullptr; }

// The count comes from the model file, not from the text, so the size can be asked for before any
// text is set.
int32_t CModel::CalcScrollWorkSize() const {
  if (mpFile == nullptr) return 0;
  return static_cast<int32_t>(RoundUp16(MdlHeader::ScrollCount(mpFile) * static_cast<uint32_t>(sizeof(SMdlScroll))));
}

// The entries live in the caller's block, which must outlast their use. Returns the bytes taken,
// or 0 if there is no text, no file or no block for the entries.
int32_t CModel::SetupScroll(void* work) {
  if (mpScrollText == nullptr || mpFile == nullptr) return 0;
  if (!KernelAssert(work != nullptr || MdlHeader::ScrollCount(mpFile) == 0, "scroll work", SOURCE, __LINE__)) return 0;
  mScrollCount = MdlHeader::ScrollCount(mpFile);
  mpScrollEntries = work;
  auto* entries = static_cast<SMdlScroll*>(work);
  // Slots the text never names must read as inactive, since UpdateScroll walks all of them.
  for (int i = 0; i < mScrollCount; ++i) entries[i].flags = 0;
  ScrollParser(*this, entries, mScrollCount).Parse(mpScrollText);
  mScrollWorkSize = CalcScrollWorkSize();
  return mScrollWorkSize;
}

SMdlScroll* CModel::GetScroll(int entry) const {
  if (mpScrollEntries == nullptr || entry < 0 || entry >= mScrollCount) return nullptr;
  return static_cast<SMdlScroll*>(mpScrollEntries) + entry;
}

// Runs in two passes, entries first and materials after, so that parts sharing an entry get the
// same offsets and the entry advances once per frame however many parts follow it.
void CModel::UpdateScroll() {
  if (mpScrollText == nullptr || mpScrollEntries == nullptr || (mScrollFlags & MDL_SCROLLING_PAUSED)) return;
  FVECTOR eye;
  // Only the direction is used here; the eye position is discarded. It is fetched once for all
  // entries, and not at all if no entry of the camera type was parsed.
  if (mScrollFlags & MDL_SCROLLING_CAMERA) MdlViewEye(&eye, &mScrollCameraDir);
  const float r = mTimeRate;
  for (int i = 0; i < mScrollCount; ++i) {
    SMdlScroll& e = *GetScroll(i);
    e.stepRate = r;
    // A skipped entry or a stopped clock holds the offsets still, but the second pass goes on
    // handing them to the materials.
    if (!(e.flags & MDL_SCROLL_ACTIVE) || (e.flags & MDL_SCROLL_SKIP) || r <= 0.0f) continue;
    const FMATRIX& joint = mpWorldMatrices[e.joint < mJointNum ? e.joint : 0];
    StepAxis(AxisU(e), e.type, e.flags, r, joint, mScrollCameraDir);
    StepAxis(AxisV(e), e.type, e.flags, r, joint, mScrollCameraDir);
  }
  for (int i = 0; i < mPartNum; ++i) {
    SMdlPart& part = *GetPart(i);
    const SMdlScroll* e = (part.flags & MDL_PART_SCROLL) ? GetScroll(part.scrollEntry) : nullptr;
    if (e == nullptr || !(e->flags & MDL_SCROLL_ACTIVE)) continue;
    for (int m = 0; m < part.materialCount; ++m) {
      SMdlMaterial& mat = part.materials[m];
      // A key of -1 moves all materials of the part; any other key moves the first material that
      // carries it and ends the search there.
      if (e->textureKey != -1 && mat.textureKey != static_cast<uint32_t>(e->textureKey)) continue;
      SetUv(&mat, e->u, e->v);
      if (e->textureKey != -1) break;
    }
  }
}
