#!/usr/bin/env python3
"""Writes the game's layout documents, localized texts, share texts and file-name lookup table.

    python3 tools/layoutgen/generate.py [ASSETS_DIR]

ASSETS_DIR defaults to assets/ of this repository; docs/layouts.md is rewritten beside it from
the same data. Same inputs, same bytes: documents are built in a fixed order and written as
UTF-8 JSON with a final line feed.
"""
import json
import os
import sys

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, HERE)

import docs  # noqa: E402
import popups  # noqa: E402
import screens  # noqa: E402
import texts  # noqa: E402

REPO = os.path.dirname(os.path.dirname(HERE))

# Share texts for Chinese devices: one per line; the game appends the studio and a download link.
SHARE_TEXTS = [
    "我在《流光糖果》里连消停不下来，甜到心里去了",
    "三个一排，糖果满天飞，快来《流光糖果》陪我一起消除吧",
    "刚刚在《流光糖果》里做出了彩色炸弹，整个棋盘都亮了",
    "《流光糖果》的关卡越来越有挑战了，你能比我走得更远吗",
    "每天玩几关《流光糖果》，轻松又解压",
]

LOOKUP_PLIST = """<?xml version="1.0" encoding="UTF-8"?>
<!DOCTYPE plist PUBLIC "-//Apple//DTD PLIST 1.0//EN" "http://www.apple.com/DTDs/PropertyList-1.0.dtd">
<plist version="1.0">
<dict>
\t<key>filenames</key>
\t<dict/>
\t<key>metadata</key>
\t<dict>
\t\t<key>version</key>
\t\t<integer>1</integer>
\t</dict>
</dict>
</plist>
"""


def layouts():
    """File name -> document, screens first, then popups, each group by name."""
    out = {}
    for table in (screens.SCREENS, popups.POPUPS):
        for name in sorted(table):
            out[name] = table[name]()
    return out


def write(path, data):
    os.makedirs(os.path.dirname(path), exist_ok=True)
    with open(path, "wb") as f:
        f.write(data.encode("utf-8"))


def quoted(text):
    return text.replace("\\", "\\\\").replace('"', '\\"').replace("\n", "\\n")


def text_file(column):
    lines = ["/* Lumora localized texts: \"key\" = \"text\"; one entry a line. */"]
    section = None
    for sec, key, en, zh in texts.entries():
        if sec != section:
            lines.append("")
            lines.append("/* %s */" % sec)
            section = sec
        value = en if column == "en" else zh
        check_text(key, value)
        lines.append('"%s" = "%s";' % (key, quoted(value)))
    return "\n".join(lines) + "\n"


def check_text(key, value):
    if "/*" in value or "////" in value:
        raise ValueError("text of %s would read as a comment" % key)


def check_keys():
    keys = [key for _, key, _, _ in texts.entries()]
    doubled = sorted({k for k in keys if keys.count(k) > 1})
    if doubled:
        raise ValueError("keys given twice: %s" % ", ".join(doubled))
    for _, key, en, zh in texts.entries():
        for marker in ("%d", "%s"):
            if en.count(marker) != zh.count(marker):
                raise ValueError("%s: the two languages differ in their %s placeholders" % (key, marker))


def button_titles(node):
    props = node.get("properties", {})
    if node.get("class") == "ControlButton":
        for key in props.get("title", {}).values():
            yield key
    for child in node.get("children", []):
        yield from button_titles(child)


def check_titles(docs_by_name):
    known = {key for _, key, _, _ in texts.entries()}
    for name, doc in docs_by_name.items():
        for key in button_titles(doc["root"]):
            if key and key not in known:
                raise ValueError("%s: button title %s is no text key" % (name, key))


def main(argv):
    assets = os.path.abspath(argv[1]) if len(argv) > 1 else os.path.join(REPO, "assets")
    check_keys()
    docs_by_name = layouts()
    check_titles(docs_by_name)
    for name, doc in docs_by_name.items():
        write(os.path.join(assets, name), json.dumps(doc, ensure_ascii=False, indent=1) + "\n")
    write(os.path.join(assets, "share/local/Localized_en"), text_file("en"))
    write(os.path.join(assets, "share/local/Localized_zh"), text_file("zh"))
    write(os.path.join(assets, "share/share.txt"), "\n".join(SHARE_TEXTS) + "\n")
    write(os.path.join(assets, "fileLookup.plist"), LOOKUP_PLIST)
    write(os.path.join(REPO, "docs/layouts.md"), docs.render(docs_by_name))
    print("layoutgen: %d layouts, %d texts" % (len(docs_by_name), sum(1 for _ in texts.entries())))


if __name__ == "__main__":
    main(sys.argv)
