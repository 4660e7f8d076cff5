// Model instances: colours, light colours, the colour fade, drawing through the screen texture
// and custom palettes.
#include "high/model/CModel.h"

#include <algorithm>
#include <cstring>

#include "gs/GsTexture.h"
#include "high/model/MdlFile.h"
#include "low/GraphCVram.h"
#include "low/GraphEnv.h"
#include "low/GraphRegs.h"

namespace {

// Tints a model and swaps what its parts are drawn with. The setters unpack a colour, red in the
// low byte, into the model, its parts or their light colours. A fade is shared work: the start
// methods fill the fade fields, UpdateColorFade steps the factor, and ApplyColorFade uses that
// factor to pull mColor toward the target. BeginStx points the materials at the screen copy and
// EndStx puts their own textures back. The palette setters only record a tint and mark it dirty;
// RebuildCluts later turns it into real palettes, one buffer at a time.
void SetRgb(int32_t out[3], uint32_t color) {
  out[0] = static_cast<int32_t>(color & 0xFF);
  out[1] = static_cast<int32_t>((color >> 8) & 0xFF);
  out[2] = static_cast<int32_t>((color >> 16) & 0xFF);
}

// The channels stay on the 0 to 255 scale as floats, so 0x804020 gives 32, 64 and 128. The top
// byte of the colour is dropped.
void SetLightRgb(SMdlPart* part, uint32_t color) {
  part->lightColor = FVECTOR{static_cast<float>(color & 0xFF), static_cast<float>((color >> 8) & 0xFF),
                             static_cast<float>((color >> 16) & 0xFF), 0.0f};
}

// Fade states.
enum : uint8_t {
  FADE_IDLE = 0,
  FADE_IN = 10,
  FADE_PULSE_RISE = 11,
  FADE_PULSE_HIGH = 20,
  FADE_OUT = 30,
  FADE_PULSE_FALL = 40,
  FADE_PULSE_LOW = 41,
  FADE_PAUSED = 50,
};

}  // namespace

// ---- colours ----

void CModel::SetColor(uint32_t color) {
  // The fourth channel of mColor, from which ApplyColorFade derives the fog, is not touched here.
  SetRgb(mColor, color);
  if (mpColorRecord != nullptr) mpColorRecord->fogColor = color & 0xFFFFFF;
}

void CModel::SetPartColor(int part, uint32_t color) {
  if (SMdlPart* p = TwinPart(part, false)) SetRgb(p->color, color);
}

void CModel::SetPartColorScm(int part, uint32_t color) {
  if (SMdlPart* p = TwinPart(part, true)) SetRgb(p->color, color);
}

void CModel::SetPartsColor(uint32_t color) {
  if (!CheckTwin(false)) return;
  for (int i = 0; i < mPartNum; ++i) SetRgb(GetPart(i)->color, color);
}

void CModel::SetPartsColorScm(uint32_t color) {
  if (!CheckTwin(true)) return;
  for (int i = 0; i < mPartNum; ++i) SetRgb(GetPart(i)->color, color);
}

void CModel::SetPartsLightColor(uint32_t color) {
  if (!CheckTwin(false)) return;
  for (int i = 0; i < mPartNum; ++i) {
    if (GetPart(i)->flags & MDL_PART_LIGHT_COLOR) SetLightRgb(GetPart(i), color);
  }
}

void CModel::SetPartsLightColorScm(uint32_t color) {
  if (!CheckTwin(true)) return;
  for (int i = 0; i < mPartNum; ++i) {
    if (GetPart(i)->flags & MDL_PART_LIGHT_COLOR) SetLightRgb(GetPart(i), color);
  }
}

void CModel::SetPartLightColor(int part, uint32_t color) {
  SMdlPart* p = TwinPart(part, false);
  if (p != nullptr && (p->flags & MDL_PART_LIGHT_COLOR)) SetLightRgb(p, color);
}

void CModel::SetPartLightColorScm(int part, uint32_t color) {
  SMdlPart* p = TwinPart(part, true);
  if (p != nullptr && (p->flags & MDL_PART_LIGHT_COLOR)) SetLightRgb(p, color);
}

void CModel::EnablePartLightColor() {
  if (!CheckTwin(false)) return;
  // This has to come before SetPartsLightColor, which passes over parts that lack
  // MDL_PART_LIGHT_COLOR.
  SetAllParts(MDL_PART_LIGHT_COLOR);
  for (int i = 0; i < mPartNum; ++i) GetPart(i)->curFlags |= MDL_FILE_LIGHT_COLOR;
  SetPartsLightColor(0x808080);
}

void CModel::EnablePartLightColorScm() {
  if (!CheckTwin(true)) return;
  SetAllParts(MDL_PART_LIGHT_COLOR);
  for (int i = 0; i < mPartNum; ++i) GetPart(i)->curFlags |= MDL_FILE_LIGHT_COLOR;
  SetPartsLightColorScm(0x808080);
}

// ---- colour fade ----

void CModel::StartColorFade(uint32_t target, float speed, float factor, uint8_t state) {
  // The top byte counts too: 0x80FF4020 gives the targets 32, 64, 255 and 128, the last one
  // steering the fog.
  for (int c = 0; c < 4; ++c) mFadeTarget[c] = static_cast<int32_t>((target >> (8 * c)) & 0xFF);
  mFadeSpeed = speed;
  mFadeFactor = factor;
  mFadeResult = mFadeSavedState = 0;
  mFadeState = state;
  mFlags |= MDL_FLAG_COLOR_FADE;
}

// A pulse has no end of its own: the factor swings between 0 and 1 until another call stops or
// replaces it. A speed of 0.25 takes four updates each way, and holdFrames is spent at both ends.
void CModel::StartColorPulse(uint32_t target, float speed, float holdFrames) {
  mFadeHold = holdFrames;
  mFadeCountdown = 0.0f;
  StartColorFade(target, speed, 0.0f, FADE_PULSE_RISE);
}

void CModel::StartColorFadeIn(uint32_t target, float speed) { StartColorFade(target, speed, 0.0f, FADE_IN); }

void CModel::StartColorFadeOut(uint32_t target, float speed) { StartColorFade(target, speed, 1.0f, FADE_OUT); }

void CModel::FadeOutColor(float speed) {
  mFadeState = FADE_OUT;
  mFlags |= MDL_FLAG_COLOR_FADE;
  mFadeResult = 0;
  if (speed >= 0.0f) {
    mFadeFactor = 1.0f;
    mFadeSpeed = speed;
  }
}

void CModel::PauseColorFade() {
  if (!(mFlags & MDL_FLAG_COLOR_FADE)) return;
  mFadeSavedState = mFadeState;
  // UpdateColorFade has no case for this state, so the factor stays frozen while the fade flag
  // remains set.
  mFadeState = FADE_PAUSED;
}

void CModel::StopColorFade() {
  mFlags &= ~MDL_FLAG_COLOR_FADE;
  mFadeState = FADE_IDLE;
  mFadeResult = 0;
}

void CModel::UpdateColorFade() {
  if (!(mFlags & MDL_FLAG_COLOR_FADE)) return;
  // A hold of zero frames goes straight on.
  const auto holdOr = [this](uint8_t holding, uint8_t next) {
    if (mFadeHold > 0.0f) {
      // Reloaded at each end of a pulse. With a hold of 3, the third update in the holding state
      // moves the state on, and the factor changes again on the one after.
      mFadeCountdown = mFadeHold;
      return holding;
    }
    return next;
  };
  switch (mFadeState) {
    case FADE_IN:
    case FADE_PULSE_RISE:
      mFadeFactor += mFadeSpeed;
      if (mFadeFactor >= 1.0f) {
        mFadeResult = 1;
        mFadeFactor = 1.0f;
        // A finished fade in goes idle but keeps both the fade flag and the factor of 1, while a
        // finished fade out goes through StopColorFade and loses the flag.
        mFadeState = mFadeState == FADE_IN ? uint8_t{FADE_IDLE} : holdOr(FADE_PULSE_HIGH, FADE_PULSE_FALL);
      }
      break;
    case FADE_PULSE_HIGH:
      mFadeCountdown -= 1.0f;
      if (mFadeCountdown <= 0.0f) mFadeState = FADE_PULSE_FALL;
      break;
    case FADE_OUT:
    case FADE_PULSE_FALL:
      mFadeFactor -= mFadeSpeed;
      if (mFadeFactor <= 0.0f) {
        mFadeResult = 2;
        mFadeFactor = 0.0f;
        if (mFadeState == FADE_OUT) {
          StopColorFade();
        } else {
          mFadeState = holdOr(FADE_PULSE_LOW, FADE_PULSE_RISE);
        }
      }
      break;
    case FADE_PULSE_LOW:
      mFadeCountdown -= 1.0f;
      if (mFadeCountdown <= 0.0f) mFadeState = FADE_PULSE_RISE;
      break;
    default: break;
  }
}

// The current colour approaches the target by the factor of the distance left, every frame.
void CModel::ApplyColorFade() {
  // The result overwrites mColor, so the next call starts from it: with a target of 200 and a
  // factor of 0.5, a channel at 0 goes to 100 and then to 150. A factor of 1 lands on the target
  // at once.
  for (int c = 0; c < 4; ++c) mColor[c] += Vu0FloatToInt(static_cast<float>(mFadeTarget[c] - mColor[c]) * mFadeFactor);
  if (mpColorRecord != nullptr) {
    mpColorRecord->fogColor = static_cast<uint32_t>(mColor[0] & 0xFF) | static_cast<uint32_t>(mColor[1] & 0xFF) << 8 |
                              static_cast<uint32_t>(mColor[2] & 0xFF) << 16;
  }
  for (int i = 0; i < mPartNum; ++i) GetPart(i)->fog = mColor[3] * 16;
}

// ---- screen texture ----

uint32_t CModel::BeginStx(uint32_t flags) {
  const uint32_t kind = GetKind();
  // Success returns 0; any other kind of model gets its kind back with nothing changed.
  if (kind != MDL_KIND_MOD && kind != MDL_KIND_EFM) return kind;
  const uint32_t list = (flags & 1) ? uint32_t{MDL_FLAG_STX_LIST} : 0u;
  const uint32_t keepFog = (flags & 2) ? uint32_t{MDL_FLAG_STX_KEEP_FOG} : 0u;
  mFlags = (mFlags & ~(MDL_FLAG_STX_LIST | MDL_FLAG_STX_KEEP_FOG)) | MDL_FLAG_STX | list | keepFog;
  // Channel and fog are raised together so that they agree with ApplyColorFade, where 255 * 16
  // also gives 4080.
  if (!(flags & 2)) {
    mColor[3] = 255;
    for (int i = 0; i < mPartNum; ++i) GetPart(i)->fog = 4080;
  }
  mStxParam[0] = mStxParam[1] = 0.0f;
  // The work buffer of the draw environment holds the screen copy that the parts sample.
  const GraphEnv& env = gGraphEnv;
  // The GS takes the buffer width in units of 64 pixels and the texture size as powers of two, so
  // a width of 640 is passed as 10.
  const uint64_t screen = GsTex0(env.workBase, static_cast<uint32_t>(env.width / 64), 1, GraphSizeLog2(env.width),
                                 GraphSizeLog2(env.height), 0, 0, false);
  const uint8_t program = kind == MDL_KIND_MOD ? MDL_PROGRAM_STX_MOD : MDL_PROGRAM_STX_EFM;
  for (int i = 0; i < mPartNum; ++i) {
    SMdlPart& part = *GetPart(i);
    // On a repeated call the part already runs this program. Saving it again would overwrite
    // savedProgram with the screen program, and EndStx could no longer bring back the real one.
    if (part.program == program) continue;
    part.savedProgram = part.program;
    part.program = program;
    for (int m = 0; m < part.materialCount; ++m) {
      part.materials[m].texRegs[0] = screen;
      part.materials[m].texDirty = 3;
      mMaterialsDirty = 3;
    }
  }
  return 0;
}

void CModel::EndStx() {
  // Without a BeginStx before it, savedProgram need not hold anything meaningful, so the flag
  // decides whether to restore.
  if (!(mFlags & MDL_FLAG_STX)) return;
  mFlags &= ~(MDL_FLAG_STX | MDL_FLAG_STX_LIST | MDL_FLAG_STX_KEEP_FOG);
  for (int i = 0; i < mPartNum; ++i) {
    SMdlPart& part = *GetPart(i);
    part.program = part.savedProgram;
    for (int m = 0; m < part.materialCount; ++m) {
      SMdlMaterial& mat = part.materials[m];
      // BeginStx does not save the old register; it is looked up again by the texture key, and a
      // key outside the table gives 0.
      mat.texRegs[0] = mat.textureKey < static_cast<uint32_t>(mTextureNum) ? mpTexRegs[mat.textureKey].tex0 : 0;
      mat.texDirty = 3;
      mMaterialsDirty = 3;
    }
  }
}

// ---- custom palettes ----

SMdlClut* CModel::Clut(int texture) {
  if (mpCluts == nullptr || texture < 0 || texture >= mTextureNum) return nullptr;
  return &mpCluts[texture];
}

namespace {

// Writing the value already held does not mark the palette, which spares a rebuild. A change sets
// bits 0 and 1, because each of the two buffers has its own copy and RebuildCluts clears only the
// bit of the buffer it has done.
void SetWord(SMdlClut* clut, uint32_t SMdlClut::*word, uint32_t value) {
  if (clut == nullptr || clut->*word == value) return;
  clut->*word = value;
  clut->dirty = 3;
}

// A tint word holds the colour in its low 24 bits and the strength in its top byte, so either can
// be changed without disturbing the other.
uint32_t WithRgb(uint32_t word, uint32_t color) { return (word & 0xFF000000u) | (color & 0xFFFFFF); }
uint32_t WithAlpha(uint32_t word, int alpha) { return (word & 0xFFFFFF) | static_cast<uint32_t>(alpha & 0xFF) << 24; }

}  // namespace

void CModel::SetClutFromColor(int texture, uint32_t color) {
  if (SMdlClut* c = Clut(texture)) SetWord(c, &SMdlClut::from, WithRgb(c->from, color));
}

void CModel::SetClutToColor(int texture, uint32_t color) {
  if (SMdlClut* c = Clut(texture)) SetWord(c, &SMdlClut::to, WithRgb(c->to, color));
}

void CModel::SetClutFromAlpha(int texture, int alpha) {
  if (SMdlClut* c = Clut(texture)) SetWord(c, &SMdlClut::from, WithAlpha(c->from, alpha));
}

void CModel::SetClutToAlpha(int texture, int alpha) {
  if (SMdlClut* c = Clut(texture)) SetWord(c, &SMdlClut::to, WithAlpha(c->to, alpha));
}

namespace {

// One palette channel moved toward the "from"/"to" tint by the entry's grey.
int Tint(int c, int from, int to, int grey, int e) {
  // With c 100, from 0, to 255 and grey 64, the tint is 255 * 64 / 128 = 127. A strength e of 128
  // reaches it in full and gives 127; an e of 64 goes about half way, to 113.
  const int value = c + e * ((to - from) * grey / 128 + from - c) / 128;
  // Grey and e can both pass 128, which overshoots the tint: a grey of 255 already aims at 508 in
  // the same example.
  return value < 0 ? 0 : (value > 255 ? 255 : value);
}

void TintEntry(int rgb[3], uint32_t from, uint32_t to) {
  // Taken before the loop, since the loop overwrites the channels it is made from.
  const int grey = (rgb[0] + rgb[1] + rgb[2]) / 3;
  const int a0 = static_cast<int>(from >> 24);
  const int a1 = static_cast<int>(to >> 24);
  // The strength also follows the grey: from 0 to 128, a grey of 64 gives 64, so dark entries can
  // be left alone while bright ones are tinted.
  const int e = a0 + grey * (a1 - a0) / 128;
  for (int c = 0; c < 3; ++c) {
    rgb[c] = Tint(rgb[c], static_cast<int>((from >> (8 * c)) & 0xFF), static_cast<int>((to >> (8 * c)) & 0xFF), grey, e);
  }
}

}  // namespace

// The buffer's palette copies of the textures whose colours changed, and the rendering layer's
// textures decoded from them.
void CModel::RebuildCluts(int buffer) {
  if (mpCluts == nullptr || mpTextures == nullptr) return;
  const uint8_t bit = static_cast<uint8_t>(1u << buffer);
  for (int i = 0; i < mTextureNum; ++i) {
    SMdlClut& clut = mpCluts[i];
    uint8_t* palette = clut.palette[buffer];
    // A texture that lacks a palette or a source is passed over with its dirty bit still set.
    if (!(clut.dirty & bit) || palette == nullptr || clut.source == nullptr || clut.bytes == 0) continue;
    clut.dirty &= static_cast<uint8_t>(~bit);
    SVramTex& record = mpTextures[i * mTextureLevels];
    // Each rebuild starts from the untouched source, so tints do not pile up on one another. With
    // both strengths at 0 this plain copy is the result.
    std::memcpy(palette, clut.source, clut.bytes);
    if ((clut.from >> 24) != 0 || (clut.to >> 24) != 0) {
      const bool wide = (record.clutFormat & 0x7F) != 2;  // 32-bit entries, else 16-bit
      const uint32_t stride = wide ? 4 : 2;
      for (uint32_t at = 0; at + stride <= clut.bytes; at += stride) {
        uint8_t* entry = palette + at;
        if (wide) {
          int rgb[3] = {entry[0], entry[1], entry[2]};
          TintEntry(rgb, clut.from, clut.to);
          // The fourth byte of the entry, its alpha, keeps the value from the source.
          for (int c = 0; c < 3; ++c) entry[c] = static_cast<uint8_t>(rgb[c]);
        } else {
          const uint32_t word = static_cast<uint32_t>(entry[0] | entry[1] << 8);
          // Five-bit channels are widened to the scale of the tint, 31 becoming 248, and cut back
          // to five bits afterwards. Bit 15 passes through unchanged.
          int rgb[3] = {static_cast<int>((word & 31) << 3), static_cast<int>(((word >> 5) & 31) << 3),
                        static_cast<int>(((word >> 10) & 31) << 3)};
          TintEntry(rgb, clut.from, clut.to);
          const uint32_t out = (word & 0x8000) | static_cast<uint32_t>(rgb[0] >> 3) | static_cast<uint32_t>(rgb[1] >> 3) << 5 |
                               static_cast<uint32_t>(rgb[2] >> 3) << 10;
          entry[0] = static_cast<uint8_t>(out);
          entry[1] = static_cast<uint8_t>(out >> 8);
        }
      }
    }
    // The record must point at the finished palette before the load, which decodes the texture
    // through it.
    record.clut = palette;
    Gs_LoadTextureFromSVRAM(&record);
  }
}
