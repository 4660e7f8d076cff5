#pragma once
// The mission result screens (works of list 44): the mission result (CUIDResult) and the survival
// result (CUIDResultBP). The result scene reads their sub-step, the rank and the bonus once a
// frame, writes their owner bytes and finally reads the chosen item.
#include <cstdint>

#include "game/core/MissionGrade.h"
#include "game/ui/CUIDLayout.h"
#include "game/ui/result/UIDResultNumber.h"
#include "high/work/CWork.h"
#include "high/work/CWorkPull.h"

struct SLoadOne;

// What the result scene sees of either screen, and what the two screens share: the layouts' set-up,
// the wait for the owner's start, the count-up of a value, the closing menu and the owner's save.
class CUIDResultScreen : public CWork {
 public:
  CUIDResultScreen(SLoadOne* file, int32_t cursor) : mpFile(file), mCursor(cursor) {}
  void Move() override {}
  void OnExit() override {}
  void Draw() override {}
  void OnKillRequest() override {}

  // The chosen item + 1 once the screen has reached its final sub-step, else 0.
  int32_t GetResult() const { return mChoice; }

  // The sub-step: 1 once graded and ready, then the screen's states (the mission result: 6 the
  // menu may open, 9 waits for the owner's save, 10 final; the survival result: 4 the menu may
  // open, 7 waits for the save, 8 final). A screen whose set-up failed is at its final sub-step.
  int32_t mPhase = 0;
  int32_t mBreakType = 0;  // the overall rank limited to 0..3 (the screen-break pattern)
  int32_t mBonus = 0;      // the total bonus of orbs (the mission result)
  int32_t mChoice = 0;     // GetResult
  uint8_t mGoOn = 0;       // the owner's start byte, and its return byte after a save
  uint8_t mNext = 0;       // the owner's menu permission
  uint8_t mExtra = 0;      // hidden: no draw while the owner shows something over the screen

  int32_t GetCursor() const { return mCursor; }
  const SLoadOne* GetFile() const { return mpFile; }

 protected:
  enum : uint8_t { STEP_SETUP = 0, STEP_RUN = 1, STEP_FAILED = 2 };

  static void PlayJingle(int number);
  // Layout k of the layout file: model chunk 2k + 1, textures chunk 2k, all parts hidden.
  bool SetUpLayout(CUIDLayout& layout, int k, int frontLevel);
  // A set-up that failed (asserting at `line` of `source`): the result scene waits for the sub-steps,
  // so the screen is at its final sub-step at once, answering the second item, and draws nothing.
  void Fail(const char* source, int line, int32_t finalPhase);
  // The set-up went well: the root transform, the first sub-step and the cursor.
  void Start(int32_t cursor);
  // Waits for the owner's start byte, then for the start wait; then the counts' sub-step.
  void WaitStart(int32_t countsPhase);
  // The first frame of a value's count-up: the display record at the running value.
  void StartCount(const SUidNumber& record, int digits);
  // One frame of a value's count-up (the jingle on odd display frames): true once it has arrived,
  // else the display record holds the running value with the digits up to the one in work (all
  // with `allDigits`).
  bool StepCount(const SUidNumber& record, int digits, bool allDigits);
  // The closing menu of `items` entries side by side: left and right move the cursor (unless
  // locked) and restart the pulse; the entry under the cursor pulses, the others are dim. Decide
  // fades the screen out (sub-step `fadePhase`), the music too unless the first entry (save) was
  // chosen. A cursor outside the entries asserts at `line` and goes to the last entry.
  void RunMenu(CUIDLayout& layout, int items, bool locked, bool decide, int32_t fadePhase, const char* source, int line);
  // After the fade: the first entry waits for the owner's save (`savePhase`), the others are final.
  void EndMenuFade(int32_t savePhase, int32_t finalPhase);
  // The owner's save has returned: the music fades in again and the menu runs (`menuPhase`).
  void ReturnFromSave(int32_t menuPhase);
  // Releases the layouts and the layout file.
  void ReleaseLayouts(CUIDLayout* layouts, int count);
  float Rate() const;

  SLoadOne* mpFile;
  CTransform mRoot;
  SUidNumber mDisplay;
  SUidCountUp mCount;
  float mStartWait = 0.0f;
  float mCountWait = 0.0f;
  int32_t mColour = 0;
  float mPulse = 0.0f;
  int32_t mCursor;
  uint8_t mCountPhase = 0;  // the phase inside the sub-step
  uint8_t mSubPhase = 0;
  uint8_t mFailed = 0;
};

class CUIDResult : public CUIDResultScreen {
 public:
  static constexpr int kLayouts = 14;
  static constexpr int kPictureLayout = 14;
  static constexpr int kBones = 6;

  // Records: the five criteria, the rank bonus and the mission bonus.
  enum : int { RECORD_RANK_BONUS = 5, RECORD_MISSION_BONUS = 6, RECORD_COUNT = 7 };

  // The layout file (file 221, or 272 for the other characters; the screen takes it over and
  // releases it) and the menu lock (the first clear of mission 20: only item 2). Null when there is
  // no memory.
  static CUIDResult* Create(SLoadOne* file, uint8_t menuLock);
  // The picture file for a character (0-3), its picture selector and the overall rank; -1 none.
  static int PictureFile(int character, int selector, int rank);

  CUIDResult(SLoadOne* file, uint8_t menuLock) : CUIDResultScreen(file, 2), mMenuLock(menuLock) {}
  void Move() override;
  void OnExit() override;
  void Draw() override;

  const SMissionGrade& GetGrade() const { return mGrade; }
  const SUidNumber& GetRecord(int index) const { return mRecord[index]; }
  const SUidNumber& GetDisplay() const { return mDisplay; }
  int32_t GetOverall() const { return mOverall; }
  int32_t GetColourLevel() const { return mColour; }
  float GetStampScale() const { return mStampScale; }
  int GetStampAlpha() const { return mStampAlpha; }
  uint8_t GetCountPhase() const { return mCountPhase; }
  uint8_t GetSubPhase() const { return mSubPhase; }
  uint8_t IsPictureReady() const { return mPictureReady; }
  int GetPictureFileNo() const { return mPictureFileNo; }
  const FMATRIX& GetSavedBone(int index) const { return mSaved[index]; }
  CBone* GetBone(int index) const { return mBones[index]; }
  CUIDLayout& GetLayout(int index) { return mLayout[index]; }
  uint8_t GetMenuLock() const { return mMenuLock; }

 private:
  bool SetUp();
  void Grade();
  void State0();
  void State2(bool decide);
  void State3(bool decide);
  void State4(bool decide);
  void State5();
  void State6(bool decide);
  void State7(bool decide);
  // One criterion's count (phase k 1-5).
  void CountCriterion(int k);
  // Places a record (or the display record) of criterion k: the time into layout 1 with all its
  // parts, the others with blank parts hidden (digits up to `shown`).
  void PlaceCriterion(int k, const SUidNumber& number);
  // The display record with the running value into a bonus layout.
  bool CountBonus(int record, int layout);
  void StampBones(float scale);
  void RestoreBones();
  void ShakeBones();

  CWorkPullBones<kBones> mBoneFrames;
  CBone* mBones[kBones] = {};
  SLoadOne* mpPicture = nullptr;
  CUIDLayout mLayout[kLayouts + 1];
  SMissionGrade mGrade;
  SUidNumber mRecord[RECORD_COUNT];
  int32_t mOverall = 0;
  float mStampScale = 1.0f;
  uint8_t mStampAlpha = 0;
  float mStampWait = 0.0f;
  uint8_t mMenuLock;
  uint8_t mPictureReady = 0;
  uint8_t mSkipped = 0;
  int mPictureFileNo = -1;
  FMATRIX mSaved[kBones] = {};
};
