#include "high/MdlOt.h"

#include "low/KernelStep.h"

// Nothing is added to the buckets yet: each flush only reports itself.
void MdlOtFlushFar(int layer) { KernelStepArg("MdlOtFlushFar", layer); }          // not built yet
void MdlOtFlushStg(int layer) { KernelStepArg("MdlOtFlushStg", layer); }          // not built yet
void MdlOtFlushObj(int layer) { KernelStepArg("MdlOtFlushObj", layer); }          // not built yet
void MdlOtFlushStx(int layer) { KernelStepArg("MdlOtFlushStx", layer); }          // not built yet
void MdlOtFlushPostStx(int layer) { KernelStepArg("MdlOtFlushPostStx", layer); }  // not built yet
void MdlOtFlushSemi(int layer) { KernelStepArg("MdlOtFlushSemi", layer); }        // not built yet
void MdlOtFlushMode64(int layer) { KernelStepArg("MdlOtFlushMode64", layer); }    // not built yet
void MdlOtFlushTrans(int layer) { KernelStepArg("MdlOtFlushTrans", layer); }      // not built yet
void MdlOtFlushMode128(int layer) { KernelStepArg("MdlOtFlushMode128", layer); }  // not built yet
void MdlOtFlushFront(int layer) { KernelStepArg("MdlOtFlushFront", layer); }      // not built yet
