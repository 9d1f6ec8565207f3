// SettingsStore: the player's stored settings — integers, booleans and strings by key in one SQLite file.
#pragma once

#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <utility>
#include <variant>
#include <vector>

struct sqlite3;
struct sqlite3_stmt;

namespace engine {

// Every write is its own committed transaction, so a kill at any moment leaves the old or the new value
// and a readable file; a batch of changes (coins and the flag that says they were paid) is one
// transaction, so a kill leaves all of them or none. A failing disk (full, read-only) is a logged
// error, never a crash: the session keeps the changes the file refused in memory, reads answer them,
// and they are written again, together and before anything newer, at the next write and at flush().
// A corrupt file is moved aside to "<file>.corrupt" and a fresh store is used. Reads answer from a copy
// in memory of what was read and written, kept while no other connection commits to the file (its data
// version says so); writes go through to the file at once. Used from the main thread.
class SettingsStore {
 public:
  // A stored value: an integer (booleans are 0 and 1) or a string.
  using Value = std::variant<int64_t, std::string>;

  // Changes that are committed together or not at all; later changes of a key replace earlier ones.
  class Batch {
   public:
    Batch& setInteger(const std::string& key, int value);
    Batch& setBool(const std::string& key, bool value);
    Batch& setString(const std::string& key, const std::string& value);
    Batch& remove(const std::string& key);
    // Adds every change of other after this batch's own.
    Batch& append(const Batch& other);
    bool empty() const { return m_changes.empty(); }
    // The last change this batch makes to key: null when it makes none, a held nullopt when it removes it.
    const std::optional<Value>* find(const std::string& key) const;

   private:
    friend class SettingsStore;
    // nullopt removes the key.
    std::vector<std::pair<std::string, std::optional<Value>>> m_changes;
  };

  // The file name of the store inside the writable path.
  static constexpr const char* kFileName = "settings.sqlite";

  // The process-wide store; it opens "settings.sqlite" in FileUtils' writable path on first use (and,
  // after close(), in the writable path as it is then).
  static SettingsStore& getInstance();

  // A store that uses no file until open() is called.
  SettingsStore() = default;
  ~SettingsStore();
  SettingsStore(const SettingsStore&) = delete;
  SettingsStore& operator=(const SettingsStore&) = delete;

  // Opens (creating if needed) the store at path, closing any store open before. False and a logged error
  // when no file can be used; the store then answers defaults and retries the file on the next write.
  bool open(const std::string& path);
  // Closes the file; the next read or write opens it again.
  void close();
  // Whether a file is open right now.
  bool isOpen() const;
  // The file this store uses ("" before the first open).
  const std::string& path() const;

  // What a value (null when absent or removed) answers as an integer or a boolean: defaultValue
  // when it holds none (a string, or an integer outside int). The getters below answer by these rules.
  static int integerIn(const Value* value, int defaultValue);
  static bool boolIn(const Value* value, bool defaultValue);

  // The integer stored under key, or defaultValue when absent or not an integer.
  int getIntegerForKey(const std::string& key, int defaultValue = 0);
  // Stores an integer and commits it; false (logged) when the disk refused it.
  bool setIntegerForKey(const std::string& key, int value);

  // The boolean stored under key, or defaultValue when absent or not a boolean.
  bool getBoolForKey(const std::string& key, bool defaultValue = false);
  // Stores a boolean and commits it; false (logged) when the disk refused it.
  bool setBoolForKey(const std::string& key, bool value);

  // The string stored under key, or defaultValue when absent or not a string.
  std::string getStringForKey(const std::string& key, const std::string& defaultValue = "");
  // Stores a string and commits it; false (logged) when the disk refused it.
  bool setStringForKey(const std::string& key, const std::string& value);

  // Whether any value is stored under key.
  bool hasKey(const std::string& key);
  // Removes the value under key and commits; false (logged) when the disk refused it.
  bool removeKey(const std::string& key);

  // A stored value as the file holds it (the same as Value, under the name recordings use).
  using StoredValue = Value;
  // Every key and value stored, in key order, changes held in memory included (a session recording
  // keeps the start state with them).
  std::map<std::string, StoredValue> allValues();
  // Stores a value of either kind and commits it; false (logged) when the disk refused it.
  bool storeValue(const std::string& key, const StoredValue& value);

  // Commits every change of the batch in one transaction (after the changes still held in memory);
  // false (logged) when the disk refused it, the changes then being held in memory.
  bool commit(const Batch& batch);
  // Writes the changes held in memory, if any; true when the file holds every change made here.
  bool flush();
  // Whether changes are held in memory that the file does not hold yet.
  bool hasUnsavedChanges() const;
  // How many transactions this store has committed to its files (a write or a batch is one; each waits
  // for the disk), so callers can check what a piece of bookkeeping costs.
  uint64_t commitCount() const { return m_commits; }

 private:
  // Key -> new value, nullopt for a removal; ordered so a transaction writes in a stable order.
  using Changes = std::map<std::string, std::optional<Value>, std::less<>>;
  enum class ReadResult { Found, Absent, Failed };
  enum class Outcome { Ready, Corrupt, Unavailable };
  struct UseWritablePath {};

  explicit SettingsStore(UseWritablePath);

  std::string filePath();
  bool ensureOpen();
  bool openFile();
  bool openReadOnly();
  Outcome connect(int flags, const std::string& target);
  Outcome prepareConnection(bool readOnly);
  // Makes a new file's table and puts it in its journal mode, quickly; durable with its first commit.
  Outcome prepareFreshFile();
  // Checkpoints a new file after its first commit, which makes both durable; true when done (or not needed).
  bool makeFreshFileDurable();
  // Whether the connection's file holds no page yet (new, or left empty).
  bool isEmptyFile();
  Outcome fail(int rc, const char* step);
  void closeConnection();
  void forgetFile();
  bool recoverFromCorruption(const std::string& why);
  void restoreLastGood();
  void reportFailure(int rc, const char* action, const std::string& keys);
  ReadResult readValue(const std::string& key, Value& out);
  bool lookup(const std::string& key, Value& out);
  bool prepareWrite(const std::string& keys);
  int runChange(const std::string& key, const std::optional<Value>& value);
  int runTransaction(const Changes& changes);
  bool writeChanges(const Changes& changes);
  bool writeOne(const std::string& key, std::optional<Value> value);
  void dropCopyIfChangedElsewhere();

  sqlite3* m_db = nullptr;
  sqlite3_stmt* m_select = nullptr;
  sqlite3_stmt* m_upsert = nullptr;
  sqlite3_stmt* m_delete = nullptr;
  sqlite3_stmt* m_begin = nullptr;
  sqlite3_stmt* m_commit = nullptr;
  sqlite3_stmt* m_rollback = nullptr;
  sqlite3_stmt* m_dataVersion = nullptr;
  std::string m_path;
  bool m_usesWritablePath = false;
  bool m_followsWritablePath = false;
  bool m_openFailed = false;
  bool m_readOnly = false;
  std::string m_lastError;
  // The last value each key was seen to hold in the file, for reads while the disk fails.
  std::map<std::string, Value, std::less<>> m_lastGood;
  // What the open file holds, as far as this connection has read or written it (nullopt: absent);
  // dropped when another connection writes the file, and with the connection.
  std::map<std::string, std::optional<Value>, std::less<>> m_known;
  int64_t m_seenDataVersion = -1;
  bool m_inMemory = false;
  bool m_freshUnsynced = false;  // a new file whose set-up and first commit wait for one checkpoint
  // Changes made in this session that the file refused; they answer reads and go out with the next write.
  Changes m_unsaved;
  uint64_t m_commits = 0;
};

}  // namespace engine
