/*
 * Writes the GLSL for one shared vertex program and three kinds of fragment program, links them,
 * and picks and feeds one of them for a draw. Stage states are reduced to a GfxProgramKey, which
 * serves both as the lookup key of programs written for one chain and as the source of the general
 * programs' uniforms. CreatePrograms has to come first, because the other programs link against
 * the vertex shader it keeps. For a draw, SelectProgram refreshes what depends on the chain and
 * returns a program, and UploadUniforms then sends the values that this program has not seen yet.
 * Generation counters, held once in the device state and once in each program, decide what is sent
 * again.
 */
#include "host/GraphicsPrograms.h"

#include "host/GraphicsDeviceState.h"

#include <algorithm>
#include <cmath>
#include <cstring>

namespace host {

// ---------------------------------------------------------------------------------------------
// Program texts.

std::string GfxVertexProgramText() {
  std::string s = "#version 330 core\n";
  // World positions have three components and read w = 1; screen positions have four.
  s += "layout(location=0) in vec4 inPosition;\n";
  s += "layout(location=1) in vec3 inNormal;\n";
  s += "layout(location=2) in vec4 inDiffuse;\n";
  s += "layout(location=3) in vec4 inSpecular;\n";
  // The sets take locations 4 to 7, right after position, normal and the two colours. The fragment
  // texts declare the vTex inputs with the same loop, so both sides have to keep the same count.
  for (int i = 0; i < GFX_PROGRAM_TEXCOORDS; ++i) {
    s += "layout(location=" + std::to_string(4 + i) + ") in vec2 inTex" + std::to_string(i) + ";\n";
  }
  s += "uniform mat4 uWorldViewProjection;\nuniform mat4 uWorld;\nuniform mat3 uNormal;\nuniform vec4 uViewport;\n";
  s += "uniform ivec4 uShading;   // x: screen positions, y: lighting on\n";
  s += "uniform ivec4 uMaterial;  // sources of diffuse, ambient, emissive: 0 none, 1 diffuse, 2 specular\n";
  s += "uniform vec4 uAmbient;\n";
  s += "uniform int uLightCount;  // lights to walk: the last enabled one and those before it\n";
  s += "uniform ivec4 uLightType[2];\nuniform vec4 uLightDiffuse[8];\nuniform vec4 uLightAmbient[8];\n";
  s += "uniform vec4 uLightPosition[8];\nuniform vec4 uLightDirection[8];\nuniform vec4 uLightAttenuation[8];\n";
  s += "out vec4 vDiffuse;\nout vec4 vSpecular;\n";
  for (int i = 0; i < GFX_PROGRAM_TEXCOORDS; ++i) s += "out vec2 vTex" + std::to_string(i) + ";\n";
  s += "vec4 MaterialColor(int source, vec4 diffuse, vec4 specular) {\n";
  s += "  return source == 1 ? diffuse : source == 2 ? specular : vec4(0.0);\n}\n";
  s += "void main() {\n";
  // Colours are 0xAARRGGBB words: blue, green, red, alpha in memory. Without a diffuse colour the
  // generic value is white, without a specular one zero.
  s += "  vec4 diffuseColor = inDiffuse.bgra;\n  vec4 specularColor = inSpecular.bgra;\n";
  s += "  if (uShading.x != 0) {\n";
  // Pre-transformed: x, y in target pixels with pixel centres on whole numbers, z in 0..1.
  // The rows of every target are stored top row first, so y is not turned over.
  s += "    float w = inPosition.w > 0.0 ? 1.0 / inPosition.w : 1.0;\n";
  // Adding 0.5 moves whole-number pixel centres to the middle of the pixel. With a viewport at 0
  // that is 640 wide, x = 0 gives 0.5 / 640 * 2 - 1 = -0.9984, the centre of the leftmost pixel.
  s += "    vec2 ndc = (inPosition.xy + 0.5 - uViewport.xy) / uViewport.zw * 2.0 - 1.0;\n";
  // The position's w holds the reciprocal of the clip-space w. Multiplying x, y and z by the
  // recovered w cancels the divide the hardware does later, so the place on screen is unchanged
  // while colours and coordinates are still interpolated with perspective.
  s += "    gl_Position = vec4(ndc * w, (inPosition.z * 2.0 - 1.0) * w, w);\n";
  s += "  } else {\n";
  // Clip space with depth 0..w and y up becomes depth -w..w, y down (top row first), moved by
  // half a pixel so that pixel centres fall on whole coordinates.
  s += "    vec4 c = uWorldViewProjection * vec4(inPosition.xyz, 1.0);\n";
  // The normalized range is 2 wide, so half a pixel is 1 / width of it. It is scaled by c.w here
  // because the divide by w is still to come. Depth 0 becomes -w and depth w stays w.
  s += "    gl_Position = vec4(c.x + c.w / uViewport.z, -c.y + c.w / uViewport.w, c.z * 2.0 - c.w, c.w);\n";
  s += "  }\n";
  s += "  if (uShading.y != 0) {\n";
  s += "    vec3 P = (uWorld * vec4(inPosition.xyz, 1.0)).xyz;\n";
  // Normals go through the inverse transpose of the world matrix and are not made unit length
  // again: a scaled model is lit as the fixed-function pipeline lights it.
  s += "    vec3 N = uNormal * inNormal;\n";
  s += "    vec4 matDiffuse = MaterialColor(uMaterial.x, diffuseColor, specularColor);\n";
  s += "    vec4 matAmbient = MaterialColor(uMaterial.y, diffuseColor, specularColor);\n";
  s += "    vec4 matEmissive = MaterialColor(uMaterial.z, diffuseColor, specularColor);\n";
  s += "    vec3 diffuse = vec3(0.0);\n    vec3 ambient = uAmbient.rgb * matAmbient.rgb;\n";
  s += "    for (int i = 0; i < uLightCount; ++i) {\n";
  // The eight types are packed four to a vector: light 5 is component 1 of element 1. A type of 0
  // marks a light that is switched off, which the loop has to skip because lights beyond it may be
  // on.
  s += "      int type = uLightType[i / 4][i % 4];\n";
  s += "      if (type == 0) continue;\n";
  s += "      vec3 L; float atten = 1.0;\n";
  // Type 3 has a direction and no position, so neither range nor distance weakens it and atten
  // stays 1. The other types are lit from their position.
  s += "      if (type == 3) { L = -normalize(uLightDirection[i].xyz); }\n";
  s += "      else {\n";
  s += "        vec3 d = uLightPosition[i].xyz - P; float dist = length(d);\n";
  // The fourth attenuation component carries the light's range. A vertex beyond it gets neither
  // the diffuse nor the ambient share of this light.
  s += "        if (dist > uLightAttenuation[i].w) continue;\n";
  // A vertex exactly at the light has no direction to it. The zero vector makes the dot product 0
  // and avoids a division by zero.
  s += "        L = dist > 0.0 ? d / dist : vec3(0.0);\n";
  s += "        float q = uLightAttenuation[i].x + uLightAttenuation[i].y * dist"
       " + uLightAttenuation[i].z * dist * dist;\n";
  s += "        atten = q > 0.0 ? 1.0 / q : 1.0;\n";
  s += "      }\n";
  s += "      diffuse += uLightDiffuse[i].rgb * max(dot(N, L), 0.0) * atten;\n";
  s += "      ambient += uLightAmbient[i].rgb * matAmbient.rgb * atten;\n";
  s += "    }\n";
  // The alpha comes from the diffuse material source alone and lights do not change it. With
  // source 0 that colour is all zero, so the lit vertex has alpha 0.
  s += "    vDiffuse = clamp(vec4(matEmissive.rgb + ambient + diffuse * matDiffuse.rgb, matDiffuse.a), 0.0, 1.0);\n";
  s += "    vSpecular = vec4(0.0);\n";
  s += "  } else {\n";
  s += "    vDiffuse = diffuseColor;\n    vSpecular = specularColor;\n";
  s += "  }\n";
  for (int i = 0; i < GFX_PROGRAM_TEXCOORDS; ++i) {
    const std::string n = std::to_string(i);
    s += "  vTex" + n + " = inTex" + n + ";\n";
  }
  s += "}\n";
  return s;
}

// ---------------------------------------------------------------------------------------------
// Keys of stage chains.

bool GfxProgramKey::operator==(const GfxProgramKey& other) const {
  // Comparing bytes includes the pad fields, so they have to hold the same value in equal keys.
  // GfxProgramKeyOf value-initializes its key and leaves them zero. The hash reads the same bytes
  // and depends on the same rule.
  return std::memcmp(this, &other, sizeof(GfxProgramKey)) == 0;
}

size_t GfxProgramKeyHash::operator()(const GfxProgramKey& key) const {
  // FNV-1a over the key's bytes; the key has no padding holes (every byte is a named field).
  const auto* bytes = reinterpret_cast<const uint8_t*>(&key);
  uint64_t hash = 1469598103934665603ull;
  for (size_t i = 0; i < sizeof(GfxProgramKey); ++i) hash = (hash ^ bytes[i]) * 1099511628211ull;
  return static_cast<size_t>(hash);
}
// Eight bytes for each stage, then count and pad with four bytes each: 8 * 8 + 8 = 72. A new field
// that brings in padding would put undefined bytes into the comparison and the hash, and this
// check stops the build when the size no longer fits.
static_assert(sizeof(GfxProgramKey) == 8 * GFX_PROGRAM_STAGES + 8, "key without holes");

namespace {

uint8_t SourceOf(uint32_t argument) {
  // Only the low four bits choose the source; higher bits of the argument are dropped. A source
  // without a case here reads as one.
  switch (argument & 0xF) {
    case GFX_TA_DIFFUSE: return GFX_SOURCE_DIFFUSE;
    case GFX_TA_CURRENT: return GFX_SOURCE_CURRENT;
    case GFX_TA_TEXTURE: return GFX_SOURCE_TEXTURE;
    case GFX_TA_SPECULAR: return GFX_SOURCE_SPECULAR;
    default: return GFX_SOURCE_ONE;
  }
}

// An operation and its two sources, with what it does not read marked unused. An operation
// without a form here passes the current value on.
void Canonical(uint32_t op, uint32_t argument1, uint32_t argument2, uint8_t* outOp, uint8_t* out1, uint8_t* out2) {
  // Marking the argument that a select operation ignores makes chains that differ only in that
  // argument produce equal keys, and so share one program.
  switch (op) {
    case GFX_TOP_SELECT_ARG1: case GFX_TOP_SELECT_ARG2: case GFX_TOP_MODULATE: case GFX_TOP_MODULATE2X:
    case GFX_TOP_MODULATE4X: case GFX_TOP_ADD: case GFX_TOP_ADD_SIGNED: case GFX_TOP_SUBTRACT:
      *outOp = static_cast<uint8_t>(op);
      *out1 = op == GFX_TOP_SELECT_ARG2 ? uint8_t{GFX_SOURCE_UNUSED} : SourceOf(argument1);
      *out2 = op == GFX_TOP_SELECT_ARG1 ? uint8_t{GFX_SOURCE_UNUSED} : SourceOf(argument2);
      return;
    default:
      *outOp = GFX_TOP_SELECT_ARG1;
      *out1 = GFX_SOURCE_CURRENT;
      *out2 = GFX_SOURCE_UNUSED;
      return;
  }
}

// Works on the canonical key, where ignored arguments are already marked unused. A texture
// argument the operation does not read therefore does not count.
bool ReadsTexture(const GfxStageKey& k) {
  return k.colourArg1 == GFX_SOURCE_TEXTURE || k.colourArg2 == GFX_SOURCE_TEXTURE ||
         k.alphaArg1 == GFX_SOURCE_TEXTURE || k.alphaArg2 == GFX_SOURCE_TEXTURE;
}

}  // namespace

// Both the prepared chains and the chain in force at a draw go through this function, so equal
// effects give equal keys and the lookup in SelectProgram can match.
GfxProgramKey GfxProgramKeyOf(const uint32_t (*t)[GFX_TSS_COUNT], int stages) {
  // Stages past the end of the chain stay all zero. Whatever is left in the states behind the
  // first disabled stage therefore cannot make two keys differ.
  GfxProgramKey key{};
  for (int i = 0; i < stages && i < GFX_PROGRAM_STAGES; ++i) {
    const uint32_t colourOp = t[i][GFX_TSS_COLOR_OP];
    // A colour operation of 0 ends the chain just as "disable" does, so zero-filled stage states
    // give an empty chain with count 0.
    if (colourOp == 0 || colourOp == GFX_TOP_DISABLE) break;
    GfxStageKey& k = key.stages[i];
    Canonical(colourOp, t[i][GFX_TSS_COLOR_ARG1], t[i][GFX_TSS_COLOR_ARG2], &k.colourOp, &k.colourArg1,
              &k.colourArg2);
    // With the colour on and the alpha disabled, the alpha passes through.
    const uint32_t alphaOp = t[i][GFX_TSS_ALPHA_OP] == GFX_TOP_DISABLE ? 0 : t[i][GFX_TSS_ALPHA_OP];
    // An alpha operation of 0 has no case in Canonical and falls to its default, which selects the
    // current value.
    Canonical(alphaOp, t[i][GFX_TSS_ALPHA_ARG1], t[i][GFX_TSS_ALPHA_ARG2], &k.alphaOp, &k.alphaArg1, &k.alphaArg2);
    // Sets beyond the fourth read (0, 0); so does a stage that reads no texture.
    const uint32_t set = t[i][GFX_TSS_TEXCOORD_INDEX];
    // GFX_PROGRAM_TEXCOORDS, one past the last set, is the mark for "no set". A stage using set 2
    // without reading a texture is stored as 4, the same as one using set 0 without reading it.
    k.texcoord = static_cast<uint8_t>(ReadsTexture(k) && set < GFX_PROGRAM_TEXCOORDS ? set : GFX_PROGRAM_TEXCOORDS);
    key.count = static_cast<uint32_t>(i + 1);
  }
  return key;
}

// ---------------------------------------------------------------------------------------------
// Fragment texts.

namespace {

std::string FragmentInputs(int samplers) {
  std::string s = "#version 330 core\n";
  s += "in vec4 vDiffuse;\nin vec4 vSpecular;\n";
  for (int i = 0; i < GFX_PROGRAM_TEXCOORDS; ++i) s += "in vec2 vTex" + std::to_string(i) + ";\n";
  for (int i = 0; i < samplers; ++i) s += "uniform sampler2D uTex" + std::to_string(i) + ";\n";
  s += "uniform vec3 uAlphaTest;  // the alpha passes from x to y (0..255), or outside them when z is 1\n";
  s += "out vec4 outColor;\n";
  return s;
}

// The alpha test on the 0..255 alpha (switched off, it passes everything), then the output.
// A lower bound alone is the cheaper test per pixel: every comparison but "less", "less or
// equal", "equal" and "not equal" has that form.
std::string FragmentEnd(bool anyComparison) {
  std::string s;
  // Rounds to the nearest of 256 steps so that the comparison is between whole numbers: an alpha
  // of 0.5 gives floor(127.5 + 0.5) = 128.
  s += "  float a = floor(clamp(cur.a, 0.0, 1.0) * 255.0 + 0.5);\n";
  if (anyComparison) {
    // With z = 0 a pixel outside the bounds makes both sides false, hence equal, and is discarded.
    // With z = 1 a pixel inside makes both sides true and is discarded instead.
    s += "  if ((a >= uAlphaTest.x && a <= uAlphaTest.y) == (uAlphaTest.z != 0.0)) discard;\n";
  } else {
    // Passing everything is a bound of 0 and passing nothing a bound of 256, which no alpha
    // reaches, so both work here without a case of their own.
    s += "  if (a < uAlphaTest.x) discard;\n";
  }
  s += "  outColor = cur;\n}\n";
  return s;
}

std::string SourceText(uint8_t source, int stage) {
  switch (source) {
    case GFX_SOURCE_DIFFUSE: return "vDiffuse";
    case GFX_SOURCE_CURRENT: return "cur";
    case GFX_SOURCE_TEXTURE: return "tex" + std::to_string(stage);
    case GFX_SOURCE_SPECULAR: return "vSpecular";
    default: return "vec4(1.0)";
  }
}

// Builds the expression for one half of a stage, with part being "rgb" or "a". The result has no
// parentheses around it, so it has to be used where nothing binds tighter, as in the vec4
// constructor of GfxStageProgramText.
std::string OperationText(uint8_t op, uint8_t source1, uint8_t source2, int stage, const char* part) {
  const std::string x = SourceText(source1, stage) + "." + part;
  const std::string y = SourceText(source2, stage) + "." + part;
  switch (op) {
    case GFX_TOP_SELECT_ARG1: return x;
    case GFX_TOP_SELECT_ARG2: return y;
    case GFX_TOP_MODULATE: return x + " * " + y;
    case GFX_TOP_MODULATE2X: return "2.0 * " + x + " * " + y;
    case GFX_TOP_MODULATE4X: return "4.0 * " + x + " * " + y;
    case GFX_TOP_ADD: return x + " + " + y;
    case GFX_TOP_ADD_SIGNED: return x + " + " + y + " - 0.5";
    default: return x + " - " + y;  // subtract
  }
}

}  // namespace

std::string GfxStageProgramText(const GfxProgramKey& key) {
  std::string s = FragmentInputs(static_cast<int>(key.count));
  // The running colour starts as the diffuse colour, so "current" in the first stage means
  // diffuse, and an empty chain outputs diffuse unchanged. The specular colour has an effect only
  // where a stage reads it.
  s += "void main() {\n  vec4 cur = vDiffuse;\n";
  for (int i = 0; i < static_cast<int>(key.count); ++i) {
    const GfxStageKey& k = key.stages[i];
    const std::string n = std::to_string(i);
    // The texture is sampled only where a stage reads it. The sampler of a stage that does not is
    // declared but never used, and may have no location when Link looks for it.
    if (ReadsTexture(k)) {
      const std::string set = k.texcoord < GFX_PROGRAM_TEXCOORDS ? "vTex" + std::to_string(k.texcoord) : "vec2(0.0)";
      s += "  vec4 tex" + n + " = texture(uTex" + n + ", " + set + ");\n";
    }
    // Each stage is clamped before the next reads it, as in the general program. The right-hand
    // side is evaluated in full before cur changes, so colour and alpha both see the previous
    // stage's result.
    s += "  cur = clamp(vec4(" + OperationText(k.colourOp, k.colourArg1, k.colourArg2, i, "rgb") + ", " +
         OperationText(k.alphaOp, k.alphaArg1, k.alphaArg2, i, "a") + "), 0.0, 1.0);\n";
  }
  // This text has only the lower-bound test. SelectProgram has to keep comparisons that need an
  // upper bound away from it, which it does with NeedsAnyComparison.
  return s + FragmentEnd(false);
}

// Holds no operation of its own: the operations arrive as the numbers that GfxStageUniformsOf
// computes, so one compiled text can draw any chain up to its length.
std::string GfxGeneralProgramText(int stages) {
  std::string s = FragmentInputs(stages);
  s += "uniform vec4 uStageColour[" + std::to_string(stages * 3) + "];\n";
  s += "uniform vec4 uStageAlpha[" + std::to_string(stages * 3) + "];\n";
  s += "uniform vec4 uStageTexcoord[" + std::to_string(stages) + "];\n";
  s += "vec4 Stage(int i, vec4 current, vec4 texel) {\n";
  // Three vectors belong to each stage, so stage 2 starts at element 6. The order, selector of a,
  // selector of b, then k, has to match the rows that Operation fills.
  s += "  vec4 sa = uStageColour[3 * i], sb = uStageColour[3 * i + 1], k = uStageColour[3 * i + 2];\n";
  // The components of a selector stand in the order of the GfxSource values: 0 diffuse, 1 current,
  // 2 texture, 3 specular. Reordering that enum without changing these lines and the alphas vector
  // would mix up the sources.
  s += "  vec3 a = sa.x * vDiffuse.rgb + sa.y * current.rgb + sa.z * texel.rgb + sa.w * vSpecular.rgb;\n";
  s += "  vec3 b = sb.x * vDiffuse.rgb + sb.y * current.rgb + sb.z * texel.rgb + sb.w * vSpecular.rgb;\n";
  s += "  vec4 alphas = vec4(vDiffuse.a, current.a, texel.a, vSpecular.a);\n";
  s += "  float x = dot(alphas, uStageAlpha[3 * i]);\n";
  s += "  float y = dot(alphas, uStageAlpha[3 * i + 1]);\n";
  s += "  vec4 m = uStageAlpha[3 * i + 2];\n";
  s += "  return clamp(vec4(k.x * a + k.y * b + k.z * a * b + k.w, m.x * x + m.y * y + m.z * x * y + m.w),"
       " 0.0, 1.0);\n";
  s += "}\n";
  s += "void main() {\n  vec4 cur = vDiffuse;\n";
  for (int i = 0; i < stages; ++i) {
    const std::string n = std::to_string(i);
    const std::string t = "uStageTexcoord[" + n + "]";
    // A selector with a single 1 picks one coordinate set. An all-zero selector gives (0, 0),
    // which matches the vec2(0.0) in a chain's own program.
    s += "  vec2 tc" + n + " = " + t + ".x * vTex0 + " + t + ".y * vTex1 + " + t + ".z * vTex2 + " + t + ".w * vTex3;\n";
    s += "  cur = Stage(" + n + ", cur, texture(uTex" + n + ", tc" + n + "));\n";
  }
  return s + FragmentEnd(true);
}

// The body is pasted in after v0, v1 and psOut are declared and has to leave its result in psOut.
// No general program can take over for a pixel shader, so this text carries the full alpha test.
std::string GfxPixelShaderProgramText(const std::string& body) {
  std::string s = FragmentInputs(GFX_PROGRAM_TEXCOORDS);
  s += "void main() {\n";
  s += "  vec4 psOut = vec4(0.0);\n";
  s += "  vec4 v0 = clamp(vDiffuse, 0.0, 1.0);\n  vec4 v1 = clamp(vSpecular, 0.0, 1.0);\n";
  s += body;
  s += "  vec4 cur = clamp(psOut, 0.0, 1.0);\n";
  return s + FragmentEnd(true);
}

// ---------------------------------------------------------------------------------------------
// Uniforms of the general programs.

namespace {

// Selectors of a and b and k = (a, b, a b, constant). A source that reads as one has no
// selector; its share moves into the other terms.
void Operation(uint8_t op, uint8_t a, uint8_t b, float out[3][4]) {
  // k starts at zero and each case sets only the terms it needs. For "add signed" that is (1, 1,
  // 0, -0.5), which gives a + b - 0.5.
  float k[4] = {};
  switch (op) {
    case GFX_TOP_SELECT_ARG1: k[0] = 1; break;
    case GFX_TOP_SELECT_ARG2: k[1] = 1; break;
    case GFX_TOP_MODULATE: k[2] = 1; break;
    case GFX_TOP_MODULATE2X: k[2] = 2; break;
    case GFX_TOP_MODULATE4X: k[2] = 4; break;
    case GFX_TOP_ADD: k[0] = k[1] = 1; break;
    case GFX_TOP_ADD_SIGNED: k[0] = k[1] = 1; k[3] = -0.5f; break;
    default: k[0] = 1; k[1] = -1; break;  // subtract
  }
  // With a = 1 the term k.x * a is a constant and k.z * a * b is just k.z * b. "Modulate 2x" with
  // k = (0, 0, 2, 0) becomes (0, 2, 0, 0), twice b.
  if (a == GFX_SOURCE_ONE) {
    k[3] += k[0];
    k[1] += k[2];
    k[0] = k[2] = 0;
  }
  // Works on the terms as the step above left them. If both sources are one, the (0, 2, 0, 0) of
  // "modulate 2x" ends as (0, 0, 0, 2), which the shader clamps to 1.
  if (b == GFX_SOURCE_ONE) {
    k[3] += k[1];
    k[0] += k[2];
    k[1] = k[2] = 0;
  }
  std::memset(out, 0, sizeof(float) * 12);
  // Sources below GFX_SOURCE_ONE double as component indexes. One and unused leave the selector
  // zero: the first has moved into k, and the second has a factor of 0.
  if (a < GFX_SOURCE_ONE) out[0][a] = 1;
  if (b < GFX_SOURCE_ONE) out[1][b] = 1;
  std::memcpy(out[2], k, sizeof(k));
}

}  // namespace

void GfxStageUniformsOf(const GfxProgramKey& key, GfxStageUniforms* uniforms) {
  std::memset(uniforms, 0, sizeof(GfxStageUniforms));
  // Fills all eight stages whatever the chain's length, because the general program may be longer
  // than the chain. A chain of three runs on the program of eight, and stages 3 to 7 have to hand
  // the colour on unchanged.
  for (int i = 0; i < GFX_PROGRAM_STAGES; ++i) {
    if (i >= static_cast<int>(key.count)) {
      Operation(GFX_TOP_SELECT_ARG1, GFX_SOURCE_CURRENT, GFX_SOURCE_UNUSED, uniforms->colour[i]);
      Operation(GFX_TOP_SELECT_ARG1, GFX_SOURCE_CURRENT, GFX_SOURCE_UNUSED, uniforms->alpha[i]);
      continue;
    }
    const GfxStageKey& k = key.stages[i];
    Operation(k.colourOp, k.colourArg1, k.colourArg2, uniforms->colour[i]);
    Operation(k.alphaOp, k.alphaArg1, k.alphaArg2, uniforms->alpha[i]);
    // The "no set" mark is not a valid index into the four components. Skipping it keeps the
    // selector zero, so the shader reads coordinates (0, 0).
    if (k.texcoord < GFX_PROGRAM_TEXCOORDS) uniforms->texcoord[i][k.texcoord] = 1;
  }
}

// ---------------------------------------------------------------------------------------------
// The program family on the device.

namespace {

// Returns 0 on failure, which GL never uses as a shader name, and leaves no shader object behind
// in that case.
GLuint Compile(GLenum kind, const std::string& text) {
  GLuint shader = gl.CreateShader(kind);
  const char* source = text.c_str();
  gl.ShaderSource(shader, 1, &source, nullptr);
  gl.CompileShader(shader);
  GLint ok = 0;
  gl.GetShaderiv(shader, GL_COMPILE_STATUS, &ok);
  if (ok == 0) {
    gl.DeleteShader(shader);
    return 0;
  }
  return shader;
}

// Links the vertex program with a fragment text; false when either fails.
bool Link(GLuint vertexShader, const std::string& fragmentText, int stages, GfxProgram* p) {
  const GLuint fragment = Compile(GL_FRAGMENT_SHADER, fragmentText);
  if (fragment == 0) return false;
  GLuint name = gl.CreateProgram();
  gl.AttachShader(name, vertexShader);
  gl.AttachShader(name, fragment);
  gl.LinkProgram(name);
  // GL only marks an attached shader for deletion and frees it together with the program. The
  // vertex shader is not deleted here, as later links need it.
  gl.DeleteShader(fragment);
  GLint linked = 0;
  gl.GetProgramiv(name, GL_LINK_STATUS, &linked);
  if (linked == 0) {
    gl.DeleteProgram(name);
    return false;
  }
  *p = GfxProgram{};
  p->name = name;
  p->stages = stages;
  // A uniform that the linked program does not use has location -1, and GL ignores uploads to it.
  // UploadUniforms can therefore treat the program kinds mostly alike, and uses stageColour to
  // recognize the ones with stage uniforms.
  auto at = [name](const char* uniform) { return gl.GetUniformLocation(name, uniform); };
  p->worldViewProjection = at("uWorldViewProjection");
  p->world = at("uWorld");
  p->normal = at("uNormal");
  p->viewport = at("uViewport");
  p->shading = at("uShading");
  p->material = at("uMaterial");
  p->ambient = at("uAmbient");
  p->alphaTest = at("uAlphaTest");
  p->lightCount = at("uLightCount");
  p->lightType = at("uLightType");
  p->lightDiffuse = at("uLightDiffuse");
  p->lightAmbient = at("uLightAmbient");
  p->lightPosition = at("uLightPosition");
  p->lightDirection = at("uLightDirection");
  p->lightAttenuation = at("uLightAttenuation");
  p->stageColour = at("uStageColour");
  p->stageAlpha = at("uStageAlpha");
  p->stageTexcoord = at("uStageTexcoord");
  // Leaves the program in use: the callers put the cache right when they are done.
  gl.UseProgram(name);
  // Ties sampler i to texture unit i once for the program's lifetime. Uniform1i acts on the
  // program in use, so this has to come after UseProgram.
  for (int i = 0; i < GFX_STAGE_COUNT; ++i) {
    const std::string sampler = "uTex" + std::to_string(i);
    const GLint unit = at(sampler.c_str());
    if (unit >= 0) gl.Uniform1i(unit, i);
  }
  return true;
}

// The alpha test of a comparison with a reference (0..255): the alpha passes from the first
// bound to the second, or outside them when the third is 1.
void AlphaTest(uint32_t func, float ref, float out[3]) {
  // The defaults pass the whole range, and each case moves only the bounds it needs. Alphas are
  // whole numbers, so "less" than 128 becomes 0 to 127, and "less" than 0 gets an upper bound of
  // -1 that nothing meets.
  float lo = 0, hi = 255, outside = 0;
  switch (func) {
    case GFX_CMP_NEVER: lo = 256; break;
    case GFX_CMP_LESS: hi = ref - 1; break;
    case GFX_CMP_EQUAL: lo = hi = ref; break;
    case GFX_CMP_LESS_EQUAL: hi = ref; break;
    case GFX_CMP_GREATER: lo = ref + 1; break;
    case GFX_CMP_NOT_EQUAL: lo = hi = ref; outside = 1; break;
    case GFX_CMP_GREATER_EQUAL: lo = ref; break;
    default: break;  // always
  }
  out[0] = lo;
  out[1] = hi;
  out[2] = outside;
}

// Whether the alpha test in force needs more than a lower bound.
bool NeedsAnyComparison(const uint32_t* rs) {
  if (rs[GFX_RS_ALPHA_TEST_ENABLE] == 0) return false;
  const uint32_t f = rs[GFX_RS_ALPHA_FUNC];
  return f == GFX_CMP_LESS || f == GFX_CMP_EQUAL || f == GFX_CMP_LESS_EQUAL || f == GFX_CMP_NOT_EQUAL;
}

// Matrices are stored row after row for row vectors, so the product applies a first and then b.
// The output is written while the inputs are still being read, so it must not overlap either of
// them.
void Multiply(const float a[16], const float b[16], float out[16]) {
  for (int r = 0; r < 4; ++r) {
    for (int c = 0; c < 4; ++c) {
      float sum = 0.0f;
      for (int k = 0; k < 4; ++k) sum += a[r * 4 + k] * b[k * 4 + c];
      out[r * 4 + c] = sum;
    }
  }
}

// The inverse transpose of the upper 3 x 3 of a row-vector matrix (rows are the images of the
// axes), row after row; zero when the matrix has no inverse.
void InverseTranspose3(const float m[16], float out[9]) {
  const float a = m[0], b = m[1], c = m[2];
  const float d = m[4], e = m[5], f = m[6];
  const float g = m[8], h = m[9], i = m[10];
  // Cofactors: the inverse is their transpose over the determinant, so the inverse transpose is
  // the cofactors themselves over it.
  const float cofactors[9] = {e * i - f * h, f * g - d * i, d * h - e * g,
                              c * h - b * i, a * i - c * g, b * g - a * h,
                              b * f - c * e, c * d - a * f, a * e - b * d};
  const float determinant = a * cofactors[0] + b * cofactors[1] + c * cofactors[2];
  // A world matrix that flattens the model has determinant 0 and gives zero normals, so only
  // emissive and ambient light remain. For a uniform scale of 2 the cofactors are 4 and the
  // determinant 8, which leaves normals at half their length.
  const float scale = determinant != 0.0f && std::isfinite(determinant) ? 1.0f / determinant : 0.0f;
  for (int k = 0; k < 9; ++k) out[k] = cofactors[k] * scale;
}

}  // namespace

bool GfxDeviceState::CreatePrograms() {
  vertexShader = Compile(GL_VERTEX_SHADER, GfxVertexProgramText());
  if (vertexShader == 0) return false;
  bool ok = true;
  // Stops at the first program that fails. The entries after it are not linked, and the function
  // then returns false without preparing the first chain.
  for (int i = 0; i < GFX_GENERAL_PROGRAMS && ok; ++i) {
    const int stages = GFX_GENERAL_PROGRAM_LENGTHS[i];
    ok = Link(vertexShader, GfxGeneralProgramText(stages), stages, &generalPrograms[i]);
  }
  // Link leaves its program in use, so both the GL binding and usedProgram are reset. If they
  // disagreed, a later check against usedProgram could skip a bind that is needed.
  gl.UseProgram(0);
  usedProgram = 0;
  // The chain a new device starts with.
  return ok && PrepareStages(GfxProgramKeyOf(tss, GFX_STAGE_COUNT));
}

// Preparing a chain again returns at once without compiling. When linking fails nothing is stored,
// so SelectProgram does not find the chain and falls back to a general program.
bool GfxDeviceState::PrepareStages(const GfxProgramKey& key) {
  if (stagePrograms.find(key) != stagePrograms.end()) return true;
  GfxProgram made;
  const bool ok = Link(vertexShader, GfxStageProgramText(key), static_cast<int>(key.count), &made);
  gl.UseProgram(0);
  usedProgram = 0;
  if (ok) stagePrograms.emplace(key, made);
  stagesDirty = true;  // the chain in force may have a program now
  return ok;
}

GfxResult GfxDevice::PrepareStages(const GfxStageSetup* stages, uint32_t count) {
  if (stages == nullptr || count == 0 || count > GFX_STAGE_COUNT) return GFX_INVALID_CALL;
  // Goes through the same state table as a draw, so that GfxProgramKeyOf gives the same key for
  // the same settings. Only the states that the key reads are filled in.
  uint32_t chain[GFX_STAGE_COUNT][GFX_TSS_COUNT] = {};
  for (uint32_t i = 0; i < count; ++i) {
    const GfxStageSetup& from = stages[i];
    uint32_t* to = chain[i];
    to[GFX_TSS_COLOR_OP] = from.colorOp;
    to[GFX_TSS_COLOR_ARG1] = from.colorArg1;
    to[GFX_TSS_COLOR_ARG2] = from.colorArg2;
    to[GFX_TSS_ALPHA_OP] = from.alphaOp;
    to[GFX_TSS_ALPHA_ARG1] = from.alphaArg1;
    to[GFX_TSS_ALPHA_ARG2] = from.alphaArg2;
    // Stage i is taken to use coordinate set i. A draw whose texture stage names a different one
    // of the four sets has a different key and does not match this program. Stages 4 and up read
    // (0, 0).
    to[GFX_TSS_TEXCOORD_INDEX] = i;
  }
  return state_->PrepareStages(GfxProgramKeyOf(chain, static_cast<int>(count))) ? GFX_OK : GFX_FAIL;
}

uint64_t GfxDevice::GeneralProgramDrawCount() const { return state_->generalDraws; }

bool GfxDeviceState::CreatePixelShaderPrograms(const std::string& body) {
  GfxProgram made;
  const bool ok = Link(vertexShader, GfxPixelShaderProgramText(body), 0, &made);
  gl.UseProgram(0);
  usedProgram = 0;
  // Programs are found by position, the pixel shader's id minus one, so ids have to be given out
  // in the order of successful calls. A failed call adds nothing and uses up no position.
  if (ok) pixelShaderPrograms.push_back(made);
  return ok;
}

void GfxDeviceState::DeletePrograms() {
  for (GfxProgram& p : generalPrograms) {
    if (p.name != 0) gl.DeleteProgram(p.name);
    p = GfxProgram{};
  }
  for (auto& entry : stagePrograms) gl.DeleteProgram(entry.second.name);
  stagePrograms.clear();
  for (GfxProgram& p : pixelShaderPrograms) gl.DeleteProgram(p.name);
  pixelShaderPrograms.clear();
  if (vertexShader != 0) gl.DeleteShader(vertexShader);
  vertexShader = 0;
  usedProgram = 0;
  // Both point into the containers emptied or reset above, so they are cleared with them.
  preparedProgram = generalProgram = nullptr;
}

// Returns null when there is no usable program, which the caller has to check. The pointer refers
// into this object's own program storage and is not the caller's to free.
GfxProgram* GfxDeviceState::SelectProgram() {
  if (pixelShader != nullptr) {
    // Ids count from 1. An id of 0 wraps round to the largest size_t, fails the bounds check and
    // gives null.
    const size_t at = pixelShader->id_ - size_t{1};
    return at < pixelShaderPrograms.size() ? &pixelShaderPrograms[at] : nullptr;
  }
  // The key, the lookup and the uniforms are redone only after the stages changed or a program was
  // prepared. Code that changes a stage state has to set this flag, or draws go on with the old
  // chain.
  if (stagesDirty) {
    stagesDirty = false;
    stageKey = GfxProgramKeyOf(tss, GFX_STAGE_COUNT);
    auto found = stagePrograms.find(stageKey);
    preparedProgram = found != stagePrograms.end() ? &found->second : nullptr;
    // The loop always ends, because the last length is eight and a key never counts more stages.
    // Counts 0 and 1 take the one-stage program, 2 and above the one for eight.
    int general = 0;
    while (GFX_GENERAL_PROGRAM_LENGTHS[general] < static_cast<int>(stageKey.count)) ++general;
    generalProgram = &generalPrograms[general];
    // Computed even when the chain has its own program, since a change of the alpha test alone can
    // switch to the general one without setting stagesDirty.
    GfxStageUniformsOf(stageKey, &stageUniforms);
    ++stageGeneration;
  }
  // The alpha test is looked at on each call because it is not part of the key. One chain can thus
  // move between its own program and the general one from draw to draw.
  GfxProgram* p = preparedProgram != nullptr && !NeedsAnyComparison(rs) ? preparedProgram : generalProgram;
  if (p == nullptr || p->name == 0) return nullptr;
  if (p == generalProgram) ++generalDraws;
  return p;
}

// The program has to be in use already, since GL sends uniforms to the current one. Each program
// keeps its own values, so each also remembers which generation it last received.
void GfxDeviceState::UploadUniforms(GfxProgram* p) {
  const bool screen = (vertexFormat & GFX_VERTEX_SCREEN_POSITION) != 0;
  // Screen positions have already been transformed, so lighting is off for them whatever the
  // render state says.
  const bool lit = rs[GFX_RS_LIGHTING] != 0 && !screen;
  const int32_t shading[4] = {screen ? 1 : 0, lit ? 1 : 0, 0, 0};
  if (std::memcmp(shading, p->shadingValues, sizeof(shading)) != 0) {
    std::memcpy(p->shadingValues, shading, sizeof(shading));
    gl.Uniform4i(p->shading, shading[0], shading[1], shading[2], shading[3]);
  }
  // Draws with screen positions leave the program's generation as it is. The matrices are then
  // sent at its next draw with world positions.
  if (!screen && p->transformGeneration != transformGeneration) {
    p->transformGeneration = transformGeneration;
    // The products are shared by all programs and computed once after a change. Another program
    // that is behind only uploads them.
    if (transformDirty) {
      float worldView[16];
      Multiply(world, view, worldView);
      Multiply(worldView, projection, worldViewProjection);
      InverseTranspose3(world, normalMatrix);
      transformDirty = false;
    }
    // The rows go up untransposed and GL reads them as columns. That turns the row-vector matrices
    // into the ones the shader needs for matrix times column vector, and the normal matrix works
    // the same way.
    gl.UniformMatrix4fv(p->worldViewProjection, 1, GL_FALSE, worldViewProjection);
    gl.UniformMatrix4fv(p->world, 1, GL_FALSE, world);
    gl.UniformMatrix3fv(p->normal, 1, GL_FALSE, normalMatrix);
  }
  if (p->viewportGeneration != viewportGeneration) {
    p->viewportGeneration = viewportGeneration;
    // The vertex program divides by width and height, so an empty viewport is sent with a size of
    // 1.
    gl.Uniform4f(p->viewport, static_cast<float>(viewport.x), static_cast<float>(viewport.y),
                 static_cast<float>(std::max<uint32_t>(viewport.width, 1)),
                 static_cast<float>(std::max<uint32_t>(viewport.height, 1)));
  }
  if (p->constantGeneration != constantGeneration) {
    p->constantGeneration = constantGeneration;
    float test[3];
    // A disabled test is sent as "always", bounds 0 to 255, so the shader needs no switch for it.
    AlphaTest(rs[GFX_RS_ALPHA_TEST_ENABLE] != 0 ? rs[GFX_RS_ALPHA_FUNC] : GFX_CMP_ALWAYS,
              static_cast<float>(rs[GFX_RS_ALPHA_REF] & 0xFF), test);
    gl.Uniform3f(p->alphaTest, test[0], test[1], test[2]);
    const uint32_t a = rs[GFX_RS_AMBIENT];
    // Unpacks 0xAARRGGBB into red, green, blue, alpha: 0xFF804000 becomes about (0.502, 0.251, 0,
    // 1).
    gl.Uniform4f(p->ambient, ((a >> 16) & 0xFF) / 255.0f, ((a >> 8) & 0xFF) / 255.0f, (a & 0xFF) / 255.0f,
                 (a >> 24) / 255.0f);
  }
  if (lit) {
    const int32_t material[4] = {static_cast<int32_t>(rs[GFX_RS_DIFFUSE_SOURCE]),
                                 static_cast<int32_t>(rs[GFX_RS_AMBIENT_SOURCE]),
                                 static_cast<int32_t>(rs[GFX_RS_EMISSIVE_SOURCE]), 0};
    if (std::memcmp(material, p->materialValues, sizeof(material)) != 0) {
      std::memcpy(p->materialValues, material, sizeof(material));
      gl.Uniform4i(p->material, material[0], material[1], material[2], material[3]);
    }
  }
  // An unlit draw does not mark the lights as sent, so changes made meanwhile still reach the
  // program at its next lit draw.
  if (lit && p->lightGeneration != lightGeneration) {
    p->lightGeneration = lightGeneration;
    GLint types[GFX_LIGHT_COUNT];
    GLint count = 0;
    float diffuse[GFX_LIGHT_COUNT][4], ambient[GFX_LIGHT_COUNT][4], position[GFX_LIGHT_COUNT][4],
        direction[GFX_LIGHT_COUNT][4], attenuation[GFX_LIGHT_COUNT][4];
    for (int i = 0; i < GFX_LIGHT_COUNT; ++i) {
      const GfxLight& l = lights[i];
      types[i] = lightEnabled[i] ? static_cast<GLint>(l.type) : 0;
      // Ends as the index of the last enabled light plus one. With lights 0 and 5 on it is 6, and
      // the shader passes over 1 to 4 by their type 0.
      if (types[i] != 0) count = i + 1;
      const float d[4] = {l.diffuse.r, l.diffuse.g, l.diffuse.b, l.diffuse.a};
      const float am[4] = {l.ambient.r, l.ambient.g, l.ambient.b, l.ambient.a};
      const float p4[4] = {l.position[0], l.position[1], l.position[2], 1.0f};
      const float r4[4] = {l.direction[0], l.direction[1], l.direction[2], 0.0f};
      const float t4[4] = {l.attenuation0, l.attenuation1, l.attenuation2, l.range};
      std::memcpy(diffuse[i], d, sizeof(d));
      std::memcpy(ambient[i], am, sizeof(am));
      std::memcpy(position[i], p4, sizeof(p4));
      std::memcpy(direction[i], r4, sizeof(r4));
      std::memcpy(attenuation[i], t4, sizeof(t4));
    }
    gl.Uniform1i(p->lightCount, count);
    // Sends two groups of four integers, and the shader's light arrays hold eight entries. A
    // change of GFX_LIGHT_COUNT has to be carried into this count and the vertex text.
    gl.Uniform4iv(p->lightType, 2, types);
    gl.Uniform4fv(p->lightDiffuse, GFX_LIGHT_COUNT, diffuse[0]);
    gl.Uniform4fv(p->lightAmbient, GFX_LIGHT_COUNT, ambient[0]);
    gl.Uniform4fv(p->lightPosition, GFX_LIGHT_COUNT, position[0]);
    gl.Uniform4fv(p->lightDirection, GFX_LIGHT_COUNT, direction[0]);
    gl.Uniform4fv(p->lightAttenuation, GFX_LIGHT_COUNT, attenuation[0]);
  }
  // Only programs that have the stage uniforms come in here. The one-stage program takes just the
  // first three vectors of each table, which works because the stages lie one after another in
  // memory.
  if (p->stageColour >= 0 && p->stageGeneration != stageGeneration) {
    p->stageGeneration = stageGeneration;
    gl.Uniform4fv(p->stageColour, p->stages * 3, stageUniforms.colour[0][0]);
    gl.Uniform4fv(p->stageAlpha, p->stages * 3, stageUniforms.alpha[0][0]);
    gl.Uniform4fv(p->stageTexcoord, p->stages, stageUniforms.texcoord[0]);
  }
}

}  // namespace host
