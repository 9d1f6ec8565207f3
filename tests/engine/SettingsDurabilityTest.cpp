// Settings durability: a writer process is killed at random moments; every key keeps a committed value,
// and a reward's coins and its once-only flag are both old or both new.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <poll.h>
#include <signal.h>
#include <sqlite3.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <random>
#include <string>
#include <vector>

#include "engine/FileUtils.h"
#include "engine/SettingsStore.h"
#include "progress/GameData.h"
#include "services/Analytics.h"
#include "services/HostBridge.h"
#include "services/RecordingAnalytics.h"
#include "support/FilesTestSupport.h"

extern char** environ;

namespace {

using engine::SettingsStore;
using Clock = std::chrono::steady_clock;

constexpr int kKeys = 20;
constexpr int kRounds = 30;
constexpr int kSequencePerRound = 100000;
constexpr const char* kWriterDbEnv = "LUMORA_SETTINGS_WRITER_DB";
constexpr const char* kWriterFdEnv = "LUMORA_SETTINGS_WRITER_FD";
constexpr const char* kWriterStartEnv = "LUMORA_SETTINGS_WRITER_START";
constexpr const char* kWriterModeEnv = "LUMORA_SETTINGS_WRITER_MODE";
constexpr const char* kRewardMode = "rewards";
constexpr int kStartCoins = 50;
constexpr int kRewardCoins = 25;

std::string keyFor(int64_t sequence) { return "k" + std::to_string(sequence % kKeys); }

// Streams writes: number n goes to key k(n mod 20), and n is reported on the pipe once committed.
[[noreturn]] void runWriter(const char* db, int reportFd, int64_t start) {
  SettingsStore store;
  if (!store.open(db)) std::_Exit(2);
  for (int64_t n = start;; ++n) {
    if (!store.setIntegerForKey(keyFor(n), static_cast<int>(n))) std::_Exit(3);
    if (::write(reportFd, &n, sizeof n) != static_cast<ssize_t>(sizeof n)) std::_Exit(4);
  }
}

std::string rewardedApp(int64_t sequence) { return "com.example.app" + std::to_string(sequence); }

// Pays recommended-app rewards through the game's own path: reward n is app n's 25 coins and its
// "paid" flag, and n is reported on the pipe once paid. The store is the game's, in the folder of `db`.
[[noreturn]] void runRewardWriter(const char* db, int reportFd, int64_t start) {
  engine::FileUtils::getInstance().setWritablePath(std::filesystem::path(db).parent_path().string() + "/");
  Analytics::setBackend(std::make_unique<RecordingAnalytics>());
  HostBridge::markMainThread();
  for (int64_t n = start;; ++n) {
    if (HostBridge::awardApkCoins(rewardedApp(n), kRewardCoins) != HostBridge::CallResult::Done) std::_Exit(3);
    if (auto* recorded = dynamic_cast<RecordingAnalytics*>(Analytics::getBackend())) recorded->calls.clear();
    if (::write(reportFd, &n, sizeof n) != static_cast<ssize_t>(sizeof n)) std::_Exit(4);
  }
}

// The test binary started with the writer's environment becomes the writer before any test runs.
[[maybe_unused]] const bool g_startedAsWriter = [] {
  const char* db = std::getenv(kWriterDbEnv);
  const char* fd = std::getenv(kWriterFdEnv);
  const char* start = std::getenv(kWriterStartEnv);
  const char* mode = std::getenv(kWriterModeEnv);
  if (!db || !fd || !start) return false;
  if (mode && std::string(mode) == kRewardMode) runRewardWriter(db, std::atoi(fd), std::atoll(start));
  runWriter(db, std::atoi(fd), std::atoll(start));
}();

struct Writer {
  pid_t pid = -1;
  int reports = -1;
};

// fork + exec of this very binary, so the writer starts as a clean single-threaded process.
Writer spawnWriter(const std::string& db, int64_t start, const char* mode = "keys") {
  int fds[2];
  if (::pipe2(fds, O_CLOEXEC) != 0) return {};
  const std::string exe = std::filesystem::read_symlink("/proc/self/exe").string();
  std::vector<std::string> env;
  for (char** entry = environ; *entry; ++entry) env.emplace_back(*entry);
  env.push_back(std::string(kWriterDbEnv) + "=" + db);
  env.push_back(std::string(kWriterFdEnv) + "=" + std::to_string(fds[1]));
  env.push_back(std::string(kWriterStartEnv) + "=" + std::to_string(start));
  env.push_back(std::string(kWriterModeEnv) + "=" + mode);
  std::vector<char*> envp;
  for (std::string& entry : env) envp.push_back(entry.data());
  envp.push_back(nullptr);
  std::string filter = "--gtest_filter=-*";
  char* argv[] = {const_cast<char*>(exe.c_str()), filter.data(), nullptr};

  const pid_t pid = ::fork();
  if (pid == 0) {
    ::fcntl(fds[1], F_SETFD, 0);
    ::execve(exe.c_str(), argv, envp.data());
    std::_Exit(127);
  }
  ::close(fds[1]);
  return {pid, fds[0]};
}

// Reads whole reports until the deadline (or end of pipe); false once the pipe has ended.
bool readReports(int fd, Clock::time_point deadline, std::vector<int64_t>& reports, bool untilFirst) {
  while (true) {
    const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now()).count();
    if (left < 0 || (untilFirst && !reports.empty())) return true;
    pollfd waiting{fd, POLLIN, 0};
    if (::poll(&waiting, 1, static_cast<int>(left)) <= 0) continue;
    int64_t number = 0;
    const ssize_t got = ::read(fd, &number, sizeof number);
    if (got <= 0) return false;
    // Reports are 8 bytes written at once, which a pipe never splits.
    if (got != static_cast<ssize_t>(sizeof number)) return false;
    reports.push_back(number);
  }
}

void drainReports(int fd, std::vector<int64_t>& reports) {
  int64_t number = 0;
  while (::read(fd, &number, sizeof number) == static_cast<ssize_t>(sizeof number)) reports.push_back(number);
}

std::string integrityCheck(const std::string& path) {
  sqlite3* db = nullptr;
  std::string result = "cannot open";
  if (sqlite3_open_v2(path.c_str(), &db, SQLITE_OPEN_READWRITE, nullptr) == SQLITE_OK) {
    sqlite3_stmt* statement = nullptr;
    if (sqlite3_prepare_v2(db, "PRAGMA integrity_check", -1, &statement, nullptr) == SQLITE_OK &&
        sqlite3_step(statement) == SQLITE_ROW) {
      result = reinterpret_cast<const char*>(sqlite3_column_text(statement, 0));
    }
    sqlite3_finalize(statement);
  }
  sqlite3_close(db);
  return result;
}

// Starts a writer, lets it commit for a random while (every fifth round only while it starts and opens
// the file) and kills it. Gives the reports it made, in order; false when it did not go as planned.
bool runWriterUntilKilled(const std::string& db, int64_t start, const char* mode, int round, std::mt19937& random,
                          std::vector<int64_t>& reports) {
  std::uniform_int_distribution<int> afterFirstCommitUs(0, 15000);
  std::uniform_int_distribution<int> duringStartUs(0, 8000);
  const Writer writer = spawnWriter(db, start, mode);
  if (writer.pid <= 0) {
    ADD_FAILURE() << "the writer did not start";
    return false;
  }
  if (round % 5 == 4) {
    readReports(writer.reports, Clock::now() + std::chrono::microseconds(duringStartUs(random)), reports, false);
  } else {
    readReports(writer.reports, Clock::now() + std::chrono::seconds(30), reports, true);
    if (!reports.empty()) {
      readReports(writer.reports, Clock::now() + std::chrono::microseconds(afterFirstCommitUs(random)), reports,
                  false);
    }
  }
  ::kill(writer.pid, SIGKILL);
  drainReports(writer.reports, reports);
  ::close(writer.reports);
  int status = 0;
  if (::waitpid(writer.pid, &status, 0) != writer.pid || !WIFSIGNALED(status) || WTERMSIG(status) != SIGKILL) {
    ADD_FAILURE() << "writer ended by itself, status " << status;
    return false;
  }
  if (round % 5 != 4 && reports.empty()) {
    ADD_FAILURE() << "the writer never committed";
    return false;
  }
  for (size_t i = 0; i < reports.size(); ++i) {
    if (reports[i] != start + static_cast<int64_t>(i)) {
      ADD_FAILURE() << "report " << i << " is " << reports[i];
      return false;
    }
  }
  return true;
}

TEST(FilesSettingsDurability, KilledWriterLeavesEveryKeyAtACommittedValue) {
  const files_test::TempDir dir;
  const std::string db = dir / "settings.sqlite";
  const unsigned seed = std::random_device{}();
  SCOPED_TRACE("seed " + std::to_string(seed));
  std::mt19937 random(seed);

  std::vector<int64_t> expected(kKeys, -1);
  int64_t totalCommits = 0;
  for (int round = 0; round < kRounds; ++round) {
    SCOPED_TRACE("round " + std::to_string(round));
    const int64_t start = static_cast<int64_t>(round + 1) * kSequencePerRound;
    std::vector<int64_t> reports;
    ASSERT_TRUE(runWriterUntilKilled(db, start, "keys", round, random, reports));
    for (const int64_t n : reports) expected[n % kKeys] = n;
    totalCommits += static_cast<int64_t>(reports.size());
    // The write after the last report may have committed before the kill landed.
    const int64_t next = start + static_cast<int64_t>(reports.size());

    ASSERT_EQ(integrityCheck(db), "ok");
    SettingsStore store;
    ASSERT_TRUE(store.open(db));
    for (int key = 0; key < kKeys; ++key) {
      const int actual = store.getIntegerForKey(keyFor(key), -1);
      const bool committed = actual == expected[key];
      const bool nextCommitted = key == next % kKeys && actual == next;
      ASSERT_TRUE(committed || nextCommitted)
          << keyFor(key) << " holds " << actual << ", expected " << expected[key] << " (or " << next << ")";
      expected[key] = actual;
    }
    store.close();
    ASSERT_FALSE(std::filesystem::exists(db + ".corrupt"));
  }
  EXPECT_GT(totalCommits, kRounds) << "too few writes landed before the kills to test anything";
  RecordProperty("commits", std::to_string(totalCommits));
}

// A reward is two keys, the coins and the flag that says they were paid: a kill between two commits would
// keep the coins and lose the flag, and the reward would pay again. Every kill leaves both or neither.
TEST(FilesSettingsDurability, KilledRewardLeavesCoinsAndItsFlagBothOldOrBothNew) {
  const files_test::TempDir dir;
  const std::string db = dir / SettingsStore::kFileName;
  const unsigned seed = std::random_device{}();
  SCOPED_TRACE("seed " + std::to_string(seed));
  std::mt19937 random(seed);

  int64_t paid = 0;
  for (int round = 0; round < kRounds; ++round) {
    SCOPED_TRACE("round " + std::to_string(round));
    const int64_t start = static_cast<int64_t>(round + 1) * kSequencePerRound;
    std::vector<int64_t> reports;
    ASSERT_TRUE(runWriterUntilKilled(db, start, kRewardMode, round, random, reports));

    ASSERT_EQ(integrityCheck(db), "ok");
    SettingsStore store;
    ASSERT_TRUE(store.open(db));
    // Every reported reward is paid; the one after may have landed before the kill, none later.
    const int64_t next = start + static_cast<int64_t>(reports.size());
    for (const int64_t n : reports) ASSERT_TRUE(store.getBoolForKey(HostBridge::kApkFlagPrefix + rewardedApp(n)));
    const bool nextPaid = store.getBoolForKey(HostBridge::kApkFlagPrefix + rewardedApp(next));
    ASSERT_FALSE(store.getBoolForKey(HostBridge::kApkFlagPrefix + rewardedApp(next + 1)));
    paid += static_cast<int64_t>(reports.size()) + (nextPaid ? 1 : 0);
    ASSERT_EQ(store.getIntegerForKey("coins", kStartCoins), kStartCoins + kRewardCoins * paid)
        << paid << " flags are stored";
    store.close();
  }
  EXPECT_GT(paid, kRounds) << "too few rewards landed before the kills to test anything";
  RecordProperty("rewards", std::to_string(paid));
}

}  // namespace
