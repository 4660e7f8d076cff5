#pragma once
// The player's numbered effects (10 to 179): each number is a small script, one row of a table
// keyed by the number. Its setup creates up to three engine effects and attaches them; its
// update keeps them alive while the player's attack id is one of the row's ids (or another
// condition of the row holds), follows bones, recolours and ends them. The player code asks a
// running number to finish in its own way (the stop set) or to vanish at once (the removal set).
//
// The table compiles in the rows the game is known to use; the others come from
// data2/player_effects.txt (format in the README). A number without a row makes nothing.
#include <cstdint>

#include "game/effect/CEfc.h"
#include "game/effect/CEfcPubRequest.h"
#include "game/world/CActorRef.h"

// 1 while the main player's (0) or the split player's (1) footstep splash runs.
extern uint8_t gEfcSplashRunning[2];

// ---- the rows ----

// How an engine effect of a row is attached.
enum EfcAttach : uint8_t {
  EFC_ATTACH_PARENT,           // follows the parent matrix
  EFC_ATTACH_PARENT_POS,       // follows the parent matrix's translation
  EFC_ATTACH_OWN,              // follows the own matrix
  EFC_ATTACH_OWN_POS,          // follows the own matrix's translation
  EFC_ATTACH_ONCE_PARENT,      // placed once relative to the parent matrix
  EFC_ATTACH_ONCE_PARENT_POS,  // placed once relative to the parent matrix's translation
  EFC_ATTACH_AT_OWN,           // placed once at the own matrix
  EFC_ATTACH_AT_PARENT,        // placed once at the parent matrix
  EFC_ATTACH_AT_PARENT_POS,    // placed once at the parent matrix's position
  EFC_ATTACH_AT_BONE,          // placed once at a bone of the player's current form
  EFC_ATTACH_COUNT,
};

// How the data number is chosen.
enum EfcChoice : uint8_t {
  EFC_CHOICE_FIXED,    // no[0]
  EFC_CHOICE_COSTUME,  // no[0] plain costume, no[1] special costume, no[2] and no[3] the same transformed
  EFC_CHOICE_GROUND,   // no[0] on water (attribute 11), no[1] on 0 to 10, none on 12 to 31
};

enum EfcColour : uint8_t {
  EFC_COLOUR_NONE,
  EFC_COLOUR_RGB,      // rgb
  EFC_COLOUR_TYPE,     // colour type rgb[0] (EfcGetColor)
  EFC_COLOUR_SPECIAL,  // (64, 0, 255) in a special costume, else (32, 64, 128)
  EFC_COLOUR_AURA,     // the aura's colour of the moment
};

struct SEfcPubEffect {
  int8_t kind = -1;  // -1 none, else the engine effect kind 0..3
  uint8_t attach = EFC_ATTACH_PARENT;
  uint8_t choice = EFC_CHOICE_FIXED;
  uint8_t colour = EFC_COLOUR_NONE;
  int16_t no[4] = {};
  uint8_t rgb[3] = {};
  uint8_t bone = 0;     // EFC_ATTACH_AT_BONE
  uint8_t turnZ = 0;    // own matrix turned half a turn about Z
  uint8_t notKept = 0;  // made, but not held in a slot
  uint8_t aura = 0;     // the aura: recoloured by the style every frame when the row asks
};

// What keeps a number alive.
enum EfcKeep : uint8_t {
  EFC_KEEP_UNTIL_STOP,   // until its stop bit
  EFC_KEEP_ATTACK,       // while the attack id is one of ids
  EFC_KEEP_ACTION_KIND,  // while the action kind is one of ids
  EFC_KEEP_ACTION_ID,    // while the action id is one of ids
};

// What the stop bit does.
enum EfcStop : uint8_t {
  EFC_STOP_SOFT,          // slot 0 ends without the end-mode flag; removed
  EFC_STOP_NORMAL,        // every effect ends with the flag; removed
  EFC_STOP_REMOVE,        // removed at once
  EFC_STOP_END_ALL,       // every effect ends without the flag; removed
  EFC_STOP_PLACE_REMOVE,  // the stop effects placed; removed `frames` later
  EFC_STOP_PLACE_SOFT,    // the stop effects placed; `frames` more while kept alive, then a soft end
  EFC_STOP_PLACE_AGAIN,   // first stop: effects end without the flag, stop effects placed; second: removed
  EFC_STOP_FLASH,         // the effects end with the flag, the flash shows; removed when it has ended
};

constexpr int EFC_PUB_IDS = 4;
constexpr int EFC_PUB_STOP_EFFECTS = 2;
// The parent-bone value that follows the current form's top bone, or the boss's splash matrix.
constexpr int8_t EFC_BONE_NONE = -1;

struct SEfcPubRow {
  uint8_t defined = 0;
  SEfcPubEffect effect[3];
  uint8_t keep = EFC_KEEP_UNTIL_STOP;
  uint8_t idCount = 0;
  int16_t ids[EFC_PUB_IDS] = {};
  int8_t parentBone = EFC_BONE_NONE;  // copied into the parent matrix at setup and every frame
  int8_t ownBone = EFC_BONE_NONE;     // the own matrix follows this bone
  uint8_t ownYaw = 0;        // own matrix: a turn by the target yaw at the parent's position
  uint8_t hideWithDraw = 0;  // the effects hide while the player's draw mode is 0
  uint8_t endWithEffect = 0;  // removed once slot 0 has ended
  uint8_t styleColour = 0;   // the aura takes the colour of the player's style every frame
  uint8_t stop = EFC_STOP_SOFT;
  float frames = 0.0f;
  SEfcPubEffect stopEffect[EFC_PUB_STOP_EFFECTS];
};

// The row of a number: compiled, or read from data2/player_effects.txt on first need; null
// without one (logged once per number).
const SEfcPubRow* EfcPubFindRow(int number);
// Forgets the rows read from the file (the next look-up reads it again) and the logged numbers.
void EfcPubResetTable();
// The number a split-player number repeats, or the number itself.
int EfcPubBaseNumber(int number);

class CEfcPub : public CEfc {
 public:
  CEfcPub(int number, const FMATRIX* parent, IActor* owner, CPlayer* player, const SEfcPubRow* row);

  void Move() override;
  // The first frame and every later one.
  void Setup();
  void Update();
  // A footstep splash that ends lets the next one start.
  void OnExit() override;
  void Draw() override {}
  // Ends every effect still held, with the end-mode flag.
  void OnKillRequest() override;

  int32_t mNumber;
  // The player's actor, or the rival boss; null once it has ended or was asked to end.
  IActor* Owner() const { return mOwner.Get(); }
  // The player while it lives; null for the rival boss.
  CPlayer* Player() const;
  const SEfcPubRow* mpRow;
  uint8_t mGround = 0;
  uint8_t mScriptStep = 0;  // 0 running, 1 ending
  float mTimer = 0.0f;
  uint8_t mAuraRgb[3] = {};
  int8_t mAuraSlot = -1;
  FMATRIX mParentCopy;  // the bone or splash matrix the effects follow

 private:
  CActorRef mOwner;
  bool mOwnerIsPlayer;
  void RunRow();
  // The row's rule for its stop bit.
  void Stop();
  void SoftEnd();
  void NormalEnd();
  bool Kept() const;
  void RefreshMatrices();
  CEffectBase* Make(const SEfcPubEffect& fx);
  int16_t ChooseNumber(const SEfcPubEffect& fx) const;
  bool ColourOf(const SEfcPubEffect& fx, uint8_t rgb[3]) const;
  void Colour(CEffectBase* effect, const SEfcPubEffect& fx) const;
  void SetAuraColour(int type);
};

// Makes the CEfcPub of a number (game pool, list 14); null without a row or memory. The owner is
// the player's actor, or the rival boss for number 87 (player null).
CEfcPub* EfcPubCreate(int number, const FMATRIX* parent, CPlayer* player);
CEfcPub* EfcPubCreateFor(int number, const FMATRIX* parent, IActor* owner);
