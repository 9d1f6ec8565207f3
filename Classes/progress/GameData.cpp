// GameData: key names, defaults and the lives and coin rules over engine::SettingsStore.
#include "progress/GameData.h"

#include <algorithm>
#include <climits>
#include <cstdint>
#include <optional>
#include <string_view>
#include <variant>

#include "engine/SettingsStore.h"
#include "progress/LevelCatalog.h"
#include "progress/WallClock.h"

namespace {

// Holds no copy of committed progress: getters go through readInt or readBool, setters through
// write, and all three look at m_openBatch first. While a WriteBatch lives, changes gather there
// and later reads see them; without one, each setter commits by itself. Lives rest on two keys,
// the count and the second from which regeneration is counted, so the methods that change both
// open a batch. The level catalogue is separate: it sits in memory, is read on first use and is
// owned through raw pointers.
constexpr const char* kLife = "life";
// These strings are the stored names themselves. If one is changed, a value saved under the old
// name is no longer found and the getter answers its default.
constexpr const char* kShortageTime = "lst";
constexpr const char* kCoins = "coins";
constexpr const char* kLevel = "level";
constexpr const char* kMaxLevel = "ml";
constexpr const char* kGuideLevel = "gl";
constexpr const char* kMode = "mode";
constexpr const char* kUpLevel = "upl";
constexpr const char* kUpLevelTmp = "utl";
constexpr const char* kUpStatus = "upstatus";
constexpr const char* kPopFruit = "popfruit";
constexpr const char* kMusic = "music";
constexpr const char* kSound = "sound";
constexpr const char* kNotify = "notify";

engine::SettingsStore& store() { return engine::SettingsStore::getInstance(); }

std::string numbered(const char* prefix, int number) { return prefix + std::to_string(number); }

// Callers add in 64 bits and narrow here: 2147483647 plus 10 stays 2147483647, where a 32-bit
// signed addition would be undefined behaviour.
int saturate(int64_t value) { return static_cast<int>(std::clamp<int64_t>(value, INT_MIN, INT_MAX)); }

// "prefix" followed by one or more decimal digits (with an optional minus, as "%d" writes).
bool isNumberedKey(std::string_view key, std::string_view prefix) {
  // substr stops at the end of the key, so a key shorter than the prefix simply fails to match.
  // With the prefix "score", "score12" and "score-1" pass, while "score", "score-" and "score1a"
  // do not.
  if (key.substr(0, prefix.size()) != prefix) return false;
  std::string_view rest = key.substr(prefix.size());
  if (!rest.empty() && rest.front() == '-') rest.remove_prefix(1);
  return !rest.empty() && std::all_of(rest.begin(), rest.end(), [](char c) { return c >= '0' && c <= '9'; });
}

}  // namespace

GameData* GameData::getInstance() {
  static GameData* const instance = new GameData();
  return instance;
}

GameData::~GameData() { clearLevels(); }

GameData::WriteBatch::WriteBatch() {
  GameData* data = getInstance();
  // Only the outermost batch installs its own m_changes. An inner one leaves its list empty and
  // its destructor returns early, so setLifeCount called inside updateLifeCount commits nothing by
  // itself.
  m_joined = data->m_openBatch != nullptr;
  if (!m_joined) data->m_openBatch = &m_changes;
}

GameData::WriteBatch::~WriteBatch() {
  if (m_joined) return;
  // Detached before the commit, so no later read or write reaches the list of a batch that is
  // being destroyed.
  getInstance()->m_openBatch = nullptr;
  if (!m_changes.empty()) store().commit(m_changes);
}

// A value the open batch holds answers by the store's own rules; a key the batch removed gives the default.
int GameData::readInt(const std::string& key, int defaultValue) const {
  // A null result from find means the batch does not touch the key, and only then is the store
  // asked. An empty optional is a removal and is passed on as null.
  if (const std::optional<engine::SettingsStore::Value>* change = m_openBatch ? m_openBatch->find(key) : nullptr)
    return engine::SettingsStore::integerIn(*change ? &**change : nullptr, defaultValue);
  return store().getIntegerForKey(key, defaultValue);
}

bool GameData::readBool(const std::string& key, bool defaultValue) const {
  if (const std::optional<engine::SettingsStore::Value>* change = m_openBatch ? m_openBatch->find(key) : nullptr)
    return engine::SettingsStore::boolIn(*change ? &**change : nullptr, defaultValue);
  return store().getBoolForKey(key, defaultValue);
}

void GameData::write(const engine::SettingsStore::Batch& changes) {
  if (m_openBatch) {
    m_openBatch->append(changes);
  } else {
    store().commit(changes);
  }
}

int GameData::getInt(const std::string& key) const { return readInt(key, 0); }

void GameData::setInt(const std::string& key, int value) { write(engine::SettingsStore::Batch().setInteger(key, value)); }

int GameData::getLifeCount() const { return readInt(kLife, kMaxLives); }

void GameData::setLifeCount(int count) {
  const WriteBatch together;  // the count and the clock it starts
  const int clamped = std::clamp(count, 0, kMaxLives);
  // Must run before the new count is stored, because it compares against the old one. Going from 5
  // to 4 starts the clock; going from 4 to 3 leaves it alone, so the time already waited for the
  // next life is kept.
  if (getLifeCount() == kMaxLives && clamped < kMaxLives) setLifeShortageTime(static_cast<int>(WallClock::now()));
  setInt(kLife, clamped);
}

// The limits are applied in setLifeCount: 1 life with a delta of -3 stores 0.
void GameData::addLifeCount(int delta) { setLifeCount(saturate(int64_t{getLifeCount()} + delta)); }

void GameData::updateLifeCount() {
  // With full lives no period is running and the stored time is stale, so it must not be counted.
  if (getLifeCount() >= kMaxLives) return;
  const WriteBatch together;  // the lives credited and the clock moved on
  const int64_t now = WallClock::now();
  const int64_t elapsed = now - getLifeShortageTime();
  if (elapsed < 0) {
    // The device clock went back: no life is taken, the period starts again now.
    setLifeShortageTime(saturate(now));
    return;
  }
  // With 2 lives and 3700 seconds elapsed, gained is 2 and rest is 700. The count becomes 4 and
  // the clock is set to 700 seconds ago, so the next life is due in 800 seconds rather than a full
  // 1500.
  const int64_t gained = elapsed / kLifePeriodSeconds;  // both truncate toward zero
  const int64_t rest = elapsed % kLifePeriodSeconds;
  // A very long wait, such as one counted from the default time 0, just fills the stock, since the
  // sum is clamped to kMaxLives.
  addLifeCount(saturate(gained));
  setLifeShortageTime(saturate(now - rest));
}

int GameData::getLifeShortageTime() const { return getInt(kShortageTime); }

void GameData::setLifeShortageTime(int seconds) { setInt(kShortageTime, seconds); }

int GameData::getCoinsCount() const { return readInt(kCoins, 50); }

void GameData::setCoinsCount(int coins) { setInt(kCoins, coins); }

void GameData::addCoinsCount(int delta) { addCoinsCount(delta, {}); }

// The record is taken by value, so the new total joins a private copy and the caller's batch stays
// as it was.
void GameData::addCoinsCount(int delta, engine::SettingsStore::Batch record) {
  record.setInteger(kCoins, saturate(int64_t{getCoinsCount()} + delta));
  write(record);
}

int GameData::getCurrentLevel() const { return readInt(kLevel, 1); }

void GameData::setCurrentLevel(int level) { setInt(kLevel, level); }

int GameData::getMaxLevel() const { return readInt(kMaxLevel, 1); }

void GameData::setMaxLevel(int level) { setInt(kMaxLevel, level); }

int GameData::getLevelMaxScore(int level) const { return getInt(numbered("score", level)); }

void GameData::setLevelMaxScore(int level, int score) { setInt(numbered("score", level), score); }

int GameData::getGuideLevel() const { return getInt(kGuideLevel); }

void GameData::setGuideLevel(int level) { setInt(kGuideLevel, level); }

int GameData::getCurrentMode() const { return getInt(kMode); }

void GameData::setCurrentMode(int mode) { setInt(kMode, mode); }

int GameData::getUpLevel() const { return readInt(kUpLevel, 1); }

void GameData::setUpLevel(int level) {
  if (level >= 1) setInt(kUpLevel, level);
}

int GameData::getUpCurrentLevelTmp() const { return readInt(kUpLevelTmp, -1); }

void GameData::setUpCurrentLevelTmp(int level) { setInt(kUpLevelTmp, level); }

int GameData::getUpStatus() const { return readInt(kUpStatus, 1); }

void GameData::setUpStatus(int status) { setInt(kUpStatus, status); }

int GameData::getPopFruitCount() const { return getInt(kPopFruit); }

void GameData::setPopFruitCount(int count) { setInt(kPopFruit, count); }

bool GameData::isLevelShared(int level) const { return readBool(levelSharedKey(level), false); }

void GameData::setIsLevelShared(int level, bool flag) { write(engine::SettingsStore::Batch().setBool(levelSharedKey(level), flag)); }

std::string GameData::levelSharedKey(int level) { return numbered("lvs_", level); }

bool GameData::isMusicOn() const { return readBool(kMusic, true); }

void GameData::setMusicOn(bool on) { write(engine::SettingsStore::Batch().setBool(kMusic, on)); }

bool GameData::isSoundOn() const { return readBool(kSound, true); }

void GameData::setSoundOn(bool on) { write(engine::SettingsStore::Batch().setBool(kSound, on)); }

bool GameData::isNotify() const { return readBool(kNotify, true); }

void GameData::setNotify(bool on) { write(engine::SettingsStore::Batch().setBool(kNotify, on)); }

bool GameData::isPropIntroed(int id) const { return readBool(numbered("prop_intro_", id), false); }

void GameData::setPropIntroed(int id, bool flag) { write(engine::SettingsStore::Batch().setBool(numbered("prop_intro_", id), flag)); }

const LevelItem* GameData::getLevelItem(int level) const {
  const std::vector<LevelItem*>& held = levels();
  // The index is the position among the accepted records, not the stage number inside them. A
  // record the parser skips moves all later ones down by one. The pointer is good only until
  // clearLevels.
  return level >= 0 && static_cast<size_t>(level) < held.size() ? held[level] : nullptr;
}

const std::vector<LevelItem*>& GameData::levels() const {
  // Read once: a stage file that cannot be read is reported once, not on every look-up.
  if (!m_levelsRead && m_levels.empty()) LevelCatalog::load(LevelCatalog::kFileName, m_levels);
  // Also set after a failed load or when addLevel had filled the list, so the file is not tried
  // again until clearLevels resets the flag.
  m_levelsRead = true;
  return m_levels;
}

// The item must come from new and have no other owner, because clearLevels deletes it.
void GameData::addLevel(LevelItem* item) { m_levels.push_back(item); }

// Pointers obtained earlier from getLevelItem or levels dangle after this call.
void GameData::clearLevels() {
  for (LevelItem* item : m_levels) delete item;
  m_levels.clear();
  m_levelsRead = false;
}

bool GameData::isGameKey(const std::string& key) {
  // A key constant added above must be listed here too, or isGameKey will not recognise it.
  static constexpr std::string_view kPlainKeys[] = {kLife,    kShortageTime, kCoins,     kLevel,  kMaxLevel,
                                                    kGuideLevel, kMode,      kUpLevel,   kUpLevelTmp, kUpStatus,
                                                    kPopFruit, kMusic,       kSound,     kNotify, "checkin",
                                                    "shared",  "rated",      "mycode",  "analytics_device_id"};
  for (std::string_view plain : kPlainKeys) {
    if (key == plain) return true;
  }
  // "coupon_" keys record the invite codes credited on this device.
  return isNumberedKey(key, "score") || isNumberedKey(key, "lvs_") || isNumberedKey(key, "prop_intro_") ||
         key.starts_with("coupon_");
}
