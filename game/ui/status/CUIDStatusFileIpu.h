#pragma once
// The picture page of the status menu's file tab: one picture entry of the record pages on a page
// of its own, with the page's title strip, the entry's name strip and title, its moving picture
// and its still. Decide or cancel closes it (result 2, back to the record pages).
#include <cstdint>

#include "game/ui/CUIDLayout.h"
#include "game/ui/CUIDMenuScreen.h"
#include "low/IpuStream.h"

struct SLoadOne;

class CUIDStatusFileIpu : public CUIDMenuScreen {
 public:
  // The picture page's layout file (chunks 0, 1 background; 2, 3 the picture quad; 4 the name
  // strip), the record page file (chunks 0, 1 the title strip), the four words of the entry (0
  // picture bytes, 1 title message or -1, 2 the content file, 3 its condition), the page number
  // and the category and entry of the record pages. Null when there is no memory.
  static CUIDStatusFileIpu* Create(SLoadOne* layout, SLoadOne* page, const int32_t record[4], int pageNo,
                                   uint8_t category, uint8_t entry);

  // mResult stays 0 until the page has finished (step 4); it is then 2, also after a failure.
  CUIDStatusFileIpu(SLoadOne* layout, SLoadOne* page, const int32_t record[4], int pageNo, uint8_t category,
                    uint8_t entry);
  void Move() override;
  void OnExit() override;
  void Draw() override;

  CUIDLayout& GetBackground() { return mBackground; }
  CUIDLayout& GetTitleStrip() { return mTitleStrip; }
  CUIDLayout& GetNameStrip() { return mNameStrip; }
  const IpuStreamPlayer& GetMovie() const { return mMovie; }
  const FMATRIX& GetQuadMatrix() const { return mQuadMatrix; }

  int32_t mRecord[4] = {};
  uint8_t mPage = 0;
  uint8_t mCategory = 0;
  uint8_t mEntry = 0;

 private:
  bool SetUp();
  bool Open();
  void Fail();

  SLoadOne* mpLayout;
  SLoadOne* mpPage;
  SLoadOne* mpContent = nullptr;
  CUIDLayout mBackground;
  CUIDLayout mTitleStrip;
  CUIDLayout mNameStrip;
  CUIDLayout mQuad;
  FMATRIX mQuadMatrix{};
  IpuStreamPlayer mMovie;
  uint8_t mStillLoaded = 0;
};
