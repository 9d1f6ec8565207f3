// DesktopHostTransport: shares as files, reminders as a record, everything else logged.
#include "DesktopHostTransport.h"

#include <jansson.h>

#include <filesystem>
#include <fstream>
#include <system_error>

#include "engine/FileUtils.h"
#include "engine/Log.h"
#include "engine/MainThreadQueue.h"
#include "engine/StorageSync.h"
#include "progress/WallClock.h"

namespace host {
namespace {

namespace fs = std::filesystem;

// A delay of up to nine decimal digits; anything else is not a delay.
std::optional<int64_t> parseDelay(const std::string& text) {
  // At most nine digits keeps the result at or below 999999999, so the sum below cannot overflow.
  // An empty text is refused here, since the loop would otherwise turn it into 0.
  if (text.empty() || text.size() > 9) return std::nullopt;
  int64_t value = 0;
  for (char c : text) {
    // Signs, spaces and decimal points are refused too: "3600" passes, "-5" and "1.5" do not.
    if (c < '0' || c > '9') return std::nullopt;
    value = value * 10 + (c - '0');
  }
  return value;
}

// Lets callers append a file name directly: "/data" becomes "/data/". An empty path stays empty,
// because adding a slash would turn it into the root folder.
std::string withSlash(std::string dir) {
  if (!dir.empty() && dir.back() != '/') dir += '/';
  return dir;
}

// The first "share-N" not yet taken, so earlier shares are never overwritten.
std::string nextShareStem(const std::string& dir) {
  // Counts up from 1 and takes the first gap: with share-1.txt and share-3.txt present it returns
  // the stem of share-2. Only the .txt marks a number as taken, so an image left without its text
  // does not hold one.
  for (int n = 1;; ++n) {
    const std::string stem = dir + "share-" + std::to_string(n);
    std::error_code ec;
    if (!fs::exists(stem + ".txt", ec)) return stem;
  }
}

// Queues the answer to the share request. The lambda captures des by value because it runs after
// the caller's string is gone.
void reportShare(int err, const std::string& des) {
  // A real host answers later, never inside the call that asked; the next frame does the same here.
  engine::MainThreadQueue::getInstance().post(
      [err, des] { HostBridge::shareCompleted(DesktopHostTransport::kDesktopPlatform, err, des); });
}

}  // namespace

// The folder is settled once, here; sharesDir() and alarmFile() append to it and rely on the
// closing slash.
DesktopHostTransport::DesktopHostTransport(const std::string& dataDir)
    : m_dataDir(withSlash(dataDir.empty() ? engine::FileUtils::getInstance().getWritablePath() : dataDir)) {}

void DesktopHostTransport::deliver(const std::string& envelope) {
  HostMessage message;
  std::string error;
  if (!HostBridge::decodeEnvelope(envelope, message, error)) {
    LOG_ERROR("desktop host: unreadable message (%s)", error.c_str());
    return;
  }
  // An envelope without params is handled as one with an empty map, so the handlers only have to
  // cope with missing keys.
  const HostParams params = message.params.value_or(HostParams{});
  const std::string& name = message.name;
  if (name == "startShare") {
    share(params);
  } else if (name == "startAlarm") {
    recordAlarm(params);
  } else if (name == "startRate" || name == "startFeedback" || name == "startExchangeAd") {
    LOG_INFO("desktop host: %s (nothing to open on a desktop)", name.c_str());
  } else if (name == "startAd" || name == "showScreenAd") {
    LOG_DEBUG("desktop host: %s (no ads on a desktop)", name.c_str());
  } else {
    LOG_WARN("desktop host: unknown message %s", name.c_str());
  }
}

// Saves the image first and the text last, since the .txt is what claims the number. Each way out
// posts exactly one answer through reportShare.
void DesktopHostTransport::share(const HostParams& params) {
  auto content = params.find("content");
  auto image = params.find("imagePath");
  const std::string text = content != params.end() ? content->second : "";
  const std::string imagePath = image != params.end() ? image->second : "";

  std::error_code ec;
  // The error is not checked here; if the folder cannot be made, the copy or the write below fails
  // and reports it.
  fs::create_directories(sharesDir(), ec);
  const std::string stem = nextShareStem(sharesDir());
  if (!imagePath.empty()) {
    if (!fs::is_regular_file(imagePath, ec)) {
      LOG_ERROR("desktop host: share image %s not found; nothing shared", imagePath.c_str());
      reportShare(kShareFailed, "image not found");
      return;
    }
    // The copy keeps the source's extension: "pic.png" is saved as share-1.png beside share-1.txt.
    const std::string imageCopy = stem + fs::path(imagePath).extension().string();
    if (!fs::copy_file(imagePath, imageCopy, fs::copy_options::overwrite_existing, ec)) {
      LOG_ERROR("desktop host: cannot save the share image to %s (%s)", imageCopy.c_str(), ec.message().c_str());
      reportShare(kShareFailed, "image not saved");
      return;
    }
    engine::syncWritableFolderSoon();
  }
  const std::string textFile = stem + ".txt";
  if (!engine::FileUtils::getInstance().writeStringToFile(text, textFile)) {
    // Takes back the image copied above, so a failed share leaves no picture without its text.
    if (!imagePath.empty()) fs::remove(stem + fs::path(imagePath).extension().string(), ec);
    reportShare(kShareFailed, "text not saved");
    return;
  }
  LOG_INFO("desktop host: shared to %s", textFile.c_str());
  reportShare(HostBridge::kShareSucceeded, textFile);
}

void DesktopHostTransport::recordAlarm(const HostParams& params) {
  auto delayText = params.find("delaySeconds");
  // A missing key and a malformed number both end as nullopt and are refused together below.
  const std::optional<int64_t> delay = delayText != params.end() ? parseDelay(delayText->second) : std::nullopt;
  if (!delay) {
    LOG_ERROR("desktop host: startAlarm without a usable \"delaySeconds\"; no reminder recorded");
    return;
  }
  const int64_t now = WallClock::now();
  // The "I" format reads a json_int_t from the variable arguments, hence the casts. Set at second
  // 1000 with a delay of 60, the record holds dueAt 1060.
  json_t* record = json_pack("{sIsIsI}", "delaySeconds", static_cast<json_int_t>(*delay), "setAt",
                             static_cast<json_int_t>(now), "dueAt", static_cast<json_int_t>(now + *delay));
  char* text = record ? json_dumps(record, JSON_COMPACT) : nullptr;
  // json_decref accepts null, so a failed pack needs no branch; the dumped text is a separate
  // allocation, freed at the end.
  json_decref(record);
  std::error_code ec;
  fs::create_directories(m_dataDir, ec);
  if (!text || !engine::FileUtils::getInstance().writeStringToFile(text, alarmFile())) {
    LOG_ERROR("desktop host: cannot record the reminder in %s", alarmFile().c_str());
  } else {
    LOG_INFO("desktop host: reminder due in %lld s", static_cast<long long>(*delay));
  }
  free(text);
}

std::optional<int64_t> DesktopHostTransport::alarmDueAt() const {
  json_error_t error;
  json_t* record = json_load_file(alarmFile().c_str(), 0, &error);
  std::optional<int64_t> due;
  json_t* value = record ? json_object_get(record, "dueAt") : nullptr;
  // json_is_integer is false for null, which covers a missing file, broken JSON and an absent key
  // alike. The value is borrowed from the record, so it is read before the record is released.
  if (json_is_integer(value)) due = json_integer_value(value);
  json_decref(record);
  return due;
}

void installDesktopHostTransport(const std::string& dataDir) {
  HostBridge::markMainThread();
  HostBridge::setTransport(std::make_unique<DesktopHostTransport>(dataDir));
}

}  // namespace host
