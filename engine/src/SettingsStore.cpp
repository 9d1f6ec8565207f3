// SettingsStore: one SQLite table of key -> value, every write (or batch of writes) one durable transaction.
#include "engine/SettingsStore.h"

#include <sqlite3.h>

#include <climits>
#include <cstdio>
#include <filesystem>
#include <utility>

#include "engine/FileUtils.h"
#include "engine/Log.h"
#include "engine/StorageSync.h"

namespace engine {
namespace {

constexpr const char* kCreateTableSql =
    "CREATE TABLE IF NOT EXISTS settings(key TEXT PRIMARY KEY NOT NULL, value NOT NULL) WITHOUT ROWID";
// The write-ahead log with synchronous=FULL syncs the log at each commit: a commit that returned
// survives a kill and a power cut, and a torn commit is ignored when the file is next opened.
constexpr const char* kJournalSql = "PRAGMA journal_mode=WAL";
constexpr const char* kSynchronousSql = "PRAGMA synchronous=FULL";
constexpr const char* kSelectSql = "SELECT value FROM settings WHERE key = ?1";
constexpr const char* kUpsertSql =
    "INSERT INTO settings(key, value) VALUES(?1, ?2) ON CONFLICT(key) DO UPDATE SET value = excluded.value";
constexpr const char* kSelectAllSql = "SELECT key FROM settings ORDER BY key";
constexpr const char* kDeleteSql = "DELETE FROM settings WHERE key = ?1";
// IMMEDIATE takes the write lock at once, so a batch never meets a busy file half-way through.
constexpr const char* kBeginSql = "BEGIN IMMEDIATE";
constexpr const char* kCommitSql = "COMMIT";
constexpr const char* kRollbackSql = "ROLLBACK";
// Changes when another connection (in this process or another) commits to the file.
constexpr const char* kDataVersionSql = "PRAGMA data_version";
constexpr int kBusyTimeoutMs = 1000;

bool isCorruption(int code) {
  const int primary = code & 0xff;
  return primary == SQLITE_CORRUPT || primary == SQLITE_NOTADB;
}

bool fileExists(const std::string& path) {
  std::error_code ec;
  return std::filesystem::exists(path, ec);
}

// An sqlite URI needs '%', '?' and '#' escaped; everything else in a path may stay as it is.
std::string immutableUri(const std::string& path) {
  std::string uri = "file:";
  for (const char c : path) {
    if (c == '%' || c == '?' || c == '#') {
      char escaped[4];
      std::snprintf(escaped, sizeof escaped, "%%%02X", static_cast<unsigned char>(c));
      uri += escaped;
    } else {
      uri += c;
    }
  }
  return uri + "?immutable=1";
}

// Runs one statement to its end; the first row's first column goes to firstText when asked.
int runStatement(sqlite3* db, const char* sql, std::string* firstText = nullptr) {
  sqlite3_stmt* statement = nullptr;
  int rc = sqlite3_prepare_v2(db, sql, -1, &statement, nullptr);
  if (rc != SQLITE_OK) return rc;
  bool first = true;
  while ((rc = sqlite3_step(statement)) == SQLITE_ROW) {
    if (first && firstText) {
      const unsigned char* text = sqlite3_column_text(statement, 0);
      *firstText = text ? reinterpret_cast<const char*>(text) : "";
    }
    first = false;
  }
  sqlite3_finalize(statement);
  return rc == SQLITE_DONE ? SQLITE_OK : rc;
}

void bindValue(sqlite3_stmt* statement, int index, const std::variant<int64_t, std::string>& value) {
  if (const int64_t* number = std::get_if<int64_t>(&value)) {
    sqlite3_bind_int64(statement, index, *number);
  } else {
    const std::string& text = std::get<std::string>(value);
    sqlite3_bind_text(statement, index, text.data(), static_cast<int>(text.size()), SQLITE_STATIC);
  }
}

std::variant<int64_t, std::string> columnValue(sqlite3_stmt* statement) {
  if (sqlite3_column_type(statement, 0) == SQLITE_INTEGER) return static_cast<int64_t>(sqlite3_column_int64(statement, 0));
  const auto* bytes = static_cast<const char*>(sqlite3_column_blob(statement, 0));
  return std::string(bytes ? bytes : "", static_cast<size_t>(sqlite3_column_bytes(statement, 0)));
}

// The keys of a change set as the log names them: "coins", "shared".
template <typename Map>
std::string quotedKeys(const Map& changes) {
  std::string keys;
  for (const auto& change : changes) {
    if (!keys.empty()) keys += ", ";
    keys += "\"" + change.first + "\"";
  }
  return keys;
}

// Statements are kept for the life of the connection; reset and unbound after each use so no read
// transaction stays open and no bound buffer outlives the call.
struct StatementUse {
  explicit StatementUse(sqlite3_stmt* s) : statement(s) {}
  ~StatementUse() {
    sqlite3_reset(statement);
    sqlite3_clear_bindings(statement);
  }
  StatementUse(const StatementUse&) = delete;
  StatementUse& operator=(const StatementUse&) = delete;
  sqlite3_stmt* statement;
};

}  // namespace

SettingsStore& SettingsStore::getInstance() {
  static SettingsStore store(UseWritablePath{});
  return store;
}

SettingsStore::SettingsStore(UseWritablePath) : m_usesWritablePath(true), m_followsWritablePath(true) {}

SettingsStore::~SettingsStore() { closeConnection(); }

SettingsStore::Batch& SettingsStore::Batch::setInteger(const std::string& key, int value) {
  m_changes.emplace_back(key, Value(int64_t{value}));
  return *this;
}

SettingsStore::Batch& SettingsStore::Batch::setBool(const std::string& key, bool value) {
  m_changes.emplace_back(key, Value(int64_t{value ? 1 : 0}));
  return *this;
}

SettingsStore::Batch& SettingsStore::Batch::setString(const std::string& key, const std::string& value) {
  m_changes.emplace_back(key, Value(value));
  return *this;
}

SettingsStore::Batch& SettingsStore::Batch::remove(const std::string& key) {
  m_changes.emplace_back(key, std::nullopt);
  return *this;
}

SettingsStore::Batch& SettingsStore::Batch::append(const Batch& other) {
  m_changes.insert(m_changes.end(), other.m_changes.begin(), other.m_changes.end());
  return *this;
}

const std::optional<SettingsStore::Value>* SettingsStore::Batch::find(const std::string& key) const {
  for (auto change = m_changes.rbegin(); change != m_changes.rend(); ++change) {
    if (change->first == key) return &change->second;
  }
  return nullptr;
}

bool SettingsStore::open(const std::string& path) {
  closeConnection();
  if (path != m_path) forgetFile();
  m_path = path;
  m_usesWritablePath = false;
  m_openFailed = false;
  return openFile();
}

void SettingsStore::close() {
  // One more chance for what the disk refused; what it still refuses stays in memory for this file.
  if (!m_unsaved.empty() && m_db) flush();
  closeConnection();
  m_openFailed = false;
  // The process-wide store goes back to the writable path, even after a file of its own was opened.
  m_usesWritablePath = m_followsWritablePath;
}

// The process-wide store follows the writable path as it is when the file is next opened.
std::string SettingsStore::filePath() {
  if (!m_usesWritablePath) return m_path;
  const std::string path = FileUtils::getInstance().getWritablePath() + kFileName;
  if (path != m_path) forgetFile();
  return path;
}

// What this store knew of one file says nothing about another.
void SettingsStore::forgetFile() {
  if (!m_unsaved.empty()) {
    LOG_ERROR("settings '%s': %zu change(s) the disk refused are dropped: another file is used now (%s)",
              m_path.c_str(), m_unsaved.size(), quotedKeys(m_unsaved).c_str());
  }
  m_unsaved.clear();
  m_lastGood.clear();
}

bool SettingsStore::isOpen() const { return m_db != nullptr; }

const std::string& SettingsStore::path() const { return m_path; }

// Reads do not retry a file that failed to open (that would cost every read); writes do.
bool SettingsStore::ensureOpen() {
  if (m_db) return true;
  if (m_openFailed) return false;
  m_path = filePath();
  if (m_path.empty()) return false;
  return openFile();
}

bool SettingsStore::openFile() {
  switch (connect(SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, m_path)) {
    case Outcome::Ready:
      return true;
    case Outcome::Corrupt:
      return recoverFromCorruption(m_lastError);
    case Outcome::Unavailable:
      break;
  }
  const std::string whyNotWritable = m_lastError;
  if (fileExists(m_path) && openReadOnly()) {
    LOG_ERROR("settings '%s': cannot be written (%s); the stored values are read, changes will not be kept",
              m_path.c_str(), whyNotWritable.c_str());
    return true;
  }
  LOG_ERROR("settings '%s': cannot be opened (%s); defaults are used and nothing is stored", m_path.c_str(),
            whyNotWritable.c_str());
  m_openFailed = true;
  return false;
}

// A store the disk will not let us write (read-only folder or file) still gives its values. A folder we
// cannot write holds no shared-memory index for the log, so the last resort reads the file as immutable.
bool SettingsStore::openReadOnly() {
  Outcome outcome = connect(SQLITE_OPEN_READONLY, m_path);
  if (outcome == Outcome::Unavailable) outcome = connect(SQLITE_OPEN_READONLY | SQLITE_OPEN_URI, immutableUri(m_path));
  if (outcome != Outcome::Ready) return false;
  m_readOnly = true;
  return true;
}

// Opens and checks one connection; on failure the reason is left in m_lastError for the caller to report.
SettingsStore::Outcome SettingsStore::connect(int flags, const std::string& target) {
  closeConnection();
  const int rc = sqlite3_open_v2(target.c_str(), &m_db, flags, nullptr);
  if (rc != SQLITE_OK) {
    m_lastError = std::string("opening: ") + (m_db ? sqlite3_errmsg(m_db) : sqlite3_errstr(rc));
    closeConnection();
    return Outcome::Unavailable;
  }
  sqlite3_extended_result_codes(m_db, 1);
  sqlite3_busy_timeout(m_db, kBusyTimeoutMs);
  const char* file = sqlite3_db_filename(m_db, "main");
  m_inMemory = !file || !*file;
  const Outcome outcome = prepareConnection((flags & SQLITE_OPEN_READONLY) != 0);
  if (outcome != Outcome::Ready) closeConnection();
  return outcome;
}

SettingsStore::Outcome SettingsStore::fail(int rc, const char* step) {
  m_lastError = std::string(step) + ": " + sqlite3_errmsg(m_db);
  return isCorruption(rc) ? Outcome::Corrupt : Outcome::Unavailable;
}

// Checked before anything is written, so a damaged or foreign file is moved aside exactly as it was found.
SettingsStore::Outcome SettingsStore::prepareConnection(bool readOnly) {
  std::string check;
  if (const int rc = runStatement(m_db, "PRAGMA quick_check", &check); rc != SQLITE_OK) {
    return fail(rc, "checking the file");
  }
  if (check != "ok") {
    m_lastError = "integrity check: " + check;
    return Outcome::Corrupt;
  }
  const bool fresh = !readOnly && isEmptyFile();
  if (fresh) {
    if (const Outcome outcome = prepareFreshFile(); outcome != Outcome::Ready) return outcome;
  } else if (!readOnly) {
    if (const int rc = runStatement(m_db, kCreateTableSql); rc != SQLITE_OK) return fail(rc, "making the table");
  }
  const std::pair<const char*, sqlite3_stmt**> statements[] = {
      {kSelectSql, &m_select}, {kUpsertSql, &m_upsert},     {kDeleteSql, &m_delete},
      {kBeginSql, &m_begin},   {kCommitSql, &m_commit}, {kRollbackSql, &m_rollback},
      {kDataVersionSql, &m_dataVersion}};
  for (const auto& [sql, statement] : statements) {
    const int rc = sqlite3_prepare_v3(m_db, sql, -1, SQLITE_PREPARE_PERSISTENT, statement, nullptr);
    if (rc != SQLITE_OK) {
      const Outcome outcome = fail(rc, "reading the table");
      // A file whose settings table has another shape is not ours to use: treated as damaged.
      return (rc & 0xff) == SQLITE_ERROR ? Outcome::Corrupt : outcome;
    }
  }
  if (readOnly || fresh) return Outcome::Ready;
  // Set only once the file proved to be ours: a foreign file is moved aside exactly as it was found.
  for (const char* sql : {kJournalSql, kSynchronousSql}) {
    if (const int rc = runStatement(m_db, sql); rc != SQLITE_OK) return fail(rc, "setting up the journal");
  }
  return Outcome::Ready;
}

// A new (empty) file holds nothing to lose until its first value is stored, so it is set up unsynced,
// and its first commit is unsynced too and made durable by one checkpoint straight after: a first
// launch waits for three syncs, not the dozen that switching a new file to the log through a rollback
// journal costs, nor the two more of a first commit of its own. Until that checkpoint the database
// file may have no page on the disk, and a log beside such a file is thrown away when it is opened:
// a write is only reported stored once the checkpoint is done.
SettingsStore::Outcome SettingsStore::prepareFreshFile() {
  for (const char* sql : {"PRAGMA synchronous=OFF", kJournalSql, kCreateTableSql}) {
    if (const int rc = runStatement(m_db, sql); rc != SQLITE_OK) {
      return fail(rc, sql == kCreateTableSql ? "making the table" : "setting up the journal");
    }
  }
  m_freshUnsynced = !m_inMemory;
  if (!m_inMemory) return Outcome::Ready;
  const int rc = runStatement(m_db, kSynchronousSql);
  return rc == SQLITE_OK ? Outcome::Ready : fail(rc, "setting up the journal");
}

// The checkpoint that makes a new file's first commit durable: the log is synced, copied into the
// database file, which is synced, and emptied. False (with the reason kept) while it cannot be done
// whole, e.g. another connection reading; the next write tries again.
bool SettingsStore::makeFreshFileDurable() {
  if (!m_freshUnsynced) return true;
  std::string busy;
  int rc = runStatement(m_db, kSynchronousSql);
  if (rc == SQLITE_OK) rc = runStatement(m_db, "PRAGMA wal_checkpoint(TRUNCATE)", &busy);
  if (rc != SQLITE_OK || busy != "0") {
    m_lastError = rc != SQLITE_OK ? sqlite3_errmsg(m_db) : "the log is in use by another connection";
    return false;
  }
  m_freshUnsynced = false;
  return true;
}

bool SettingsStore::isEmptyFile() {
  std::string pages;
  return runStatement(m_db, "PRAGMA page_count", &pages) == SQLITE_OK && pages == "0";
}

void SettingsStore::closeConnection() {
  // A new file nothing was stored in is still left whole: closing checkpoints it with syncs.
  if (m_db && m_freshUnsynced) runStatement(m_db, kSynchronousSql);
  m_freshUnsynced = false;
  for (sqlite3_stmt** statement :
       {&m_select, &m_upsert, &m_delete, &m_begin, &m_commit, &m_rollback, &m_dataVersion}) {
    sqlite3_finalize(*statement);
    *statement = nullptr;
  }
  if (m_db) sqlite3_close_v2(m_db);
  m_db = nullptr;
  m_readOnly = false;
  m_known.clear();
  m_seenDataVersion = -1;
}

// A store in memory is this connection's alone; a file may be written by any other connection, which
// the file's data version tells (it changes with every commit but this connection's own).
void SettingsStore::dropCopyIfChangedElsewhere() {
  if (!m_dataVersion || m_inMemory) return;
  int64_t version = -1;
  {
    const StatementUse use(m_dataVersion);
    if (sqlite3_step(m_dataVersion) == SQLITE_ROW) version = sqlite3_column_int64(m_dataVersion, 0);
  }
  if (version != m_seenDataVersion || version < 0) m_known.clear();
  m_seenDataVersion = version;
}

// The damaged file is kept beside the fresh one (with its log) so it can be looked at later; the values
// this process last saw are written into the fresh store so a session that found damage loses nothing.
bool SettingsStore::recoverFromCorruption(const std::string& why) {
  closeConnection();
  const std::string aside = m_path + ".corrupt";
  std::error_code ec;
  std::filesystem::rename(m_path, aside, ec);
  if (ec) {
    LOG_ERROR("settings '%s': damaged (%s) and cannot be moved aside: %s", m_path.c_str(), why.c_str(),
              ec.message().c_str());
    m_openFailed = true;
    return false;
  }
  std::error_code ignored;
  std::filesystem::remove(aside + "-wal", ignored);
  std::filesystem::rename(m_path + "-wal", aside + "-wal", ignored);
  std::filesystem::remove(m_path + "-shm", ignored);
  LOG_ERROR("settings '%s': damaged (%s); moved aside to '%s', starting a fresh store", m_path.c_str(), why.c_str(),
            aside.c_str());
  if (connect(SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, m_path) != Outcome::Ready) {
    LOG_ERROR("settings '%s': a fresh store cannot be made (%s); defaults are used", m_path.c_str(),
              m_lastError.c_str());
    m_openFailed = true;
    return false;
  }
  restoreLastGood();
  return true;
}

// One transaction, so the fresh store holds every value seen or none; a change that met the damage is
// written after this by its own retry.
void SettingsStore::restoreLastGood() {
  if (m_lastGood.empty()) return;
  Changes saved;
  for (const auto& [key, value] : m_lastGood) saved.emplace(key, value);
  if (const int rc = runTransaction(saved); rc != SQLITE_DONE) {
    LOG_ERROR("settings '%s': the values seen before the damage cannot be carried over: %s", m_path.c_str(),
              sqlite3_errmsg(m_db));
  } else if (!makeFreshFileDurable()) {
    LOG_ERROR("settings '%s': the values seen before the damage are not durable yet: %s", m_path.c_str(),
              m_lastError.c_str());
  }
}

// The statement is reset before a failure is handled: handling damage replaces the connection.
SettingsStore::ReadResult SettingsStore::readValue(const std::string& key, Value& out) {
  int rc;
  {
    const StatementUse use(m_select);
    sqlite3_bind_text(m_select, 1, key.data(), static_cast<int>(key.size()), SQLITE_STATIC);
    rc = sqlite3_step(m_select);
    if (rc == SQLITE_ROW) out = columnValue(m_select);
  }
  if (rc == SQLITE_ROW) return ReadResult::Found;
  if (rc == SQLITE_DONE) return ReadResult::Absent;
  reportFailure(rc, "read", "\"" + key + "\"");
  return ReadResult::Failed;
}

// A change the disk refused answers first: it is the session's value. Then the copy of what the file
// was last seen to hold, while no other connection has written the file since; otherwise the file is
// asked (and the copy kept). The remembered last good value only answers when the file cannot.
bool SettingsStore::lookup(const std::string& key, Value& out) {
  if (const auto unsaved = m_unsaved.find(key); unsaved != m_unsaved.end()) {
    if (!unsaved->second) return false;
    out = *unsaved->second;
    return true;
  }
  if (ensureOpen()) {
    dropCopyIfChangedElsewhere();
    if (const auto known = m_known.find(key); known != m_known.end()) {
      if (!known->second) return false;
      out = *known->second;
      return true;
    }
    switch (readValue(key, out)) {
      case ReadResult::Found:
        m_lastGood.insert_or_assign(key, out);
        if (m_db) m_known.insert_or_assign(key, out);
        return true;
      case ReadResult::Absent:
        m_lastGood.erase(key);
        if (m_db) m_known.insert_or_assign(key, std::nullopt);
        return false;
      case ReadResult::Failed:
        break;
    }
  }
  const auto it = m_lastGood.find(key);
  if (it == m_lastGood.end()) return false;
  out = it->second;
  return true;
}

// Damage found while reading or writing is recovered at once; a failing disk only reports.
void SettingsStore::reportFailure(int rc, const char* action, const std::string& keys) {
  const std::string why = std::string("cannot ") + action + " " + keys + ": " + sqlite3_errmsg(m_db);
  if (isCorruption(rc)) {
    recoverFromCorruption(why);
  } else {
    LOG_ERROR("settings '%s': %s", m_path.c_str(), why.c_str());
  }
}

// A write is the moment to try the disk again: a store that failed to open, or opened read-only, is reopened.
bool SettingsStore::prepareWrite(const std::string& keys) {
  if (m_readOnly) closeConnection();
  m_openFailed = false;
  if (ensureOpen() && !m_readOnly) return true;
  LOG_ERROR("settings '%s': the change to %s is not stored", m_path.empty() ? "(no file)" : m_path.c_str(),
            keys.c_str());
  return false;
}

int SettingsStore::runChange(const std::string& key, const std::optional<Value>& value) {
  sqlite3_stmt* statement = value ? m_upsert : m_delete;
  const StatementUse use(statement);
  sqlite3_bind_text(statement, 1, key.data(), static_cast<int>(key.size()), SQLITE_STATIC);
  if (value) bindValue(statement, 2, *value);
  return sqlite3_step(statement);
}

// All changes in one transaction: SQLITE_DONE when committed, else the failing step's code with
// nothing of the changes left in the file.
int SettingsStore::runTransaction(const Changes& changes) {
  int rc = SQLITE_DONE;
  {
    const StatementUse begin(m_begin);
    rc = sqlite3_step(m_begin);
  }
  for (auto change = changes.begin(); rc == SQLITE_DONE && change != changes.end(); ++change) {
    rc = runChange(change->first, change->second);
  }
  if (rc == SQLITE_DONE) {
    const StatementUse commit(m_commit);
    rc = sqlite3_step(m_commit);
  }
  // A failed statement or commit may leave the transaction open; it must not swallow later writes.
  if (rc != SQLITE_DONE && !sqlite3_get_autocommit(m_db)) {
    const StatementUse rollback(m_rollback);
    sqlite3_step(m_rollback);
  }
  return rc;
}

// Changes that met a damaged file are tried once more on the fresh store that replaced it.
bool SettingsStore::writeChanges(const Changes& changes) {
  const std::string keys = quotedKeys(changes);
  if (!prepareWrite(keys)) return false;
  for (int attempt = 0; attempt < 2; ++attempt) {
    const int rc = runTransaction(changes);
    if (rc == SQLITE_DONE && !makeFreshFileDurable()) {
      LOG_ERROR("settings '%s': cannot make %s durable in the new file: %s", m_path.c_str(), keys.c_str(),
                m_lastError.c_str());
      break;
    }
    if (rc == SQLITE_DONE) {
      for (const auto& [key, value] : changes) {
        if (value) {
          m_lastGood.insert_or_assign(key, *value);
        } else {
          m_lastGood.erase(key);
        }
        m_known.insert_or_assign(key, value);
      }
      ++m_commits;
      syncWritableFolder();
      return true;
    }
    // Damage is recovered from once; a fresh store that fails too is only reported.
    if (attempt > 0 || !isCorruption(rc)) {
      LOG_ERROR("settings '%s': cannot store %s: %s", m_path.c_str(), keys.c_str(), sqlite3_errmsg(m_db));
      break;
    }
    reportFailure(rc, "store", keys);
    if (!m_db) break;
  }
  return false;
}

bool SettingsStore::commit(const Batch& batch) {
  Changes changes = m_unsaved;
  for (const auto& [key, value] : batch.m_changes) changes.insert_or_assign(key, value);
  if (changes.empty()) return true;
  if (writeChanges(changes)) {
    m_unsaved.clear();
    return true;
  }
  m_unsaved = std::move(changes);
  LOG_ERROR("settings '%s': %zu change(s) kept in memory until the disk takes them", m_path.c_str(),
            m_unsaved.size());
  return false;
}

bool SettingsStore::flush() { return commit(Batch()); }

bool SettingsStore::hasUnsavedChanges() const { return !m_unsaved.empty(); }

bool SettingsStore::writeOne(const std::string& key, std::optional<Value> value) {
  Batch batch;
  batch.m_changes.emplace_back(key, std::move(value));
  return commit(batch);
}

int SettingsStore::integerIn(const Value* value, int defaultValue) {
  const int64_t* number = value ? std::get_if<int64_t>(value) : nullptr;
  return number && *number >= INT_MIN && *number <= INT_MAX ? static_cast<int>(*number) : defaultValue;
}

bool SettingsStore::boolIn(const Value* value, bool defaultValue) {
  const int64_t* number = value ? std::get_if<int64_t>(value) : nullptr;
  return number ? *number != 0 : defaultValue;
}

int SettingsStore::getIntegerForKey(const std::string& key, int defaultValue) {
  Value value;
  return integerIn(lookup(key, value) ? &value : nullptr, defaultValue);
}

bool SettingsStore::setIntegerForKey(const std::string& key, int value) { return writeOne(key, int64_t{value}); }

bool SettingsStore::getBoolForKey(const std::string& key, bool defaultValue) {
  Value value;
  return boolIn(lookup(key, value) ? &value : nullptr, defaultValue);
}

bool SettingsStore::setBoolForKey(const std::string& key, bool value) {
  return writeOne(key, int64_t{value ? 1 : 0});
}

std::string SettingsStore::getStringForKey(const std::string& key, const std::string& defaultValue) {
  Value value;
  if (!lookup(key, value)) return defaultValue;
  const std::string* text = std::get_if<std::string>(&value);
  return text ? *text : defaultValue;
}

bool SettingsStore::setStringForKey(const std::string& key, const std::string& value) { return writeOne(key, value); }

std::map<std::string, SettingsStore::StoredValue> SettingsStore::allValues() {
  std::map<std::string, StoredValue> values;
  if (!ensureOpen()) return values;
  sqlite3_stmt* statement = nullptr;
  if (sqlite3_prepare_v2(m_db, kSelectAllSql, -1, &statement, nullptr) != SQLITE_OK) {
    LOG_ERROR("settings '%s': cannot list the keys: %s", m_path.c_str(), sqlite3_errmsg(m_db));
    return values;
  }
  while (sqlite3_step(statement) == SQLITE_ROW) {
    const auto* key = reinterpret_cast<const char*>(sqlite3_column_text(statement, 0));
    values.emplace(key ? key : "", StoredValue(static_cast<int64_t>(0)));
  }
  sqlite3_finalize(statement);
  // Each value through the usual read, which also remembers it for a disk that fails later.
  for (const auto& [key, value] : m_unsaved) values.emplace(key, StoredValue(int64_t{0}));
  for (auto it = values.begin(); it != values.end();) {
    it = lookup(it->first, it->second) ? std::next(it) : values.erase(it);
  }
  return values;
}

bool SettingsStore::storeValue(const std::string& key, const StoredValue& value) { return writeOne(key, value); }

bool SettingsStore::hasKey(const std::string& key) {
  Value value;
  return lookup(key, value);
}

bool SettingsStore::removeKey(const std::string& key) { return writeOne(key, std::nullopt); }

}  // namespace engine
