// The program clip.
#include "high/demo/CProgramClip.h"

#include "game/scene/CDemoProg.h"
#include "low/KernelAssert.h"
#include "low/LittleEndian.h"

bool CProgramClip::Start() {
  if (!ScaleUsable()) return false;
  if (!KernelAssert(mNo >= 0 && mNo < DEMO_PROG_NUM, "false", "high/CProgramClip", __LINE__)) return false;
  // The programs read the arguments as the cutscene data's 16-byte block.
  uint8_t block[DEMO_PROG_ARG_BYTES];
  for (int i = 0; i < 4; ++i) WriteU32LE(block + 4 * i, static_cast<uint32_t>(mArg[i]));
  return DemoProgTbl[mNo](block, GetDemo());
}
