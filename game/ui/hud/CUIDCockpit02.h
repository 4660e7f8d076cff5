#pragma once
// The weapon-switch display: for a moment after the player switches weapons, a frame animation
// on one side and the icon of the weapon chosen, guns on one side (0) and melee weapons on the
// other (1). The player asks for it through the display pointer that the game-main scene keeps.
#include <cstdint>

#include "game/ui/CUIDLayout.h"
#include "high/work/CWork.h"
#include "high/work/CWorkPull.h"

struct SLoadOne;

class CUIDCockpit02 : public CWork {
 public:
  static constexpr int kBones = 3;
  static constexpr int kSides = 2;

  enum : int {
    SIDE_GUN = 0,
    SIDE_MELEE = 1,
  };

  // The head-up display file and the equipment record (bytes 0 and 1 the melee weapons, 2 and 3
  // the guns; 255 empty). Null when there is no memory or a layout cannot be built.
  static CUIDCockpit02* Create(SLoadOne* file, const uint8_t* equipment);
  // The icon of a weapon id (0 to 4); an unknown id is reported and shows icon 0.
  static int ConvWeaponNo(int weapon);

  // A switch on one side to weapon 0 or 1 of it: frames 1, 8 (icon shown) and 15 (end).
  void RequestSwitch(int side, int selected);
  // The same, stopping the other side at once; mode 1 plays the frames 16, 23 and 30.
  void RequestSwitchEx(int side, int selected, int mode);
  // A weapon-form change of character type 3 (new and old form flags; direction 1 forward, 0 back,
  // another value reported). The forms have no picture here: the display is left as it is.
  void NotifyForm(int newForm, int oldForm, int direction);

  explicit CUIDCockpit02(SLoadOne* file) : mpFile(file) {}
  void Move() override;
  void OnExit() override;
  void Draw() override;
  void OnKillRequest() override {}

  struct SSide {
    uint8_t state;     // 0 idle, 1 requested, 2 animating, 3 icon held, 4 fading
    uint8_t selected;  // 0 or 1
    float hold;
    int16_t alpha;
    float start;
    float show;
    float end;
  };
  SSide mSide[kSides] = {};
  int mIcon[4] = {};  // of melee weapons 1 and 2, then guns 1 and 2

  CUIDLayout& GetLayout(int index) { return mLayout[index]; }

 private:
  bool Setup(const uint8_t* equipment);
  void MoveSide(int side);
  // The icon layout of a side's weapon: 1 and 2 the guns, 3 and 4 the melee weapons.
  static int IconLayout(int side, int selected) { return 1 + 2 * side + selected; }

  CWorkPullBones<kBones> mBoneFrames;
  SLoadOne* mpFile;
  CBone* mBones[kBones] = {};
  CUIDLayout mLayout[5];
  FMATRIX mIconRoot{};
};

// 1 once the log has told that weapon-form changes show nothing (once a run).
extern uint8_t gCockpit02FormNoted;
