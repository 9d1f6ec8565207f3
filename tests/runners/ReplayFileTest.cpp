// Replay files: what is written reads back exactly, and a damaged, foreign or newer file is refused
// with one line naming the line at fault.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "runners/ReplayFile.h"
#include "support/TestFiles.h"

namespace {

const std::string kHeader =
    R"({"replay":"lumora","version":1,"game":"1.14.3","seed":7,"clock":100,"lang":"en","level":45,"settings":{},"online":null})"
    "\n";

// Writes the recording through the real Writer and returns the file's text. All events go before
// all checkpoints, and the reader refuses steps that go back, so no checkpoint may have a lower
// frame than the last event. endFrame must be set, as it is dereferenced without a check.
std::string written(const replay::Recording& recording) {
  const std::string path = testsupport::scratchDir("replay_roundtrip", testing::TempDir()) + "/roundtrip.replay";
  {
    // The inner block destroys the writer before the file is read back, so nothing can still sit
    // in its buffer.
    replay::Writer writer;
    EXPECT_TRUE(writer.open(path, recording.header));
    for (const replay::Event& event : recording.events) writer.write(event);
    for (const replay::Checkpoint& checkpoint : recording.checkpoints) writer.write(checkpoint);
    writer.finish(*recording.endFrame);
  }
  std::ifstream in(path);
  std::stringstream text;
  text << in.rdbuf();
  std::remove(path.c_str());
  return text.str();
}

TEST(ReplayFile, WhatIsWrittenReadsBackExactly) {
  replay::Recording r;
  r.header.game = "1.14.3";
  // The largest unsigned 32-bit value, which would come back negative if it passed through a
  // signed 32-bit integer.
  r.header.seed = 4294967295ULL;
  r.header.clock = 1798200000;
  r.header.language = "zh";
  r.header.firstLevel = 12;
  // Both kinds of setting are covered, an integer and a text; the text has quotes to escape and a
  // character of three UTF-8 bytes.
  r.header.settings = {{"coins", int64_t{53}}, {"name", std::string("a \"quoted\" \xe5\x90\x8d")}};
  r.header.onlineParams = R"({"noLife":"1"})";
  using K = replay::Event::Kind;
  // Frames may repeat (3 and 9 each occur twice) but not go back. The points include -0.1 and
  // 1e-7, which have no exact binary form and come back equal only if enough digits are written.
  r.events = {{0, K::Down, 1, {127.8f, 160.1f}, "", 0}, {3, K::Up, 1, {-0.1f, 1e-7f}, "", 0}, {3, K::Back, 0, {}, "", 0},
              {9, K::Text, 0, {}, "\xe4\xb8\xad", 0}, {9, K::Key, 0, {}, "", 8}, {10, K::Clock, 0, {}, "", 1798200001}};
  // In order: frame 10, checkpoint number 1, level 12, board hash, score 1240, 11 left, time 120.
  // The hash has its top bit set and so does not fit a signed 64-bit integer; the file carries it
  // as 16 hex digits in a text.
  r.checkpoints = {{10, 1, 12, 0xfedcba9876543210ULL, 1240, 11, 120}};
  r.endFrame = 10;

  std::string error;
  const std::optional<replay::Recording> back = replay::parse(written(r), error);
  ASSERT_TRUE(back) << error;
  EXPECT_EQ(back->header.seed, r.header.seed);
  EXPECT_EQ(back->header.settings, r.header.settings);
  EXPECT_EQ(back->header.onlineParams, r.header.onlineParams);
  EXPECT_EQ(back->header.language, "zh");
  EXPECT_EQ(back->header.firstLevel, 12);
  ASSERT_EQ(back->events.size(), r.events.size());
  for (size_t i = 0; i < r.events.size(); ++i) {
    EXPECT_EQ(back->events[i].kind, r.events[i].kind) << i;
    EXPECT_EQ(back->events[i].frame, r.events[i].frame) << i;
    // EXPECT_EQ compares floats exactly, without the tolerance of EXPECT_FLOAT_EQ. A touch that
    // came back slightly moved could land on another spot in the replay.
    EXPECT_EQ(back->events[i].point.x, r.events[i].point.x) << i;  // bit for bit
    EXPECT_EQ(back->events[i].point.y, r.events[i].point.y) << i;
    EXPECT_EQ(back->events[i].text, r.events[i].text) << i;
    EXPECT_EQ(back->events[i].value, r.events[i].value) << i;
  }
  ASSERT_EQ(back->checkpoints.size(), 1u);
  EXPECT_EQ(back->checkpoints[0].boardHash, 0xfedcba9876543210ULL);
  EXPECT_EQ(back->checkpoints[0].score, 1240);
  EXPECT_EQ(back->endFrame, 10);
  EXPECT_EQ(back->lastFrame(), 10);
}

TEST(ReplayFile, ARecordedSessionReads) {
  std::string error;
  const std::optional<replay::Recording> r = replay::load(std::string(LUMORA_TEST_FIXTURES) + "/replay/session.replay", error);
  ASSERT_TRUE(r) << error;
  EXPECT_EQ(r->header.seed, 7u);
  EXPECT_EQ(r->header.firstLevel, 45);
  EXPECT_EQ(r->checkpoints.size(), 6u);
  // In a finished recording the end line decides the last frame. The ASSERT above has to come
  // first, since r is dereferenced here.
  EXPECT_EQ(r->lastFrame(), *r->endFrame);
  EXPECT_EQ(std::count_if(r->events.begin(), r->events.end(),
                          [](const replay::Event& e) { return e.kind == replay::Event::Kind::Background; }),
            1);
}

// A session that broke off has no end line. It is still accepted, with endFrame empty and
// lastFrame taken from its last event, here 4.
TEST(ReplayFile, ASessionCutShortReadsUpToItsLastLine) {
  std::string error;
  const std::optional<replay::Recording> r = replay::parse(kHeader + R"({"f":4,"down":[0,1,2]})" "\n", error);
  ASSERT_TRUE(r) << error;
  EXPECT_FALSE(r->endFrame);
  EXPECT_EQ(r->lastFrame(), 4);
}

TEST(ReplayFile, DamagedForeignAndNewerFilesAreRefusedNamingTheLine) {
  // The seed is null here, yet the expected reason is the version: it is judged before the other
  // header fields, so a newer format is named as such and not as damage.
  const std::string header2 = R"({"replay":"lumora","version":2,"game":"9","seed":null,"clock":1,"lang":"en","level":0,"settings":{}})" "\n";
  struct Case {
    const char* what;
    std::string bytes;
    const char* reason;
  };
  const Case cases[] = {
      {"empty", "", "line 1: the file is empty"},
      {"not a replay", "{\"steps\": []}\n", "line 1: not a lumora replay file"},
      {"not JSON", "PNG\x89\n", "line 1: not a JSON object"},
      {"newer version", header2, "line 1: made by a newer game (format version 2; this game reads 1)"},
      {"cut mid-line", kHeader + R"({"f":4,"down":[0,1)", "line 2: cut short"},
      {"steps going back", kHeader + R"({"f":4,"back":true})" "\n" R"({"f":3,"back":true})" "\n", "line 3: step 3 comes after step 4"},
      {"step too far", kHeader + R"({"f":99999999999,"back":true})" "\n", "line 2: \"f\" must be a step number"},
      {"unknown event", kHeader + R"({"f":1,"jump":true})" "\n", "line 2: unknown event \"jump\""},
      {"line end inside a key", kHeader + R"({"f":1,"do\nwn":[0,1,1]})" "\n", "line 2: unknown event \"do\\x0awn\""},
      {"two events", kHeader + R"({"f":1,"back":true,"up":[0,1,1]})" "\n", "line 2: an event holds one entry"},
      {"bad finger", kHeader + R"({"f":1,"down":[99,1,1]})" "\n", "line 2: \"down\" must be [finger, x, y]"},
      {"far point", kHeader + R"({"f":1,"down":[0,1e300,1]})" "\n", "line 2: \"down\" has a bad point"},
      {"duplicate key", kHeader + R"({"f":1,"f":2,"back":true})" "\n", "line 2: not a JSON object"},
      {"checkpoint skipped", kHeader + R"({"f":1,"check":2,"level":1,"hash":"0123456789abcdef","score":0,"left":1,"time":0})" "\n",
       "line 2: checkpoint 2 where 1 was due"},
      {"short hash", kHeader + R"({"f":1,"check":1,"level":1,"hash":"abc","score":0,"left":1,"time":0})" "\n",
       "line 2: a checkpoint needs"},
      {"after the end", kHeader + R"({"f":1,"end":true})" "\n" R"({"f":2,"back":true})" "\n", "line 3: more after the end line"},
      {"bad setting", R"({"replay":"lumora","version":1,"game":"1","seed":1,"clock":1,"lang":"en","level":0,"settings":{"a":[1]}})" "\n",
       "line 1: setting \"a\" must be an integer or a text"},
  };
  for (const Case& c : cases) {
    std::string error;
    EXPECT_FALSE(replay::parse(c.bytes, error)) << c.what;
    // rfind with position 0 matches only at the start, so the message must begin with the reason
    // but may go on, as after "a checkpoint needs".
    EXPECT_EQ(error.rfind(c.reason, 0), 0u) << c.what << ": " << error;
    EXPECT_EQ(error.find('\n'), std::string::npos) << c.what << ": one line";
  }
}

TEST(ReplayFile, AFileBeyondTheSizeLimitIsRefusedUnread) {
  std::string error;
  // One byte over the limit, and nothing but blanks. Parsed as a replay it would be refused for
  // another reason, so "larger than" shows that the size is checked first.
  const std::string huge(replay::kMostFileBytes + 1, ' ');
  EXPECT_FALSE(replay::parse(huge, error));
  EXPECT_NE(error.find("larger than"), std::string::npos) << error;
}

}  // namespace
