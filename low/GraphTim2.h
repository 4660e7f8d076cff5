#pragma once
// TIM2 pictures.
#include <cstdint>

// The picture checker: whether the picture data may be shown.
bool GraphCheckPicture(const void* data, uint32_t size);
