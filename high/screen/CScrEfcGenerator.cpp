/*
 * Keeps twenty slots that name screen effects by kind and sub number, and fills the effects'
 * parameters from little-endian records, one at a time through SetParam or a whole set at a time
 * through SetEffectSet. For a set, the effects the previous set created are released first; then
 * each entry gets a slot if its kind has none, and its record goes through SetParam to Transfer.
 * The effects belong to gScrEfcMgr and a slot holds only a pointer, null when the manager had no
 * room. Set data is read in place, so the buffer must stay valid while attached. Init has to run
 * before the first Create.
 */
#include "high/screen/CScrEfcGenerator.h"

#include <cstddef>
#include <cstring>

#include "low/KernelAssert.h"
#include "low/KernelStep.h"
#include "low/LittleEndian.h"

namespace {

constexpr char SOURCE[] = "high/CScrEfcGenerator";

// The name of each kind's effect, reported when SetParam finds none.
constexpr const char* EFFECT_NAMES[SCREFC_RECORD_KIND_LAST + 1] = {
    nullptr,          "pAntiFlicker",     "pDepthField",    "pFocus",        "pGradationFog",
    "pColorCorrection", "pLightGlare",    "pStarGlare",     "pBloomGlare",   "pBloomGlow",
    "pDirectionalGlow", "pHeatHaze",      "pRandomNoise",   "pProceduralMist", "pEdgeDetect",
    "pEdgeAntialiase",
};

// A heat haze's amplitude scales noise steps of at most 125 into a shift in 1/16 pixel: 65,536
// already moves the picture by 32,000 pixels, so larger values mean nothing and would overflow
// the grid's coordinates.
constexpr int32_t HAZE_AMPLITUDE_MAX = 0x10000;

// A set's header and the header of the whole data both take eight bytes, so SET_HEADER_BYTES also
// serves as the start of the table of set offsets.
constexpr uint32_t SET_HEADER_BYTES = 8;
constexpr uint32_t SET_ENTRY_BYTES = 8;

// A parameter record, read and written little-endian at its fields' offsets.
class Record {
 public:
  // Neither owns the bytes nor knows their length: the caller must pass a record of the kind's
  // full size.
  explicit Record(uint8_t* bytes) : bytes_(bytes) {}
  int32_t I32(size_t at) const { return ReadI32LE(bytes_ + at); }
  uint32_t U32(size_t at) const { return ReadU32LE(bytes_ + at); }
  float F32(size_t at) const { return ReadF32LE(bytes_ + at); }
  uint8_t U8(size_t at) const { return bytes_[at]; }
  void Copy(uint8_t* out, size_t at, size_t count) const { std::memcpy(out, bytes_ + at, count); }
  // Changes the caller's own bytes, so a value corrected here stays corrected in the set data the
  // record lies in.
  void SetU32(size_t at, uint32_t value) { WriteU32LE(bytes_ + at, value); }

 private:
  uint8_t* bytes_;
};

// Keys 0 and 1 of a curve from a record.
void TwoValues(SScrEfcColorCurve& curve, const Record& r, size_t at) {
  // Only the values change; the curve's key positions and count keep what the effect already held.
  curve.value[0] = r.U32(at);
  curve.value[1] = r.U32(at + 4);
}

// Levels are single bytes, so the second value lies one byte on, where a colour's lies four.
void TwoValues(SScrEfcLevelCurve& curve, const Record& r, size_t at) {
  curve.value[0] = r.U8(at);
  curve.value[1] = r.U8(at + 1);
}

// Reports an amplitude out of range and limits it on its own side of zero: 0x20000 becomes
// 0x10000, -0x20000 becomes -0x10000.
int32_t HazeAmplitude(int32_t amplitude) {
  if (KernelAssert(amplitude >= -HAZE_AMPLITUDE_MAX && amplitude <= HAZE_AMPLITUDE_MAX,
                   "-0x10000 <= Amplitude && Amplitude <= 0x10000", SOURCE, __LINE__)) {
    return amplitude;
  }
  return amplitude < 0 ? -HAZE_AMPLITUDE_MAX : HAZE_AMPLITUDE_MAX;
}

// Copies the record's fields into the parameter area; returns the record's `OtType`.
uint8_t Transfer(int kind, Record& r, SScrEfcParams& p) {
  // Each case names its record layout R, so that offsetof gives a field's place in the bytes. The
  // kind must already be checked: a number without a case of its own would be read as an edge
  // antialias record.
  switch (kind) {
    case SCREFC_ANTI_FLICKER: {
      using R = SScrEfcAntiFlickerRecord;
      SScrEfcAntiFlicker& a = p.antiFlicker;
      a.SlideT = r.I32(offsetof(R, SlideT));
      a.SlideB = r.I32(offsetof(R, SlideB));
      a.SlideL = r.I32(offsetof(R, SlideL));
      a.SlideR = r.I32(offsetof(R, SlideR));
      a.Color = r.U32(offsetof(R, Color));
      return r.U8(offsetof(R, OtType));
    }
    case SCREFC_DEPTH_FIELD: {
      using R = SScrEfcDepthFieldRecord;
      SScrEfcDepthField& a = p.depthField;
      a.StartZ = r.F32(offsetof(R, StartZ));
      a.EndZ = r.F32(offsetof(R, EndZ));
      a.Color = r.U32(offsetof(R, Color));
      a.Power = r.I32(offsetof(R, Power));
      // A power of 0 is replaced by 1 in the effect and in the record, so a later transfer of the
      // same record reads 1 at once.
      if (a.Power == 0) {
        a.Power = 1;
        r.SetU32(offsetof(R, Power), 1);
      }
      return r.U8(offsetof(R, OtType));
    }
    case SCREFC_FOCUS: {
      using R = SScrEfcFocusRecord;
      SScrEfcFocus& a = p.focus;
      a.Distance = r.F32(offsetof(R, Distance));
      a.OutStartZ = r.F32(offsetof(R, OutStartZ));
      a.OutEndZ = r.F32(offsetof(R, OutEndZ));
      a.InStartZ = r.F32(offsetof(R, InStartZ));
      a.InEndZ = r.F32(offsetof(R, InEndZ));
      a.Color = r.U32(offsetof(R, Color));
      a.Power = r.I32(offsetof(R, Power));
      a.Range = r.F32(offsetof(R, Range));
      a.Detail = r.U32(offsetof(R, Detail));
      // Only 0 and 1 are accepted. The field is read unsigned, so a stored -1 arrives as
      // 4294967295 and becomes 0 as well.
      if (a.Detail > 1) {
        a.Detail = 0;
        r.SetU32(offsetof(R, Detail), 0);
      }
      return r.U8(offsetof(R, OtType));
    }
    case SCREFC_GRADATION_FOG: {
      using R = SScrEfcGradationFogRecord;
      SScrEfcGradationFog& a = p.gradationFog;
      a.Type = r.I32(offsetof(R, Type));
      a.StartZ = r.F32(offsetof(R, StartZ));
      a.EndZ = r.F32(offsetof(R, EndZ));
      // The record's minimum and maximum become values 0 and 1 of each curve.
      a.color.value[0] = r.U32(offsetof(R, MinColor));
      a.color.value[1] = r.U32(offsetof(R, MaxColor));
      a.alpha.value[0] = r.U8(offsetof(R, MinAlpha));
      a.alpha.value[1] = r.U8(offsetof(R, MaxAlpha));
      return r.U8(offsetof(R, OtType));
    }
    case SCREFC_COLOR_CORRECTION: {
      using R = SScrEfcColorCorrectionRecord;
      SScrEfcColorCorrection& a = p.colorCorrection;
      a.Type = r.I32(offsetof(R, Type));
      // The identifier is copied as raw bytes. The count is the size of the effect's array, so the
      // record's field must be at least that long.
      r.Copy(a.ObjectId, offsetof(R, ObjectId), sizeof(a.ObjectId));
      TwoValues(a.color, r, offsetof(R, Color));
      TwoValues(a.alpha, r, offsetof(R, Alpha));
      return r.U8(offsetof(R, OtType));
    }
    case SCREFC_LIGHT_GLARE: {
      using R = SScrEfcLightGlareRecord;
      SScrEfcLightGlare& a = p.lightGlare;
      // World coordinates; w keeps its value.
      for (int i = 0; i < 3; ++i) {
        a.Pos[i] = r.F32(offsetof(R, Pos) + 4 * static_cast<size_t>(i));
      }
      a.Type = r.I32(offsetof(R, Type));
      a.Scale = r.F32(offsetof(R, Scale));
      a.Detail = r.I32(offsetof(R, Detail));
      a.Shape1 = r.F32(offsetof(R, Shape1));
      a.Shape2 = r.F32(offsetof(R, Shape2));
      a.Fluctuate = r.F32(offsetof(R, Fluctuate));
      a.Speed = r.F32(offsetof(R, Speed));
      a.CoverScale = r.I32(offsetof(R, CoverScale));
      TwoValues(a.cover, r, offsetof(R, Cover));
      a.ColorIn = r.U32(offsetof(R, ColorIn));
      a.ColorOut = r.U32(offsetof(R, ColorOut));
      return r.U8(offsetof(R, OtType));
    }
    case SCREFC_STAR_GLARE: {
      using R = SScrEfcStarGlareRecord;
      SScrEfcStarGlare& a = p.starGlare;
      a.Color = r.U32(offsetof(R, Color));
      // Only value 1 of the curve comes from the record; value 0 stays as the effect held it. The
      // bloom and directional glow alphas and the edge antialias level work the same way.
      a.alpha.value[1] = r.U8(offsetof(R, Alpha));
      a.Scale = r.I32(offsetof(R, Scale));
      a.DirNum = r.I32(offsetof(R, DirNum));
      a.DirOffset = r.I32(offsetof(R, DirOffset));
      a.Feedback = r.I32(offsetof(R, Feedback));
      a.Attenuate = r.F32(offsetof(R, Attenuate));
      a.Detail = r.I32(offsetof(R, Detail));
      r.Copy(a.ObjectId, offsetof(R, ObjectId), sizeof(a.ObjectId));
      return r.U8(offsetof(R, OtType));
    }
    case SCREFC_BLOOM_GLARE:
    // Both bloom kinds share one record layout and one parameter area; the kind matters only when
    // the manager picks the renderer.
    case SCREFC_BLOOM_GLOW: {
      using R = SScrEfcBloomRecord;
      SScrEfcBloom& a = p.bloom;
      a.Color = r.U32(offsetof(R, Color));
      a.alpha.value[1] = r.U8(offsetof(R, Alpha));
      a.Feedback = r.I32(offsetof(R, Feedback));
      a.Detail = r.I32(offsetof(R, Detail));
      r.Copy(a.ObjectId, offsetof(R, ObjectId), sizeof(a.ObjectId));
      return r.U8(offsetof(R, OtType));
    }
    case SCREFC_DIRECTIONAL_GLOW: {
      using R = SScrEfcDirectionalGlowRecord;
      SScrEfcDirectionalGlow& a = p.directionalGlow;
      a.Length = r.I32(offsetof(R, Length));
      a.Scale = r.I32(offsetof(R, Scale));
      a.Color = r.U32(offsetof(R, Color));
      a.alpha.value[1] = r.U8(offsetof(R, Alpha));
      a.Diffuse = r.U8(offsetof(R, Diffuse));
      a.Ambient = r.U8(offsetof(R, Ambient));
      a.Feedback = r.I32(offsetof(R, Feedback));
      a.Detail = r.I32(offsetof(R, Detail));
      a.Pitch = r.I32(offsetof(R, Pitch));
      a.Head = r.I32(offsetof(R, Head));
      r.Copy(a.ObjectId, offsetof(R, ObjectId), sizeof(a.ObjectId));
      return r.U8(offsetof(R, OtType));
    }
    case SCREFC_HEAT_HAZE: {
      using R = SScrEfcHeatHazeRecord;
      SScrEfcHeatHaze& a = p.heatHaze;
      a.StartZ = r.F32(offsetof(R, StartZ));
      a.EndZ = r.F32(offsetof(R, EndZ));
      a.Color = r.U32(offsetof(R, Color));
      // The limit applies to the effect's copy alone. The record keeps its number, so an amplitude
      // out of range is reported at each transfer.
      a.AmplitudeH = HazeAmplitude(r.I32(offsetof(R, AmplitudeH)));
      a.AmplitudeV = HazeAmplitude(r.I32(offsetof(R, AmplitudeV)));
      a.SpeedH = r.I32(offsetof(R, SpeedH));
      a.SpeedV = r.I32(offsetof(R, SpeedV));
      a.DetailH = r.I32(offsetof(R, DetailH));
      a.DetailV = r.I32(offsetof(R, DetailV));
      a.Reduction = r.I32(offsetof(R, Reduction));
      return r.U8(offsetof(R, OtType));
    }
    case SCREFC_RANDOM_NOISE: {
      using R = SScrEfcRandomNoiseRecord;
      SScrEfcRandomNoise& a = p.randomNoise;
      a.ScaleX = r.I32(offsetof(R, ScaleX));
      a.ScaleY = r.I32(offsetof(R, ScaleY));
      a.Modulate = r.U32(offsetof(R, Modulate));
      a.Wait = r.I32(offsetof(R, Wait));
      a.Shuffle = r.I32(offsetof(R, Shuffle));
      a.Blend = r.I32(offsetof(R, Blend));
      TwoValues(a.color, r, offsetof(R, Color));
      return r.U8(offsetof(R, OtType));
    }
    case SCREFC_PROCEDURAL_MIST: {
      using R = SScrEfcProceduralMistRecord;
      SScrEfcProceduralMist& a = p.proceduralMist;
      a.Type = r.I32(offsetof(R, Type));
      a.Octaves = r.I32(offsetof(R, Octaves));
      a.FreqH = r.F32(offsetof(R, FreqH));
      a.FreqV = r.F32(offsetof(R, FreqV));
      a.Velocity = r.F32(offsetof(R, Velocity));
      a.Zoom = r.F32(offsetof(R, Zoom));
      a.WindPitch = r.F32(offsetof(R, WindPitch));
      a.WindPower = r.F32(offsetof(R, WindPower));
      a.Seed = r.I32(offsetof(R, Seed));
      a.Detail = r.I32(offsetof(R, Detail));
      TwoValues(a.color, r, offsetof(R, Color));
      TwoValues(a.alpha, r, offsetof(R, Alpha));
      return r.U8(offsetof(R, OtType));
    }
    case SCREFC_EDGE_DETECT: {
      using R = SScrEfcEdgeDetectRecord;
      SScrEfcEdgeDetect& a = p.edgeDetect;
      a.Type = r.I32(offsetof(R, Type));
      a.Color = r.U32(offsetof(R, Color));
      a.ThickH = r.I32(offsetof(R, ThickH));
      a.ThickV = r.I32(offsetof(R, ThickV));
      r.Copy(a.ObjectId, offsetof(R, ObjectId), sizeof(a.ObjectId));
      return r.U8(offsetof(R, OtType));
    }
    default: {  // SCREFC_EDGE_ANTIALIASE
      using R = SScrEfcEdgeAntialiasRecord;
      SScrEfcEdgeAntialias& a = p.edgeAntialias;
      a.Type = r.I32(offsetof(R, Type));
      a.level.value[1] = r.U8(offsetof(R, Level));
      a.Mode = r.I32(offsetof(R, Mode));
      a.Alpha = r.U32(offsetof(R, Alpha));
      return r.U8(offsetof(R, OtType));
    }
  }
}

}  // namespace

// ---- Slots ----

void CScrEfcGenerator::Init() {
  // This is the manager's ReleaseAll, which also ends effects that no slot names. They are only
  // marked here and disappear as later frames are rendered.
  gScrEfcMgr.ReleaseAll();
  for (int s = 0; s < SCREFC_SLOT_COUNT; ++s) {
    // -1 marks a free slot. The members start as 0, which does not count as free, so before Init
    // has run CreateSub finds no room.
    mSlotKind[s] = -1;
    mSetKind[s] = -1;
    mSlotEffect[s] = nullptr;
    mSlotSub[s] = 0;
  }
  // The data is let go, not freed: the memory stays the caller's.
  mSetData = nullptr;
  mSetDataSize = 0;
  mSetCount = 0;
  mCurrentSet = 0;
  mSetEntryCount = 0;
}

int CScrEfcGenerator::SearchSub(int kind, int sub) const {
  for (int s = 0; s < SCREFC_SLOT_COUNT; ++s) {
    // The mask keeps a search for kind -1 from matching free slots: it looks for 255, while a free
    // slot holds -1. A failed search gives 0xFFFF, a positive number, so callers must compare with
    // SCREFC_SEARCH_NONE and not test for a negative.
    if (mSlotKind[s] == (kind & 0xFF) && mSlotSub[s] == sub) {
      return s;
    }
  }
  return SCREFC_SEARCH_NONE;
}

int CScrEfcGenerator::CreateSub(int kind, int sub) {
  // An existing slot is left untouched. SetEffectSet relies on this to keep a running effect and
  // merely give it new parameters.
  if (SearchSub(kind, sub) != SCREFC_SEARCH_NONE) {
    return -2;
  }
  for (int s = 0; s < SCREFC_SLOT_COUNT; ++s) {
    if (mSlotKind[s] == -1) {
      mSlotKind[s] = static_cast<int16_t>(kind);
      // Null when the manager is full: the slot is held all the same.
      mSlotEffect[s] = gScrEfcMgr.Create(kind);
      mSlotSub[s] = static_cast<uint8_t>(sub);
      return s;
    }
  }
  return -1;
}

int CScrEfcGenerator::Release(int kind, int sub) {
  const int s = SearchSub(kind, sub);
  if (s == SCREFC_SEARCH_NONE) {
    return -1;
  }
  // The slot is free at once, while the manager's record stays taken until the effect has finished
  // ending. A new effect of the same kind cannot get that record before then.
  mSlotKind[s] = -1;
  mSlotSub[s] = 0;
  // End ignores null, so a slot whose effect could not be created needs no test here.
  gScrEfcMgr.End(mSlotEffect[s]);
  mSlotEffect[s] = nullptr;
  return s;
}

SScrEfc* CScrEfcGenerator::GetEffectSub(int kind, int sub) const {
  const int s = SearchSub(kind, sub);
  // Null has two meanings: no such slot, or a slot held without an effect. SetParam treats them
  // alike.
  return s == SCREFC_SEARCH_NONE ? nullptr : mSlotEffect[s];
}

void CScrEfcGenerator::ReleaseAll() {
  for (int s = 0; s < SCREFC_SLOT_COUNT; ++s) {
    if (mSlotKind[s] != -1) {
      // Copied first, because the first Release may clear the very slot the kind is read from.
      const int kind = mSlotKind[s];
      // Release simply returns -1 for the sub number that has no slot.
      Release(kind, 0);
      Release(kind, 1);
    }
  }
}

int CScrEfcGenerator::SetParam(int kind, void* record, int check, int) {
  // Transfer and the index into EFFECT_NAMES depend on this range. A kind outside it is reported
  // but gives 0, so SetEffectSet goes on with its next entry.
  if (kind < 1 || kind > SCREFC_RECORD_KIND_LAST) {
    KernelAssert(false, "false", SOURCE, __LINE__);
    return 0;
  }
  SScrEfc* effect = GetEffect(kind);
  if (effect == nullptr || record == nullptr) {
    // The check argument decides only whether the miss is reported; the result is -1 either way.
    // The kind's effect name is the message even when it is the record that is null.
    if (check != 0) {
      KernelAssert(false, EFFECT_NAMES[kind], SOURCE, __LINE__);
    }
    return -1;
  }
  Record r(static_cast<uint8_t*>(record));
  // No rebuild is requested here: the manager compares a checksum of the parameters at its next
  // Render. The parameters are already copied when the group is tested, so a bad group does not
  // undo them.
  const uint8_t group = Transfer(kind, r, effect->param);
  // There are six groups; a record naming another keeps the effect's group.
  if (KernelAssert(group < SCREFC_GROUP_COUNT, "OtType < 6", SOURCE, __LINE__)) {
    effect->group = group;
  }
  return 0;
}

// ---- Set data ----

bool CScrEfcGenerator::SetData(void* data, uint32_t size) {
  KernelStep("CScrEfcGenerator::SetData");
  if (data == nullptr) {
    return false;
  }
  // The fields are set before the data is checked because GetDataVersion reads through them. Data
  // refused for its version therefore also detaches whatever was attached before, while a null
  // pointer leaves that in place.
  mSetData = static_cast<uint8_t*>(data);
  mSetDataSize = size;
  mSetCount = 0;
  if (KernelAssert(size >= SET_HEADER_BYTES, "false", SOURCE, __LINE__)) {
    // The count is cut to a signed 16-bit number. A stored 0x8000 becomes -32768, SetOffset then
    // finds no set 0, the version reads as 255 and the data is refused.
    mSetCount = static_cast<int16_t>(ReadU32LE(mSetData + 4));
  }
  if (GetDataVersion() != 1) {
    mSetData = nullptr;
    mSetDataSize = 0;
    mSetCount = 0;
    return false;
  }
  return true;
}

uint32_t CScrEfcGenerator::SetOffset(int set) const {
  if (mSetData == nullptr || set < 0 || set >= mSetCount) {
    return 0;
  }
  // Set 2 has its offset at byte 8 + 4 * 2 = 16, so the data must be at least 20 bytes long.
  const uint64_t slot = SET_HEADER_BYTES + 4ull * static_cast<uint64_t>(set);
  if (!KernelAssert(slot + 4 <= mSetDataSize, "false", SOURCE, __LINE__)) {
    return 0;
  }
  const uint32_t offset = ReadU32LE(mSetData + slot);
  // An absent set is allowed and not reported. 0 can stand for it because the data's own header
  // lies there.
  if (offset == 0) {
    return 0;
  }
  // The sum is made in 64 bits: an offset of 0xFFFFFFFF plus 8 would wrap to 7 in 32 bits and
  // pass. Only the set's header is covered here; GetSetEntryCount checks the entries.
  if (!KernelAssert(static_cast<uint64_t>(offset) + SET_HEADER_BYTES <= mSetDataSize, "false", SOURCE, __LINE__)) {
    return 0;
  }
  return offset;
}

int CScrEfcGenerator::GetDataVersion() const {
  const uint32_t offset = SetOffset(0);
  return offset == 0 ? 255 : mSetData[offset + 6];
}

int CScrEfcGenerator::GetSetEntryCount(int set) const {
  // Only reports a negative number; SetOffset is what refuses it.
  KernelAssert(set >= 0, "set >= 0", SOURCE, __LINE__);
  const uint32_t offset = SetOffset(set);
  if (offset == 0) {
    return -1;
  }
  // One set kind per slot: a set of more than 20 entries cannot be kept.
  const int count = ReadI16LE(mSetData + offset + 4);
  if (!KernelAssert(count >= 0 && count <= SCREFC_SET_ENTRY_MAX, "false", SOURCE, __LINE__)) {
    return -1;
  }
  // A set at offset 12 with 3 entries ends at 12 + 8 + 24 = 44. Once this holds, GetSetEntryKind
  // and GetSetEntryParam may read an entry below the count without another size check.
  const uint64_t end = static_cast<uint64_t>(offset) + SET_HEADER_BYTES + SET_ENTRY_BYTES * static_cast<uint64_t>(count);
  if (!KernelAssert(end <= mSetDataSize, "false", SOURCE, __LINE__)) {
    return -1;
  }
  return count;
}

int CScrEfcGenerator::GetSetEntryKind(int set, int entry) const {
  const int count = GetSetEntryCount(set);
  if (count < 0) {
    return -1;
  }
  if (entry < 0 || entry >= count) {
    return -2;
  }
  // The kind is returned as stored, whatever its value. SetOffset cannot give 0 here, since the
  // count was valid.
  return static_cast<int>(ReadU32LE(mSetData + SetOffset(set) + SET_HEADER_BYTES + SET_ENTRY_BYTES * entry));
}

void* CScrEfcGenerator::GetSetEntryParam(int set, int entry) const {
  const int count = GetSetEntryCount(set);
  if (count < 0 || entry < 0 || entry >= count) {
    return nullptr;
  }
  const uint32_t offset = SetOffset(set);
  const uint8_t* at = mSetData + offset + SET_HEADER_BYTES + SET_ENTRY_BYTES * entry;
  const uint32_t kind = ReadU32LE(at);
  const uint32_t recordOffset = ReadU32LE(at + 4);
  if (recordOffset == 0) {
    return nullptr;
  }
  // A kind beyond the table counts as size 0, so only the record's start has to lie within the
  // data. SetParam turns such a kind away before reading the record.
  const uint32_t size = kind <= SCREFC_KIND_LAST ? SCREFC_RECORD_SIZES[kind] : 0;
  // The record's offset counts from its set, not from the data: a set at 64 with a record offset
  // of 40 gives 104.
  const uint64_t start = static_cast<uint64_t>(offset) + recordOffset;
  if (!KernelAssert(start + size <= mSetDataSize, "false", SOURCE, __LINE__)) {
    return nullptr;
  }
  return mSetData + start;
}

int CScrEfcGenerator::SetEffectSet(int set) {
  if (mSetData == nullptr) {
    return -1;
  }
  // Negative set numbers are refused as numbers beyond the count are.
  if (!KernelAssert(set >= 0, "set >= 0", SOURCE, __LINE__) || set >= mSetCount) {
    return -2;
  }
  // Checked before anything is released, so a bad set leaves the running effects alone.
  const int count = GetSetEntryCount(set);
  if (count < 0) {
    return -1;
  }
  // The effects the current set created end, wherever their slots lie.
  for (int s = 0; s < SCREFC_SLOT_COUNT; ++s) {
    if (mSetKind[s] != -1) {
      Release(mSetKind[s], 0);
      mSetKind[s] = -1;
    }
  }
  for (int i = 0; i < count; ++i) {
    const int kind = GetSetEntryKind(set, i);
    void* record = GetSetEntryParam(set, i);
    // Stopping here leaves the earlier entries applied and mCurrentSet at its old number.
    if (record == nullptr) {
      return -1;
    }
    // A kind that has a slot keeps its effect and only takes the new parameters.
    const int slot = Create(kind);
    // Only a slot made here is marked as the set's. An effect that already had one gives -2, stays
    // unmarked and so outlives the next change of set. With all slots used the result is -1, and
    // SetParam then fails for want of an effect.
    if (slot >= 0) {
      mSetKind[slot] = static_cast<int16_t>(kind);
    }
    if (SetParam(kind, record, 1) != 0) {
      return -1;
    }
  }
  mCurrentSet = static_cast<int16_t>(set);
  mSetEntryCount = static_cast<int16_t>(count);
  return 0;
}
