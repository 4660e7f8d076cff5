/*
 * Assembles four pixel shaders from the texts below and selects one of them, or none, on a shared
 * device. Gs_CreateShaders releases what an earlier call made, stores the device and builds each
 * shader through Make and Assemble. The setters all go through Select, which does nothing until a
 * device is stored and again after Gs_ReleaseShaders.
 */
#include "gs/GsShader.h"

#include "gs/GsReport.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <initializer_list>

// Only rgb is inverted; alpha keeps the doubled product. Texture 0.5 with vertex 0.25 gives 0.25,
// so 0.75 comes out.
const char* const GS_SHADER_NEGA =
    "// negative of texture x vertex colour x 2\r\n"
    "ps_1_1\r\n"
    "def c0,  1.0000,  1.000,  1.000,  0.000\r\n"
    "\r\n"
    "tex t0\r\n"
    "mul_x2 r0, v0, t0\r\n"
    "add r0.rgb, c0, -r0\r\n";

// Doubling lets a vertex alpha of 0.5 pass the blue through at full strength.
const char* const GS_SHADER_GRAY_TO_ALPHA =
    "// blue of the texture x twice the vertex alpha becomes alpha\r\n"
    "ps_1_1\r\n"
    "tex t0\r\n"
    "mov_x2 r1, v0\r\n"
    "mul r0.a, t0.b, r1.a\r\n"
    "mov r0.rgb, v0\r\n";

// Squaring twice gives the fourth power, so 0.5 falls to 0.0625 while 1.0 stays: dark areas drop
// out.
const char* const GS_SHADER_EXTRACT_LUMINANCE =
    "// texture colour to the fourth power x specular; alpha from the texture\r\n"
    "ps_1_1\r\n"
    "def c0, 0.125, 0.125, 0.125, 0.000\r\n"
    "def c1, 0.299, 0.587, 0.114, 0.000\r\n"
    "\r\n"
    "tex t0\r\n"
    "mov r0, t0\r\n"
    "mov r1, t0\r\n"
    "mul r1, r1, r1\r\n"
    "mul r1, r1, r1\r\n"
    "mul r0.rgb, r1, v1\r\n";

// Takes the luminance differences t0 - t3 and t1 - t2, and sums their squares times 16. A
// difference of 0.25 in one pair alone gives 0.0625 * 16 = 1. Alpha is set to 1.
const char* const GS_SHADER_EDGE_DETECT =
    "// edge strength from four samples of one texture\r\n"
    "ps_2_0\r\n"
    "def c0,  0.299,  0.587,  0.114,  1.000\r\n"
    "def c1, -0.299, -0.587, -0.114,  4.000\r\n"
    "def c2,  4.000,  4.000,  4.000,  4.000\r\n"
    "\r\n"
    "dcl t0\r\n"
    "dcl t1\r\n"
    "dcl t2\r\n"
    "dcl t3\r\n"
    "dcl_2d s0\r\n"
    "\r\n"
    "texld r0, t0, s0\r\n"
    "texld r1, t1, s0\r\n"
    "texld r2, t2, s0\r\n"
    "texld r3, t3, s0\r\n"
    "dp3 r0, r0, c0\r\n"
    "dp3 r1, r1, c0\r\n"
    "dp3 r2, r2, c1\r\n"
    "dp3 r3, r3, c1\r\n"
    "add r0, r0, r3\r\n"
    "add r1, r1, r2\r\n"
    "mul r2, r0, r0\r\n"
    "mul r3, r1, r1\r\n"
    "add r2, r2, r3\r\n"
    "mov r0, r2\r\n"
    "mul r0, r0, c1.w\r\n"
    "mul r0, r0, c1.w\r\n"
    "mov r0.a, c0.w\r\n"
    "mov oC0, r0\r\n";

namespace {

// Borrowed, not released here; null turns every selection into a no-op.
host::GfxDevice* gShaderDevice = nullptr;
// These objects are allocated once and reused: releasing empties them but keeps the pointers.
GsPixelShader* gNega = nullptr;
GsPixelShader* gGrayToAlpha = nullptr;
GsPixelShader* gExtractLuminance = nullptr;
GsPixelShader* gEdgeDetect = nullptr;

// Assemble's result is not passed on; after a failure the slot holds an object whose shader is
// null.
void Make(GsPixelShader** slot, host::GfxDevice* device, const char* text, const char* name) {
  if (*slot == nullptr) *slot = new GsPixelShader();
  (*slot)->device = device;
  (*slot)->SetSource(text);
  (*slot)->Assemble(name);
}

// An object without a shader selects null, the same as switching the pixel shader off.
void Select(GsPixelShader* shader) {
  if (gShaderDevice == nullptr) return;
  gShaderDevice->SetPixelShader(shader != nullptr ? shader->shader : nullptr);
}

}  // namespace

GsPixelShader::~GsPixelShader() { Release(); }

// The old copy is freed before the new text is read, so text must not point into it.
void GsPixelShader::SetSource(const char* text) {
  std::free(source);
  source = nullptr;
  if (text != nullptr && text[0] != '\0') source = strdup(text);
}

// Pointers are cleared after release, so a second call, or the destructor's, does no harm. The
// device stays set.
void GsPixelShader::Release() {
  SetSource(nullptr);
  name[0] = '\0';
  if (shader != nullptr) shader->Release();
  if (code != nullptr) code->Release();
  if (messages != nullptr) messages->Release();
  shader = nullptr;
  code = nullptr;
  messages = nullptr;
}

// Needs device and source set beforehand. On success the code and messages stay held until the
// next Assemble or Release.
int32_t GsPixelShader::Assemble(const char* shaderName) {
  if (device == nullptr || source == nullptr) return host::GFX_FAIL;
  if (code != nullptr) code->Release();
  if (messages != nullptr) messages->Release();
  code = messages = nullptr;
  int32_t hr = host::GfxAssemblePixelShader(source, static_cast<uint32_t>(std::strlen(source)), &code, &messages);
  Gs_CheckResult(hr, "Shader assembling failed.");
  // The assembler's own messages go to the diagnostic output, not to the debug log.
  if (messages != nullptr && messages->Text() != nullptr) {
    std::fputs(messages->Text(), stderr);
    std::fputc('\n', stderr);
  }
  // Negative results mean failure; either step failing falls through to the cleanup below.
  if (hr >= 0) {
    hr = device->CreatePixelShader(code, &shader);
    if (hr >= 0) {
      std::snprintf(name, sizeof(name), "%s", shaderName != nullptr ? shaderName : "");
      return 0;
    }
  }
  // Failure drops the partial results but keeps the source text.
  if (shader != nullptr) shader->Release();
  if (code != nullptr) code->Release();
  if (messages != nullptr) messages->Release();
  shader = nullptr;
  code = messages = nullptr;
  return host::GFX_FAIL;
}

void Gs_ReleaseShaders() {
  for (GsPixelShader* s : {gNega, gGrayToAlpha, gExtractLuminance, gEdgeDetect}) {
    if (s != nullptr) s->Release();
  }
  gShaderDevice = nullptr;
}

void Gs_CreateShaders(host::GfxDevice* device) {
  // Must come first: it leaves each shader pointer null before Assemble writes a new one.
  Gs_ReleaseShaders();
  gShaderDevice = device;
  if (device == nullptr) return;
  Make(&gNega, device, GS_SHADER_NEGA, "_nega");
  Make(&gGrayToAlpha, device, GS_SHADER_GRAY_TO_ALPHA, "_gray_to_alpha");
  Make(&gExtractLuminance, device, GS_SHADER_EXTRACT_LUMINANCE, "_extract_luminance");
  Make(&gEdgeDetect, device, GS_SHADER_EDGE_DETECT, "_edge_detect");
}

void Gs_SetPixelShaderOff() { Select(nullptr); }
void Gs_SetNegaShader() { Select(gNega); }
void Gs_SetGrayToAlphaShader() { Select(gGrayToAlpha); }
void Gs_SetExtractLuminanceShader() { Select(gExtractLuminance); }
void Gs_SetEdgeDetectShader() { Select(gEdgeDetect); }
