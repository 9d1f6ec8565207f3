#!/usr/bin/env python3
"""Prints the CJK characters an English page can show: those in the game's string literals, its
layouts and its English texts. A page not in Chinese gets the CJK font cut down to these."""
import glob
import os
import re
import sys

CJK = re.compile('[\u2e80-\u2fff\u3000-\u30ff\u3400-\u4dbf\u4e00-\u9fff\uf900-\ufaff\uff00-\uffef]')
LITERAL = re.compile(r'"((?:[^"\\]|\\.)*)"')


def code_characters(root):
    found = set()
    for path in glob.glob(os.path.join(root, 'Classes', '**', '*.[ch]*'), recursive=True):
        with open(path, encoding='utf-8') as source:
            for line in source:
                for literal in LITERAL.findall(line.split('//')[0]):
                    found.update(CJK.findall(literal))
    return found


def asset_characters(root):
    found = set()
    paths = glob.glob(os.path.join(root, 'assets', '*.ccbi')) + glob.glob(os.path.join(root, 'assets', 'share', 'Localized_en', '*'))
    for path in paths:
        try:
            with open(path, encoding='utf-8') as text:
                found.update(CJK.findall(text.read()))
        except (UnicodeDecodeError, IsADirectoryError):
            continue  # pictures
    return found


if __name__ == '__main__':
    root = sys.argv[1] if len(sys.argv) > 1 else os.path.join(os.path.dirname(__file__), '..')
    sys.stdout.write(''.join(sorted(code_characters(root) | asset_characters(root))) + '\n')
