// Tiled itself opens a sample of the shipped maps with their external tile sets: the maps stay
// editable, and Tiled's reading of them agrees with ours on size and layers.
#include <gtest/gtest.h>
#include <jansson.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <set>
#include <sstream>
#include <string>

#include "assets/LevelFiles.h"
#include "engine/JsonPtr.h"

namespace {

// Has the tiled program convert sample maps to JSON and compares the result with the maps as the
// game's own loader holds them. onPath first tells whether the program can be run; if not, the
// test is skipped rather than failed. Each sample level then goes through a shell command into a
// temporary file, which is parsed and deleted before size, tile sets and layer names are checked.
bool onPath(const std::string& program) {
  const char* path = std::getenv("PATH");
  if (!path) return false;
  std::stringstream dirs(path);
  for (std::string dir; std::getline(dirs, dir, ':');) {
    if (!dir.empty() && access((dir + "/" + program).c_str(), X_OK) == 0) return true;
  }
  return false;
}

class TiledOpensMaps : public ::testing::TestWithParam<int> {};

TEST_P(TiledOpensMaps, ExportsTheMapWithItsTileSets) {
  if (!onPath("tiled")) GTEST_SKIP() << "Tiled is not installed";
  const int level = GetParam();
  // The process id and the level keep test processes running side by side from writing to the same
  // file.
  const std::filesystem::path out =
      std::filesystem::temp_directory_path() / ("lumora-level-" + std::to_string(getpid()) + "-" +
                                                std::to_string(level) + ".json");
  const std::string command = "QT_QPA_PLATFORM=offscreen tiled --export-map json --embed-tilesets '" +
                              levels::mapPath(level) + "' '" + out.string() + "' 2>&1";
  FILE* pipe = popen(command.c_str(), "r");
  ASSERT_NE(pipe, nullptr);
  std::string messages;
  char buffer[512];
  // Draining the pipe before pclose lets Tiled finish writing instead of hitting a closed pipe,
  // and keeps its text for the failure message.
  for (size_t n; (n = fread(buffer, 1, sizeof buffer, pipe)) > 0;) messages.append(buffer, n);
  ASSERT_EQ(pclose(pipe), 0) << messages;

  json_error_t error;
  const engine::JsonPtr json(json_load_file(out.c_str(), 0, &error));
  std::filesystem::remove(out);
  ASSERT_TRUE(json) << error.text;
  EXPECT_EQ(json_integer_value(json_object_get(json.get(), "width")), 9);
  EXPECT_EQ(json_integer_value(json_object_get(json.get(), "height")), 9);
  const json_t* tilesets = json_object_get(json.get(), "tilesets");
  ASSERT_EQ(json_array_size(tilesets), 2u);
  for (size_t i = 0; i < 2; ++i) {
    const json_t* set = json_array_get(tilesets, i);
    // A tile set left external would be exported as a mere reference without "imagewidth", which
    // Jansson reads as 0, so this also proves the embedding.
    EXPECT_GT(json_integer_value(json_object_get(set, "imagewidth")), 0) << "tile set " << i << " has no image";
  }
  std::set<std::string> names;
  const json_t* layers = json_object_get(json.get(), "layers");
  for (size_t i = 0; i < json_array_size(layers); ++i) {
    names.insert(json_string_value(json_object_get(json_array_get(layers, i), "name")));
  }
  std::set<std::string> ours;
  for (const auto& layer : levels::allMaps()[level]->layers()) ours.insert(layer.name());
  // Sets drop order and repeats, so a match says nothing about the order of the layers.
  EXPECT_EQ(names, ours);
}

// The first levels, a portal level, the time bomb tutorial and the last level.
INSTANTIATE_TEST_SUITE_P(Sample, TiledOpensMaps, ::testing::Values(1, 2, 50, 161, 201, 400),
                         [](const ::testing::TestParamInfo<int>& info) {
                           return "Level" + std::to_string(info.param);
                         });

}  // namespace
