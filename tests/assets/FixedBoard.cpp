/*
 * Plays swaps, clears and falls on a 9 by 9 match-three grid filled from a map's tile layers. A
 * swap exchanges two pieces in place, tries special pieces first and lines second, and either
 * restores the saved pieces or lets the board settle. Clearing and firing call each other, so one
 * struck special can set off more. All steps share one piece array, where a removed piece is only
 * marked as not present. Nothing settles on loading, so gaps in the map stay until the first swap
 * that succeeds.
 */
#include "assets/FixedBoard.h"

#include <sstream>
#include <vector>

#include "assets/LevelFiles.h"

namespace levels {

namespace {

// Block gids whose pieces never leave their cell and that effects do not reach: the chocolate
// machine, the dog and the machine.
bool untouchable(uint32_t gid) { return gid == 10 || gid == 15 || gid == 16; }

}  // namespace

FixedBoard::FixedBoard(const engine::TMXMap& map) {
  for (int x = 0; x < 9; ++x) {
    for (int y = 0; y < 9; ++y) {
      const Cell c{x, y};
      // All the arrays are indexed column by column, x * 9 + y, so {2, 3} is entry 21.
      m_exists[x * 9 + y] = boardTile(map, "title", x, y) != 0;
      if (!exists(c)) continue;
      Piece& p = at(c);
      p.present = true;
      const uint32_t block = boardTile(map, "block", x, y);
      const uint32_t candy = boardTile(map, "candy", x, y);
      // The two lock gids are left out because they hold a piece instead of replacing it; any
      // other block makes the cell an obstacle and its candy tile is not read.
      if (block != 0 && block != kLockFirst && block != kLockSecond) {
        p.colour = kObstacle;
        p.power = untouchable(block) ? -3 : (block == 6 ? 0 : -2);  // gid 6 is the movable blocker
        continue;
      }
      p.locked = block == kLockFirst || block == kLockSecond || candy == kDoubleLock;
      // The piece stays present with colour kUnknown, so it fills its cell and can carry a lock
      // but joins no line.
      if (candy == 0 || candy == kDoubleLock) continue;
      const engine::TMXProperties& props = map.propertiesForGID(candy);
      auto has = [&](const char* name) { return props.count(name) > 0; };
      if (has("color")) {
        p.colour = std::stoi(props.at("color"));
      } else if (has("t") || has("b") || has("cs")) {
        // Colour 1 lets these specials count in lines of that colour.
        p.colour = 1;
        p.power = has("t") ? 4 : has("b") ? 1 : 2;
      } else if (has("xr") || has("cm")) {
        p.colour = kFruit;
      } else if (has("dlcolor") && has("time")) {
        p.colour = std::stoi(props.at("dlcolor"));
        p.power = 7;
      } else {
        p.present = false;  // a tile with no piece property leaves its cell empty
      }
    }
  }
}

bool FixedBoard::exists(Cell c) const { return onBoard(c) && m_exists[c.x * 9 + c.y]; }

int FixedBoard::colour(Cell c) const { return exists(c) && at(c).present ? at(c).colour : kUnknown; }

int FixedBoard::power(Cell c) const { return exists(c) && at(c).present ? at(c).power : 0; }

// A blocker with power 0 can be swapped and can fall; one with -2 or -3 cannot.
bool FixedBoard::movable(Cell c) const {
  if (!exists(c) || !at(c).present || at(c).locked) return false;
  return !(at(c).colour == kObstacle && at(c).power != 0);
}

bool FixedBoard::swap(Cell a, Cell b, std::string& why) {
  if (std::abs(a.x - b.x) + std::abs(a.y - b.y) != 1) {
    why = "the cells are not neighbours";
    return false;
  }
  if (!movable(a) || !movable(b)) {
    why = "a piece of the swap cannot move";
    return false;
  }
  // Taken before the exchange, so restoring it undoes the swap itself.
  const auto saved = m_pieces;
  std::swap(at(a), at(b));
  const Piece moved = at(b), other = at(a);  // the dragged piece now stands in b
  const auto special = [](const Piece& p) { return p.power >= 1 && p.power <= 4; };
  const auto basic = [](const Piece& p) { return p.colour >= kUnknown; };
  if (special(moved) && special(other)) {
    pair(b, a, moved, other);
    why = "a pair of special pieces";
  } else if (moved.power == 2 && basic(other)) {
    // The swap has already put the bomb in b, so that is the cell to empty; in the mirrored case
    // below it stands in a.
    colourBomb(b, other.colour);
    why = "a colour bomb against colour " + std::to_string(other.colour);
  } else if (other.power == 2 && basic(moved)) {
    colourBomb(a, moved.colour);
    why = "a colour bomb against colour " + std::to_string(moved.colour);
  } else {
    // Both ends are tried before the results are tested, since one swap can complete two lines and
    // a short-circuit would leave the second standing.
    const bool first = match(b);
    const bool second = match(a);
    if (!first && !second) {
      m_pieces = saved;
      why = "no line of three";
      return false;
    }
    why = "a line";
  }
  settle();
  return true;
}

bool FixedBoard::match(Cell c) {
  if (!exists(c) || !at(c).present) return false;
  const int t = at(c).colour;
  if (t < 1 || t > 6) return false;
  // Counts c once, then walks both ways until a hole, a gap, the edge or another colour. With c at
  // x = 4 and the same colour at 3, 5 and 6, the run is 4 long. Locked pieces count too.
  auto run = [&](int dx, int dy) {
    std::vector<Cell> cells{c};
    for (int sign : {-1, 1}) {
      for (Cell n{c.x + sign * dx, c.y + sign * dy}; exists(n) && at(n).present && at(n).colour == t;
           n = {n.x + sign * dx, n.y + sign * dy}) {
        cells.push_back(n);
      }
    }
    return cells;
  };
  const std::vector<Cell> row = run(1, 0), column = run(0, 1);
  const int h = static_cast<int>(row.size()), v = static_cast<int>(column.size());
  if (h < 3 && v < 3) return false;
  for (const auto* line : {&row, &column}) {
    if (line->size() < 3) continue;
    for (Cell n : *line) {
      // The cell may already be empty: c lies in both lines, and a special fired earlier in the
      // loop can have reached this one.
      if (!at(n).present) continue;
      const int p = at(n).power;
      if (p == 1 || p == 3 || p == 4) {
        fire(n);
      } else if (p != 2) {  // a colour bomb of the line's colour stays
        if (at(n).locked) {
          at(n).locked = false;
        } else {
          at(n).present = false;
        }
      }
    }
  }
  int created = 0;
  if (h == 5 || v == 5) {
    created = 2;
  } else if (h >= 3 && v >= 3) {
    created = 1;
  } else if (h == 4) {
    created = 3;
  } else if (v == 4) {
    created = 4;
  }
  // The new special needs c to be empty. If c only lost its lock, or holds a colour bomb that
  // stayed, nothing is created.
  if (created && !at(c).present) at(c) = Piece{t, created, false, true};
  return true;
}

void FixedBoard::clearCell(Cell c) {
  // The exists test also rejects coordinates off the board, so callers may pass squares and rows
  // that overhang the edge.
  if (!exists(c) || !at(c).present) return;
  Piece& p = at(c);
  if (p.colour == kFruit || p.power == -3) return;  // effects do not reach these
  // Tested before the lock, so a locked special goes off at once instead of just losing its lock.
  if (p.power >= 1 && p.power <= 4 && p.colour != kObstacle) {
    fire(c);
  } else if (p.locked) {
    p.locked = false;
  } else {
    p.present = false;
  }
}

void FixedBoard::fire(Cell c) {
  const Piece p = at(c);
  // Emptied before its effect runs, so two stripes in each other's path cannot fire each other
  // forever; every firing uses up one piece.
  at(c).present = false;
  switch (p.power) {
    case 4:
      for (int x = 0; x < 9; ++x) clearCell({x, c.y});
      break;
    case 3:
      for (int y = 0; y < 9; ++y) clearCell({c.x, y});
      break;
    case 1:
      for (int x = c.x - 1; x <= c.x + 1; ++x) {
        for (int y = c.y - 1; y <= c.y + 1; ++y) clearCell({x, y});
      }
      break;
    case 2:
      break;  // struck by an effect it picks a random colour: nothing known goes
    default:
      break;
  }
}

void FixedBoard::colourBomb(Cell c, int colour) {
  at(c).present = false;
  // Against an unknown piece only the bomb goes, as the cells it would clear cannot be told.
  if (colour == kUnknown) return;
  for (int x = 0; x < 9; ++x) {
    for (int y = 0; y < 9; ++y) {
      if (exists({x, y}) && at({x, y}).present && at({x, y}).colour == colour) clearCell({x, y});
    }
  }
}

void FixedBoard::pair(Cell centre, Cell other, Piece a, Piece b) {
  // Both go first, so the blast cannot set either of them off a second time.
  at(centre).present = false;
  at(other).present = false;
  const auto has = [&](int power) { return a.power == power || b.power == power; };
  const auto stripe = [](int power) { return power == 3 || power == 4; };
  auto square = [&](int radius) {
    for (int x = centre.x - radius; x <= centre.x + radius; ++x) {
      for (int y = centre.y - radius; y <= centre.y + radius; ++y) clearCell({x, y});
    }
  };
  if (a.power == 1 && b.power == 1) {
    square(2);
  } else if (a.power == 2 && b.power == 2) {
    for (int x = 0; x < 9; ++x) {
      for (int y = 0; y < 9; ++y) clearCell({x, y});
    }
  } else if (stripe(a.power) && stripe(b.power)) {
    for (int i = 0; i < 9; ++i) {
      clearCell({i, centre.y});
      clearCell({centre.x, i});
    }
  } else if (has(2) && has(1)) {
    colourBomb(centre, a.power == 2 ? a.colour : b.colour);
  } else if (has(1)) {  // bomb and stripe: three rows, then three columns
    // The passes overlap in the 3 x 3 square round the centre, so a locked piece there loses its
    // lock in the first and is removed in the second.
    for (int i = 0; i < 9; ++i) {
      for (int d = -1; d <= 1; ++d) clearCell({i, centre.y + d});
    }
    for (int i = 0; i < 9; ++i) {
      for (int d = -1; d <= 1; ++d) clearCell({centre.x + d, i});
    }
  } else {  // colour bomb and stripe: every piece of the stripe's colour becomes a stripe and fires
    const int colour = stripe(a.power) ? a.colour : b.colour;
    bool column = true;
    for (int x = 0; x < 9; ++x) {
      for (int y = 0; y < 9; ++y) {
        if (exists({x, y}) && at({x, y}).present && at({x, y}).colour == colour) {
          // Directions alternate over the pieces still found, starting with a column. Those swept
          // away by an earlier stripe are skipped and do not flip the direction.
          at({x, y}).power = column ? 3 : 4;
          column = !column;
          fire({x, y});
        }
      }
    }
  }
}

void FixedBoard::settle() {
  for (int wave = 0; wave < 100; ++wave) {
    m_landed.fill(false);
    for (int x = 0; x < 9; ++x) {
      // Going from the bottom up lets one pass close a column: with y = 0 empty, the piece at 1
      // drops to 0, then the one at 2 drops to 1, and so on.
      for (int y = 0; y < 9; ++y) {
        const Cell c{x, y};
        if (!exists(c) || at(c).present) continue;
        Cell source{x, -1};
        // Only the nearest piece above counts. Holes and gaps are passed over, but a fixed piece
        // shields the cell from everything higher up.
        for (int above = y + 1; above < 9; ++above) {
          if (exists({x, above}) && at({x, above}).present) {
            source = {x, above};
            break;
          }
        }
        if (source.y < 0) {
          at(c) = Piece{kUnknown, 0, false, true};  // a new piece from the producer at the top
        } else if (movable(source) || at(source).colour == kFruit) {
          at(c) = at(source);
          at(source).present = false;
        } else {
          continue;  // something fixed above: the cell stays empty
        }
        m_landed[x * 9 + y] = true;
      }
    }
    bool matched = false;
    for (int x = 0; x < 9; ++x) {
      for (int y = 0; y < 9; ++y) {
        // Only cells filled in this wave start a line, so one already standing in the opening
        // board does not go off by itself.
        if (m_landed[x * 9 + y] && match({x, y})) matched = true;
      }
    }
    // A match has left new gaps, so another wave must fill them; without one the board is at rest.
    if (!matched) return;
  }
}

std::string FixedBoard::describe() const {
  std::ostringstream out;
  for (int y = 8; y >= 0; --y) {
    for (int x = 0; x < 9; ++x) {
      const Cell c{x, y};
      char mark = ' ';
      if (exists(c)) {
        const Piece& p = at(c);
        if (!p.present) {
          mark = '.';
        } else if (p.colour == kObstacle) {
          mark = '#';
        } else if (p.colour == kFruit) {
          mark = 'F';
        } else if (p.power >= 1 && p.power <= 4) {
          mark = "bcsr"[p.power - 1];
        } else {
          mark = p.colour == kUnknown ? '?' : static_cast<char>('0' + p.colour);
        }
      }
      out << mark;
    }
    out << '\n';
  }
  return out.str();
}

}  // namespace levels
