"""The localized text files as the game reads them: "key" = "text"; lines, comments skipped.

Only what the font generator needs: the texts of one file, keyed, read by the same rules the
game's lookup uses, so a font made from them holds every character a screen can show.
"""
import os

TEXT_FILES = ("share/local/Localized_en", "share/local/Localized_zh")


def parse_localized(data):
    """Key -> text of one file's bytes; the first occurrence of a key wins."""
    table = {}
    text = data.decode("utf-8", errors="replace")
    # The game drops the file's last byte (the final line feed) before splitting.
    if text:
        text = text[:-1] if text.endswith("\n") else text
    for line in text.split("\n"):
        if "/*" in line or "////" in line:
            continue
        eq = line.find("=")
        if eq < 0:
            continue
        key = line[:eq].strip(" \t\r").strip('"')
        value = line[eq + 1:].strip(" \t\r")
        value = value.lstrip('"').rstrip(";").rstrip('"')
        value = value.replace("\\n", "\n")
        table.setdefault(key, value)
    return table


def read_texts(assets):
    """Every text file present under `assets`: relative path -> {key: text}."""
    found = {}
    for rel in TEXT_FILES:
        path = os.path.join(assets, rel)
        if os.path.isfile(path):
            with open(path, "rb") as f:
                found[rel] = parse_localized(f.read())
    return found


def characters_of(tables, keys=None):
    """The printable characters of the texts (all keys, or only `keys`) of every table."""
    chars = set()
    for table in tables.values():
        for key, value in table.items():
            if keys is not None and key not in keys:
                continue
            chars.update(c for c in value if c.isprintable() or c == "\u3000")
    return chars
