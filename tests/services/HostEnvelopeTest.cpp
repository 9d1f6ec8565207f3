// The envelope of messages to the host: exact bytes, no dictionary versus an empty one, refusals.
#include <gtest/gtest.h>

#include "services/BridgeTestSupport.h"
#include "services/HostBridge.h"
#include "services/RecordingTransport.h"

namespace {

using bridge_test::ProblemLog;

// Fixes the JSON form of messages in both directions. Outgoing tests call sendMessage with a
// recording transport in place, or encodeEnvelope directly, and compare the exact text. Incoming
// tests feed text to receiveFromHost and look at handler calls and the log. Registered handlers
// outlive a test, so a test that adds one removes it again by registering nullptr.
TEST(HostEnvelope, NonAsciiTextIsEscapedAndKeysComeInOrder) {
  ScopedRecordingTransport host;
  // Chinese, an accented letter, a check mark and a character beyond the 16-bit plane (a surrogate pair).
  const HostParams params{{"to_be_called", "onShared"},
                          {"content", "\xE8\xBF\x87\xE5\x85\xB3 caf\xC3\xA9 \xE2\x9C\x93 \xF0\x9F\x98\x80"},
                          {"imagePath", "/sdcard/image-1.jpg"}};
  ASSERT_TRUE(HostBridge::sendMessage("startShare", params));
  ASSERT_EQ(host->envelopes().size(), 1u);
  // Keys come out sorted, although to_be_called was listed first. The last character is U+1F600:
  // less 0x10000 it is 0xF600, whose upper ten bits 0x3D give D83D and whose lower ten bits 0x200
  // give DE00.
  EXPECT_EQ(host->envelopes()[0],
            R"({"calling_method_name":"startShare","calling_method_params":{"content":"\u8FC7\u5173 caf\u00E9 )"
            R"(\u2713 \uD83D\uDE00","imagePath":"/sdcard/image-1.jpg","to_be_called":"onShared"}})");
}

TEST(HostEnvelope, QuotesBackslashesAndControlCharactersAreEscaped) {
  std::string out, error;
  // The input holds a real line feed and a real tab, while the raw string below expects them as a
  // backslash and a letter.
  ASSERT_TRUE(HostBridge::encodeEnvelope({"startShare", HostParams{{"content", "say \"hi\"\\\n\t"}}}, out, error));
  EXPECT_EQ(out, R"({"calling_method_name":"startShare","calling_method_params":{"content":"say \"hi\"\\\n\t"}})");
}

// Three cases stay distinct on the wire: no dictionary leaves the params key out, a filled one is
// written as an object, and an empty one is written as {}.
TEST(HostEnvelope, ParamsAppearOnlyWhenTheMessageHasADictionary) {
  ScopedRecordingTransport host;
  ASSERT_TRUE(HostBridge::sendMessage("startFeedback"));
  ASSERT_TRUE(HostBridge::sendMessage("startAd", HostParams{{"false", "show"}}));
  ASSERT_TRUE(HostBridge::sendMessage("startRate", HostParams{}));
  EXPECT_EQ(host->envelopes(), (std::vector<std::string>{
                                   R"({"calling_method_name":"startFeedback"})",
                                   R"({"calling_method_name":"startAd","calling_method_params":{"false":"show"}})",
                                   R"({"calling_method_name":"startRate","calling_method_params":{}})",
                               }));
}

TEST(HostEnvelope, DelayTravelsAsDecimalText) {
  ScopedRecordingTransport host;
  // The sum is 7500 - 3000 = 4500. Parameter values are strings, so the number arrives in quotes.
  ASSERT_TRUE(HostBridge::sendMessage("startAlarm", HostParams{{"delaySeconds", std::to_string(7500 - 1500 * 2)}}));
  EXPECT_EQ(host->envelopes().at(0),
            R"({"calling_method_name":"startAlarm","calling_method_params":{"delaySeconds":"4500"}})");
}

// Names, keys and values are all checked before sending. The broken texts are a three-byte
// sequence cut after two bytes, the byte FF, which UTF-8 does not use, and C0 80, an overlong form
// of NUL. Five refused calls give five log lines.
TEST(HostEnvelope, EmptyNameOrBrokenTextIsNotSent) {
  ScopedRecordingTransport host;
  ProblemLog log;
  EXPECT_FALSE(HostBridge::sendMessage(""));
  EXPECT_FALSE(HostBridge::sendMessage("", HostParams{{"a", "b"}}));
  EXPECT_FALSE(HostBridge::sendMessage("startShare", HostParams{{"content", "half \xE8\xBF"}}));
  EXPECT_FALSE(HostBridge::sendMessage("startShare", HostParams{{"bad\xFF", "x"}}));
  EXPECT_FALSE(HostBridge::sendMessage("bad\xC0\x80name"));
  EXPECT_TRUE(host->envelopes().empty());
  EXPECT_EQ(log.lines.size(), 5u);
  EXPECT_TRUE(log.mentions("not valid UTF-8"));
}

// Having no transport is not an error: sendMessage still returns true and logs nothing, so a
// caller cannot take true as proof of delivery.
TEST(HostEnvelope, WithoutATransportAMessageIsDroppedQuietly) {
  auto previous = HostBridge::setTransport(nullptr);
  ProblemLog log;
  EXPECT_TRUE(HostBridge::sendMessage("startFeedback"));
  EXPECT_TRUE(log.lines.empty());
  HostBridge::setTransport(std::move(previous));
}

// The check mark is written as an escape and must come back as the same three bytes. The empty
// imagePath must survive as an entry instead of being dropped.
TEST(HostEnvelope, ReadsBackWhatItWrites) {
  const HostMessage sent{"startShare", HostParams{{"content", "\xE2\x9C\x93 ok"}, {"imagePath", ""}}};
  std::string envelope, error;
  ASSERT_TRUE(HostBridge::encodeEnvelope(sent, envelope, error));
  HostMessage read;
  ASSERT_TRUE(HostBridge::decodeEnvelope(envelope, read, error)) << error;
  EXPECT_EQ(read.name, sent.name);
  EXPECT_EQ(read.params, sent.params);
}

// --- envelopes from the host ---

struct BadEnvelope {
  const char* label;
  std::string json;
};

void PrintTo(const BadEnvelope& row, std::ostream* os) { *os << row.label; }

class HostCallRefused : public ::testing::TestWithParam<BadEnvelope> {};

TEST_P(HostCallRefused, IsLoggedAndReachesNoHandler) {
  int calls = 0;
  HostBridge::registerHandler("onShared", [&](const HostParams&) { ++calls; });
  ProblemLog log;
  EXPECT_FALSE(HostBridge::receiveFromHost(GetParam().json));
  EXPECT_EQ(calls, 0);
  EXPECT_EQ(log.lines.size(), 1u);
  EXPECT_TRUE(log.mentions("host call ignored"));
  // The handler refers to the local counter, so it has to be removed before the test returns.
  HostBridge::registerHandler("onShared", nullptr);
}

// An accepted envelope is one JSON object with a single non-empty text name and, if present, a
// dictionary of text values. A repeated name is refused outright, so neither of the two is picked.
// Several rows name onShared, the registered handler, so a lenient reader would raise the counter.
INSTANTIATE_TEST_SUITE_P(
    NotAnEnvelope, HostCallRefused,
    ::testing::Values(BadEnvelope{"empty text", ""}, BadEnvelope{"not json", "onShared"},
                      BadEnvelope{"cut short", R"({"calling_method_name":"onShared")"},
                      BadEnvelope{"array", R"(["onShared"])"}, BadEnvelope{"number", "200"},
                      BadEnvelope{"string", R"("onShared")"}, BadEnvelope{"null", "null"},
                      BadEnvelope{"no name", "{}"}, BadEnvelope{"name not text", R"({"calling_method_name":7})"},
                      BadEnvelope{"empty name", R"({"calling_method_name":""})"},
                      BadEnvelope{"params an array",
                                  R"({"calling_method_name":"onShared","calling_method_params":["a"]})"},
                      BadEnvelope{"param a number",
                                  R"({"calling_method_name":"onShared","calling_method_params":{"err":200}})"},
                      BadEnvelope{"twice the name", R"({"calling_method_name":"a","calling_method_name":"onShared"})"},
                      BadEnvelope{"broken UTF-8", "{\"calling_method_name\":\"on\xC3\"}"},
                      BadEnvelope{"trailing garbage", R"({"calling_method_name":"onShared"} x)"}),
    [](const ::testing::TestParamInfo<BadEnvelope>& info) { return bridge_test::testName(info.param.label); });

TEST(HostCall, ReachesItsHandlerWithTheDictionary) {
  std::vector<HostParams> received;
  HostBridge::registerHandler("onRated", [&](const HostParams& params) { received.push_back(params); });
  EXPECT_TRUE(HostBridge::receiveFromHost(
      R"({"calling_method_name":"onRated","calling_method_params":{"result":"\u2713"}})"));
  EXPECT_TRUE(HostBridge::receiveFromHost(R"({"calling_method_name":"onRated"})"));
  HostBridge::registerHandler("onRated", nullptr);
  // With its handler removed the call is still well formed and returns true, but nobody receives
  // it. That is why three calls leave only two entries.
  EXPECT_TRUE(HostBridge::receiveFromHost(R"({"calling_method_name":"onRated"})"));
  ASSERT_EQ(received.size(), 2u);
  EXPECT_EQ(received[0], (HostParams{{"result", "\xE2\x9C\x93"}}));
  // An envelope without a dictionary reaches the handler with empty params.
  EXPECT_TRUE(received[1].empty());
}

// Relies on onShared having no handler at this point, which the clean-up in HostCallRefused takes
// care of.
TEST(HostCall, AnAnswerNobodyAwaitsHasNoEffect) {
  ProblemLog log;
  EXPECT_TRUE(HostBridge::receiveFromHost(
      R"({"calling_method_name":"onShared","calling_method_params":{"to_be_called":"onShared"}})"));
  EXPECT_TRUE(log.lines.empty());
}

}  // namespace
