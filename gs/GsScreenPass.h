#pragma once
// Screen-effect passes: full-screen quads over the frame surfaces, queued as layer callbacks.
#include <cstdint>

void Gs_SetBloomOn(int flag);
void Gs_AddBloomPass(int passes, uint32_t colour);
void Gs_SetMistOn(int flag);
void Gs_SetMistNoise(int octaves, float uFrequency, float vFrequency, float uScroll, float vScroll);
void Gs_SetMistColor(uint32_t colour);
// Only the record's first byte (which selects the blend) is read.
void Gs_AddMistPass(const void* mistRecord);
void Gs_AddNoisePass(float uExtent, float vExtent, int subtract, uint32_t colour);
void Gs_AddDepthOfFieldBegin();
void Gs_AddDepthOfFieldStep(uint32_t depth0, uint32_t depth1, uint32_t colour);
void Gs_AddAntiFlickerPass(float u0, float v0, float u1, float v1, uint32_t colour);
void Gs_AddHeatHazePass(uint32_t firstHandle, uint32_t count);
void Gs_SetColorCorrectionOn(int flag);
void Gs_SetColorCorrection(uint32_t colour, int mode);
void Gs_AddColorCorrectionPass();
void Gs_QueueScreenPass();
void Gs_SetFog(float start, float end, uint32_t colour);
void Dg_EdgeDetectSub(float xOffset, float yOffset);

// Inspection: how many times the mist picture was built.
int Gs_GetMistBuildCount();
