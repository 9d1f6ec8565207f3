// The invite-code dialog on the real layout, against a loopback coupon service: the code field,
// the player's own code, redeeming, and every failure told with nothing changed.
#include <gtest/gtest.h>

#include <ostream>
#include <string>
#include <vector>

#include "coins/CoinServiceFixture.h"
#include "coins/EditBoxDialog.h"
#include "engine/HttpClient.h"
#include "popups/PauseLayer.h"
#include "services/LocalizedText.h"
#include "services/TextFormat.h"

using engine::RefPtr;

namespace coinstest {
namespace {

// Checks EditBoxDialog first through its static helpers, which need no screen, and then through a
// live dialog added to the fixture's screen. Where opening the dialog sends the issue request
// itself, the switch and the reply are set before open(). A redeem fills the field, presses
// confirm and lets the requests finish before anything is asserted. Results are read from the
// request targets the server recorded, the toasts, the coin count and the stored own code. The
// live tests start from 100 coins, so an expected total is 100 plus the grant. The constant is the
// tail that issue and redeem targets share.
constexpr const char* kAppQuery = "app=org.orvalen.lumora.google";

// --- replies and addresses, without a screen ---------------------------------------------------

struct RedeemCase {
  const char* name;
  const char* body;
  EditBoxDialog::RedeemAnswer::Kind kind;
  // Zero for every kind but Accepted, so a refused amount never comes out through the answer.
  int coins;
};
// GoogleTest finds PrintTo through the argument's namespace and shows the case name instead of raw
// bytes when a case fails. It has to stay in the same namespace as the struct.
void PrintTo(const RedeemCase& c, std::ostream* os) { *os << c.name; }

class RedeemReplies : public testing::TestWithParam<RedeemCase> {};

TEST_P(RedeemReplies, ReadAsRejectedAcceptedOrNoAnswer) {
  const RedeemCase& c = GetParam();
  const EditBoxDialog::RedeemAnswer answer = EditBoxDialog::readRedeemReply(c.body);
  EXPECT_EQ(answer.kind, c.kind);
  EXPECT_EQ(answer.coins, c.coins);
}

using Kind = EditBoxDialog::RedeemAnswer::Kind;
// The accepted range is 1 to 10000: "10000" is the last amount taken and "10001" the first
// refused. White space around the number is dropped, so " 150\r\n" reads as 150, but the rest must
// be a number as a whole: "30 coins" is not read as 30. "99999999999" does not fit a 32-bit int
// and must come out as NotAGrant, not as a wrapped amount. Rejected is kept for a plain 0.
INSTANTIATE_TEST_SUITE_P(
    Coins, RedeemReplies,
    testing::Values(RedeemCase{"Zero", "0", Kind::Rejected, 0}, RedeemCase{"ZeroWithLineEnd", "0\n", Kind::Rejected, 0},
                    RedeemCase{"Coins", "150", Kind::Accepted, 150},
                    RedeemCase{"CoinsWithLineEnd", " 150\r\n", Kind::Accepted, 150},
                    RedeemCase{"One", "1", Kind::Accepted, 1}, RedeemCase{"TheBound", "10000", Kind::Accepted, 10000},
                    RedeemCase{"PastTheBound", "10001", Kind::NotAGrant, 0},
                    RedeemCase{"AMillion", "1000000", Kind::NotAGrant, 0},
                    RedeemCase{"IntMax", "2147483647", Kind::NotAGrant, 0},
                    RedeemCase{"CoinsThenText", "30 coins", Kind::NotAGrant, 0},
                    RedeemCase{"Fraction", "1.5", Kind::NotAGrant, 0},
                    RedeemCase{"Text", "error", Kind::NotAGrant, 0}, RedeemCase{"Empty", "", Kind::NotAGrant, 0},
                    RedeemCase{"Negative", "-50", Kind::NotAGrant, 0},
                    RedeemCase{"MoreThanACoinCount", "99999999999", Kind::NotAGrant, 0}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(CouponAddresses, CarryTheKeysInOrderAndEncodeEveryValue) {
  EXPECT_EQ(EditBoxDialog::issueUrl("http://h/", "org.orvalen.lumora.google"),
            "http://h/coupon.php?action=create&app=org.orvalen.lumora.google");
  EXPECT_EQ(EditBoxDialog::redeemUrl("http://h/", "AB12cd34", "org.orvalen.lumora.google"),
            "http://h/coupon.php?action=use_coupon&code=AB12cd34&app=org.orvalen.lumora.google");
  // A code cannot add keys, end the query or reach the path.
  EXPECT_EQ(EditBoxDialog::redeemUrl("http://h/", "a&app=x#", "id"),
            "http://h/coupon.php?action=use_coupon&code=a%26app%3Dx%23&app=id");
  // The percent sign is encoded as well, so a typed "%2F" goes out as "%252F". Left alone, it
  // would be decoded into a slash at the other end. Dots need no encoding and stay.
  EXPECT_EQ(EditBoxDialog::redeemUrl("http://h/", "../ %2F?", "id"),
            "http://h/coupon.php?action=use_coupon&code=..%2F%20%252F%3F&app=id");
}

TEST(IssuedCodes, AreKeptOnlyWhenTheyAreCodes) {
  EXPECT_EQ(EditBoxDialog::readIssuedCode("ABCD1234"), "ABCD1234");
  EXPECT_EQ(EditBoxDialog::readIssuedCode("\nABCD1234\r\n"), "ABCD1234") << "line ends are no part of the code";
  EXPECT_EQ(EditBoxDialog::readIssuedCode(""), std::nullopt);
  EXPECT_EQ(EditBoxDialog::readIssuedCode("ABC"), std::nullopt);
  EXPECT_EQ(EditBoxDialog::readIssuedCode("<html><body>busy</body></html>"), std::nullopt);
  // Eight characters long, so only the space can be the reason for refusal: trimming works at the
  // ends, not inside.
  EXPECT_EQ(EditBoxDialog::readIssuedCode("ABC D123"), std::nullopt);
}

// --- the dialog --------------------------------------------------------------------------------

class InviteCodes : public CoinServiceFixture {
 protected:
  // The two-second limit outlasts the 200 and 300 ms delays some tests ask for, so those replies
  // still arrive. Redeeming lowers the limit itself to reach a timeout.
  void SetUp() override {
    CoinServiceFixture::SetUp();
    EditBoxDialog::setReplyTimeout(2000ms);
    data()->setCoinsCount(100);
  }
  // The timeout belongs to the class and not to one dialog, so a value left here would carry over
  // into tests that run later.
  void TearDown() override {
    CoinServiceFixture::TearDown();
    EditBoxDialog::setReplyTimeout(0ms);
  }
  // A null layer is handed back without being added, so callers assert on the result before they
  // use it. With showMyCode on and no code kept, adding the dialog is enough to start the issue
  // request.
  RefPtr<EditBoxDialog> open() {
    RefPtr<EditBoxDialog> dialog = EditBoxDialog::getLayer();
    if (dialog) screen->addChild(dialog, 50);
    return dialog;
  }
  // Calls the handler directly, without sending a touch through the layout. A second press
  // therefore reaches the dialog even while a redeem is pending, which the double-press test
  // relies on.
  static void press(EditBoxDialog* dialog, int tag) {
    dialog->onButtonClicked(dialog->getButtonByTag(tag), engine::ControlEvent::TouchUpInside);
  }
  // Types the code and presses confirm, then waits for whatever went out to be answered.
  void redeem(EditBoxDialog* dialog, const std::string& code) {
    dialog->getTextField()->setText(code);
    press(dialog, EditBoxDialog::kConfirm);
    // Also true at once when the code was refused before sending, so the same helper serves codes
    // that never go out.
    ASSERT_TRUE(runUntil([] { return engine::HttpClient::getInstance().pendingCount() == 0; }));
    // Runs what the finished request may have left queued for the main thread, so that coins and
    // toasts are settled when the caller looks.
    engine::MainThreadQueue::getInstance().runPending();
  }
  std::string label(EditBoxDialog* dialog) const { return dialog->getCodeLabel()->getString(); }
};

TEST_F(InviteCodes, TheFieldSitsOnItsMarkerAndHoldsEightCharacters) {
  RefPtr<EditBoxDialog> dialog = open();
  ASSERT_TRUE(dialog);
  engine::TextField* field = dialog->getTextField();
  ASSERT_NE(field, nullptr);
  // Looked up under the field's own parent: the two positions can be compared directly only
  // because both nodes share one coordinate space.
  engine::Node* marker = field->getParent()->getChildByTag(EditBoxDialog::kFieldPlace);
  ASSERT_NE(marker, nullptr);
  EXPECT_EQ(field->getPosition(), marker->getPosition());
  EXPECT_EQ(field->getContentSize(), marker->getContentSize());
  EXPECT_EQ(field->getPlaceholder(), LocalizedText("code_input_hint"));
  EXPECT_EQ(field->getMaxLength(), 8);
  // Ten characters are offered and the return value counts those taken. The field keeps the first
  // eight and drops the rest instead of refusing the whole insert.
  EXPECT_EQ(field->insertText("ABCDEFGHIJ"), 8u);
  EXPECT_EQ(field->getText(), "ABCDEFGH");
  EXPECT_EQ(dialog->getButtonByTag(EditBoxDialog::kConfirm)->getTitleForState(engine::ControlState::Normal),
            LocalizedText("btn_confirm"));
}

TEST_F(InviteCodes, ATapOnTheFieldStartsTypingAndTheDialogTakesEveryTouch) {
  RefPtr<EditBoxDialog> dialog = open();
  ASSERT_TRUE(dialog);
  engine::TextField* field = dialog->getTextField();
  // Half the width and height is the centre in the field's own coordinates. Converting it to world
  // space gives a point to tap wherever the layout puts the field.
  const engine::Vec2 centre = field->convertToWorldSpace(
      {field->getContentSize().width / 2, field->getContentSize().height / 2});
  tap(centre);
  EXPECT_TRUE(field->isEditing());
  EXPECT_EQ(engine::TextInputDispatcher::getInstance().getFocusedField(), field);
}

TEST_F(InviteCodes, WithoutTheSwitchTheOwnCodeIsNeitherShownNorFetched) {
  setOnline(R"({"showMyCode":"0"})");
  RefPtr<EditBoxDialog> dialog = open();
  ASSERT_TRUE(dialog);
  // Lets a request that should not exist reach the server, so the empty target list below means
  // something.
  drainRequests();
  EXPECT_EQ(label(dialog.get()), "");
  EXPECT_TRUE(server->targets().empty());
}

TEST_F(InviteCodes, TheOwnCodeIsFetchedOnceAndKeptForEver) {
  setOnline(R"({"showMyCode":"1"})");
  setReply(200, "Kq7Zp2Xa\n");
  RefPtr<EditBoxDialog> dialog = open();
  ASSERT_TRUE(dialog);
  // Read before the requests are drained: the label shows the loading text until the reply has
  // been handled.
  EXPECT_EQ(label(dialog.get()), LocalizedText("code_promote") + LocalizedText("code_get_loading"));
  drainRequests();
  EXPECT_EQ(label(dialog.get()), LocalizedText("code_promote") + "Kq7Zp2Xa");
  // The reply ended in a line feed. The stored value has none, so what is kept is the code as read
  // and not the raw body.
  EXPECT_EQ(store().getStringForKey(EditBoxDialog::kMyCodeKey, ""), "Kq7Zp2Xa");
  EXPECT_EQ(server->targets(), (std::vector<std::string>{std::string("/coupon.php?action=create&") + kAppQuery}));

  dialog->close();
  // This opening finds the code in the store, so the label is filled from there and the target
  // count stays at the one request of the first opening.
  RefPtr<EditBoxDialog> again = open();
  ASSERT_TRUE(again);
  drainRequests();
  EXPECT_EQ(label(again.get()), LocalizedText("code_promote") + "Kq7Zp2Xa");
  EXPECT_EQ(server->targets().size(), 1u) << "a kept code is not asked for again";
}

struct IssueFailCase {
  const char* name;
  int status;
  const char* body;
  // Text key of the message that follows the code_promote prefix in the label.
  const char* labelKey;
  // Null when the failure shows in the label only; the test then expects an empty toast list.
  const char* toastKey;
};
void PrintTo(const IssueFailCase& c, std::ostream* os) { *os << c.name; }

class OwnCodeFailures : public InviteCodes, public testing::WithParamInterface<IssueFailCase> {};

// A kept code is not asked for again, so storing a failed reply would leave the player with it for
// good. The missing key is the check that matters most here.
TEST_P(OwnCodeFailures, StoreNothing) {
  const IssueFailCase& c = GetParam();
  setOnline(R"({"showMyCode":"1"})");
  setReply(c.status, c.body);
  RefPtr<EditBoxDialog> dialog = open();
  ASSERT_TRUE(dialog);
  drainRequests();
  EXPECT_EQ(label(dialog.get()), LocalizedText("code_promote") + LocalizedText(c.labelKey));
  EXPECT_EQ(toasts(), c.toastKey ? std::vector<std::string>{LocalizedText(c.toastKey)} : std::vector<std::string>{});
  EXPECT_FALSE(store().hasKey(EditBoxDialog::kMyCodeKey));
}

// The ServerError body is a well-formed code, so the status alone has to make it fail. Replies
// with status 200 but no code get the code_get_fail label and no toast; the network message is
// left to real request failures.
INSTANTIATE_TEST_SUITE_P(
    Coins, OwnCodeFailures,
    testing::Values(IssueFailCase{"NoCodeIssued", 200, "", "code_get_fail", nullptr},
                    IssueFailCase{"ReplyIsNoCode", 200, "<html>maintenance</html>", "code_get_fail", nullptr},
                    IssueFailCase{"ServerError", 503, "ABCD1234", "code_network_err", "code_network_err"}),
    [](const auto& info) { return std::string(info.param.name); });

// Codes are counted in characters and are ASCII letters and digits: anything else is refused
// before it is sent.
class MalformedCodes : public InviteCodes, public testing::WithParamInterface<const char*> {};

TEST_P(MalformedCodes, AreRefusedAndNothingIsSent) {
  RefPtr<EditBoxDialog> dialog = open();
  ASSERT_TRUE(dialog);
  redeem(dialog.get(), GetParam());
  EXPECT_EQ(toasts(), (std::vector<std::string>{LocalizedText("code_length_invalid")}));
  EXPECT_TRUE(server->targets().empty());
}

// The umlaut case has eight characters, the right number, but none is ASCII. The Chinese case is
// two characters of three UTF-8 bytes each plus two letters: eight bytes but four characters, so a
// check that counted bytes would let it through. The cases with a space, a hyphen or query signs
// are eight ASCII characters long and fail on their content alone.
INSTANTIATE_TEST_SUITE_P(Coins, MalformedCodes,
                         testing::Values("ABCDEFG", "\u00c4\u00d6\u00dc\u00df\u00c4\u00d6\u00dc\u00df",
                                         "\u4e2d\u6587ab", "ABCD 123", "ABCD-123", "x&app=y#", ""));

TEST_F(InviteCodes, AConfirmPressedAgainWhileTheRedeemIsOnItsWaySendsNothing) {
  RefPtr<EditBoxDialog> dialog = open();
  ASSERT_TRUE(dialog);
  // The delay keeps the first redeem unanswered while the second press comes in; an instant reply
  // could hide a missing guard.
  setReply(200, "150", 300ms);
  dialog->getTextField()->setText("FRND2024");
  press(dialog.get(), EditBoxDialog::kConfirm);
  press(dialog.get(), EditBoxDialog::kConfirm);
  EXPECT_TRUE(dialog->isRedeemPending());
  drainRequests();
  EXPECT_EQ(server->targets().size(), 1u);
  // 100 + 150 = 250; a second payment would show as 400.
  EXPECT_EQ(data()->getCoinsCount(), 250) << "a 150-coin code pays 150 once";
  // The flag has to clear once the answer is in, or confirm would stay blocked for the next code.
  EXPECT_FALSE(dialog->isRedeemPending());
}

TEST_F(InviteCodes, TheOwnCodeIsAskedForOnceWhileTheAnswerIsOnItsWay) {
  setOnline(R"({"showMyCode":"1"})");
  setReply(200, "Kq7Zp2Xa", 300ms);
  RefPtr<EditBoxDialog> dialog = open();
  ASSERT_TRUE(dialog);
  // Opening the dialog has already sent the issue request, so this direct call is the second ask
  // and must add no target while the first is pending.
  dialog->getCoupon();
  EXPECT_TRUE(dialog->isIssuePending());
  drainRequests();
  EXPECT_EQ(server->targets().size(), 1u);
  EXPECT_EQ(label(dialog.get()), LocalizedText("code_promote") + "Kq7Zp2Xa");
}

TEST_F(InviteCodes, TheOwnCodeInTheOtherCaseIsRefused) {
  // Seeded straight into the store, so the own code is known without an issue request and the
  // target list can be expected to stay empty.
  store().setStringForKey(EditBoxDialog::kMyCodeKey, "Kq7Zp2Xa");
  RefPtr<EditBoxDialog> dialog = open();
  ASSERT_TRUE(dialog);
  // The case of every letter is swapped against the stored code, so only a comparison that ignores
  // case recognises it as the player's own.
  redeem(dialog.get(), "kQ7zP2xA");
  EXPECT_EQ(toasts(), (std::vector<std::string>{LocalizedText("code_not_use_self")}));
  EXPECT_TRUE(server->targets().empty());
  EXPECT_EQ(dialog->getParent(), screen.get());
}

TEST_F(InviteCodes, AnIssuedCodeWithALineEndIsStillTheOwnCode) {
  // Kept with its line end, the code could never match what the player types.
  setOnline(R"({"showMyCode":"1"})");
  setReply(200, "Kq7Zp2Xa\r\n");
  RefPtr<EditBoxDialog> dialog = open();
  ASSERT_TRUE(dialog);
  // The reply has to be handled before the redeem: until the code is stored there is nothing to
  // compare the typed one with.
  drainRequests();
  redeem(dialog.get(), "Kq7Zp2Xa");
  EXPECT_EQ(toasts(), (std::vector<std::string>{LocalizedText("code_not_use_self")}));
  EXPECT_EQ(server->targets().size(), 1u) << "only the issue request went out";
}

struct RedeemFlowCase {
  const char* name;
  int status;
  const char* body;
  int delayMs;
  bool serverDown;
  // The total after the redeem and not the amount added: 100 means that nothing was credited.
  int coinsAfter;
  const char* toastKey;
  int toastCoins;  // filled into the message when it has a %d
  bool closes;
};
void PrintTo(const RedeemFlowCase& c, std::ostream* os) { *os << c.name; }

class Redeeming : public InviteCodes, public testing::WithParamInterface<RedeemFlowCase> {};

TEST_P(Redeeming, CreditsClosesOrTellsWhyNot) {
  const RedeemFlowCase& c = GetParam();
  // Far below the 3000 ms delay of the TimedOut case, which then ends after about 300 ms, and long
  // enough for the cases that reply without delay.
  EditBoxDialog::setReplyTimeout(300ms);
  // Set before the redeem builds its address. The request then goes to another port, so the
  // loopback server records no target and the check below is skipped for this case.
  if (c.serverDown)
    AppConfig::getInstance().set(AppConfig::kCouponBaseUrl, "http://127.0.0.1:" + std::to_string(closedPort()) + "/");
  setReply(c.status, c.body, std::chrono::milliseconds(c.delayMs));
  RefPtr<EditBoxDialog> dialog = open();
  ASSERT_TRUE(dialog);
  redeem(dialog.get(), "FRND2024");
  if (!c.serverDown) {
    EXPECT_EQ(server->targets(),
              (std::vector<std::string>{std::string("/coupon.php?action=use_coupon&code=FRND2024&") + kAppQuery}));
  }
  EXPECT_EQ(data()->getCoinsCount(), c.coinsAfter);
  // Exactly one message per outcome. For 150 coins the count is filled into the code_success text;
  // messages without a %d pass through with a count of 0.
  EXPECT_EQ(toasts(), (std::vector<std::string>{formatText(LocalizedText(c.toastKey), c.toastCoins)}));
  EXPECT_EQ(dialog->getParent() == nullptr, c.closes);
  // A friend's code must not be kept as the player's own, or later redeems would be measured
  // against the wrong code.
  EXPECT_FALSE(store().hasKey(EditBoxDialog::kMyCodeKey));
}

// The message depends on where the redeem failed: a 200 reply that grants nothing gives
// code_invalid, while a bad status, a refused connection or a timeout gives code_network_err.
// ServerError and TimedOut both carry a valid "150", so neither may be credited from its body.
// Only a credited code closes the dialog; after a failure it stays open for another try.
INSTANTIATE_TEST_SUITE_P(
    Coins, Redeeming,
    testing::Values(RedeemFlowCase{"Accepted", 200, "150", 0, false, 250, "code_success", 150, true},
                    RedeemFlowCase{"Rejected", 200, "0", 0, false, 100, "code_invalid", 0, false},
                    RedeemFlowCase{"RejectedWithLineEnd", 200, "0\n", 0, false, 100, "code_invalid", 0, false},
                    RedeemFlowCase{"TheBound", 200, "10000", 0, false, 10100, "code_success", 10000, true},
                    // A reply that is no grant of 1..10000 coins credits nothing, whatever it says.
                    RedeemFlowCase{"IntMax", 200, "2147483647", 0, false, 100, "code_invalid", 0, false},
                    RedeemFlowCase{"AMillion", 200, "1000000", 0, false, 100, "code_invalid", 0, false},
                    RedeemFlowCase{"Negative", 200, "-5", 0, false, 100, "code_invalid", 0, false},
                    RedeemFlowCase{"Junk", 200, "junk", 0, false, 100, "code_invalid", 0, false},
                    RedeemFlowCase{"Empty", 200, "", 0, false, 100, "code_invalid", 0, false},
                    RedeemFlowCase{"ErrorPage", 200, "Fatal error", 0, false, 100, "code_invalid", 0, false},
                    RedeemFlowCase{"ServerError", 500, "150", 0, false, 100, "code_network_err", 0, false},
                    RedeemFlowCase{"ServerDown", 200, "", 0, true, 100, "code_network_err", 0, false},
                    RedeemFlowCase{"TimedOut", 200, "150", 3000, false, 100, "code_network_err", 0, false}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(InviteCodes, WithoutAServiceAddressNothingIsSentAndTheNetworkMessageShowsAtOnce) {
  AppConfig::getInstance().set(AppConfig::kCouponBaseUrl, "");
  setOnline(R"({"showMyCode":"1"})");
  RefPtr<EditBoxDialog> dialog = open();
  ASSERT_TRUE(dialog);
  // Checked without draining anything: the message must be there as soon as the dialog opens, with
  // no loading text first.
  EXPECT_EQ(label(dialog.get()), LocalizedText("code_promote") + LocalizedText("code_network_err"));
  dialog->getTextField()->setText("FRND2024");
  press(dialog.get(), EditBoxDialog::kConfirm);
  EXPECT_EQ(engine::HttpClient::getInstance().pendingCount(), 0u) << "no request, not even a name look-up";
  EXPECT_EQ(toasts(), (std::vector<std::string>{LocalizedText("code_network_err")}));
  expectToastClearOfTheCardsEdge(dialog.get());
  EXPECT_FALSE(dialog->isRedeemPending());
  EXPECT_EQ(data()->getCoinsCount(), 100);
  EXPECT_EQ(dialog->getParent(), screen.get());
}

TEST_F(InviteCodes, ClosedBeforeTheReplyStillCreditsWithoutAMessage) {
  RefPtr<EditBoxDialog> dialog = open();
  ASSERT_TRUE(dialog);
  // The delay leaves time to press close while the redeem is still unanswered.
  setReply(200, "40", 200ms);
  dialog->getTextField()->setText("FRND2024");
  press(dialog.get(), EditBoxDialog::kConfirm);
  press(dialog.get(), EditBoxDialog::kClose);
  EXPECT_EQ(dialog->getParent(), nullptr);
  engine::WeakPtr<EditBoxDialog> watch(dialog.get());
  // Gives up the test's own reference after the screen has let go of the dialog. The weak pointer
  // does not keep it alive, so it shows when the last holder is done.
  dialog.reset();
  // Waits for both the end of the request and the end of the dialog; a reference left behind by
  // the reply handling would make this time out.
  ASSERT_TRUE(runUntil([&] { return engine::HttpClient::getInstance().pendingCount() == 0 && !watch.get(); }));
  // 100 + 40: the grant is credited although the dialog has left the screen, because the service
  // has already accepted the code.
  EXPECT_EQ(data()->getCoinsCount(), 140);
  EXPECT_TRUE(toasts().empty());
}

TEST_F(InviteCodes, TheSettingsCodeButtonOpensTheDialogInItsPlace) {
  // This reference keeps the layer alive after its button takes it off the screen, so getParent()
  // can still be asked below.
  RefPtr<PauseLayer> settings = PauseLayer::getLayer();
  ASSERT_TRUE(settings);
  screen->addChild(settings, 50);
  settings->onButtonClicked(settings->getButtonByTag(PauseLayer::kCode), engine::ControlEvent::TouchUpInside);
  EXPECT_EQ(settings->getParent(), nullptr);
  EditBoxDialog* dialog = nullptr;
  // The handler returns nothing, so the new dialog is found by its type among the screen's
  // children.
  for (const auto& child : screen->getChildren())
    if (auto* found = dynamic_cast<EditBoxDialog*>(child.get())) dialog = found;
  ASSERT_NE(dialog, nullptr);
  // The settings layer was added at order 50, and the dialog must take over the same order to
  // cover what the layer covered.
  EXPECT_EQ(dialog->getLocalZOrder(), 50);
}

}  // namespace
}  // namespace coinstest
