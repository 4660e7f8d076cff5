#pragma once
// Inside host/ only: the shader program family that stands in for the fixed-function stages.
// A program is generated for each combination of vertex format, lighting, texture-stage set-up,
// alpha test and pixel shader that is drawn, and kept.
#include <array>
#include <cstdint>
#include <string>

namespace host {

constexpr int GFX_PROGRAM_STAGES = 8;
constexpr int GFX_PROGRAM_TEXCOORDS = 4;

struct GfxStageKey {
  uint8_t colorOp, colorArg1, colorArg2, alphaOp, alphaArg1, alphaArg2, texcoordIndex, hasTexture;
};

struct GfxProgramKey {
  uint32_t vertexFormat = 0;
  uint32_t pixelShader = 0;  // 0: the texture stages
  uint8_t lighting = 0;
  uint8_t diffuseSource = 0, ambientSource = 0, emissiveSource = 0;
  uint8_t alphaFunc = 0;  // 0: alpha test off, else the comparison
  uint8_t pad[3] = {};
  std::array<GfxStageKey, GFX_PROGRAM_STAGES> stages{};

  bool operator==(const GfxProgramKey& other) const;
};

struct GfxProgramKeyHash {
  size_t operator()(const GfxProgramKey& key) const;
};

// The GLSL texts of one program. The vertex stage reads attributes 0 position, 1 normal,
// 2 diffuse, 3 specular, 4-7 texture coordinates; uniforms are declared by these texts.
std::string GfxVertexProgramText(const GfxProgramKey& key);
// pixelShaderBody: the translated shader's statements, or empty for the texture stages.
std::string GfxFragmentProgramText(const GfxProgramKey& key, const std::string& pixelShaderBody);

// Translates pixel-shader assembly into GLSL statements that read v0, v1, t0-t3 (declared by
// the fragment program) and write the vec4 psOut. Returns false with a message on failure.
bool GfxTranslatePixelShader(const char* text, uint32_t length, std::string* body, std::string* message);

}  // namespace host
