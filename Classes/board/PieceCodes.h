// PieceCodes: the numbers a piece's type and power, a cell's mask, an ice tile and a collect target are
// stored as — in the level maps, the scenario files and the level records — by name. The values are
// fixed by those files and never change; the board's code compares names, never bare numbers.
#pragma once

// What a piece is (Candy::type).
namespace PieceType {
enum : int {
  kNone = 0,              // no piece (an empty cell in a scenario board)
  kFirstColour = 1,       // the six colours are 1..6 ("candy1.png" .. "candy6.png")
  kLastColour = 6,
  kLastColourCode = 10,   // codes up to here count as colours for the effects; only 1..6 are used
  kFruitA = 11,           // fruit of kind A ("xr.png"), to be brought down to a fruit exit
  kFruitB = 12,           // fruit of kind B ("cm.png")
  kOneHitBlocker = 99,    // movable blocker that a match beside it destroys
  kBlockerOneLayer = 100,  // layered blocker on its last layer
  kBlockerTwoLayers = 101,
  kBlockerThreeLayers = 102,
  kBlockerFourLayers = 103,
  kBlockerFiveLayers = 104,
  kMysteryBox = 105,       // opens into a blocker or a chocolate when hit
  kChocolate = 106,        // spreads onto a neighbour in every turn no chocolate was destroyed
  kChocolateMachine = 107, // makes chocolate, cannot be destroyed
  kDog = 109,              // sleeps when hit, eats a plain piece each turn it is awake
  kMachine = 110,          // turns a neighbour into a blocker each turn
};
}  // namespace PieceType

// What a piece does or carries (Candy::power).
namespace Power {
enum : int {
  kPlain = 0,
  kBomb = 1,            // clears the cells around it, twice
  kColourBomb = 2,      // clears every piece of one colour
  kColumnStripe = 3,    // clears its column
  kRowStripe = 4,       // clears its row
  kTimeBomb = 7,        // loses the level when its count reaches 0
  kAwardMarker = 11,    // the end bonus's falling marker; never on the board
  kSleepingDog = 20,    // the dog (type kDog) asleep
  kBonusTime = -1,      // a colour piece that adds five seconds on a time level
  kObstacle = -2,       // every obstacle type (99..110) but the sleeping dog
  kLockFirstKind = 101,   // a colour piece under a lock that only its own line opens
  kLockSecondKind = 102,  // a colour piece under a lock that a line beside it opens too
  kBothLocks = 103,       // both locks; the second goes first, leaving kLockFirstKind
};
}  // namespace Power

// What a board cell is (GameScene::cellMask).
namespace CellMask {
enum : int {
  kHole = 0,            // no cell: nothing stands, falls or is drawn there
  kPlain = 1,
  kIceOneLayer = 2,
  kIceTwoLayers = 3,
};
}  // namespace CellMask

// The ice layer's tiles in a level map.
namespace IceTile {
enum : int {
  kTwoLayersGid = 3,
  kOneLayerGid = 4,
};
}  // namespace IceTile

// What a collect target counts (LevelItem's collect codes): a colour 1..6, a kind of special, or a
// pair of specials swapped together.
namespace CollectCode {
enum : int {
  kStripe = 7,                  // a column or row stripe removed
  kColourBomb = 8,
  kBomb = 9,                    // a bomb's first blast
  kStripeAndStripe = 77,
  kColourBombAndStripe = 78,
  kBombAndStripe = 79,
  kColourBombAndColourBomb = 88,
  kColourBombAndBomb = 89,
  kBombAndBomb = 99,
};
}  // namespace CollectCode

namespace PieceCodes {

// A colour: one of the six plain pieces' types.
constexpr bool isColour(int type) { return type >= PieceType::kFirstColour && type <= PieceType::kLastColour; }
// A fruit of either kind.
constexpr bool isFruit(int type) { return type == PieceType::kFruitA || type == PieceType::kFruitB; }
// A layered blocker with two or more layers (a hit takes one away).
constexpr bool isLayeredBlockerAboveLast(int type) {
  return type >= PieceType::kBlockerTwoLayers && type <= PieceType::kBlockerFiveLayers;
}
// The blocker left when a hit takes one layer from a blocker with two or more.
constexpr int blockerWithOneLayerLess(int type) { return type - 1; }
// One of the three lock powers.
constexpr bool isLock(int power) { return power >= Power::kLockFirstKind && power <= Power::kBothLocks; }
// A row or column stripe.
constexpr bool isStripe(int power) { return power == Power::kColumnStripe || power == Power::kRowStripe; }
// One of the four specials a line makes and a swap may pair: bomb, colour bomb, either stripe.
constexpr bool isSpecial(int power) { return power >= Power::kBomb && power <= Power::kRowStripe; }
// Ice layers on a cell of this mask.
constexpr int iceLayers(int mask) { return mask >= CellMask::kIceOneLayer ? mask - 1 : 0; }

}  // namespace PieceCodes
