"""The game's tutorial steps that point at the board (hand or window), as the game's guide table has them."""

from dataclasses import dataclass

# guide (= level) -> entries by step; text-only steps are left out.
GUIDE_TABLE = {
    1: ["1,6,6,1,1,6,4,2,3,1,0", "1,5,4,1,1,5,3,2,3,2,0", "1,4,2,2,1,3,2,3,2,3,0"],
    2: ["1,6,6,1,1,6,4,2,4,5,1", "0,0,0,0,1,6,4,1,1,6,1", "1,6,3,2,1,5,3,3,2,7,1"],
    3: [None, "1,3,4,1,1,1,3,4,3,10,0", "1,3,2,2,1,2,2,3,2,11,0"],
    4: ["1,5,3,2,1,5,3,1,2,12,0"],
    5: ["1,3,2,2,1,1,2,5,2,13,0", "1,3,2,2,1,3,2,1,2,14,0"],
    6: ["0,0,0,0,1,2,3,5,6,16,1", "1,5,6,1,1,5,5,2,3,17,1", "0,0,0,0,1,3,4,3,4,18,1"],
    9: ["0,0,0,0,1,4,1,1,3,19,0", "1,3,2,2,1,2,2,3,2,20,0", "0,0,0,0,1,5,2,1,7,21,1"],
    201: [None, "1,6,5,2,1,5,5,3,2,31,0"],
}


@dataclass(frozen=True)
class GuideStep:
    step: int
    hand: bool
    swap: tuple          # ((x, y), (x, y)) when the step has a hand
    window: frozenset    # cells the player may touch (empty when no window)
    text: int


def parse(step, entry):
    v = [int(s) for s in entry.split(",")]
    hand_visible, hx, hy, state, clip_visible, cx, cy, cw, ch, text = v[:10]
    swap = None
    if hand_visible == 1:
        swap = ((hx, hy), (hx + 1, hy) if state == 1 else (hx, hy + 1))
    window = frozenset((x, y) for x in range(cx, cx + cw) for y in range(cy, cy + ch)) if clip_visible else frozenset()
    return GuideStep(step, hand_visible == 1, swap, window, text)


def steps_of(level):
    return [parse(i, e) for i, e in enumerate(GUIDE_TABLE.get(level, [])) if e]
