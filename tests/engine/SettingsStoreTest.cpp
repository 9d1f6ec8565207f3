// SettingsStore tests: defaults, types, persistence, the process-wide store, damaged files, failing disks.
#include "engine/SettingsStore.h"

#include <gtest/gtest.h>
#include <sqlite3.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <climits>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <functional>
#include <sstream>
#include <string>

#include "engine/FileUtils.h"
#include "support/FilesTestSupport.h"

namespace {

using engine::SettingsStore;
using files_test::ErrorLog;
using files_test::TempDir;
namespace fs = std::filesystem;

class FilesSettings : public ::testing::Test {
 protected:
  std::string storePath() const { return m_dir / "settings.sqlite"; }
  TempDir m_dir;
};

std::string readBytes(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream text;
  text << in.rdbuf();
  return text.str();
}

// A check inside a child process: failures are printed and end the child with a non-zero status.
#define CHILD_CHECK(cond)                                                 \
  do {                                                                    \
    if (!(cond)) {                                                        \
      std::fprintf(stderr, "child check failed: %s (line %d)\n", #cond, __LINE__); \
      std::_Exit(1);                                                      \
    }                                                                     \
  } while (0)

TEST_F(FilesSettings, FreshStoreAnswersEveryDefault) {
  SettingsStore store;
  ASSERT_TRUE(store.open(storePath()));
  EXPECT_EQ(store.getIntegerForKey("life", 5), 5);
  EXPECT_EQ(store.getIntegerForKey("utl", -1), -1);
  EXPECT_EQ(store.getIntegerForKey("popfruit"), 0);
  EXPECT_TRUE(store.getBoolForKey("music", true));
  EXPECT_FALSE(store.getBoolForKey("lvs_3"));
  EXPECT_EQ(store.getStringForKey("mycode", "none"), "none");
  EXPECT_EQ(store.getStringForKey("mycode"), "");
  EXPECT_FALSE(store.hasKey("life"));
}

// A new file's set-up and first value are written unsynced and made durable by one checkpoint: once
// the value is reported stored it is in the database file itself, which a log needs beside it (a log
// next to a database file with no page is thrown away when the file is next opened).
TEST_F(FilesSettings, ANewFilesFirstValueIsInTheDatabaseFileOnceStored) {
  {
    SettingsStore store;
    ASSERT_TRUE(store.open(storePath()));
    ASSERT_TRUE(store.setIntegerForKey("coins", 25));
    std::error_code ec;
    EXPECT_EQ(fs::file_size(storePath() + "-wal", ec), 0u) << "the log was copied into the file and emptied";
    // Read past the log: only what the database file holds.
    sqlite3* alone = nullptr;
    ASSERT_EQ(sqlite3_open_v2(("file:" + storePath() + "?immutable=1").c_str(), &alone,
                              SQLITE_OPEN_READONLY | SQLITE_OPEN_URI, nullptr),
              SQLITE_OK);
    sqlite3_stmt* read = nullptr;
    ASSERT_EQ(sqlite3_prepare_v2(alone, "SELECT value FROM settings WHERE key='coins'", -1, &read, nullptr), SQLITE_OK);
    ASSERT_EQ(sqlite3_step(read), SQLITE_ROW);
    EXPECT_EQ(sqlite3_column_int(read, 0), 25);
    sqlite3_finalize(read);
    sqlite3_close(alone);
    ASSERT_TRUE(store.setIntegerForKey("coins", 30)) << "later values go through the log as before";
  }
  SettingsStore reopened;
  ASSERT_TRUE(reopened.open(storePath()));
  EXPECT_EQ(reopened.getIntegerForKey("coins"), 30);
}

TEST_F(FilesSettings, EachTypeReadsBackAsWrittenAndSurvivesReopening) {
  struct IntCase {
    std::string key;
    int value;
  };
  const IntCase ints[] = {{"coins", 50}, {"lst", INT_MAX}, {"min", INT_MIN}, {"utl", -1}, {"zero", 0}};
  struct TextCase {
    std::string key;
    std::string value;
  };
  const TextCase texts[] = {
      {"mycode", "A7K2"},
      {"empty", ""},
      {"greeting", "\xe4\xbd\xa0\xe5\xa5\xbd, player"},
      {"with-nul", std::string("a\0b", 3)},
      {"it's; DROP TABLE settings; --", "quote ' and \"double\""},
  };
  {
    SettingsStore store;
    ASSERT_TRUE(store.open(storePath()));
    for (const IntCase& c : ints) ASSERT_TRUE(store.setIntegerForKey(c.key, c.value));
    for (const TextCase& c : texts) ASSERT_TRUE(store.setStringForKey(c.key, c.value));
    ASSERT_TRUE(store.setBoolForKey("sound", false));
    ASSERT_TRUE(store.setBoolForKey("lvs_7", true));
  }
  SettingsStore reopened;
  ASSERT_TRUE(reopened.open(storePath()));
  for (const IntCase& c : ints) {
    SCOPED_TRACE(c.key);
    EXPECT_EQ(reopened.getIntegerForKey(c.key, 12345), c.value);
    EXPECT_TRUE(reopened.hasKey(c.key));
  }
  for (const TextCase& c : texts) {
    SCOPED_TRACE(c.key);
    EXPECT_EQ(reopened.getStringForKey(c.key, "default"), c.value);
  }
  EXPECT_FALSE(reopened.getBoolForKey("sound", true));
  EXPECT_TRUE(reopened.getBoolForKey("lvs_7", false));
}

TEST_F(FilesSettings, ReadOfTheWrongTypeGivesTheDefault) {
  SettingsStore store;
  ASSERT_TRUE(store.open(storePath()));
  ASSERT_TRUE(store.setStringForKey("name", "12"));
  ASSERT_TRUE(store.setIntegerForKey("count", 3));
  EXPECT_EQ(store.getIntegerForKey("name", 7), 7);
  EXPECT_TRUE(store.getBoolForKey("name", true));
  EXPECT_EQ(store.getStringForKey("count", "none"), "none");
  EXPECT_TRUE(store.getBoolForKey("count", false));
  // A later write of another type replaces the value.
  ASSERT_TRUE(store.setIntegerForKey("name", 4));
  EXPECT_EQ(store.getIntegerForKey("name", 7), 4);
}

TEST_F(FilesSettings, RemovedKeyIsGoneAfterReopening) {
  SettingsStore store;
  ASSERT_TRUE(store.open(storePath()));
  ASSERT_TRUE(store.setIntegerForKey("score3", 900));
  ASSERT_TRUE(store.setIntegerForKey("score4", 100));
  ASSERT_TRUE(store.removeKey("score3"));
  ASSERT_TRUE(store.removeKey("never-set"));
  store.close();
  EXPECT_FALSE(store.isOpen());
  // A closed store opens its file again on the next use.
  EXPECT_FALSE(store.hasKey("score3"));
  EXPECT_EQ(store.getIntegerForKey("score3", -5), -5);
  EXPECT_EQ(store.getIntegerForKey("score4"), 100);
  EXPECT_TRUE(store.isOpen());
}

TEST_F(FilesSettings, TwoStoresOnOneFileSeeEachOthersWrites) {
  SettingsStore first;
  SettingsStore second;
  ASSERT_TRUE(first.open(storePath()));
  ASSERT_TRUE(second.open(storePath()));
  ASSERT_TRUE(first.setIntegerForKey("coins", 10));
  EXPECT_EQ(second.getIntegerForKey("coins"), 10);
  ASSERT_TRUE(second.setIntegerForKey("coins", 11));
  EXPECT_EQ(first.getIntegerForKey("coins"), 11);
}

TEST_F(FilesSettings, ProcessWideStoreLivesInTheWritablePath) {
  engine::FileUtils& files = engine::FileUtils::getInstance();
  SettingsStore& store = SettingsStore::getInstance();
  files.setWritablePath(m_dir / "data");
  store.close();
  ASSERT_TRUE(store.setIntegerForKey("ml", 12));
  EXPECT_EQ(store.path(), m_dir / "data/settings.sqlite");
  store.close();
  EXPECT_EQ(store.getIntegerForKey("ml", 1), 12);
  store.close();
  files.setWritablePath("");
}

// Damaged files come in several kinds; each is moved aside whole and a fresh store takes its place.
TEST_F(FilesSettings, DamagedFileIsMovedAsideAndAFreshStoreUsed) {
  const auto garbage = [](const std::string& path) { files_test::writeFile(path, std::string(8192, 'x')); };
  const auto damagedPage = [](const std::string& path) {
    {
      SettingsStore store;
      ASSERT_TRUE(store.open(path));
      for (int i = 0; i < 200; ++i) ASSERT_TRUE(store.setStringForKey("key" + std::to_string(i), std::string(64, 'v')));
    }
    std::fstream file(path, std::ios::in | std::ios::out | std::ios::binary);
    file.seekp(4096 + 16);
    file << std::string(512, '\x5a');
  };
  const auto otherShape = [](const std::string& path) {
    sqlite3* db = nullptr;
    ASSERT_EQ(sqlite3_open(path.c_str(), &db), SQLITE_OK);
    ASSERT_EQ(sqlite3_exec(db, "CREATE TABLE settings(name, number)", nullptr, nullptr, nullptr), SQLITE_OK);
    sqlite3_close(db);
  };
  struct Case {
    const char* label;
    std::function<void(const std::string&)> damage;
  };
  const Case cases[] = {{"not a database", garbage}, {"damaged page", damagedPage}, {"other table shape", otherShape}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.label);
    const TempDir dir;
    const std::string path = dir / "settings.sqlite";
    c.damage(path);
    const std::string damagedBytes = readBytes(path);
    ErrorLog errors;
    {
      SettingsStore store;
      ASSERT_TRUE(store.open(path));
      EXPECT_TRUE(errors.mentions("settings.sqlite.corrupt"));
      EXPECT_TRUE(readBytes(dir / "settings.sqlite.corrupt") == damagedBytes) << "the damaged file was changed";
      EXPECT_EQ(store.getIntegerForKey("key1", -1), -1);
      ASSERT_TRUE(store.setIntegerForKey("coins", 77));
    }
    SettingsStore reopened;
    ASSERT_TRUE(reopened.open(path));
    EXPECT_EQ(reopened.getIntegerForKey("coins"), 77);
  }
}

// Damage that appears while the game runs is found by the next read; the values this process saw are carried
// into the fresh store.
TEST_F(FilesSettings, DamageFoundWhileRunningKeepsTheValuesSeen) {
  SettingsStore store;
  ASSERT_TRUE(store.open(storePath()));
  for (int i = 0; i < 200; ++i) ASSERT_TRUE(store.setIntegerForKey("score" + std::to_string(i), i * 10));
  store.close();
  ASSERT_EQ(store.getIntegerForKey("score5"), 50);
  {
    std::fstream file(storePath(), std::ios::in | std::ios::out | std::ios::binary);
    file.seekp(4096);
    file << std::string(fs::file_size(storePath()) - 4096, '\x5a');
  }
  // Another connection's write makes this store drop its cached pages and read the damaged ones.
  sqlite3* other = nullptr;
  ASSERT_EQ(sqlite3_open(storePath().c_str(), &other), SQLITE_OK);
  ASSERT_EQ(sqlite3_exec(other, "PRAGMA user_version = 5", nullptr, nullptr, nullptr), SQLITE_OK);
  sqlite3_close(other);

  ErrorLog errors;
  EXPECT_EQ(store.getIntegerForKey("score5", -1), 50);
  EXPECT_TRUE(errors.mentions("settings.sqlite.corrupt"));
  EXPECT_TRUE(fs::exists(storePath() + ".corrupt"));
  SettingsStore reopened;
  ASSERT_TRUE(reopened.open(storePath()));
  EXPECT_EQ(reopened.getIntegerForKey("score199", -1), 1990);
  EXPECT_EQ(reopened.getIntegerForKey("score5", -1), 50);
}

// Root ignores file permissions, so a read-only folder is tried as an unprivileged user.
bool canDropPrivileges() {
  if (::geteuid() != 0) return true;
  const pid_t child = ::fork();
  if (child == 0) std::_Exit(::setgid(65534) == 0 && ::setuid(65534) == 0 ? 0 : 1);
  int status = 0;
  ::waitpid(child, &status, 0);
  return WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

void becomeUnprivileged() {
  if (::geteuid() == 0) CHILD_CHECK(::setgid(65534) == 0 && ::setuid(65534) == 0);
}

TEST_F(FilesSettings, ReadOnlyFolderGivesStoredValuesAndKeepsChangesInMemory) {
  if (!canDropPrivileges()) GTEST_SKIP() << "cannot leave root, so no folder is read-only";
  const TempDir withStore;
  const TempDir empty;
  {
    SettingsStore store;
    ASSERT_TRUE(store.open(withStore / "settings.sqlite"));
    ASSERT_TRUE(store.setIntegerForKey("coins", 120));
    ASSERT_TRUE(store.setStringForKey("mycode", "Q9"));
  }
  for (const TempDir* dir : {&withStore, &empty}) ASSERT_EQ(::chmod(dir->path().c_str(), 0555), 0);

  EXPECT_EXIT(
      {
        becomeUnprivileged();
        ErrorLog errors;
        SettingsStore store;
        store.open(withStore / "settings.sqlite");
        CHILD_CHECK(store.getIntegerForKey("coins") == 120);
        CHILD_CHECK(!store.setIntegerForKey("coins", 10));
        CHILD_CHECK(!errors.lines().empty());
        CHILD_CHECK(store.getStringForKey("mycode") == "Q9");
        CHILD_CHECK(!store.removeKey("mycode"));
        // The session keeps its changes; the file keeps what it held.
        CHILD_CHECK(store.getIntegerForKey("coins") == 10);
        CHILD_CHECK(!store.hasKey("mycode"));
        SettingsStore file;
        file.open(withStore / "settings.sqlite");
        CHILD_CHECK(file.getIntegerForKey("coins") == 120);
        CHILD_CHECK(file.getStringForKey("mycode") == "Q9");
        std::_Exit(0);
      },
      ::testing::ExitedWithCode(0), "");
  EXPECT_EXIT(
      {
        becomeUnprivileged();
        ErrorLog errors;
        SettingsStore store;
        CHILD_CHECK(!store.open(empty / "settings.sqlite"));
        CHILD_CHECK(store.getIntegerForKey("life", 5) == 5);
        CHILD_CHECK(!store.setIntegerForKey("life", 4));
        CHILD_CHECK(store.getIntegerForKey("life", 5) == 4);
        CHILD_CHECK(!store.flush());
        CHILD_CHECK(errors.mentions(empty / "settings.sqlite"));
        std::_Exit(0);
      },
      ::testing::ExitedWithCode(0), "");
}

// A full disk is played by a file-size limit: writes past it fail as they would on a full disk.
TEST_F(FilesSettings, FullDiskKeepsTheSessionsChangesInMemoryUntilTheDiskTakesThem) {
  SettingsStore store;
  ASSERT_TRUE(store.open(storePath()));
  ASSERT_TRUE(store.setIntegerForKey("coins", 50));
  ASSERT_TRUE(store.setStringForKey("note", "kept"));
  ASSERT_TRUE(store.setIntegerForKey("score4", 100));
  {
    files_test::ScopedFullDisk full(storePath());
    ASSERT_TRUE(full.applied());
    ErrorLog errors;
    EXPECT_FALSE(store.setIntegerForKey("coins", 75));
    EXPECT_TRUE(errors.mentions("\"coins\""));
    EXPECT_FALSE(store.commit(SettingsStore::Batch().setBool("shared", true).setString("note", std::string(1 << 16, 'z'))));
    EXPECT_FALSE(store.removeKey("score4"));
    EXPECT_FALSE(store.flush());
    EXPECT_TRUE(store.hasUnsavedChanges());
    // The session goes on with its own values.
    EXPECT_EQ(store.getIntegerForKey("coins"), 75);
    EXPECT_TRUE(store.getBoolForKey("shared"));
    EXPECT_EQ(store.getStringForKey("note").size(), size_t{1} << 16);
    EXPECT_FALSE(store.hasKey("score4"));
  }
  {
    SettingsStore file;  // what a kill now would leave: every old value
    ASSERT_TRUE(file.open(storePath()));
    EXPECT_EQ(file.getIntegerForKey("coins"), 50);
    EXPECT_FALSE(file.getBoolForKey("shared"));
    EXPECT_EQ(file.getStringForKey("note"), "kept");
    EXPECT_EQ(file.getIntegerForKey("score4"), 100);
  }
  // With room again, the next write carries every change held back.
  ASSERT_TRUE(store.setIntegerForKey("level", 3));
  EXPECT_FALSE(store.hasUnsavedChanges());
  SettingsStore reopened;
  ASSERT_TRUE(reopened.open(storePath()));
  EXPECT_EQ(reopened.getIntegerForKey("coins"), 75);
  EXPECT_TRUE(reopened.getBoolForKey("shared"));
  EXPECT_EQ(reopened.getStringForKey("note").size(), size_t{1} << 16);
  EXPECT_FALSE(reopened.hasKey("score4"));
  EXPECT_EQ(reopened.getIntegerForKey("level"), 3);
}

// A disk with room for exactly one more commit: a batch is that one commit, so it lands whole.
TEST_F(FilesSettings, BatchLandsWholeOrNotAtAll) {
  SettingsStore store;
  ASSERT_TRUE(store.open(storePath()));
  ASSERT_TRUE(store.setIntegerForKey("coins", 50));
  {
    files_test::ScopedFullDisk full(storePath(), files_test::ScopedFullDisk::kOneCommit);
    ASSERT_TRUE(full.applied());
    ErrorLog errors;
    EXPECT_TRUE(store.commit(SettingsStore::Batch().setInteger("coins", 75).setBool("shared", true).remove("gone")));
    EXPECT_FALSE(store.commit(SettingsStore::Batch().setInteger("coins", 100).setBool("rated", true)));
  }
  SettingsStore file;
  ASSERT_TRUE(file.open(storePath()));
  EXPECT_EQ(file.getIntegerForKey("coins"), 75);
  EXPECT_TRUE(file.getBoolForKey("shared"));
  EXPECT_FALSE(file.getBoolForKey("rated"));
  // A later change of a key in one batch wins over an earlier one.
  ASSERT_TRUE(store.commit(SettingsStore::Batch().setInteger("level", 2).setInteger("level", 5)));
  EXPECT_EQ(file.getIntegerForKey("level"), 5);
  EXPECT_EQ(file.getIntegerForKey("coins"), 100) << "the held-back batch went out with the next commit";
}

}  // namespace
