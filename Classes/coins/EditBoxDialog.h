// EditBoxDialog: invite codes — the player types a friend's eight-character code and redeems it
// for coins at the coupon service, and (when the online switch allows) sees their own code,
// fetched once from the same service and kept for ever. Nobody redeems their own code.
//
// A request in flight keeps the dialog alive; a redeem reply after the dialog was closed still
// credits the coins. Every failure ends in a message and leaves the stored state as it was.
#pragma once

#include <chrono>
#include <optional>
#include <string>

#include "engine/HttpClient.h"
#include "engine/Label.h"
#include "engine/TextField.h"
#include "popups/PopupLayer.h"

class EditBoxDialog : public PopupLayer, public engine::TextFieldDelegate {
 public:
  static constexpr const char* kRegistrationName = "EditBoxDialog";
  enum Tag { kClose = 0, kConfirm = 1, kFieldPlace = 2, kCodeLabel = 3 };

  // The player's own code as the service last issued it; "" means none yet.
  static constexpr const char* kMyCodeKey = "mycode";
  // A code credited on this device is kept under this prefix and its upper-case letters, with its coins.
  static constexpr const char* kRedeemedPrefix = "coupon_";
  static constexpr size_t kCodeLength = 8;
  // A redeem reply credits at most this many coins, the bound of the host's own grants.
  static constexpr int kMaxRedeemCoins = 10000;
  static constexpr double kToastSeconds = 1;
  static constexpr const char* kServicePath = "coupon.php";
  static constexpr const char* kIssueTag = "coupon_create";
  static constexpr const char* kRedeemTag = "coupon_use";
  static constexpr std::chrono::milliseconds kDefaultReplyTimeout{15000};

  // Reads "EditBoxDialog.ccbi"; null (logged) when the layout is missing.
  static engine::RefPtr<EditBoxDialog> getLayer();

  bool onAssignMember(engine::Node* target, const std::string& memberName, engine::Node* node) override;
  // Buttons first, then the code field.
  bool onTouchBegan(engine::Touch* touch) override;
  void onTouchMoved(engine::Touch* touch) override;
  void onTouchEnded(engine::Touch* touch) override;
  void onTouchCancelled(engine::Touch* touch) override;

  // Redeems a code, unless it is the player's own or a redeem is already on its way.
  void useCoupon(const std::string& code);
  // Shows the stored own code, or asks the service for one unless it is already asked.
  void getCoupon();
  // Label 3 shows "code_promote" followed by the text.
  void updateLabel(const std::string& text);
  void onToastDismiss(engine::Node* node);

  // Both requests end here; the request's tag tells them apart. `code` is the code a redeem sent.
  void onServiceReply(const engine::HttpResponse& response, const std::string& code = "");
  // The stored key that says a code's coins were credited.
  static std::string redeemedKey(const std::string& code);

  engine::TextField* getTextField() const { return textField.get(); }
  bool isRedeemPending() const { return m_redeemPending; }
  bool isIssuePending() const { return m_issuePending; }
  engine::Label* getCodeLabel() const { return codeLabel.get(); }

  // The service's addresses; every value is percent-encoded.
  static std::string issueUrl(const std::string& base, const std::string& appId);
  static std::string redeemUrl(const std::string& base, const std::string& code, const std::string& appId);

  // A redeem reply read: rejected ("0"), accepted with its coins, or no grant the game pays.
  struct RedeemAnswer {
    enum class Kind { Rejected, Accepted, NotAGrant } kind;
    int coins = 0;
  };
  // Surrounding blanks and line ends are no part of the answer; a grant is a whole number of
  // coins in 1..kMaxRedeemCoins and nothing else, so a broken or hostile service mints nothing.
  static RedeemAnswer readRedeemReply(const std::string& body);
  // A code the service could have issued: eight visible ASCII letters or digits.
  static bool isWellFormedCode(const std::string& code);
  // The issued code without surrounding blanks and line ends; nullopt unless it is a code the
  // field could hold (eight visible ASCII characters), since it is kept for ever.
  static std::optional<std::string> readIssuedCode(const std::string& body);

  // How long requests wait for the service (tests shorten it); zero or less restores the default.
  static void setReplyTimeout(std::chrono::milliseconds timeout);

 protected:
  engine::Node* buttonContainer() const override { return rootSprite.get(); }
  void onLayoutLoaded() override;
  void onButtonTag(int tag, engine::Node* sender) override;

 private:
  friend struct engine::LayoutLoader<EditBoxDialog>;
  EditBoxDialog() = default;

  void createTextField();
  // Sends a request unless the service has no address; false (with the network message) then.
  // `code` is the code a redeem sends, handed to its reply.
  bool send(const std::string& url, const char* tag, const std::string& code = "");
  void showNetworkError();
  void onRedeemReply(const std::string& body, const std::string& code);
  void onIssueReply(const std::string& body);

  engine::RefPtr<engine::Layer> rootSprite;
  engine::RefPtr<engine::TextField> textField;
  engine::RefPtr<engine::Label> codeLabel;
  bool m_fieldTouched = false;
  bool m_redeemPending = false;
  bool m_issuePending = false;
};

