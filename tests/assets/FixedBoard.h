// FixedBoard: a level's opening board as its map fixes it, and the game's line rules played on it,
// to show that a tutorial's swaps make lines with the pieces the map places.
//
// Only the pieces the map fixes have a known colour. Pieces made by producers, and the random pieces
// of cells the map leaves open, are unknown and never take part in a line, so a swap that works here
// works whatever the refills bring. Special pieces go off as in play (stripes clear their row or
// column, bombs their 3 x 3 square, colour bombs their colour); pieces then fall down their columns,
// past holes, and new unknown pieces come in from the top.
#pragma once

#include <array>
#include <cstdlib>
#include <string>
#include <utility>

#include "engine/TMXMap.h"

namespace levels {

struct Cell {
  int x = 0, y = 0;  // column from the left, row from the bottom
  bool operator==(const Cell&) const = default;
};

class FixedBoard {
 public:
  static constexpr int kUnknown = 0;    // a piece of no known colour
  static constexpr int kObstacle = -1;  // blockers, machines, the dog: never match, never fall
  static constexpr int kFruit = -2;

  explicit FixedBoard(const engine::TMXMap& map);

  bool exists(Cell c) const;
  // The piece's colour (1..6), or one of the markers above; kUnknown for an empty cell too.
  int colour(Cell c) const;
  int power(Cell c) const;  // 0 plain, 1 bomb, 2 colour bomb, 3 column stripe, 4 row stripe, 7 time bomb
  bool movable(Cell c) const;

  // Plays the player's swap of two neighbouring cells. True when it clears something: a line of
  // three or more through a swapped piece, a colour bomb swapped with a coloured piece, or a pair of
  // special pieces. When false the board is left as it was (the game swaps back). `why` says what
  // happened, for test messages.
  bool swap(Cell a, Cell b, std::string& why);

  // The board as text, top row first: colours as digits, '?' unknown, '#' obstacle, 'F' fruit,
  // '.' empty, ' ' hole; specials as letters (b bomb, c colour bomb, s/r column/row stripe).
  std::string describe() const;

 private:
  struct Piece {
    int colour = kUnknown;
    int power = 0;
    bool locked = false;
    bool present = false;
  };

  Piece& at(Cell c) { return m_pieces[c.x * 9 + c.y]; }
  const Piece& at(Cell c) const { return m_pieces[c.x * 9 + c.y]; }
  bool onBoard(Cell c) const { return c.x >= 0 && c.x < 9 && c.y >= 0 && c.y < 9; }

  // A line through the piece at c: removes it, makes the special its shape earns; false when none.
  bool match(Cell c);
  void clearCell(Cell c);      // removes a piece, setting off a special piece that is hit
  void fire(Cell c);           // sets off the special piece at c
  void colourBomb(Cell c, int colour);
  // The pair of special pieces a (now at centre) and b (now at other) goes off together.
  void pair(Cell centre, Cell other, Piece a, Piece b);
  // Falls and refills until nothing moves; lines made by known pieces that landed go off too.
  void settle();

  std::array<bool, 81> m_exists{};
  std::array<Piece, 81> m_pieces{};
  std::array<bool, 81> m_landed{};
};

}  // namespace levels
