// Each effect kind's log text, priority, change-check size and parameter defaults.
#include <cstring>

#include "high/screen/CScrEfcMgr.h"
#include "high/screen/CScrEfcMgrShared.h"

namespace {

// Gives a screen effect its starting state. A table indexed by kind holds the log text, priority
// and size; SetDefaults copies the last two into the effect, then fills the parameter struct of
// its kind, so the kind must be set before the call. Entry 0 only pads the table, because kinds
// count from 1. Cases that assign field by field leave every field they do not name as it was.
// Focus, gradation fog and heat haze also raise the depth flag, and no flag is cleared here.
struct KindInfo {
  const char* text;  // the debug-log line of each build
  uint8_t priority;
  uint16_t words;
};

constexpr KindInfo KINDS[SCREFC_KIND_LAST + 1] = {
    {nullptr, 0, 0},
    {"effect; anti flicker", 255, 5},
    {"effect; depth of field", 40, 4},
    {"effect; focus", 45, 16},
    {"effect; gradation fog", 32, 33},
    {"effect; color collection", 80, 63},
    {"effect; light glare", 0, 27},
    {"effect; star glare", 0, 49},
    {"effect; bloom glare", 0, 44},
    {"effect; bloom glow", 0, 44},
    {"effect; directional glow", 30, 55},
    {"effect; heat haze", 60, 19},
    {"effect; random noise", 255, 29},
    {"effect; procedual mist", 61, 72},
    {"effect; edge detect", 0, 36},
    {"effect; edge antialias", 0, 14},
    {"effect; light scattering", 0, 0},
};

// Two keys at 0 and 255.
template <typename T>
void TwoKeys(SScrEfcCurve<T>& curve, T first, T second) {
  // Callers name T because plain int arguments would clash with the type deduced from a uint8_t
  // curve. Entries from index 2 on keep their old contents, and count keeps them out of use.
  curve.value[0] = first;
  curve.value[1] = second;
  curve.key[0] = 0;
  curve.key[1] = 255;
  curve.count = 2;
}

// Object 127 only.
void DefaultObjects(uint8_t* table) { table[SCREFC_OBJECT_IDS - 1] = 128; }

}  // namespace

// Kind 0, negative kinds and kinds past the last give null, so a caller must test the result
// before printing it.
const char* CScrEfcMgr::KindText(int kind) {
  return kind >= 1 && kind <= SCREFC_KIND_LAST ? KINDS[kind].text : nullptr;
}

void CScrEfcMgr::SetDefaults(SScrEfc* effect) {
  const int kind = effect->kind;
  if (kind < 1 || kind > SCREFC_KIND_LAST) {
    return;
  }
  effect->priority = KINDS[kind].priority;
  effect->words = KINDS[kind].words;
  SScrEfcParams& p = effect->param;
  switch (kind) {
    case SCREFC_ANTI_FLICKER:
      p.antiFlicker = {0x40808080, 0, 0, 0, 0};
      break;
    case SCREFC_DEPTH_FIELD:
      p.depthField = {1000.0f, 1100.0f, 3, 0x80808080};
      break;
    case SCREFC_FOCUS: {
      SScrEfcFocus& f = p.focus;
      // Clearing first zeroes every field that is not listed below.
      f = SScrEfcFocus{};
      f.OutStartZ = 500.0f;
      f.OutEndZ = 1000.0f;
      f.Range = 0.5f;
      f.unread4 = 16;
      f.Power = 6;
      f.Color = 0x40808080;
      f.InStartZ = 500.0f;
      f.InEndZ = 1000.0f;
      f.Distance = 1000.0f;
      effect->flags |= SCREFC_NEEDS_DEPTH;
      break;
    }
    case SCREFC_GRADATION_FOG: {
      SScrEfcGradationFog& f = p.gradationFog;
      f.StartZ = 1000.0f;
      f.EndZ = 1500.0f;
      TwoKeys<uint32_t>(f.color, 0x80FF4040, 0x80FFFFFF);
      TwoKeys<uint8_t>(f.alpha, 0, 64);
      f.Type = 0;
      effect->flags |= SCREFC_NEEDS_DEPTH;
      break;
    }
    case SCREFC_COLOR_CORRECTION: {
      SScrEfcColorCorrection& c = p.colorCorrection;
      c.Type = 0;
      TwoKeys<uint32_t>(c.color, 0x80000000, 0x80FFFFFF);
      // Equal keys make the curve flat: 64 at both ends.
      TwoKeys<uint8_t>(c.alpha, 64, 64);
      std::memset(c.ObjectId, 1, sizeof(c.ObjectId));
      break;
    }
    case SCREFC_LIGHT_GLARE: {
      SScrEfcLightGlare& g = p.lightGlare;
      // 500 ahead of the camera.
      FVECTOR ahead{0.0f, 0.0f, 500.0f, 1.0f};
      FVECTOR world;
      // The point is converted once, with the camera of this moment; afterwards the light stays in
      // the world while the camera moves.
      ToWorldFromView(&world, &ahead);
      g.Pos[0] = world.x;
      g.Pos[1] = world.y;
      g.Pos[2] = world.z;
      g.Pos[3] = 1.0f;
      g.ColorIn = 0x80F02040;
      g.ColorOut = 0;
      g.Scale = 100.0f;
      TwoKeys<uint8_t>(g.cover, 0, 128);
      // RimStep divides the full circle by this, so it must not be 0. 16 gives a rim point every
      // 22.5 degrees.
      g.Detail = 16;
      // SampleRect halves this for the height: 48 gives a sample of 48 by 24 pixels.
      g.CoverScale = 48;
      g.Fluctuate = 0.5f;
      g.Speed = 0.5f;
      g.Shape1 = 0.1f;
      g.Shape2 = 0.2f;
      g.unread = 1.0f;
      g.Type = 0;
      g.phase = 0.0f;
      break;
    }
    case SCREFC_STAR_GLARE: {
      SScrEfcStarGlare& s = p.starGlare;
      s.Color = 0x80808080;
      TwoKeys<uint8_t>(s.alpha, 0, 64);
      // Four directions lie 90 degrees apart; with the Feedback of 5 below they take 20 streak
      // passes.
      s.DirNum = 4;
      s.DirOffset = 0;
      s.Scale = 16;
      s.Feedback = 5;
      s.Detail = 0;
      s.Attenuate = 0.9f;
      s.unread = 255;
      DefaultObjects(s.ObjectId);
      break;
    }
    case SCREFC_BLOOM_GLARE:
    case SCREFC_BLOOM_GLOW: {
      // Both bloom kinds share one struct; glow starts with twice the colour, end alpha and
      // feedback of glare.
      const bool glow = kind == SCREFC_BLOOM_GLOW;
      SScrEfcBloom& b = p.bloom;
      b.Color = glow ? 0x80808080 : 0x80404040;
      TwoKeys<uint8_t>(b.alpha, 0, glow ? 128 : 64);
      b.Feedback = glow ? 6 : 3;
      b.Detail = 0;
      DefaultObjects(b.ObjectId);
      break;
    }
    case SCREFC_DIRECTIONAL_GLOW: {
      SScrEfcDirectionalGlow& g = p.directionalGlow;
      g.Pitch = 90;
      g.Head = 45;
      g.unreadColor0 = 0x00A0A0A0;
      g.unreadColor1 = 0x80808080;
      g.Color = 0x60808080;
      g.Feedback = 8;
      g.Detail = 1;
      g.Length = 100;
      g.Scale = 100;
      g.Diffuse = 128;
      g.Ambient = 32;
      TwoKeys<uint8_t>(g.alpha, 0, 128);
      DefaultObjects(g.ObjectId);
      break;
    }
    case SCREFC_HEAT_HAZE: {
      SScrEfcHeatHaze& h = p.heatHaze;
      h.AmplitudeH = 32;
      h.AmplitudeV = 16;
      h.SpeedH = 16;
      h.SpeedV = 8;
      h.Color = 0x40808080;
      h.StartZ = 1000.0f;
      h.EndZ = 1200.0f;
      TwoKeys<uint8_t>(h.depth, 0, 128);
      // Details are powers of two: 4 and 3 give grid cells of 16 by 8 pixels.
      h.DetailH = 4;
      h.DetailV = 3;
      h.Reduction = 0;
      effect->flags |= SCREFC_NEEDS_DEPTH;
      break;
    }
    case SCREFC_RANDOM_NOISE: {
      SScrEfcRandomNoise& n = p.randomNoise;
      // With Wait at 1, UpdateRandomNoise takes a new seed on each call, provided frame starts at
      // 0.
      n.Wait = 1;
      n.Blend = 0;
      n.Modulate = 0x10808080;
      n.ScaleX = 100;
      n.ScaleY = 100;
      TwoKeys<uint32_t>(n.color, 0x80000000, 0x80FFFFFF);
      n.Shuffle = 4;
      break;
    }
    case SCREFC_PROCEDURAL_MIST: {
      SScrEfcProceduralMist& m = p.proceduralMist;
      m.Type = 0;
      TwoKeys<uint32_t>(m.color, 0x80000000, 0x80FFFFFF);
      TwoKeys<uint8_t>(m.alpha, 0, 128);
      std::memset(m.object, 1, sizeof(m.object));
      m.Octaves = 4;
      m.FreqH = 0.25f;
      m.FreqV = 0.5f;
      m.Velocity = 1.0f;
      m.Detail = 0;
      m.Zoom = 1.0f;
      m.Seed = 0;
      m.WindPitch = 0.0f;
      m.WindPower = 0.2f;
      m.f2 = 0.5f;
      break;
    }
    case SCREFC_EDGE_DETECT: {
      SScrEfcEdgeDetect& d = p.edgeDetect;
      // RenderEdgeDetect reads the thickness for Type 1 only; Type 0 compares at a fixed step of
      // one pixel.
      d.ThickH = 1;
      d.ThickV = 1;
      d.Color = 0x80000000;
      d.Type = 0;
      DefaultObjects(d.ObjectId);
      break;
    }
    case SCREFC_EDGE_ANTIALIASE: {
      SScrEfcEdgeAntialias& a = p.edgeAntialias;
      a.Alpha = 0xA0000000;
      a.Mode = 0;
      TwoKeys<uint8_t>(a.level, 0, 255);
      a.Type = 0;
      break;
    }
    // Light scattering ends here, with its priority and size set but no parameters.
    default:
      break;
  }
}
