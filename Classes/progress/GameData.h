// GameData: the player's progress over the stored settings, and the catalogue and share texts in memory.
#pragma once

#include <string>
#include <vector>

#include "engine/SettingsStore.h"
#include "progress/LevelItem.h"

// Every getter reads the stored settings afresh and every setter writes at once (or into the open
// write batch); nothing is cached. Used from the main thread only.
class GameData {
 public:
  static constexpr int kMaxLives = 5;
  static constexpr int kLifePeriodSeconds = 1500;

  // Gathers what the setters write while it lives and stores it in one commit at its end, so a piece
  // of bookkeeping (a level's result) waits for the disk once and a kill leaves all of it or none.
  // Meanwhile the getters answer the gathered values. A refused commit is held and written again by
  // the store, as any refused write is. A batch opened while another lives joins it.
  class WriteBatch {
   public:
    WriteBatch();
    ~WriteBatch();
    WriteBatch(const WriteBatch&) = delete;
    WriteBatch& operator=(const WriteBatch&) = delete;

   private:
    engine::SettingsStore::Batch m_changes;
    bool m_joined = false;
  };

  // The single instance, created with both lists empty on the first call and never destroyed.
  static GameData* getInstance();

  virtual ~GameData();
  GameData(const GameData&) = delete;
  GameData& operator=(const GameData&) = delete;

  // Integer under key, default 0 ("gl", "lst", "score%d", "mode", "popfruit" go through here).
  int getInt(const std::string& key) const;
  void setInt(const std::string& key, int value);

  // Lives, 0..5 (default 5). Losing the first life from a full stock starts the regeneration clock.
  int getLifeCount() const;
  void setLifeCount(int count);
  void addLifeCount(int delta);
  // Credits the lives regenerated since the shortage time, one per 1500 s, up to 5.
  void updateLifeCount();
  // The second from which the next life regenerates ("lst", default 0).
  int getLifeShortageTime() const;
  void setLifeShortageTime(int seconds);

  // Coins (default 50); not clamped at zero. Sums saturate at the 32-bit range rather than wrap.
  int getCoinsCount() const;
  void setCoinsCount(int coins);
  void addCoinsCount(int delta);
  // Adds coins and, in the same commit, the record of why they were paid (a once-only flag, the
  // check-in day): after a kill at any moment the store holds both or neither.
  void addCoinsCount(int delta, engine::SettingsStore::Batch record);

  // The normal-mode level last chosen (default 1) and the highest open level (default 1).
  int getCurrentLevel() const;
  void setCurrentLevel(int level);
  int getMaxLevel() const;
  void setMaxLevel(int level);

  // Best score reached on a level ("score%d", default 0).
  int getLevelMaxScore(int level) const;
  void setLevelMaxScore(int level, int score);

  // The tutorial shows on levels whose stage number is above this ("gl", default 0).
  int getGuideLevel() const;
  void setGuideLevel(int level);

  // 0 normal levels, 1 challenge mode ("mode", default 0).
  int getCurrentMode() const;
  void setCurrentMode(int mode);

  // The challenge level (default 1); a value of 0 or less is ignored.
  int getUpLevel() const;
  void setUpLevel(int level);
  // The catalogue level drawn for the pending challenge (default -1: none drawn).
  int getUpCurrentLevelTmp() const;
  void setUpCurrentLevelTmp(int level);
  // How the challenge level last changed: 0 unchanged, 1 up, 2 down (default 1).
  int getUpStatus() const;
  void setUpStatus(int status);

  int getPopFruitCount() const;
  void setPopFruitCount(int count);

  // Whether a level's result has been shared ("lvs_%d", default false).
  bool isLevelShared(int level) const;
  void setIsLevelShared(int level, bool flag);
  // The key of that flag, for a reward that sets it together with its coins.
  static std::string levelSharedKey(int level);

  // Switches: music, sound effects and the lives reminder (all default on).
  bool isMusicOn() const;
  void setMusicOn(bool on);
  bool isSoundOn() const;
  void setSoundOn(bool on);
  bool isNotify() const;
  void setNotify(bool on);

  // Whether a booster's one-time introduction has been shown ("prop_intro_%d", default false).
  bool isPropIntroed(int id) const;
  void setPropIntroed(int id, bool flag);

  // Level N's record, or null when the catalogue holds no such position.
  const LevelItem* getLevelItem(int level) const;
  // The stage catalogue in file order; position N describes level N. It is read from the stage file
  // when first asked for, so a screen that shows no level (the main menu) never waits for it; a list
  // filled through addLevel is taken as it stands. The records belong to the list.
  const std::vector<LevelItem*>& levels() const;
  // Appends a record that the catalogue then owns, without reading the stage file (tests and tools).
  void addLevel(LevelItem* item);
  // Empties the catalogue; the next reader reads the stage file again (tests and tools).
  void clearLevels();
  // The texts offered when the player shares, one per line of the share text file.
  std::vector<std::string> shareTexts;

  // Whether a stored-settings key is one the game keeps for itself (its own keys, the daily-task and
  // invite keys and the analytics device id), so outside input never names it.
  static bool isGameKey(const std::string& key);

 private:
  GameData() = default;
  // The stored integer or boolean under key, the open batch's change first.
  int readInt(const std::string& key, int defaultValue) const;
  bool readBool(const std::string& key, bool defaultValue) const;
  // Stores the changes, into the open batch when there is one.
  void write(const engine::SettingsStore::Batch& changes);

  engine::SettingsStore::Batch* m_openBatch = nullptr;

  // Filled by levels() on first use, hence mutable: reading the catalogue does not change what it says.
  mutable std::vector<LevelItem*> m_levels;
  mutable bool m_levelsRead = false;
};
