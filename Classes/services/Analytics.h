// Analytics: every report the game makes to its two analytics services, through one backend.
//
// The analytics plug-in takes sessions, page views and events; the game analytics service takes the
// account, level missions, coin income and items. Each call below is one report with the arguments
// given, handed to the backend in use (by default JsonLinesAnalytics; none when the setting
// "analyticsLog" is off, and then every report is skipped). No game behaviour depends on a report.
// Main thread only.
#pragma once

#include <memory>
#include <string>

#include "services/AnalyticsBackend.h"

class Analytics {
 public:
  // The channel the game reports under, and the plug-in's session continuation.
  static constexpr const char* kChannel = "App Store";
  static constexpr int64_t kSessionContinueMillis = 10000;
  // The account type of a player without a community account.
  static constexpr int kAnonymousAccount = 0;
  // Stored-settings key of this install's analytics device id.
  static constexpr const char* kDeviceIdKey = "analytics_device_id";

  // Puts a backend in place (null: reports are skipped) and returns the one it replaces.
  static std::unique_ptr<AnalyticsBackend> setBackend(std::unique_ptr<AnalyticsBackend> backend);
  // The backend in use; on first use the default one for the settings. Null when reports are skipped.
  static AnalyticsBackend* getBackend();
  // Replaces the backend with the default one for the settings as they are now (a JSON-lines file in
  // the writable path, or none when "analyticsLog" is off); returns the backend in use.
  static AnalyticsBackend* useDefaultBackend();

  // The start-up reports: the plug-in's session (debug off, session with the plug-in key, uncaught
  // exceptions on, continuation 10000 ms, version logged, online configuration refreshed, location
  // on, a page view), then the game service's start with its key and "App Store" and the account
  // (device id, anonymous type, highest open level, device language).
  static void startUp(int maxLevel, const std::string& languageCode);
  // Going to the background stops the plug-in's session; coming back starts it with the same key.
  static void enterBackground();
  static void enterForeground();

  // The analytics plug-in.
  struct Plugin {
    static void setDebugMode(bool on);
    static void startSession(const std::string& appKey);
    static void stopSession();
    static void setCaptureUncaughtException(bool on);
    static void setSessionContinueMillis(int64_t millis);
    static std::string getSDKVersion();
    // Reported, and the online parameters are refreshed (OnlineParams).
    static void updateOnlineConfig();
    static void setReportLocation(bool on);
    static void logPageView();
    // An event with its parameters ("__ct__" carries the counted value).
    static void logEvent(const std::string& name, const AnalyticsParams& params = {});
  };

  // The game analytics service.
  struct GameAnalytics {
    static void onStart(const std::string& appKey, const std::string& channel);
    // This install's device id: 32 hexadecimal characters made once and kept in the stored settings.
    static std::string getDeviceId();
  };

  struct Account {
    static void setAccount(const std::string& accountId);
    static void setAccountType(int type);
    static void setLevel(int level);
    static void setGameServer(const std::string& server);
    static void setAccountName(const std::string& name);
    static void setGender(int gender);
  };

  // Level attempts, reported under "level%d" and "mission%d" with the level number.
  struct Mission {
    static std::string levelName(int level);
    static std::string missionName(int level);
    static void onBegin(const std::string& mission);
    static void onCompleted(const std::string& mission);
    static void onFailed(const std::string& mission, const std::string& cause);
  };

  // Coin income with its reason.
  struct VirtualCurrency {
    static void onReward(int64_t amount, const std::string& reason);
  };

  // Boosters, moves and lives bought and used (count 1, price in coins).
  struct Item {
    static void onPurchase(const std::string& item, int count, int64_t price);
    static void onUse(const std::string& item, int count);
  };
};
