// EditBoxDialog: the code field, the own-code label and the two coupon-service requests.
#include "coins/EditBoxDialog.h"

#include <algorithm>
#include <cctype>
#include <limits>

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

bool sameIgnoringCase(const std::string& a, const std::string& b) {
  return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
           return std::tolower(static_cast<unsigned char>(x)) == std::tolower(static_cast<unsigned char>(y));
         });
}

}  // namespace

RefPtr<EditBoxDialog> EditBoxDialog::getLayer() {
  return readPopup<EditBoxDialog>(kRegistrationName, EditBoxDialogLoader::loader());
}

void EditBoxDialog::setReplyTimeout(std::chrono::milliseconds timeout) {
  g_replyTimeout = timeout.count() > 0 ? timeout : kDefaultReplyTimeout;
}

bool EditBoxDialog::onAssignMember(Node* target, const std::string& memberName, Node* node) {
  if (target != this) return false;
  POPUP_BIND_MEMBER(memberName, "rootSprite", engine::Layer, rootSprite)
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
      if (code.size() == kCodeLength)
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
  if (sameIgnoringCase(code, store().getStringForKey(kMyCodeKey, ""))) {
    showToast(LocalizedText("code_not_use_self"), kToastSeconds);
    return;
  }
  send(redeemUrl(AppConfig::getInstance().couponBaseUrl(), code, AppConfig::getInstance().applicationId()),
       kRedeemTag);
}

void EditBoxDialog::getCoupon() {
  const std::string myCode = store().getStringForKey(kMyCodeKey, "");
  if (!myCode.empty()) {
    updateLabel(myCode);
    return;
  }
  send(issueUrl(AppConfig::getInstance().couponBaseUrl(), AppConfig::getInstance().applicationId()), kIssueTag);
}

void EditBoxDialog::updateLabel(const std::string& text) {
  if (codeLabel) codeLabel->setString(LocalizedText("code_promote") + text);
}

void EditBoxDialog::showToast(const std::string& text, double seconds) {
  if (Node* parent = getParent()) Toast::show(parent, text, seconds);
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

void EditBoxDialog::send(const std::string& url, const char* tag) {
  if (AppConfig::getInstance().couponBaseUrl().empty())
    LOG_WARN("invite codes: no service address is set (%s)", AppConfig::kCouponBaseUrl);
  engine::HttpRequest request;
  request.url = url;
  request.tag = tag;
  request.target = RefPtr<engine::Ref>(this);  // a redeem reply after closing still credits
  request.connectTimeout = std::min(g_replyTimeout, engine::HttpRequest::kDefaultConnectTimeout);
  request.totalTimeout = g_replyTimeout;
  request.onComplete = [this](const HttpResponse& response) { onServiceReply(response); };
  HttpClient::getInstance().send(std::move(request));
}

void EditBoxDialog::onServiceReply(const HttpResponse& response) {
  if (!response.succeeded) {
    LOG_WARN("invite codes: %s failed: %ld %s", response.tag.c_str(), response.responseCode,
             response.errorText.c_str());
    showToast(LocalizedText("code_network_err"), kToastSeconds);
    return;
  }
  if (response.tag == kRedeemTag)
    onRedeemReply(response.body);
  else if (response.tag == kIssueTag)
    onIssueReply(response.body);
}

void EditBoxDialog::onRedeemReply(const std::string& body) {
  const RedeemAnswer answer = readRedeemReply(body);
  switch (answer.kind) {
    case RedeemAnswer::Kind::Malformed:
      LOG_WARN("invite codes: the redeem reply is not an answer (%zu bytes)", body.size());
      showToast(LocalizedText("code_network_err"), kToastSeconds);
      break;
    case RedeemAnswer::Kind::Rejected:
      showToast(LocalizedText("code_invalid"), kToastSeconds);
      break;
    case RedeemAnswer::Kind::Accepted:
      GameData::getInstance()->addCoinsCount(answer.coins);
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
  if (answer.empty() || !std::isdigit(static_cast<unsigned char>(answer[0]))) return {RedeemAnswer::Kind::Malformed};
  int64_t coins = 0;
  for (size_t i = 0; i < answer.size() && std::isdigit(static_cast<unsigned char>(answer[i])); ++i) {
    coins = coins * 10 + (answer[i] - '0');
    if (coins > std::numeric_limits<int>::max()) return {RedeemAnswer::Kind::Malformed};
  }
  if (coins == 0) return {RedeemAnswer::Kind::Rejected};
  return {RedeemAnswer::Kind::Accepted, static_cast<int>(coins)};
}

std::optional<std::string> EditBoxDialog::readIssuedCode(const std::string& body) {
  std::string code = trimmed(body);
  if (code.size() != kCodeLength) return std::nullopt;
  for (char c : code)
    if (c <= ' ' || c > '~') return std::nullopt;
  return code;
}
