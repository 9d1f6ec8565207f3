#!/usr/bin/env python3
"""Packs asset folders for the page to fetch after it has started.

Writes NAME.data (the files one after another) and NAME.json (for each file its path under the
asset root and where its bytes lie in NAME.data). The page unpacks them into its file system
(shell.html), so the game finds them where the preloaded assets are.

  pack_assets.py --root assets --out build-web/board share [--keep share/stage.xml ...]

Files under a --keep path stay out: the first load carries them.
"""
import argparse
import json
import os
import sys


def files_under(root, folder, keep):
    """The files of root/folder as paths relative to root, sorted, without the kept ones."""
    found = []
    for dirpath, dirnames, filenames in os.walk(os.path.join(root, folder)):
        dirnames.sort()
        for name in sorted(filenames):
            relative = os.path.relpath(os.path.join(dirpath, name), root).replace(os.sep, '/')
            if not any(relative == k or relative.startswith(k.rstrip('/') + '/') for k in keep):
                found.append(relative)
    return found


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument('--root', required=True, help='the asset folder')
    parser.add_argument('--out', required=True, help='NAME: writes NAME.data and NAME.json')
    parser.add_argument('--keep', action='append', default=[], help='a path (under root) left to the first load')
    parser.add_argument('folders', nargs='+', help='folders under root to pack')
    args = parser.parse_args()

    entries, offset = [], 0
    with open(args.out + '.data', 'wb') as data:
        for folder in args.folders:
            for relative in files_under(args.root, folder, args.keep):
                with open(os.path.join(args.root, relative), 'rb') as source:
                    content = source.read()
                data.write(content)
                entries.append({'path': relative, 'start': offset, 'end': offset + len(content)})
                offset += len(content)
    if not entries:
        sys.exit(f'pack_assets.py: nothing to pack under {args.folders}')
    with open(args.out + '.json', 'w', encoding='utf-8') as index:
        json.dump({'folders': [f.rstrip('/') + '/' for f in args.folders], 'files': entries}, index)


if __name__ == '__main__':
    main()
