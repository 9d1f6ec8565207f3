"""The game's colours: the six piece colours and the warm interface palette."""

# Piece colours 1..6. Each colour also has its own shape (see pieces.py), so the pieces stay
# apart for players who cannot tell the hues apart.
CANDY = {
    1: (236, 48, 78),    # red, heart
    2: (255, 138, 22),   # orange, rounded square
    3: (255, 208, 30),   # yellow, star
    4: (70, 196, 70),    # green, triangle
    5: (44, 140, 240),   # blue, diamond
    6: (166, 78, 222),   # purple, round drop
}

CANDY_NAMES = {1: "red", 2: "orange", 3: "yellow", 4: "green", 5: "blue", 6: "purple"}

# Interface palette: warm creams, caramel browns, berry pinks and a fresh mint accent.
CREAM = (255, 246, 226)
CREAM_DARK = (246, 222, 182)
CARAMEL = (214, 138, 66)
CHOCOLATE = (110, 58, 36)
COCOA = (72, 38, 28)
BERRY = (232, 74, 120)
BERRY_DARK = (168, 36, 82)
MINT = (86, 206, 150)
MINT_DARK = (32, 140, 96)
SKY = (110, 186, 255)
SKY_DARK = (40, 110, 200)
SUN = (255, 196, 40)
SUN_DARK = (214, 128, 0)
PLUM = (120, 60, 160)
NIGHT = (52, 34, 84)
WHITE = (255, 255, 255)
GOLD = (255, 206, 60)
GOLD_DARK = (196, 120, 10)
SILVER = (214, 222, 236)
STEEL = (120, 134, 156)
ICE = (170, 226, 255)
