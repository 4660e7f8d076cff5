#pragma once
// The total ranking screen (a work of list 44): the best rank of every mission in every unlocked
// mode as a grid of rank letters, the mission numbers reached and the secret missions cleared.
// Opened from the menus, or from the result scene (caller kind 8), which shows the running mission
// record's ranks for the current mode. Any decide or cancel press closes it.
#include <cstdint>
#include <initializer_list>

#include "game/ui/CUIDLayout.h"
#include "game/ui/CUIDMenuScreen.h"

struct SLoadOne;

constexpr int UID_RANKING_LAYOUTS = 15;
constexpr int UID_RANKING_ROWS = 6;
constexpr int UID_RANKING_MISSIONS = 21;
constexpr int UID_RANKING_SECRETS = 12;
// The caller kind of the result scene.
constexpr int UID_RANKING_FROM_MISSION = 8;

class CUIDTotalRanking : public CUIDMenuScreen {
 public:
  // The layout file (file 4000, kept and released by the owner) and the caller kind. Null when
  // there is no memory.
  static CUIDTotalRanking* Create(SLoadOne* file, int callerKind);

  CUIDTotalRanking(SLoadOne* file, int callerKind) : mpFile(file), mCaller(callerKind) {}
  void Move() override;
  void OnExit() override;
  void Draw() override;

  // The texture window (u, v) of a rank letter 0-5.
  static void RankCell(int rank, int* u, int* v);

  int8_t GetRank(int row, int mission) const { return mRank[row][mission]; }
  int8_t GetFurthest(int row) const { return mFurthest[row]; }
  uint8_t IsFar() const { return mFar; }
  uint8_t HasSecret() const { return mAnySecret; }
  CUIDLayout& GetLayout(int index) { return mLayout[index]; }
  const SLoadOne* GetFile() const { return mpFile; }
  int32_t GetCallerKind() const { return mCaller; }

 private:
  bool SetUp();
  void ReadGrid();
  void SetParts();
  void FillRow(int layout, int row);
  void ShowUnlockedRow(bool unlocked, std::initializer_list<int> captions, int letters, int labelPart);

  SLoadOne* mpFile;
  int32_t mCaller;
  CUIDLayout mLayout[UID_RANKING_LAYOUTS];
  CTransform mRoot;
  int8_t mFurthest[UID_RANKING_ROWS] = {};
  int8_t mRank[UID_RANKING_ROWS][UID_RANKING_MISSIONS] = {};
  uint8_t mSecret[UID_RANKING_SECRETS] = {};
  uint8_t mAnySecret = 0;
  uint8_t mUnlocked[UID_RANKING_ROWS] = {};  // rows 0, 2, 3 and 4 by progress flags; row 1 always
  uint8_t mFar = 0;
  int32_t mAnswer = 0;
  uint8_t mFailed = 0;
};
