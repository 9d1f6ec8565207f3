// HostBridge: named messages to the host application, and the host's calls into the game.
#pragma once

#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <thread>

class HostTransport;

// String pairs of a message; numbers travel as decimal text.
using HostParams = std::map<std::string, std::string>;

// A message as it travels: a name and, when it has one, a dictionary.
struct HostMessage {
  std::string name;
  std::optional<HostParams> params;
};

// Every function runs on the main thread unless its comment says otherwise.
class HostBridge {
 public:
  // Keys of the envelope.
  static constexpr const char* kNameKey = "calling_method_name";
  static constexpr const char* kParamsKey = "calling_method_params";
  // The share answer that means the share went out.
  static constexpr int kShareSucceeded = 200;
  // Host coin grants outside 1..kMaxHostCoinGrant are refused.
  static constexpr int kMaxHostCoinGrant = 10000;
  // A recommended-app key is 1..kMaxApkKeyLength letters, digits, '.', '_' or '-'.
  static constexpr size_t kMaxApkKeyLength = 128;
  // Recommended-app flags live under this prefix, apart from the game's own keys.
  static constexpr const char* kApkFlagPrefix = "apk:";

  // --- outgoing ---

  // Sends a message without a dictionary. False (logged) when the name is empty.
  static bool sendMessage(const std::string& name);
  // Sends a message with a dictionary (empty or not). False (logged) when the name is empty or a text is
  // not valid UTF-8; nothing is sent then.
  static bool sendMessage(const std::string& name, const HostParams& params);
  static bool sendMessage(const HostMessage& message);

  // The envelope of a message: compact JSON, keys in order, every non-ASCII character as \u escapes.
  // False with the reason in error when the name is empty or a text is not valid UTF-8.
  static bool encodeEnvelope(const HostMessage& message, std::string& out, std::string& error);
  // Reads an envelope. False with the reason when it is not a JSON object, the name is missing, empty or
  // not a string, or the dictionary is not an object of strings.
  static bool decodeEnvelope(const std::string& json, HostMessage& out, std::string& error);

  // Puts a transport in place and returns the one it replaces (null clears it). Without a transport,
  // messages are logged and dropped.
  static std::unique_ptr<HostTransport> setTransport(std::unique_ptr<HostTransport> transport);
  static HostTransport* getTransport();

  // --- incoming envelopes ---

  using Handler = std::function<void(const HostParams&)>;
  // Registers the answer handler for a name (an empty handler removes it). The game registers none.
  static void registerHandler(const std::string& name, Handler handler);
  // Dispatches an envelope from the host to its handler. False (logged) when it is malformed; true
  // when it was well formed, whether or not a handler took it.
  static bool receiveFromHost(const std::string& json);

  // --- the host's calls (native entry points); safe from any thread ---

  enum class CallResult {
    Done,         // applied now
    Posted,       // queued for the main thread
    Refused,      // bad input; logged, nothing changed
    AlreadyPaid,  // the recommended-app reward was paid before
  };

  // Pays a recommended app's reward once per key.
  static CallResult awardApkCoins(const std::string& apkKey, int coins);
  // Pays an offer-wall grant.
  static CallResult addCoins(int coins);
  // Logged only.
  static CallResult shareStarted();
  // Tells every live share listener, in order.
  static CallResult shareCompleted(int platform, int err, const std::string& des);
  // Logged only.
  static CallResult activityCreated();
  // The highest open level. Off the main thread it waits briefly for the main thread to read it and falls
  // back to the last value read there.
  static int maxLevel();

  // Whether a recommended app's reward has been paid (under the prefix, or under the raw key by an older
  // install). Keys that are not plain read as not paid.
  static bool isApkRewardPaid(const std::string& apkKey);
  // Whether a host key is plain: bounded length, letters, digits, '.', '_' and '-' only.
  static bool isPlainApkKey(const std::string& apkKey);

  // --- threads ---

  // The thread that runs the game (the drawing thread); host calls from any other thread are posted.
  static void setMainThread(std::thread::id id);
  static void markMainThread() { setMainThread(std::this_thread::get_id()); }
  // Forgets the main thread; until one is set again every host call is posted (tests, shutdown).
  static void clearMainThread();
  static bool isMainThread();
  // Runs work now on the main thread, or posts it to the main-thread queue from any other thread.
  // Returns whether it ran now.
  static bool runOnMainThread(std::function<void()> work);
};
