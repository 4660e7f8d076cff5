#pragma once
// The model ordering buckets: the draw step of each model links it into one of ten buckets by its
// ordering mode; at the end of the frame the application flushes each bucket into its draw layer
// (an empty bucket adds nothing).

void MdlOtFlushFar(int layer);
void MdlOtFlushStg(int layer);
void MdlOtFlushObj(int layer);
void MdlOtFlushStx(int layer);
void MdlOtFlushPostStx(int layer);
void MdlOtFlushSemi(int layer);
void MdlOtFlushMode64(int layer);
void MdlOtFlushTrans(int layer);
void MdlOtFlushMode128(int layer);
void MdlOtFlushFront(int layer);
