// DesktopHostTransport: the desktop's answers to the game's host messages.
//
// A share saves its text (and its image, when it names one) under the data dir and reports a finished
// share; a reminder is recorded with the second it falls due; rating, feedback and the app exchange are
// logged; ads show nothing.
#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "services/HostBridge.h"
#include "services/HostTransport.h"

namespace host {

class DesktopHostTransport : public HostTransport {
 public:
  // The share platform reported for a desktop share.
  static constexpr int kDesktopPlatform = 0;
  // The share answer when the share could not be saved.
  static constexpr int kShareFailed = 500;

  // Files go under dataDir (FileUtils' writable path when empty).
  explicit DesktopHostTransport(const std::string& dataDir = "");

  void deliver(const std::string& envelope) override;

  // Where shares are saved: "<data dir>/shares/share-N.txt", and the image beside it as "share-N.<ext>".
  std::string sharesDir() const { return m_dataDir + "shares/"; }
  // The recorded reminder: a JSON object with "delaySeconds", "setAt" and "dueAt" (seconds since the epoch).
  std::string alarmFile() const { return m_dataDir + "alarm.json"; }
  // The second the recorded reminder falls due, if one is recorded.
  std::optional<int64_t> alarmDueAt() const;

 private:
  void share(const HostParams& params);
  void recordAlarm(const HostParams& params);

  std::string m_dataDir;
};

// Makes the desktop transport the game's host; call once on the main thread before the game starts.
// Marks the calling thread as the game's main thread.
void installDesktopHostTransport(const std::string& dataDir);

}  // namespace host
