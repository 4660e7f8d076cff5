#pragma once
// Whether a skinned model lies wholly outside the view, tested on its joints' bounds before it is
// skinned (high/model/MdlJointBound.h): such a model's vertices would draw no pixel, and it is not
// skinned. Its commands are still added, each with a run of one triangle of no area outside the
// view (all the model's runs draw the same triangle): what they bind stays bound for the commands
// after them (a texture key of 0 keeps the bound texture, the lights a block does not name stay as
// they are), so every later command draws as before.
#include <cstdint>

#include "low/Vu0.h"

class CModel;

// True when every vertex the model's world-space parts would submit from `buffer` lies outside
// one plane of the current view's clip volume, with a margin. False whenever that cannot be told
// from the joints' bounds: no current view, no usable bound, a part breaking apart, vertex
// animation, drawing through the screen texture. When true, `point` is a
// world point outside the view.
bool Gs_IsModelOutsideView(const CModel& model, int buffer, FVECTOR* point);
// Adds to the layer's current command one triangle of no area at the point: three lit vertices,
// the third queued as a run that the command's lead-in of two opens. `triangle` names the first
// vertex of such a triangle queued before at the same point (0: none yet); the handle of the
// triangle the run draws is returned (0 when the store had no room), for the next command of the
// model to draw again.
uint32_t Gs_AddOutsideRun(int layer, const FVECTOR& point, uint32_t triangle);
// Tests compare the four-joint path with the one-joint path: false turns the four-joint path off.
void Gs_SetWideBoundForTest(bool on);
