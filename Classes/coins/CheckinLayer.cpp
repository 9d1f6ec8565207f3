// CheckinLayer: the daily check-in against the time service, and the share and rate rewards.
#include "coins/CheckinLayer.h"

#include <algorithm>
#include <cctype>
#include <ctime>
#include <limits>
#include <vector>

#include "board/RandomSource.h"
#include "engine/Application.h"
#include "engine/Log.h"
#include "engine/Scale9Sprite.h"
#include "engine/SettingsStore.h"
#include "popups/CoinsDisplay.h"
#include "progress/GameData.h"
#include "services/Analytics.h"
#include "services/AppConfig.h"
#include "services/HostBridge.h"
#include "services/LocalizedText.h"
#include "services/OnlineParams.h"
#include "services/Toast.h"

using engine::HttpResponse;
using engine::Node;
using engine::RefPtr;

namespace {

// Pays coins for a daily check-in, a share and a rating. Loading decides which task rows are shown
// and whether they pay, then fits the card to them. A check-in asks the time service for the
// present time, turns the reply into a day number and pays only if that is later than the last day
// paid; share and rate pay once each, guarded by a stored flag. After a payment the coin display
// found from the parent is refreshed. The reply timeout is shared by all instances.
std::chrono::milliseconds g_replyTimeout = CheckinLayer::kDefaultReplyTimeout;

engine::SettingsStore& store() { return engine::SettingsStore::getInstance(); }

}  // namespace

RefPtr<CheckinLayer> CheckinLayer::getLayer() {
  return readPopup<CheckinLayer>(kRegistrationName);
}

void CheckinLayer::setReplyTimeout(std::chrono::milliseconds timeout) {
  // Zero or a negative value restores the default. The value is read when a request is built, so
  // one already sent keeps its old limit.
  g_replyTimeout = timeout.count() > 0 ? timeout : kDefaultReplyTimeout;
}

bool CheckinLayer::onAssignMember(Node* target, const std::string& memberName, Node* node) {
  if (target != this) return false;
  LAYOUT_BIND_MEMBER(memberName, "nodes", Node, nodes)
  LAYOUT_BIND_MEMBER(memberName, "lbInfo", engine::Label, lbInfo)
  return PopupLayer::onAssignMember(target, memberName, node);
}

void CheckinLayer::setTaskVisible(int tag, bool visible) {
  if (engine::ControlButton* button = getButtonByTag(tag)) button->setVisible(visible);
}

void CheckinLayer::onLayoutLoaded() {
  if (lbTitle) lbTitle->setString(LocalizedText("task_everyday"));
  if (lbInfo) lbInfo->setString(LocalizedText("task_info"));

  // Below kTasksFromLevel the share and rate rows stay hidden and m_rewardOn is not set here. The
  // check-in row is not touched, so it does not depend on the level.
  const bool tasksOpen = GameData::getInstance()->getMaxLevel() >= kTasksFromLevel;
  // "norate" is a switch to stop asking for ratings, so it keeps the rate task hidden at any level.
  const bool rateSwitchedOff = OnlineParams::isOn("norate");
  for (int tag : {kInvite, kMore, kShare, kRate}) setTaskVisible(tag, false);
  if (lbInfo) lbInfo->setVisible(false);
  if (tasksOpen) {
    setTaskVisible(kShare, true);
    setTaskVisible(kRate, !rateSwitchedOff);
  }
  if (tasksOpen && OnlineParams::isOn("showRateInfo")) {
    m_rewardOn = true;
    if (lbInfo) lbInfo->setVisible(true);
  }
  // A row promises "+25" only when it pays.
  if (!m_rewardOn) {
    setTaskTitle(kShare, "task_share_unpaid");
    setTaskTitle(kRate, "task_rate_unpaid");
  }
  // Must come last, since it counts the rows left visible by the steps above.
  fitCardToTasks();
}

void CheckinLayer::setTaskTitle(int tag, const char* key) {
  if (engine::ControlButton* button = getButtonByTag(tag))
    button->setTitleForState(LocalizedText(key), engine::ControlState::Normal);
}

void CheckinLayer::fitCardToTasks() {
  // The layout's card holds every row; it shrinks to the rows shown, keeping its centre, so a new
  // player's single check-in sits on a small card whose ribbon clears the map's top bar.
  auto* card = nodes ? dynamic_cast<engine::Scale9Sprite*>(nodes->getParent()) : nullptr;
  if (!card) return;
  int rows = 0;
  for (int tag : {kCheckin, kShare, kRate, kInvite, kMore})
    if (engine::ControlButton* button = getButtonByTag(tag); button && button->isVisible()) ++rows;
  const bool info = lbInfo && lbInfo->isVisible();
  // The first row has its own distance from the top, so only the further rows add a pitch: three
  // rows add two, one row adds none. The max keeps the count from going negative when no row is
  // visible.
  const float height = kFirstRowFromTop + kRowPitch * static_cast<float>(std::max(rows - 1, 0)) +
                       (info ? kLastRowAboveBottomWithInfo : kLastRowAboveBottom);
  const engine::Size old = card->getContentSize();
  // The card only shrinks; rows that need the full height or more leave the layout as it was.
  if (height >= old.height) return;
  // Positions count from the bottom edge, so children must come down by the height removed. If a
  // card of 400 shrinks to 300, a child at 350 moves to 250 and is still 50 below the top.
  const float drop = old.height - height;
  card->setPreferredSize({old.width, height});
  nodes->setContentSize({old.width, height});
  // Everything keeps its place below the card's top; the info line keeps its place above the bottom.
  for (Node* parent : {static_cast<Node*>(card), nodes.get()})
    for (const RefPtr<Node>& child : parent->getChildren())
      if (child.get() != nodes.get() && child.get() != lbInfo.get())
        child->setPositionY(child->getPositionY() - drop);
}

void CheckinLayer::onButtonTag(int tag, Node*) {
  switch (tag) {
    case kClose:
      // The refresh comes before close(), because the search for the display starts at the parent,
      // which closing takes away.
      refreshOpenerCoins();
      close();
      break;
    case kCheckin:
      checkin();
      break;
    case kShare:
      startShare();
      payOnce(kSharedKey, "分享");
      break;
    case kRate:
      HostBridge::sendMessage("startRate", {{"to_be_called", "onRated"}});
      payOnce(kRatedKey, "评分");
      break;
    default:
      break;
  }
}

void CheckinLayer::payOnce(const char* key, const char* reason) {
  // The reward does not wait for the host: it cannot tell whether the share or rating went out.
  if (!m_rewardOn || store().getBoolForKey(key, false)) return;
  // The paid flag is handed over in the same call as the coins rather than written separately, so
  // a later tap finds it set and returns above.
  GameData::getInstance()->addCoinsCount(kReward, engine::SettingsStore::Batch().setBool(key, true));
  Analytics::VirtualCurrency::onReward(kReward, reason);
  refreshOpenerCoins();
}

void CheckinLayer::refreshOpenerCoins() {
  if (CoinsDisplay* display = CoinsDisplay::findFrom(getParent())) display->updateCoins();
}

void CheckinLayer::setButtonEnable(bool enabled) {
  if (engine::ControlButton* button = getButtonByTag(kCheckin)) button->setEnabled(enabled);
}

void CheckinLayer::onToastDismiss(Node* node) { Toast::onToastDismiss(node); }

// --- the check-in ----------------------------------------------------------------------------

void CheckinLayer::checkin() {
  // One request at a time: two replies under way together could both be handled for the same tap.
  if (m_checkinPending) return;
  const std::string& base = AppConfig::getInstance().checkinBaseUrl();
  if (base.empty()) {
    // Without an address the request would go to a host named after the path.
    LOG_WARN("check-in: no service address is set (%s); nothing sent", AppConfig::kCheckinBaseUrl);
    showToast(LocalizedText("checkin_network_fail"), kToastSeconds);
    return;
  }
  // Set only after the address check, so a missing address leaves the button usable for another
  // try.
  m_checkinPending = true;
  setButtonEnable(false);

  engine::HttpRequest request;
  request.url = base + kServicePath;
  request.tag = kRequestTag;
  request.target = RefPtr<engine::Ref>(this);  // a reply after closing still pays
  // A short reply timeout also caps the connection phase, while a long one leaves that phase at
  // the default limit.
  request.connectTimeout = std::min(g_replyTimeout, engine::HttpRequest::kDefaultConnectTimeout);
  request.totalTimeout = g_replyTimeout;
  // The lambda holds a bare this; the reference in request.target is what keeps the popup alive
  // until the reply.
  request.onComplete = [this](const HttpResponse& response) { onCheckinReply(response); };
  engine::HttpClient::getInstance().send(std::move(request));
}

void CheckinLayer::onCheckinReply(const HttpResponse& response) {
  m_checkinPending = false;
  // Stays empty for a failed request, an unreadable body, a time before kEarliestServiceTime or a
  // day that cannot be stamped, so all of them end in the one failure branch below.
  std::optional<int> day;
  if (response.succeeded) {
    const std::optional<int64_t> now = parseServiceTime(response.body);
    if (now && *now >= kEarliestServiceTime) day = dayStamp(*now);
    if (!day) LOG_WARN("check-in: the service's reply is not a plausible time (%zu bytes)", response.body.size());
  } else {
    LOG_WARN("check-in failed: %ld %s", response.responseCode, response.errorText.c_str());
  }
  if (!day) {
    setButtonEnable(true);
    showToast(LocalizedText("checkin_network_fail"), kToastSeconds);
    return;
  }

  // Only a later day pays: a stale or replayed reply for the day paid, or one before it, does not.
  if (*day <= store().getIntegerForKey(kCheckinKey, 0)) {
    showToast(LocalizedText("checkin_had"), kToastSeconds);
  } else {
    GameData::getInstance()->addCoinsCount(kReward, engine::SettingsStore::Batch().setInteger(kCheckinKey, *day));
    showToast(LocalizedText("checkin_success"), kToastSeconds);
    Analytics::VirtualCurrency::onReward(kReward, "签到");
  }
  refreshOpenerCoins();
  setButtonEnable(true);
}

// Packs the local calendar day into one integer that grows from day to day. tm_year counts from
// 1900 and tm_mon from 0, so year 124, month 2, day 5 gives 1240205. Gaps between months do no
// harm, as stamps are only compared. The day changes at midnight in the device's time zone. Stored
// stamps rely on this format, so changing it would upset the comparison with days already paid.
std::optional<int> CheckinLayer::dayStamp(int64_t secondsSinceEpoch) {
  if (secondsSinceEpoch > std::numeric_limits<std::time_t>::max()) return std::nullopt;
  const std::time_t time = static_cast<std::time_t>(secondsSinceEpoch);
  std::tm local{};
  if (!localtime_r(&time, &local)) return std::nullopt;
  // Computed in 64 bits so that a far-off year is caught by the range test instead of overflowing
  // an int.
  const int64_t stamp = int64_t{local.tm_year} * 10000 + local.tm_mon * 100 + local.tm_mday;
  if (stamp < 0 || stamp > std::numeric_limits<int>::max()) return std::nullopt;
  return static_cast<int>(stamp);
}

// Reads the leading decimal number of the reply and ignores what follows it: " 17x" gives 17,
// while an empty body or "-5" gives nothing.
std::optional<int64_t> CheckinLayer::parseServiceTime(const std::string& body) {
  size_t at = 0;
  while (at < body.size() && std::isspace(static_cast<unsigned char>(body[at]))) ++at;
  if (at == body.size() || !std::isdigit(static_cast<unsigned char>(body[at]))) return std::nullopt;
  int64_t seconds = 0;
  for (; at < body.size() && std::isdigit(static_cast<unsigned char>(body[at])); ++at) {
    const int digit = body[at] - '0';
    // Tested before multiplying, because signed overflow is undefined. At 922337203685477580 a
    // next digit of 7 still fits exactly, while 8 is refused.
    if (seconds > (std::numeric_limits<int64_t>::max() - digit) / 10) return std::nullopt;
    seconds = seconds * 10 + digit;
  }
  return seconds;
}

// --- sharing ---------------------------------------------------------------------------------

std::string CheckinLayer::shareText() {
  const std::vector<std::string>& texts = GameData::getInstance()->shareTexts;
  // The empty test also keeps nextIndex from being asked to choose among zero lines.
  if (engine::Application::getInstance().getCurrentLanguage() != "zh" || texts.empty())
    return LocalizedText("share_content");
  const std::string& line = texts[RandomSource::shared().nextIndex(static_cast<int>(texts.size()))];
  const AppConfig& config = AppConfig::getInstance();
  return line + " #" + config.studioName() + "#制作 " + config.downloadLink() + " 。";
}

void CheckinLayer::startShare() {
  HostBridge::sendMessage("startShare", {{"to_be_called", "onShared"}, {"content", shareText()}, {"imagePath", ""}});
}
