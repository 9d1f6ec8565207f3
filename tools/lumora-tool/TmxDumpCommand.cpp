// tmx-dump: prints what the engine's TMX reader makes of a map, as JSON on stdout.
//
//   lumora-tool tmx-dump MAP
//
// MAP is a file on disk (relative to the working directory) or else an asset name found
// through the search paths.
//
// Keys that share a meaning with Tiled's own JSON export keep Tiled's names, so the two
// line up field by field:
//
//   {
//     "file": "level/1.tmx",                 the path as given
//     "orientation": "orthogonal",
//     "width": 9, "height": 9,               in tiles
//     "tilewidth": 70, "tileheight": 70,     in pixels
//     "properties": {"name": "value"},      map properties, every value as its text
//     "tilesets": [                          ascending first gid
//       {"firstgid": 1, "name": "tiles", "tilewidth": 70, "tileheight": 70, "spacing": 0,
//        "margin": 0, "tilecount": 64, "columns": 8, "image": "tiles.png" (as written),
//        "imagewidth": 560, "imageheight": 560, "source": "dir/tiles.tsx" (external sets only)}
//     ],
//     "layers": [                            tile layers in file order
//       {"name": "title", "visible": true, "opacity": 1.0, "width": 9, "height": 9,
//        "firstgid": 1,                      first gid of the layer's tile set, 0 when empty
//        "properties": {...},
//        "data": [...],                      gid per cell, flip flags masked, row-major from the top
//        "rawdata": [...]}                   the same cells with their flip flags (Tiled's "data")
//     ],
//     "tileproperties": {"3": {"color": "3"}}  properties of every tile that has some, by gid
//   }
//
// Exit status: 0 on success, 1 when the map cannot be read (the reason is logged on stderr),
// 2 on a usage error.
#include <jansson.h>

#include <cstdio>
#include <filesystem>
#include <string>

#include "ToolCommand.h"
#include "engine/TMXMap.h"

namespace {

using engine::TMXLayerData;
using engine::TMXMap;
using engine::TMXProperties;
using engine::TMXTileSet;

json_t* propertiesJson(const TMXProperties& properties) {
  json_t* object = json_object();
  for (const auto& [name, value] : properties) json_object_set_new(object, name.c_str(), json_string(value.c_str()));
  return object;
}

json_t* tileSetJson(const TMXTileSet& set) {
  json_t* object = json_object();
  json_object_set_new(object, "firstgid", json_integer(set.firstGid));
  json_object_set_new(object, "name", json_string(set.name.c_str()));
  json_object_set_new(object, "tilewidth", json_integer(set.tileWidth));
  json_object_set_new(object, "tileheight", json_integer(set.tileHeight));
  json_object_set_new(object, "spacing", json_integer(set.spacing));
  json_object_set_new(object, "margin", json_integer(set.margin));
  json_object_set_new(object, "tilecount", json_integer(set.tileCount));
  json_object_set_new(object, "columns", json_integer(set.columns));
  json_object_set_new(object, "image", json_string(set.imageSource.c_str()));
  json_object_set_new(object, "imagewidth", json_integer(set.imageWidth));
  json_object_set_new(object, "imageheight", json_integer(set.imageHeight));
  if (!set.sourcePath.empty()) json_object_set_new(object, "source", json_string(set.sourcePath.c_str()));
  return object;
}

json_t* layerJson(const TMXLayerData& layer) {
  json_t* object = json_object();
  json_object_set_new(object, "name", json_string(layer.name().c_str()));
  json_object_set_new(object, "visible", json_boolean(layer.isVisible()));
  json_object_set_new(object, "opacity", json_real(layer.opacity()));
  json_object_set_new(object, "width", json_integer(layer.width()));
  json_object_set_new(object, "height", json_integer(layer.height()));
  json_object_set_new(object, "firstgid", json_integer(layer.firstGID()));
  json_object_set_new(object, "properties", propertiesJson(layer.properties()));
  json_t* data = json_array();
  json_t* raw = json_array();
  for (const uint32_t gid : layer.rawGIDs()) {
    json_array_append_new(data, json_integer(engine::tmxTileNumber(gid)));
    json_array_append_new(raw, json_integer(gid));
  }
  json_object_set_new(object, "data", data);
  json_object_set_new(object, "rawdata", raw);
  return object;
}

json_t* tilePropertiesJson(const TMXMap& map) {
  json_t* object = json_object();
  for (const TMXTileSet& set : map.tileSets()) {
    for (const auto& [localId, properties] : *set.tileProperties) {
      const std::string gid = std::to_string(set.firstGid + localId);
      json_object_set_new(object, gid.c_str(), propertiesJson(properties));
    }
  }
  return object;
}

json_t* mapJson(const TMXMap& map, const char* givenPath) {
  json_t* object = json_object();
  json_object_set_new(object, "file", json_string(givenPath));
  json_object_set_new(object, "orientation", json_string(map.orientation().c_str()));
  json_object_set_new(object, "width", json_integer(map.width()));
  json_object_set_new(object, "height", json_integer(map.height()));
  json_object_set_new(object, "tilewidth", json_integer(map.tileWidth()));
  json_object_set_new(object, "tileheight", json_integer(map.tileHeight()));
  json_object_set_new(object, "properties", propertiesJson(map.properties()));
  json_t* tileSets = json_array();
  for (const TMXTileSet& set : map.tileSets()) json_array_append_new(tileSets, tileSetJson(set));
  json_object_set_new(object, "tilesets", tileSets);
  json_t* layers = json_array();
  for (const TMXLayerData& layer : map.layers()) json_array_append_new(layers, layerJson(layer));
  json_object_set_new(object, "layers", layers);
  json_object_set_new(object, "tileproperties", tilePropertiesJson(map));
  return object;
}

int tmxDumpMain(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: lumora-tool tmx-dump MAP\n");
    return 2;
  }
  // Asset names resolve against the asset root, so a file named from here is made absolute.
  std::string path = argv[1];
  std::error_code error;
  if (std::filesystem::is_regular_file(path, error)) path = std::filesystem::absolute(path, error).string();
  const engine::RefPtr<TMXMap> map = TMXMap::loadFile(path);
  if (!map) return 1;
  json_t* document = mapJson(*map, argv[1]);
  const int written = json_dumpf(document, stdout, JSON_INDENT(1) | JSON_PRESERVE_ORDER);
  json_decref(document);
  std::fputc('\n', stdout);
  return written == 0 ? 0 : 1;
}

const tool::ToolRegistrar registrar{{"tmx-dump", "MAP  prints a TMX map's layers, gids and tile properties as JSON",
                                     &tmxDumpMain}};

}  // namespace
