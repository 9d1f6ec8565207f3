#!/usr/bin/env python3
"""Writes every picture and sprite sheet of the game: generate.py [ASSETS_DIR].

ASSETS_DIR defaults to assets/ of this repository. The same sources give the same bytes:
every random choice is seeded, PNGs carry no metadata and plists are written with sorted keys.
"""
import concurrent.futures
import functools
import os
import sys

SYSTEM_PYTHON = "/usr/bin/python3"


def _use_system_python():
    """The drawing needs Debian's python3-pil; a python3 without it hands over to the system's."""
    try:
        import PIL  # noqa: F401
    except ImportError:
        if os.path.realpath(sys.executable) != os.path.realpath(SYSTEM_PYTHON) and os.path.exists(SYSTEM_PYTHON):
            os.execv(SYSTEM_PYTHON, [SYSTEM_PYTHON] + sys.argv)
        sys.exit("generate.py: needs python3-pil (apt-get install python3-pil)")


if __name__ == "__main__":
    _use_system_python()

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))

import board  # noqa: E402
import draw as d  # noqa: E402
import goals  # noqa: E402
import icons  # noqa: E402
import lessons  # noqa: E402
import levelmap  # noqa: E402
import pieces  # noqa: E402
import sheets  # noqa: E402
import ui  # noqa: E402

REPO = os.path.dirname(os.path.dirname(os.path.dirname(os.path.abspath(__file__))))


# Each maker draws one group of pictures; groups are independent, so they are drawn side by side.
# The slowest come first so that the workers finish together.
SINGLE_MAKERS = tuple(functools.partial(ui.background_picture, kind) for kind in ui.BACKGROUNDS) + (
    lessons.tutorial_pictures, ui.pictures, goals.pictures, lessons.help_pictures, board.pictures, icons.pictures)
SHEET_MAKERS = {
    "share/candy.plist": pieces.candy_frames,
    "share/lj.plist": goals.praise_frames,
    "share/tileTip.plist": levelmap.tile_tip_frames,
    "level.plist": levelmap.level_frames,
}


def _run(maker):
    return maker()


def draw_all(workers):
    """(single pictures by path, sheet plist -> frames by name)."""
    makers = list(SINGLE_MAKERS) + [SHEET_MAKERS[k] for k in sorted(SHEET_MAKERS)]
    if workers > 1:
        with concurrent.futures.ProcessPoolExecutor(max_workers=workers) as pool:
            results = list(pool.map(_run, makers))
    else:
        results = [maker() for maker in makers]
    singles = {}
    for part in results[:len(SINGLE_MAKERS)]:
        clash = set(singles) & set(part)
        assert not clash, "pictures made twice: %s" % sorted(clash)
        singles.update(part)
    frames = dict(zip(sorted(SHEET_MAKERS), results[len(SINGLE_MAKERS):]))
    # The interface sheet holds every picture under images/ except the full-screen backgrounds.
    frames["images.plist"] = {name: img for name, img in singles.items()
                              if name.startswith("images/") and not name.startswith("images/ui/bg_")}
    return singles, frames


FONT_PACKAGES = "fonts-dejavu-core fonts-dejavu-extra fonts-wqy-microhei"


def main(argv):
    root = os.path.abspath(argv[1] if len(argv) > 1 else os.path.join(REPO, "assets"))
    missing = [path for path in (d.SANS, d.SANS_BOLD, d.SANS_COND_BOLD, d.CJK) if not os.path.isfile(path)]
    if missing:
        sys.stderr.write("generate.py: missing fonts %s (apt-get install %s)\n" % (", ".join(missing), FONT_PACKAGES))
        return 1
    if os.path.exists(root) and not os.path.isdir(root):
        sys.stderr.write("generate.py: %s is not a folder\n" % root)
        return 1
    singles, frames = draw_all(min(8, os.cpu_count() or 1))
    try:
        for name in sorted(singles):
            d.save_png(singles[name], os.path.join(root, name))
        for plist in sorted(frames):
            sheets.write_sheet(frames[plist], os.path.join(root, plist), max_width=2048)
    except OSError as error:
        sys.stderr.write("generate.py: cannot write under %s: %s\n" % (root, error))
        return 1
    count = len(singles) + sum(len(f) for f in frames.values())
    print("assetgen: %d pictures, %d sheets written under %s" % (len(singles), len(frames), root))
    return 0 if count else 1


if __name__ == "__main__":
    sys.exit(main(sys.argv))
