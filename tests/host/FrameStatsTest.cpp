// --frame-stats FILE: a headless run writes how many frames it ran and how long they took, the
// worst frame named by its number; figures that are times, never compared against a budget here.
#include <gtest/gtest.h>

#include "HostRun.h"

namespace {

TEST(HostFrameStats, TheRunWritesItsFrameCountAndTimes) {
  const std::string dir = pathtest::freshDir();
  const pathtest::HostRun run =
      pathtest::runHostText(dir, R"({"steps": [{"wait": 0.5}]})", "--frame-stats stats.json");
  ASSERT_EQ(run.exitCode, 0) << run.errors;
  std::string error;
  const pathtest::Json stats = pathtest::readJson(dir + "/stats.json", &error);
  ASSERT_TRUE(stats) << error;
  const long long frames = pathtest::integer(stats.get(), "frames");
  EXPECT_GE(frames, 30) << "half a second of frames";
  const double median = json_number_value(json_object_get(stats.get(), "median_ms"));
  const double p99 = json_number_value(json_object_get(stats.get(), "p99_ms"));
  const double worst = json_number_value(json_object_get(stats.get(), "worst_ms"));
  EXPECT_GT(median, 0);
  EXPECT_LE(median, p99);
  EXPECT_LE(p99, worst);
  const long long worstFrame = pathtest::integer(stats.get(), "worst_frame");
  EXPECT_GE(worstFrame, 1) << "frame 0 holds the launch and is given on its own";
  EXPECT_LT(worstFrame, frames);
  EXPECT_GT(json_number_value(json_object_get(stats.get(), "first_frame_ms")), 0);
}

// The menu's start button opens the level map: the frame that builds the map and the one that first
// draws it are screen frames, left out of the steady figures; the slowest steady frames come slowest first.
TEST(HostFrameStats, FramesThatChangeTheScreenAreCountedApart) {
  const std::string dir = pathtest::freshDir();
  const pathtest::HostRun run = pathtest::runHostText(
      dir, R"({"steps": [{"waitIdle": 10}, {"tap": [160, 174]}, {"waitIdle": 10}, {"wait": 0.2}]})",
      "--frame-stats stats.json");
  ASSERT_EQ(run.exitCode, 0) << run.errors;
  std::string error;
  const pathtest::Json stats = pathtest::readJson(dir + "/stats.json", &error);
  ASSERT_TRUE(stats) << error;
  EXPECT_GE(pathtest::integer(stats.get(), "screen_frames"), 2) << "the map's build and its first frame";
  const double worst = json_number_value(json_object_get(stats.get(), "worst_ms"));
  const double steadyWorst = json_number_value(json_object_get(stats.get(), "steady_worst_ms"));
  EXPECT_GT(steadyWorst, 0);
  EXPECT_LE(steadyWorst, worst);
  const json_t* slowest = json_object_get(stats.get(), "steady_slowest");
  ASSERT_TRUE(json_is_array(slowest));
  ASSERT_EQ(json_array_size(slowest), 5u);
  EXPECT_EQ(json_integer_value(json_array_get(json_array_get(slowest, 0), 0)),
            pathtest::integer(stats.get(), "steady_worst_frame"));
  for (size_t i = 1; i < json_array_size(slowest); ++i)
    EXPECT_GE(json_number_value(json_array_get(json_array_get(slowest, i - 1), 1)),
              json_number_value(json_array_get(json_array_get(slowest, i), 1)));
}

TEST(HostFrameStats, AnUnwritableFileFailsTheRun) {
  const std::string dir = pathtest::freshDir();
  const pathtest::HostRun run =
      pathtest::runHostText(dir, R"({"steps": [{"wait": 0.1}]})", "--frame-stats no/such/folder/stats.json");
  EXPECT_EQ(run.exitCode, 1);
  EXPECT_NE(run.errors.find("frame stats"), std::string::npos) << run.errors;
}

}  // namespace
