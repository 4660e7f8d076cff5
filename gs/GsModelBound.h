#pragma once
// Whether a skinned model lies wholly outside the view, tested on its joints' bounds before it is
// skinned (high/model/MdlJointBound.h): such a model would add commands and vertices that draw
// no pixel.
class CModel;

// True when every vertex the model's world-space parts would submit from `buffer` lies outside
// one plane of the current view's clip volume, with a margin. False whenever that cannot be told
// from the joints' bounds: no current view, no usable bound, a part breaking apart, vertex
// streams that are not the file's, drawing through the screen texture.
bool Gs_IsModelOutsideView(const CModel& model, int buffer);
