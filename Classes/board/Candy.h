// Candy: one board piece — a sprite that knows its cell, its type and its power, picks its own
// picture from them and answers what the board may do with it.
#pragma once

#include <string>

#include "board/PieceCodes.h"
#include "engine/LabelBMFont.h"
#include "engine/Sprite.h"

class Candy : public engine::Sprite {
 public:
  // The system's own names of five powers (log lines and older notes use them); the code says
  // Power::kBomb and the rest (board/PieceCodes.h).
  static constexpr int POWER_BZ = Power::kBomb;
  static constexpr int POWER_CS = Power::kColourBomb;
  static constexpr int POWER_S = Power::kColumnStripe;
  static constexpr int POWER_H = Power::kRowStripe;
  static constexpr int POWER_DL = Power::kTimeBomb;

  // Makes a piece; null when it has no picture or its frame is not loaded.
  static engine::RefPtr<Candy> create(int type, int power);

  // The frame name of a type/power pair, or "" when the pair has no picture.
  static std::string getSpriteName(int type, int power);
  // The overlay picture a power adds on top of the piece, or "" for none.
  static std::string getOverlayName(int power);

  // Stores both codes and shows their picture with its overlay; false when there is no picture.
  bool init(int type, int power);
  // Changes both codes in place and shows the matching frame; lock and bonus powers get their overlay anew.
  void setType(int type, int power);
  // Drops overlays and the count label and makes the piece plain; the frame stays.
  void setToNormal();
  // Stores a time bomb's count and, on a time bomb, shows it (the label is made on first use).
  void setCountDown(int n);
  int getCountDown() const { return countDown; }
  // Fades and shrinks for 0.3 s, then leaves its parent; the caller empties the cell itself.
  void remove();

  int getX() const { return static_cast<int>(boardPos.x); }
  int getY() const { return static_cast<int>(boardPos.y); }
  // The cell's index in the board arrays (column * 9 + row).
  int getIdx() const { return getY() + getX() * 9; }

  // May be swapped; the same pieces fall and travel through portals: no obstacle, no lock.
  bool canMove() const { return type < PieceType::kBlockerOneLayer && !PieceCodes::isLock(power); }
  // Falls into an empty cell below it (the pieces that can be swapped).
  bool canFall() const { return canMove(); }
  // One of the six colours, whatever its power ("basic" piece).
  bool isBasicType() const { return PieceCodes::isColour(type); }
  // A colour piece with no power, lock or mark: what chocolate, machines, the dog and the hammer take.
  bool isPlainColour() const { return isBasicType() && power == Power::kPlain; }
  // A fruit, carried down to a fruit exit ("transport" piece).
  bool isTransportType() const { return PieceCodes::isFruit(type); }
  // A special effect (stripe, bomb, colour bomb) may hit it: colours, blockers, boxes, chocolate.
  bool canBePowerPop() const {
    return type <= PieceType::kLastColourCode ||
           (type >= PieceType::kBlockerOneLayer && type <= PieceType::kChocolate) ||
           type == PieceType::kOneHitBlocker;
  }
  // A removal takes it (or a layer or lock of it): no machine, no dog, no special that fires instead.
  bool canRemove() const {
    return type < PieceType::kChocolateMachine &&
           (power == Power::kPlain || power == Power::kObstacle || PieceCodes::isLock(power) ||
            power == Power::kTimeBomb);
  }
  // Carries one of the three locks.
  bool isLocked() const { return PieceCodes::isLock(power); }
  // A bomb, colour bomb or stripe.
  bool isSpecial() const { return PieceCodes::isSpecial(power); }

  int getType() const { return type; }
  int getPower() const { return power; }

  // Moving or animating (swap, fall, clear): removals, matches and hints skip a busy piece.
  bool busy = false;
  // The cell: x the column, y the row from the bottom.
  engine::Vec2 boardPos;
  int type = PieceType::kNone;  // PieceType
  int power = Power::kPlain;    // Power
  // 0..8 while the piece is one of the scene's hint pieces, else -1.
  int hintSlot = -1;
  // Listed among the turn's moving pieces (kept by MovingPieces only).
  bool listedMoving = false;
  // A small per-piece counter: the sleeping dog's turns left; 1 for a bomb waiting for its second blast.
  int state = 0;
  // A time bomb's moves left; -1 for none.
  int countDown = -1;
  engine::LabelBMFont* countDownLabel = nullptr;

 protected:
  Candy() = default;

 private:
  void addOverlay(const std::string& frameName);
};
