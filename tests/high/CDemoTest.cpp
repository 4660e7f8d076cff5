/*
 * Checks CDemo::FindTrack on slots filled by hand, comparing addresses so that the very slot found
 * is known, not just an equal track.
 */
#include "high/CDemo.h"

#include <gtest/gtest.h>

namespace {

// Sets the fields that FindTrack is checked on, plus the owner; number must fit int16_t, and -1
// survives the cast.
void UseTrack(CDemo& demo, int slot, int type, int number) {
  CTrack& track = demo.mTrack[slot];
  track.mpDemo = &demo;
  track.mStat = 1;
  track.mType = type;
  track.mNumber = static_cast<int16_t>(number);
}

TEST(CDemoTest, FindTrackReturnsTheFirstUsedTrackOfTheTypeAndNumber) {
  CDemo demo;
  UseTrack(demo, 0, 2, 5);
  UseTrack(demo, 3, 1, -1);
  UseTrack(demo, 4, 2, 7);
  UseTrack(demo, 199, 3, 1);
  // Slot 1 comes before slot 4, so a search that ignored mStat would return slot 1 for type 2,
  // number 7.
  demo.mTrack[1] = demo.mTrack[4];  // a free slot keeps its old values
  demo.mTrack[1].mStat = STAT_NOTUSE;

  struct Case {
    const char* name;
    int type;
    int number;
    int expectedSlot;  // -1: none
  };
  const Case cases[] = {
      {"any number: the first of the type", 2, -1, 0},
      {"a number picks its track", 2, 7, 4},
      {"the camera track", TRACK_TYPE_CAMERA, -1, 3},
      {"the last slot is searched", 3, 1, 199},
      {"no track of the number", 2, 6, -1},
      {"no track of the type", 14, -1, -1},
  };
  for (const Case& c : cases) {
    CTrack* found = demo.FindTrack(c.type, c.number);
    if (c.expectedSlot < 0) {
      EXPECT_EQ(found, nullptr) << c.name;
    } else {
      EXPECT_EQ(found, &demo.mTrack[c.expectedSlot]) << c.name;
    }
  }
}

}  // namespace
