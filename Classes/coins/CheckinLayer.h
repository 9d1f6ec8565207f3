// CheckinLayer: the daily tasks, where coins are free — a check-in once per day of the online
// time service, and a one-time reward each for sharing and for rating the game.
//
// The day of a check-in is the local calendar day of the time the service returns, never of the
// device clock, so turning the phone's clock does not pay twice. A request in flight keeps the
// popup alive; a reply that comes after the popup was closed still pays, silently.
#pragma once

#include <chrono>
#include <cstdint>
#include <optional>
#include <string>

#include "engine/HttpClient.h"
#include "engine/Label.h"
#include "popups/PopupLayer.h"

class CheckinLayer : public PopupLayer {
 public:
  static constexpr const char* kRegistrationName = "CheckinLayer";
  enum Tag { kClose = 0, kCheckin = 1, kShare = 2, kRate = 3, kInvite = 4, kMore = 5 };

  // Stored settings kept here rather than in GameData.
  static constexpr const char* kCheckinKey = "checkin";  // day stamp of the last paid check-in
  static constexpr const char* kSharedKey = "shared";    // the share reward has been paid
  static constexpr const char* kRatedKey = "rated";      // the rate reward has been paid

  static constexpr int kReward = 25;
  // Sharing and rating show from this highest open level on.
  static constexpr int kTasksFromLevel = 7;
  static constexpr double kToastSeconds = 1;
  // The card's rows: the first row's centre below the card's top, the pitch between rows, and the
  // last row's centre above the bottom (higher when the reward line shows below the rows).
  static constexpr float kFirstRowFromTop = 118;
  static constexpr float kRowPitch = 54;
  static constexpr float kLastRowAboveBottom = 60;
  static constexpr float kLastRowAboveBottomWithInfo = 100;
  static constexpr const char* kServicePath = "checkin.php";
  static constexpr const char* kRequestTag = "checkin";
  // A service time before 2020-01-01 00:00 UTC is no real answer (a broken clock, "0", "1").
  static constexpr int64_t kEarliestServiceTime = 1577836800;
  // How long a check-in may wait for the service before it counts as a network failure.
  static constexpr std::chrono::milliseconds kDefaultReplyTimeout{15000};

  // Reads "CheckinLayer.ccbi"; null (logged) when the layout is missing.
  static engine::RefPtr<CheckinLayer> getLayer();

  bool onAssignMember(engine::Node* target, const std::string& memberName, engine::Node* node) override;

  // Asks the time service for the day; the check-in button stays disabled until the reply is
  // handled. Without a service address nothing is sent and the network message shows at once.
  void checkin();
  // Sends "startShare" with the share text.
  void startShare();
  void setButtonEnable(bool enabled);
  void onToastDismiss(engine::Node* node);

  // Handles the time service's answer (the HTTP completion calls it on the main thread).
  void onCheckinReply(const engine::HttpResponse& response);

  // Whether sharing and rating pay (set when the layout loads).
  bool isRewardOn() const { return m_rewardOn; }
  bool isCheckinPending() const { return m_checkinPending; }

  // year x 10000 + month x 100 + day of the time in the device's time zone, the year counted from
  // 1900 and the month from 0 (5 March 2014 gives 1140205); nullopt when the time has no calendar day.
  static std::optional<int> dayStamp(int64_t secondsSinceEpoch);
  // The service's time: the reply's leading decimal digits (after any leading blank lines or
  // spaces, which some servers put first). nullopt when the reply starts with no digit or the
  // number does not fit in seconds since the epoch.
  static std::optional<int64_t> parseServiceTime(const std::string& body);
  // The text a share carries in the current device language.
  static std::string shareText();

  // How long check-ins wait for the service (tests shorten it); zero or less restores the default.
  static void setReplyTimeout(std::chrono::milliseconds timeout);

 protected:
  engine::Node* buttonContainer() const override { return nodes.get(); }
  void onLayoutLoaded() override;
  void onButtonTag(int tag, engine::Node* sender) override;

 private:
  friend struct engine::LayoutLoader<CheckinLayer>;
  CheckinLayer() = default;

  void setTaskVisible(int tag, bool visible);
  void setTaskTitle(int tag, const char* key);
  // Shrinks the card to the task rows shown.
  void fitCardToTasks();
  // Pays a one-time task reward the first time, when rewards are on.
  void payOnce(const char* key, const char* reason);
  void refreshOpenerCoins();

  engine::RefPtr<engine::Node> nodes;
  engine::RefPtr<engine::Label> lbInfo;
  bool m_rewardOn = false;
  bool m_checkinPending = false;
};

