#pragma once
// The continue dialog after the player's death. In the gold-orb mode a gold orb revives the
// player on the spot; in the yellow-orb mode a yellow orb pays for continuing. Otherwise a menu
// offers to continue from the restart point, to retry, or to give up. Its parts appear and vanish
// through a few animation tasks; the result (1 continue here, 2 continue from the restart point,
// 3 retry, 4 give up) is final once the tasks have ended and the orb has been paid.
#include <cstdint>

#include "game/ui/CUIDLayout.h"
#include "high/work/CWork.h"
#include "high/work/CWorkPull.h"

struct SLoadOne;
class CUIDSmorkBg;

class CUIDGoldOrb : public CWork {
 public:
  static constexpr int kBones = 5;
  static constexpr int kTasks = 6;

  enum : int32_t {
    TASK_BACKDROP = 0,
    TASK_PANEL = 1,
    TASK_COUNT = 2,
    TASK_QUESTION = 3,
    TASK_TWO_ROWS = 4,
    TASK_THREE_ROWS = 5,
  };
  enum : int32_t {
    TASK_NEW = -1,
    TASK_BUSY = 0,
    TASK_WAITING = 1,
    TASK_HIDDEN = 2,
    TASK_FINISHED = 3,
  };
  enum : uint8_t {
    MODE_GOLD = 5,
    MODE_YELLOW = 6,
  };

  struct STask {
    uint8_t inUse;
    uint8_t step;     // 255: the clean-up step
    int32_t kind;
    int32_t status;
    int32_t command;  // -1 none
    uint8_t alpha;
  };

  // Null when there is no memory.
  [[nodiscard]] static CUIDGoldOrb* Create();

  // The result in the final step, 0 before.
  int32_t GetResult() const;

  CUIDGoldOrb() = default;
  void Move() override;
  void OnExit() override;
  void Draw() override;
  // Its smoke background goes with it.
  void OnKillRequest() override;

  CUIDLayout& GetLayout(int index) { return mLayout[index]; }
  uint8_t GetHintState() const { return mHintState; }

  // Animation tasks: at most one of each kind runs.
  void StartTask(int kind);
  int GetTaskStatus(int kind);
  void SetTaskCommand(int kind, int command);
  void AbortTask(int kind);
  bool AllTasksDone() const;
  void RunTasks();

  uint8_t mOrbStart = 0;     // the orbs at the start
  uint8_t mOrbShown = 0;
  uint8_t mMode = MODE_YELLOW;
  int8_t mMenuCursor = 0;
  uint8_t mYesNoCursor = 0;  // 0 Yes, 1 No
  uint8_t mRowMask = 0;      // bit n: row n can be chosen
  uint8_t mYesNo = 0;        // 1 while a yes/no confirmation is asked
  int32_t mResult = 0;
  CUIDSmorkBg* mpSmoke = nullptr;

 private:
  bool SetUpLayouts();
  void UpdateGoldMode();
  void UpdateYellowMode();
  // The menu rows of the mask to choose from, the cursors on the first row and on Yes.
  void OpenRows(uint8_t mask);
  // A row was chosen: its Yes/No words are asked, starting on No.
  void AskRow(int menuTask);
  // The row choice of a frame: decide asks the row (true), cancel is refused with a sound.
  bool ChooseRow(int menuTask);
  // No or cancel at a row's Yes/No: back to the row choice.
  void BackToRows(int menuTask, uint8_t mask);
  // 0 nothing, 1 decide (or Yes), 2 cancel (or No); moves the cursors.
  int ReadInput();
  // The hint before the first question; true once it has been dismissed.
  bool RunHint();
  bool NeedsHint() const;
  // The item id of the orbs the mode pays with.
  int OrbItem() const;
  void FadeMusic(bool down);
  void PlayContinueMusic();

  STask* FindTask(int kind);
  void RunTask(STask& task);
  void RunBackdrop(STask& task);
  void RunPanel(STask& task);
  void RunCount(STask& task);
  void RunQuestion(STask& task);
  void RunMenu(STask& task, int rows);
  void EndTask(STask& task);
  void EndFadeIn(STask& task);
  void FadeIn(STask& task);
  void FadeOut(STask& task);
  // A task's parts at the alpha, the task busy in the step that fades them.
  void StartFade(STask& task, uint8_t alpha, uint8_t step);
  // A Yes/No pair lit by the yes/no cursor: Yes lit and No dim on 0, the reverse on 1.
  void ColourYesNo(CModel* model, int yesPart, int noPart) const;
  // The parts a task shows, on (layout, part) pairs.
  void SetTaskPartsAlpha(int kind, int alpha);
  void ResetTaskParts(int kind);
  void ShowCount();

  CWorkPullBones<kBones> mBoneFrames;
  SLoadOne* mpLayoutFile = nullptr;
  SLoadOne* mpSmokeFile = nullptr;
  CUIDLayout mLayout[3];
  CBone* mBones[kBones] = {};
  CTransform mTransA;  // layouts 0 and 1
  CTransform mTransB;  // layout 2
  STask mTask[kTasks] = {};
  uint8_t mHintState = 0;
  uint8_t mHintAlpha = 0;
  int16_t mHintX = 0;
  int16_t mHintY = 0;
};
