#pragma once
// Inside host/ only: the shader programs that stand in for the fixed-function stages.
//
// No draw ever waits for a compiler: every program is made when the device is made (or, for a
// pixel shader, when the shader is made). One vertex program serves every vertex format, lit or
// not. A chain of texture stages draws with a program written for exactly that chain when one
// was prepared (GfxDevice::PrepareStages: the callers name the chains they use); any other
// chain draws with a general program, whose stages take their operations and arguments from
// uniforms: the same picture, at a higher cost per pixel. The alpha test is a uniform; a chain's
// own program tests a lower bound only, and the comparisons that need more ("less", "less or
// equal", "equal", "not equal") draw through the general program.
#include "host/GraphicsDevice.h"

#include <array>
#include <cstdint>
#include <string>

namespace host {

constexpr int GFX_PROGRAM_STAGES = 8;
constexpr int GFX_PROGRAM_TEXCOORDS = 4;
// The lengths of the general programs: a chain runs on the shortest one that holds it, the
// stages past its end passing the colour on.
constexpr int GFX_GENERAL_PROGRAMS = 2;
constexpr int GFX_GENERAL_PROGRAM_LENGTHS[GFX_GENERAL_PROGRAMS] = {1, GFX_PROGRAM_STAGES};

// Where a stage argument comes from.
enum GfxSource : uint8_t { GFX_SOURCE_DIFFUSE, GFX_SOURCE_CURRENT, GFX_SOURCE_TEXTURE, GFX_SOURCE_SPECULAR,
                           GFX_SOURCE_ONE, GFX_SOURCE_UNUSED };

// One stage of a chain as its program is written: operations and the sources they read (unused
// arguments marked as such, so that chains that differ only there share a program).
struct GfxStageKey {
  uint8_t colourOp, colourArg1, colourArg2, alphaOp, alphaArg1, alphaArg2, texcoord, pad;
};

struct GfxProgramKey {
  std::array<GfxStageKey, GFX_PROGRAM_STAGES> stages{};
  uint32_t count = 0;  // stages before the first disabled one
  uint32_t pad = 0;
  bool operator==(const GfxProgramKey& other) const;
};

struct GfxProgramKeyHash {
  size_t operator()(const GfxProgramKey& key) const;
};

// The key of a chain from its stage states (indexed by GfxStageState), stage after stage up to
// the first whose colour operation is "disable".
GfxProgramKey GfxProgramKeyOf(const uint32_t (*stageStates)[GFX_TSS_COUNT], int stages);

// A stage of a general program as uniforms: an argument is the stage's sources (diffuse,
// current, texture, specular) times a selector; the result is clamp(k.x a + k.y b + k.z a b +
// k.w), for the colour and for the alpha.
struct GfxStageUniforms {
  float colour[GFX_PROGRAM_STAGES][3][4];  // selector of a, selector of b, k
  float alpha[GFX_PROGRAM_STAGES][3][4];
  float texcoord[GFX_PROGRAM_STAGES][4];   // selector of the coordinate set
};
// The uniforms of all stages of a chain; stages past its end pass the colour on.
void GfxStageUniformsOf(const GfxProgramKey& key, GfxStageUniforms* uniforms);

// The GLSL texts. The vertex program reads attributes 0 position, 1 normal, 2 diffuse,
// 3 specular, 4-7 texture coordinates; an attribute the format lacks reads its generic value.
std::string GfxVertexProgramText();
std::string GfxStageProgramText(const GfxProgramKey& key);
std::string GfxGeneralProgramText(int stages);
// body: a translated pixel shader's statements.
std::string GfxPixelShaderProgramText(const std::string& body);

// Translates pixel-shader assembly into GLSL statements that read v0, v1, t0-t3 (declared by
// the fragment program) and write the vec4 psOut. Returns false with a message on failure.
bool GfxTranslatePixelShader(const char* text, uint32_t length, std::string* body, std::string* message);

}  // namespace host
