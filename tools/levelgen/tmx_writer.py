"""Writes the tile sets (.tsx) and level maps (.tmx) in the Tiled formats, byte for byte stable."""

import xml.etree.ElementTree as ET

import tileset as ts

TILED_VERSION = "1.8.2"
FORMAT_VERSION = "1.8"
BOARD = 9


def _to_bytes(root):
    ET.indent(root, space=" ")
    return b'<?xml version="1.0" encoding="UTF-8"?>\n' + ET.tostring(root, encoding="unicode").encode() + b"\n"


def _properties(parent, properties):
    if not properties:
        return
    element = ET.SubElement(parent, "properties")
    for name in sorted(properties):
        ET.SubElement(element, "property", name=name, value=properties[name])


def tileset_bytes(name, tiles, columns, image, first_gid):
    count = len(tiles)
    rows = (count + columns - 1) // columns
    root = ET.Element("tileset", version=FORMAT_VERSION, tiledversion=TILED_VERSION, name=name,
                      tilewidth=str(ts.TILE_PX), tileheight=str(ts.TILE_PX),
                      tilecount=str(count), columns=str(columns))
    ET.SubElement(root, "image", source=image, width=str(columns * ts.TILE_PX), height=str(rows * ts.TILE_PX))
    for gid in sorted(tiles):
        tile = tiles[gid]
        if tile.properties:
            element = ET.SubElement(root, "tile", id=str(gid - first_gid))
            _properties(element, tile.properties)
    return _to_bytes(root)


def _csv(grid):
    """grid[row][column], row 0 at the top as Tiled stores it."""
    lines = [",".join(str(v) for v in row) for row in grid]
    return "\n" + ",\n".join(lines) + "\n"


def map_bytes(layers, properties=None):
    """layers: list of (name, grid, visible) in drawing order."""
    root = ET.Element("map", version=FORMAT_VERSION, tiledversion=TILED_VERSION, orientation="orthogonal",
                      renderorder="right-down", width=str(BOARD), height=str(BOARD),
                      tilewidth=str(ts.TILE_PX), tileheight=str(ts.TILE_PX), infinite="0",
                      nextlayerid=str(len(layers) + 1), nextobjectid="1")
    _properties(root, properties or {})
    ET.SubElement(root, "tileset", firstgid=str(ts.MAIN_FIRST_GID), source=ts.TILESET_FILE)
    ET.SubElement(root, "tileset", firstgid=str(ts.PORTAL_FIRST_GID), source=ts.PORTAL_TILESET_FILE)
    for index, (name, grid, visible) in enumerate(layers, start=1):
        attributes = {"id": str(index), "name": name, "width": str(BOARD), "height": str(BOARD)}
        if not visible:
            attributes["visible"] = "0"
        layer = ET.SubElement(root, "layer", attributes)
        data = ET.SubElement(layer, "data", encoding="csv")
        data.text = _csv(grid)
    return _to_bytes(root)
