#pragma once
// The star board: nine marks joined by twelve lines. Each mark stands for an event flag; the event
// script marks one cell a visit. The board shows the marks whose flags are set and every line
// whose two end marks are set, and raises a flag of its own when the lines form one of seven
// figures and another when all nine marks are set. Everything it shows comes from the flags.
#include <cstdint>

#include "game/stage/CStageSet.h"
#include "game/world/CActor.h"
#include "game/world/CDraw.h"

constexpr int SSBINGO_CELLS = 9;
constexpr int SSBINGO_LINES = 12;
constexpr int SSBINGO_FIGURES = 7;
constexpr int SSBINGO_FLAGS = 11;  // the figure flag, cells 1 to 9, the full-board flag
// Board parts 0 and 1, cell c at part c + 1, line k at part 11 + k.
constexpr int SSBINGO_PARTS = 23;

struct SSBingoParam {
  int32_t model = -1;
  FVECTOR pos{0.0f, 0.0f, 0.0f, 1.0f};
};

class CStageSetBingo : public CActor, public CStageSet {
 public:
  CStageSetBingo();
  ~CStageSetBingo() override;

  static CStageSet* Factory(const SStageSetPackages& packages, CStageSetScan* scan);
  static CStageSetBingo* Create(const SStageSetPackages& packages, const SSBingoParam& param);

  void Move() override;
  void Draw() override;
  void OnExit() override;
  void OnKillRequest() override {}
  void Setup() override;

  void Start(int value) override;
  void Stop(int value) override { mActive = 0; }
  void SetFlagNo(int value) override;

  uint8_t GetStep() const { return mStep; }
  bool IsLineDone(int line) const { return mLineDone[line] != 0; }
  bool IsPartShown(int part) const { return part >= 0 && part < SSBINGO_PARTS && mPartShown[part] != 0; }
  int GetFlagCount() const { return mFlagCount; }

 private:
  // The board's own part display; the mixin's ShowPart and HidePart keep their empty defaults,
  // so the event script cannot hide a mark the board derives from its flags.
  void ShowBoardPart(int part);
  void HideBoardPart(int part);
  void SetBoardPart(int part, bool shown);
  bool Flag(int index) const;  // the flag has a number and is set
  void LineCheck();
  void LineDisplay(bool sound);
  void CellDisplay();
  void CompletionChecks();
  void MarkSequence();

  CHeapFrame mDrawFrame;
  CDrawBase* mpDraw = nullptr;
  FMATRIX mWorldMatrix{};
  float mTimer = 0.0f;
  int16_t mFlag[SSBINGO_FLAGS] = {};
  uint8_t mFlagCount = 0;
  int8_t mMarked = -1;
  uint8_t mActive = 1;
  uint8_t mRequest = 0;
  uint8_t mNewLine = 0;
  uint8_t mLineDone[SSBINGO_LINES] = {};
  uint8_t mStep = 0;
  uint8_t mSubStep = 0;
  uint8_t mPartShown[SSBINGO_PARTS] = {};
};
