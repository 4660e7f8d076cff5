#pragma once
// Short authored camera flights inside a room.
#include <cstdint>

#include "high/CView.h"

class CCameraMiniDemo : public CCamera {
 public:
  // The room's flights (an item of the room's config package, size bytes); none current.
  void SetData(const void* data, uint32_t size);
  // Starts flight n (out of range: ignored); PlayStill shows its first point and stands.
  void Play(int number);
  void PlayStill(int number);
  // No flight is current, or it has reached its end.
  bool IsFinished() const;
  void Update() override;
};
