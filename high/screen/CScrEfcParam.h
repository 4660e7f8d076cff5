#pragma once
// Screen-effect parameters: the parameter area of each effect kind inside an effect record (with
// the run-time state that some kinds keep behind it), and the parameter records in which set
// data and the cutscene clips hand parameters in.
//
// Parameter areas are the effect's own memory. Parameter records are outside data (set data
// items, clip records): they are read and written only through the little-endian helpers, at
// the offsets asserted below; the bytes after `OtType` are never read.
#include <cstddef>
#include <cstdint>

// Effect kinds (kind 0 marks a free effect record).
enum : uint8_t {
  SCREFC_FREE = 0,
  SCREFC_ANTI_FLICKER = 1,
  SCREFC_DEPTH_FIELD = 2,
  SCREFC_FOCUS = 3,
  SCREFC_GRADATION_FOG = 4,
  SCREFC_COLOR_CORRECTION = 5,
  SCREFC_LIGHT_GLARE = 6,
  SCREFC_STAR_GLARE = 7,
  SCREFC_BLOOM_GLARE = 8,
  SCREFC_BLOOM_GLOW = 9,
  SCREFC_DIRECTIONAL_GLOW = 10,
  SCREFC_HEAT_HAZE = 11,
  SCREFC_RANDOM_NOISE = 12,
  SCREFC_PROCEDURAL_MIST = 13,
  SCREFC_EDGE_DETECT = 14,
  SCREFC_EDGE_ANTIALIASE = 15,
  SCREFC_LIGHT_SCATTERING = 16,
};
constexpr int SCREFC_KIND_LAST = 16;
// Kinds 1 to 15 have a parameter record.
constexpr int SCREFC_RECORD_KIND_LAST = 15;

constexpr int SCREFC_CURVE_KEYS = 16;
constexpr int SCREFC_OBJECT_IDS = 128;

// A keyed curve: values at up to 16 key positions (0..255, ascending), linear between them in
// steps of 1/128. Creation sets two keys, at 0 and 255.
template <typename T>
struct SScrEfcCurve {
  T value[SCREFC_CURVE_KEYS];
  uint8_t key[SCREFC_CURVE_KEYS];
  int32_t count;
};
using SScrEfcColorCurve = SScrEfcCurve<uint32_t>;  // colours, RGBA with red in the low byte
using SScrEfcLevelCurve = SScrEfcCurve<uint8_t>;
static_assert(sizeof(SScrEfcColorCurve) == 84);
static_assert(sizeof(SScrEfcLevelCurve) == 36);

// ---- Parameter areas: the first `words` 32-bit words of each are the parameters proper ----

struct SScrEfcAntiFlicker {
  uint32_t Color;
  int32_t SlideT, SlideB, SlideL, SlideR;
};

struct SScrEfcDepthField {
  float StartZ, EndZ;
  int32_t Power;
  uint32_t Color;
};

struct SScrEfcFocus {
  uint32_t unread0;
  float OutStartZ, OutEndZ;
  float Range;  // not read by the renderer
  int32_t unread4;
  int32_t Power;
  uint32_t Color;
  float InStartZ, InEndZ;
  float Distance;
  uint32_t unread10;
  uint32_t Detail;  // 0: fixed focal distance, 1: the player's
  uint32_t reserved[4];
};

struct SScrEfcGradationFog {
  float StartZ, EndZ;
  SScrEfcColorCurve color;  // `MinColor`, `MaxColor`
  SScrEfcLevelCurve alpha;  // `MinAlpha`, `MaxAlpha`
  int32_t Type;
};

struct SScrEfcColorCorrection {
  int32_t Type;
  SScrEfcColorCurve color;  // `Color`
  SScrEfcLevelCurve alpha;  // `Alpha`
  uint8_t ObjectId[SCREFC_OBJECT_IDS];
};

struct SScrEfcLightGlare {
  float Pos[4];  // world position, w = 1
  uint32_t ColorIn, ColorOut;
  float Scale;
  uint32_t reserved0[2];
  SScrEfcLevelCurve cover;  // `Cover`
  uint32_t reserved1;
  int32_t Detail;
  int32_t CoverScale;
  float Fluctuate, Speed, Shape1, Shape2;
  float unread;
  int32_t Type;
  // Run-time state.
  uint32_t spare;
  float phase;
};

struct SScrEfcStarGlare {
  uint32_t Color;
  SScrEfcLevelCurve alpha;  // `Alpha` at key 1
  int32_t DirNum, DirOffset, Scale, Feedback, Detail;
  float Attenuate;
  uint8_t unread;  // 255
  uint8_t pad[3];
  uint8_t ObjectId[SCREFC_OBJECT_IDS];
};

// BloomGlare and BloomGlow.
struct SScrEfcBloom {
  uint32_t Color;
  SScrEfcLevelCurve alpha;  // `Alpha` at key 1
  int32_t Feedback, Detail;
  uint8_t ObjectId[SCREFC_OBJECT_IDS];
};

struct SScrEfcDirectionalGlow {
  int32_t Pitch, Head;  // degrees
  uint32_t unreadColor0, unreadColor1;
  uint32_t Color;
  int32_t Feedback, Detail, Length, Scale;
  uint8_t Diffuse, Ambient;
  uint8_t pad[2];
  SScrEfcLevelCurve alpha;  // `Alpha` at key 1
  uint8_t ObjectId[SCREFC_OBJECT_IDS];
  float direction[4];  // the light's world direction, written by the renderer
};

struct SScrEfcHeatHaze {
  int32_t AmplitudeH, AmplitudeV, SpeedH, SpeedV;
  uint32_t Color;
  float StartZ, EndZ;
  SScrEfcLevelCurve depth;
  int32_t DetailH, DetailV;  // cell size 2^Detail pixels
  int32_t Reduction;
  // Run-time state: the scroll accumulators, 1/16 pixel.
  int32_t scrollH, scrollV;
};

struct SScrEfcRandomNoise {
  int32_t Wait;
  uint32_t unread[2];
  int32_t Blend;
  uint32_t Modulate;
  int32_t ScaleX, ScaleY;
  SScrEfcColorCurve color;  // `Color`
  int32_t Shuffle;
  // Run-time state.
  uint32_t frame;
  uint32_t seed;
  uint8_t lastU;  // 0..63
  uint8_t lastV;  // 0..31
};

struct SScrEfcProceduralMist {
  int32_t Type;
  SScrEfcColorCurve color;  // `Color`
  SScrEfcLevelCurve alpha;  // `Alpha`
  uint8_t object[SCREFC_OBJECT_IDS];
  int32_t Octaves;
  float FreqH, FreqV, Velocity;
  int32_t Detail;
  float Zoom;
  int32_t Seed;
  float WindPitch, WindPower;
  // Run-time state: scroll offsets and fade phases in [0, 1), the wind and the reference point
  // (the world point one unit in front of the camera at the previous update).
  float su, sv, f1, f2;
  float wind[4];
  float reference[4];
};

struct SScrEfcEdgeDetect {
  int32_t ThickH, ThickV;
  uint32_t Color;
  int32_t Type;
  uint8_t ObjectId[SCREFC_OBJECT_IDS];
};

struct SScrEfcEdgeAntialias {
  uint32_t unread[2];
  uint32_t Alpha;
  int32_t Mode;
  SScrEfcLevelCurve level;  // `Level` at key 1
  int32_t Type;
};

// The words covered by the change check, per kind.
static_assert(offsetof(SScrEfcAntiFlicker, SlideR) + 4 == 5 * 4);
static_assert(sizeof(SScrEfcDepthField) == 4 * 4);
static_assert(sizeof(SScrEfcFocus) == 16 * 4);
static_assert(sizeof(SScrEfcGradationFog) == 33 * 4);
static_assert(sizeof(SScrEfcColorCorrection) == 63 * 4);
static_assert(offsetof(SScrEfcLightGlare, spare) == 27 * 4);
static_assert(sizeof(SScrEfcStarGlare) == 49 * 4);
static_assert(sizeof(SScrEfcBloom) == 44 * 4);
static_assert(sizeof(SScrEfcDirectionalGlow) == 55 * 4);
static_assert(offsetof(SScrEfcHeatHaze, scrollH) == 19 * 4);
static_assert(offsetof(SScrEfcRandomNoise, frame) == 29 * 4);
static_assert(offsetof(SScrEfcProceduralMist, su) == 72 * 4);
static_assert(sizeof(SScrEfcEdgeDetect) == 36 * 4);
static_assert(sizeof(SScrEfcEdgeAntialias) == 14 * 4);

// The parameter area of an effect record: 620 bytes.
constexpr int SCREFC_PARAM_WORDS = 155;
union SScrEfcParams {
  uint32_t words[SCREFC_PARAM_WORDS];
  SScrEfcAntiFlicker antiFlicker;
  SScrEfcDepthField depthField;
  SScrEfcFocus focus;
  SScrEfcGradationFog gradationFog;
  SScrEfcColorCorrection colorCorrection;
  SScrEfcLightGlare lightGlare;
  SScrEfcStarGlare starGlare;
  SScrEfcBloom bloom;
  SScrEfcDirectionalGlow directionalGlow;
  SScrEfcHeatHaze heatHaze;
  SScrEfcRandomNoise randomNoise;
  SScrEfcProceduralMist proceduralMist;
  SScrEfcEdgeDetect edgeDetect;
  SScrEfcEdgeAntialias edgeAntialias;
};
static_assert(sizeof(SScrEfcParams) == SCREFC_PARAM_WORDS * 4);

// ---- Parameter records (set data and cutscene clips), little-endian ----

struct SScrEfcAntiFlickerRecord {
  int32_t SlideT;   // 0
  int32_t SlideB;   // 4
  int32_t SlideL;   // 8
  int32_t SlideR;   // 12
  uint32_t Color;   // 16
  uint8_t OtType;   // 20
  uint8_t pad[7];
};
static_assert(offsetof(SScrEfcAntiFlickerRecord, Color) == 16 && offsetof(SScrEfcAntiFlickerRecord, OtType) == 20);
static_assert(sizeof(SScrEfcAntiFlickerRecord) == 28);

struct SScrEfcDepthFieldRecord {
  float StartZ;    // 0
  float EndZ;      // 4
  uint32_t Color;  // 8
  int32_t Power;   // 12; 0 is stored as 1, here too
  uint8_t OtType;  // 16
  uint8_t pad[7];
};
static_assert(offsetof(SScrEfcDepthFieldRecord, Power) == 12 && offsetof(SScrEfcDepthFieldRecord, OtType) == 16);
static_assert(sizeof(SScrEfcDepthFieldRecord) == 24);

struct SScrEfcFocusRecord {
  float Distance;   // 0
  float OutStartZ;  // 4
  float OutEndZ;    // 8
  float InStartZ;   // 12
  float InEndZ;     // 16
  uint32_t Color;   // 20
  int32_t Power;    // 24
  float Range;      // 28
  uint32_t Detail;  // 32; above 1 is stored as 0, here too
  uint8_t OtType;   // 36
  uint8_t pad[7];
};
static_assert(offsetof(SScrEfcFocusRecord, Detail) == 32 && offsetof(SScrEfcFocusRecord, OtType) == 36);
static_assert(sizeof(SScrEfcFocusRecord) == 44);

struct SScrEfcGradationFogRecord {
  int32_t Type;       // 0
  float StartZ;       // 4
  float EndZ;         // 8
  uint32_t MinColor;  // 12: colour key 0
  uint32_t MaxColor;  // 16: colour key 1
  uint8_t MinAlpha;   // 20: alpha key 0
  uint8_t MaxAlpha;   // 21: alpha key 1
  uint8_t OtType;     // 22
  uint8_t pad[9];
};
static_assert(offsetof(SScrEfcGradationFogRecord, MinAlpha) == 20 && offsetof(SScrEfcGradationFogRecord, OtType) == 22);
static_assert(sizeof(SScrEfcGradationFogRecord) == 32);

struct SScrEfcColorCorrectionRecord {
  int32_t Type;                          // 0
  uint8_t ObjectId[SCREFC_OBJECT_IDS];   // 4
  uint32_t Color[2];                     // 132: colour keys 0 and 1
  uint8_t Alpha[2];                      // 140: alpha keys 0 and 1
  uint8_t OtType;                        // 142
  uint8_t pad[9];
};
static_assert(offsetof(SScrEfcColorCorrectionRecord, Color) == 132 && offsetof(SScrEfcColorCorrectionRecord, Alpha) == 140 &&
              offsetof(SScrEfcColorCorrectionRecord, OtType) == 142);
static_assert(sizeof(SScrEfcColorCorrectionRecord) == 152);

struct SScrEfcLightGlareRecord {
  float Pos[3];        // 0: x, y, z
  int32_t Type;        // 12
  float Scale;         // 16
  int32_t Detail;      // 20
  float Shape1;        // 24
  float Shape2;        // 28
  float Fluctuate;     // 32
  float Speed;         // 36
  int32_t CoverScale;  // 40
  uint8_t Cover[2];    // 44: cover keys 0 and 1
  uint8_t pad0[2];
  uint32_t ColorIn;    // 48
  uint32_t ColorOut;   // 52
  uint8_t OtType;      // 56
  uint8_t pad[7];
};
static_assert(offsetof(SScrEfcLightGlareRecord, Cover) == 44 && offsetof(SScrEfcLightGlareRecord, ColorIn) == 48 &&
              offsetof(SScrEfcLightGlareRecord, OtType) == 56);
static_assert(sizeof(SScrEfcLightGlareRecord) == 64);

struct SScrEfcStarGlareRecord {
  uint32_t Color;                        // 0
  uint8_t Alpha;                         // 4: alpha key 1
  uint8_t pad0[3];
  int32_t Scale;                         // 8
  int32_t DirNum;                        // 12
  int32_t DirOffset;                     // 16
  int32_t Feedback;                      // 20
  float Attenuate;                       // 24
  int32_t Detail;                        // 28
  uint8_t ObjectId[SCREFC_OBJECT_IDS];   // 32
  uint8_t OtType;                        // 160
  uint8_t pad[7];
};
static_assert(offsetof(SScrEfcStarGlareRecord, Scale) == 8 && offsetof(SScrEfcStarGlareRecord, ObjectId) == 32 &&
              offsetof(SScrEfcStarGlareRecord, OtType) == 160);
static_assert(sizeof(SScrEfcStarGlareRecord) == 168);

// BloomGlare and BloomGlow.
struct SScrEfcBloomRecord {
  uint32_t Color;                        // 0
  uint32_t Alpha;                        // 4: its low byte is alpha key 1
  int32_t Feedback;                      // 8
  int32_t Detail;                        // 12
  uint8_t ObjectId[SCREFC_OBJECT_IDS];   // 16
  uint8_t OtType;                        // 144
  uint8_t pad[7];
};
static_assert(offsetof(SScrEfcBloomRecord, ObjectId) == 16 && offsetof(SScrEfcBloomRecord, OtType) == 144);
static_assert(sizeof(SScrEfcBloomRecord) == 152);

struct SScrEfcDirectionalGlowRecord {
  int32_t Length;                        // 0
  int32_t Scale;                         // 4
  uint32_t Color;                        // 8
  uint8_t Alpha;                         // 12: alpha key 1
  uint8_t Diffuse;                       // 13
  uint8_t Ambient;                       // 14
  uint8_t pad0;
  int32_t Feedback;                      // 16
  int32_t Detail;                        // 20
  int32_t Pitch;                         // 24
  int32_t Head;                          // 28
  uint8_t ObjectId[SCREFC_OBJECT_IDS];   // 32
  uint8_t OtType;                        // 160
  uint8_t pad[7];
};
static_assert(offsetof(SScrEfcDirectionalGlowRecord, Ambient) == 14 && offsetof(SScrEfcDirectionalGlowRecord, Head) == 28 &&
              offsetof(SScrEfcDirectionalGlowRecord, OtType) == 160);
static_assert(sizeof(SScrEfcDirectionalGlowRecord) == 168);

struct SScrEfcHeatHazeRecord {
  float StartZ;        // 0
  float EndZ;          // 4
  uint32_t Color;      // 8
  int32_t AmplitudeH;  // 12
  int32_t AmplitudeV;  // 16
  int32_t SpeedH;      // 20
  int32_t SpeedV;      // 24
  int32_t DetailH;     // 28
  int32_t DetailV;     // 32
  int32_t Reduction;   // 36
  uint8_t OtType;      // 40
  uint8_t pad[7];
};
static_assert(offsetof(SScrEfcHeatHazeRecord, Reduction) == 36 && offsetof(SScrEfcHeatHazeRecord, OtType) == 40);
static_assert(sizeof(SScrEfcHeatHazeRecord) == 48);

struct SScrEfcRandomNoiseRecord {
  int32_t ScaleX;      // 0
  int32_t ScaleY;      // 4
  uint32_t Modulate;   // 8
  int32_t Wait;        // 12
  int32_t Shuffle;     // 16
  int32_t Blend;       // 20
  uint32_t Color[2];   // 24: colour keys 0 and 1
  uint8_t OtType;      // 32
  uint8_t pad[7];
};
static_assert(offsetof(SScrEfcRandomNoiseRecord, Color) == 24 && offsetof(SScrEfcRandomNoiseRecord, OtType) == 32);
static_assert(sizeof(SScrEfcRandomNoiseRecord) == 40);

struct SScrEfcProceduralMistRecord {
  int32_t Type;       // 0
  int32_t Octaves;    // 4
  float FreqH;        // 8
  float FreqV;        // 12
  float Velocity;     // 16
  float Zoom;         // 20
  float WindPitch;    // 24
  float WindPower;    // 28
  int32_t Seed;       // 32
  int32_t Detail;     // 36
  uint32_t Color[2];  // 40: colour keys 0 and 1
  uint8_t Alpha[2];   // 48: alpha keys 0 and 1
  uint8_t OtType;     // 50
  uint8_t pad[9];
};
static_assert(offsetof(SScrEfcProceduralMistRecord, Color) == 40 && offsetof(SScrEfcProceduralMistRecord, Alpha) == 48 &&
              offsetof(SScrEfcProceduralMistRecord, OtType) == 50);
static_assert(sizeof(SScrEfcProceduralMistRecord) == 60);

struct SScrEfcEdgeDetectRecord {
  int32_t Type;                          // 0
  uint32_t Color;                        // 4
  int32_t ThickH;                        // 8
  int32_t ThickV;                        // 12
  uint8_t ObjectId[SCREFC_OBJECT_IDS];   // 16
  uint8_t OtType;                        // 144
  uint8_t pad[7];
};
static_assert(offsetof(SScrEfcEdgeDetectRecord, ObjectId) == 16 && offsetof(SScrEfcEdgeDetectRecord, OtType) == 144);
static_assert(sizeof(SScrEfcEdgeDetectRecord) == 152);

struct SScrEfcEdgeAntialiasRecord {
  int32_t Type;    // 0
  uint8_t Level;   // 4: level key 1
  uint8_t pad0[3];
  int32_t Mode;    // 8
  uint32_t Alpha;  // 12
  uint8_t OtType;  // 16
  uint8_t pad[7];
};
static_assert(offsetof(SScrEfcEdgeAntialiasRecord, Mode) == 8 && offsetof(SScrEfcEdgeAntialiasRecord, OtType) == 16);
static_assert(sizeof(SScrEfcEdgeAntialiasRecord) == 24);

// The size of kind k's parameter record (0 for kinds without one).
constexpr uint32_t SCREFC_RECORD_SIZES[SCREFC_KIND_LAST + 1] = {
    0, 28, 24, 44, 32, 152, 64, 168, 152, 152, 168, 48, 40, 60, 152, 24, 0,
};
