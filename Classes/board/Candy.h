// Candy: one board piece — a sprite that knows its cell, its type and its power, picks its own
// picture from them and answers what the board may do with it.
#pragma once

#include <string>

#include "engine/LabelBMFont.h"
#include "engine/Sprite.h"

class Candy : public engine::Sprite {
 public:
  // Power codes with names of their own.
  static constexpr int POWER_BZ = 1;  // bomb
  static constexpr int POWER_CS = 2;  // colour bomb
  static constexpr int POWER_S = 3;   // stripe that clears its column
  static constexpr int POWER_H = 4;   // stripe that clears its row
  static constexpr int POWER_DL = 7;  // time bomb

  // Makes a piece; null when it has no picture or its frame is not loaded.
  static engine::RefPtr<Candy> create(int type, int power);

  // The frame name of a type/power pair, or "" when the pair has no picture.
  static std::string getSpriteName(int type, int power);
  // The overlay picture a power adds on top of the piece, or "" for none.
  static std::string getOverlayName(int power);

  bool init(int type, int power);
  // Changes both codes in place and shows the matching frame; lock and bonus powers get their overlay anew.
  void setType(int type, int power);
  // Drops overlays and the count label and makes the piece plain; the frame stays.
  void setToNormal();
  void setCountDown(int n);
  int getCountDown() const { return countDown; }
  // Fades and shrinks for 0.3 s, then leaves its parent; the caller empties the cell itself.
  void remove();

  int getX() const { return static_cast<int>(boardPos.x); }
  int getY() const { return static_cast<int>(boardPos.y); }
  // The cell's index in the board arrays (column * 9 + row).
  int getIdx() const { return getY() + getX() * 9; }

  bool canMove() const { return type < 100 && power != 101 && power != 102 && power != 103; }
  bool isBasicType() const { return type >= 1 && type <= 6; }
  bool isTransportType() const { return type == 11 || type == 12; }
  bool canBePowerPop() const { return type <= 10 || (type >= 100 && type <= 106) || type == 99; }
  bool canRemove() const {
    return type < 107 && (power == 0 || power == -2 || power == 101 || power == 102 || power == 103 || power == 7);
  }

  int getType() const { return type; }
  int getPower() const { return power; }

  bool busy = false;
  engine::Vec2 boardPos;
  int type = 0;
  int power = 0;
  int hintSlot = -1;
  int state = 0;
  int countDown = -1;
  engine::LabelBMFont* countDownLabel = nullptr;

 protected:
  Candy() = default;

 private:
  void addOverlay(const std::string& frameName);
};
