// EditBoxDialog: the code field, the own-code label and the two coupon-service requests.
#include "coins/EditBoxDialog.h"

#include <algorithm>
#include <cctype>
#include <cstdio>

#include "engine/Log.h"
#include "engine/SettingsStore.h"
#include "popups/CoinsDisplay.h"
#include "progress/GameData.h"
#include "services/AppConfig.h"
#include "services/LocalizedText.h"
#include "services/OnlineParams.h"
#include "services/TextFormat.h"
#include "services/Toast.h"

using engine::HttpClient;
using engine::HttpResponse;
using engine::Node;
using engine::RefPtr;

namespace {

std::chrono::milliseconds g_replyTimeout = EditBoxDialog::kDefaultReplyTimeout;

constexpr const char* kFieldBackground = "images/white.png";
constexpr float kFieldFontSize = 12;
constexpr float kHintFontSize = 10;
constexpr engine::Color3B kHintColour{166, 166, 166};

engine::SettingsStore& store() { return engine::SettingsStore::getInstance(); }

std::string trimmed(const std::string& text) {
  auto blank = [](char c) { return std::isspace(static_cast<unsigned char>(c)) != 0; };
  const auto first = std::find_if_not(text.begin(), text.end(), blank);
  const auto last = std::find_if_not(text.rbegin(), text.rend(), blank).base();
  return first < last ? std::string(first, last) : std::string();
}

// The start of a reply for the log, control and non-ASCII bytes escaped, so a hostile reply
// can neither fill the log nor forge lines in it.
std::string printableExcerpt(const std::string& text) {
  constexpr size_t kMost = 64;
  std::string out;
  for (size_t i = 0; i < text.size() && i < kMost; ++i) {
    const unsigned char c = static_cast<unsigned char>(text[i]);
    if (c >= ' ' && c <= '~' && c != '\\' && c != '"') {
      out += static_cast<char>(c);
    } else {
      char escaped[8];
      std::snprintf(escaped, sizeof escaped, "\\x%02x", c);
      out += escaped;
    }
  }
  if (text.size() > kMost) out += "...";
  return out;
}

bool sameIgnoringCase(const std::string& a, const std::string& b) {
  return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
           return std::tolower(static_cast<unsigned char>(x)) == std::tolower(static_cast<unsigned char>(y));
         });
}

}  // namespace

RefPtr<EditBoxDialog> EditBoxDialog::getLayer() {
  return readPopup<EditBoxDialog>(kRegistrationName);
}

void EditBoxDialog::setReplyTimeout(std::chrono::milliseconds timeout) {
  g_replyTimeout = timeout.count() > 0 ? timeout : kDefaultReplyTimeout;
}

bool EditBoxDialog::onAssignMember(Node* target, const std::string& memberName, Node* node) {
  if (target != this) return false;
  LAYOUT_BIND_MEMBER(memberName, "rootSprite", engine::Layer, rootSprite)
  return PopupLayer::onAssignMember(target, memberName, node);
}

void EditBoxDialog::onLayoutLoaded() {
  createTextField();
  if (rootSprite) {
    Node* label = rootSprite->getChildByTag(kCodeLabel);
    codeLabel = RefPtr<engine::Label>(dynamic_cast<engine::Label*>(label));
    ENGINE_ASSERT(codeLabel != nullptr, "node 3 of rootSprite is not a text label");
  }
  if (codeLabel) codeLabel->setString("");
  if (OnlineParams::isOn("showMyCode")) {
    updateLabel(LocalizedText("code_get_loading"));
    getCoupon();
  }
}

void EditBoxDialog::createTextField() {
  Node* place = rootSprite ? rootSprite->getChildByTag(kFieldPlace) : nullptr;
  if (!ENGINE_ASSERT(place != nullptr, "rootSprite has no node 2 for the code field")) return;
  textField = engine::TextField::create(place->getContentSize(), kFieldBackground);
  if (!textField) return;
  textField->setAnchorPoint(place->getAnchorPoint());
  textField->setPosition(place->getPosition());
  textField->setFontSize(kFieldFontSize);
  textField->setFontColor(engine::Color3B::black());
  textField->setPlaceholder(LocalizedText("code_input_hint"));
  textField->setPlaceholderFontSize(kHintFontSize);
  textField->setPlaceholderFontColor(kHintColour);
  textField->setMaxLength(static_cast<int>(kCodeLength));
  textField->setDelegate(this);
  rootSprite->addChild(textField);
}

// --- touches: the buttons, then the field ----------------------------------------------------

bool EditBoxDialog::onTouchBegan(engine::Touch* touch) {
  m_fieldTouched = false;
  PopupLayer::onTouchBegan(touch);
  if (!touchAccepted && textField) m_fieldTouched = textField->onTouchBegan(touch);
  return true;
}

void EditBoxDialog::onTouchMoved(engine::Touch* touch) {
  if (m_fieldTouched)
    textField->onTouchMoved(touch);
  else
    PopupLayer::onTouchMoved(touch);
}

void EditBoxDialog::onTouchEnded(engine::Touch* touch) {
  if (!m_fieldTouched) return PopupLayer::onTouchEnded(touch);
  m_fieldTouched = false;
  textField->onTouchEnded(touch);
}

void EditBoxDialog::onTouchCancelled(engine::Touch* touch) {
  if (!m_fieldTouched) return PopupLayer::onTouchCancelled(touch);
  m_fieldTouched = false;
  textField->onTouchCancelled(touch);
}

// --- buttons ---------------------------------------------------------------------------------

void EditBoxDialog::onButtonTag(int tag, Node*) {
  switch (tag) {
    case kClose:
      close();
      break;
    case kConfirm: {
      const std::string code = textField ? textField->getText() : std::string();
      if (isWellFormedCode(code))
        useCoupon(code);
      else
        showToast(LocalizedText("code_length_invalid"), kToastSeconds);
      break;
    }
    default:
      break;
  }
}

void EditBoxDialog::useCoupon(const std::string& code) {
  // One code, one credit: a confirm pressed again before the reply sends nothing.
  if (m_redeemPending) return;
  if (sameIgnoringCase(code, store().getStringForKey(kMyCodeKey, ""))) {
    showToast(LocalizedText("code_not_use_self"), kToastSeconds);
    return;
  }
  m_redeemPending =
      send(redeemUrl(AppConfig::getInstance().couponBaseUrl(), code, AppConfig::getInstance().applicationId()),
           kRedeemTag, code);
}

void EditBoxDialog::getCoupon() {
  if (m_issuePending) return;
  const std::string myCode = store().getStringForKey(kMyCodeKey, "");
  if (!myCode.empty()) {
    updateLabel(myCode);
    return;
  }
  m_issuePending =
      send(issueUrl(AppConfig::getInstance().couponBaseUrl(), AppConfig::getInstance().applicationId()), kIssueTag);
  if (!m_issuePending) updateLabel(LocalizedText("code_network_err"));
}

void EditBoxDialog::updateLabel(const std::string& text) {
  if (codeLabel) codeLabel->setString(LocalizedText("code_promote") + text);
}

void EditBoxDialog::onToastDismiss(Node* node) { Toast::onToastDismiss(node); }

// --- the coupon service ----------------------------------------------------------------------

std::string EditBoxDialog::issueUrl(const std::string& base, const std::string& appId) {
  return base + kServicePath + "?action=create&app=" + HttpClient::urlEncode(appId);
}

std::string EditBoxDialog::redeemUrl(const std::string& base, const std::string& code, const std::string& appId) {
  return base + kServicePath + "?action=use_coupon&code=" + HttpClient::urlEncode(code) +
         "&app=" + HttpClient::urlEncode(appId);
}

bool EditBoxDialog::send(const std::string& url, const char* tag, const std::string& code) {
  if (AppConfig::getInstance().couponBaseUrl().empty()) {
    // Without an address the request would go to a host named after the path.
    LOG_WARN("invite codes: no service address is set (%s); nothing sent", AppConfig::kCouponBaseUrl);
    showNetworkError();
    return false;
  }
  engine::HttpRequest request;
  request.url = url;
  request.tag = tag;
  request.target = RefPtr<engine::Ref>(this);  // a redeem reply after closing still credits
  request.connectTimeout = std::min(g_replyTimeout, engine::HttpRequest::kDefaultConnectTimeout);
  request.totalTimeout = g_replyTimeout;
  request.onComplete = [this, code](const HttpResponse& response) { onServiceReply(response, code); };
  HttpClient::getInstance().send(std::move(request));
  return true;
}

void EditBoxDialog::showNetworkError() { showToast(LocalizedText("code_network_err"), kToastSeconds); }

void EditBoxDialog::onServiceReply(const HttpResponse& response, const std::string& code) {
  if (response.tag == kRedeemTag) m_redeemPending = false;
  if (response.tag == kIssueTag) m_issuePending = false;
  if (!response.succeeded) {
    LOG_WARN("invite codes: %s failed: %ld %s", response.tag.c_str(), response.responseCode,
             response.errorText.c_str());
    showNetworkError();
    // The own code's place says why it is missing rather than loading for ever.
    if (response.tag == kIssueTag) updateLabel(LocalizedText("code_network_err"));
    return;
  }
  if (response.tag == kRedeemTag)
    onRedeemReply(response.body, code);
  else if (response.tag == kIssueTag)
    onIssueReply(response.body);
}

void EditBoxDialog::onRedeemReply(const std::string& body, const std::string& code) {
  RedeemAnswer answer = readRedeemReply(body);
  // A code pays once on this device, whatever a service answers the second time.
  if (answer.kind == RedeemAnswer::Kind::Accepted && store().getBoolForKey(redeemedKey(code), false)) {
    LOG_WARN("invite codes: the service accepted a code already credited here; nothing is paid again");
    answer = {RedeemAnswer::Kind::Rejected};
  }
  switch (answer.kind) {
    case RedeemAnswer::Kind::NotAGrant:
      LOG_WARN("invite codes: refused the redeem reply \"%s\" (%zu bytes; a grant is 1..%d coins)",
               printableExcerpt(body).c_str(), body.size(), kMaxRedeemCoins);
      showToast(LocalizedText("code_invalid"), kToastSeconds);
      break;
    case RedeemAnswer::Kind::Rejected:
      showToast(LocalizedText("code_invalid"), kToastSeconds);
      break;
    case RedeemAnswer::Kind::Accepted:
      GameData::getInstance()->addCoinsCount(answer.coins,
                                             engine::SettingsStore::Batch().setBool(redeemedKey(code), true));
      if (CoinsDisplay* display = CoinsDisplay::findFrom(getParent())) display->updateCoins();
      showToast(formatText(LocalizedText("code_success"), answer.coins), kToastSeconds);
      close();
      break;
  }
}

void EditBoxDialog::onIssueReply(const std::string& body) {
  const std::optional<std::string> code = readIssuedCode(body);
  if (!code) {
    if (!trimmed(body).empty()) LOG_WARN("invite codes: the issued code is not a code (%zu bytes)", body.size());
    updateLabel(LocalizedText("code_get_fail"));
    return;
  }
  store().setStringForKey(kMyCodeKey, *code);
  updateLabel(*code);
}

EditBoxDialog::RedeemAnswer EditBoxDialog::readRedeemReply(const std::string& body) {
  const std::string answer = trimmed(body);
  if (answer == "0") return {RedeemAnswer::Kind::Rejected};
  const bool digitsOnly = !answer.empty() && answer.size() <= 5 &&
                          std::all_of(answer.begin(), answer.end(), [](char c) { return c >= '0' && c <= '9'; });
  const int coins = digitsOnly ? std::stoi(answer) : 0;
  if (coins < 1 || coins > kMaxRedeemCoins) return {RedeemAnswer::Kind::NotAGrant};
  return {RedeemAnswer::Kind::Accepted, coins};
}

bool EditBoxDialog::isWellFormedCode(const std::string& code) {
  return code.size() == kCodeLength && std::all_of(code.begin(), code.end(), [](char c) {
           return (c >= '0' && c <= '9') || (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z');
         });
}

std::string EditBoxDialog::redeemedKey(const std::string& code) {
  std::string upper = code;
  for (char& c : upper) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  return kRedeemedPrefix + upper;
}

std::optional<std::string> EditBoxDialog::readIssuedCode(const std::string& body) {
  std::string code = trimmed(body);
  if (code.size() != kCodeLength) return std::nullopt;
  for (char c : code)
    if (c <= ' ' || c > '~') return std::nullopt;
  return code;
}
