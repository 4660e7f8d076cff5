#pragma once
// Linking a model's visible parts into one buffer's packet chain: the opaque parts first, then the
// semi-transparent ones (all in part order while drawing through the screen texture), each run in
// part order. The parts are given one at a time, so that the walk that updates them links them too.
#include <cstdint>

class CModel;
struct SMdlPart;

class MdlPartChain {
 public:
  // Starts the chains of the buffer after the model's head; the draw's packet counts start at 0.
  MdlPartChain(CModel& model, int buffer);
  // Links the part when it is visible and inside the view (a part breaking apart: its pieces).
  void Add(const SMdlPart& part);
  // Joins the runs and closes the chain with the model's end; returns the packet count.
  int Finish();

 private:
  // A run being linked: its first target and the tag that leads on from its last.
  struct Run {
    const void* first = nullptr;
    uint8_t* last = nullptr;
    void Add(const void* head, uint8_t* tail);
  };
  CModel& model_;
  int buffer_;
  bool stx_;
  Run opaque_;
  Run semi_;
};
