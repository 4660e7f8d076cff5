#pragma once
// The layer's pixel shaders, assembled from text when the device is made.
#include <cstdint>

#include "host/GraphicsDevice.h"

class GsPixelShader {
 public:
  GsPixelShader() = default;
  ~GsPixelShader();
  GsPixelShader(const GsPixelShader&) = delete;
  GsPixelShader& operator=(const GsPixelShader&) = delete;

  // Keeps a copy of the text; an empty or null text frees the copy.
  void SetSource(const char* text);
  int32_t Assemble(const char* name);
  void Release();

  host::GfxDevice* device = nullptr;
  char name[261] = {};
  char* source = nullptr;
  host::GfxShaderCode* code = nullptr;
  host::GfxShaderCode* messages = nullptr;
  host::GfxPixelShader* shader = nullptr;
};

void Gs_CreateShaders(host::GfxDevice* device);
void Gs_ReleaseShaders();
void Gs_SetPixelShaderOff();
void Gs_SetNegaShader();
void Gs_SetGrayToAlphaShader();
void Gs_SetExtractLuminanceShader();
void Gs_SetEdgeDetectShader();

// The source texts, as kept in the program.
extern const char* const GS_SHADER_NEGA;
extern const char* const GS_SHADER_GRAY_TO_ALPHA;
extern const char* const GS_SHADER_EXTRACT_LUMINANCE;
extern const char* const GS_SHADER_EDGE_DETECT;
