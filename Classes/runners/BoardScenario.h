// BoardScenario: a board written as text (JSON, see docs/scenario-format.md) and the headless run
// that sets it up on a real game screen, plays its steps on the virtual clock and reports the state
// after each one as a JSON line.
#pragma once

#include <array>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <variant>
#include <vector>

#include "board/GameScene.h"
#include "progress/LevelItem.h"

class BoardScenario {
 public:
  // One cell of the board as the file wrote it.
  struct Cell {
    bool exists = false;
    int type = 0;  // 0: an empty cell
    int power = 0;
    int countDown = -1;
    int state = 0;
    int ice = 0;  // layers, 0..2
    int role = GameScene::kRoleNone;
  };
  struct Step {
    enum class Kind { Swap, Drag, Tap, Button, Wait };
    Kind kind = Kind::Wait;
    std::array<int, 4> cells{};  // swap: x1 y1 x2 y2; drag: x y; tap: x y
    float dx = 0, dy = 0;        // drag, in screen points
    int tag = 0;                 // button
    double seconds = 0;          // wait
  };
  using SettingValue = std::variant<int, bool, std::string>;

  // Reads a scenario; on failure returns nullopt and names the field at fault in `error`.
  static std::optional<BoardScenario> parse(const std::string& json, std::string& error);
  static std::optional<BoardScenario> parseFile(const std::string& path, std::string& error);

  // Index x * 9 + y, as the board's arrays.
  const Cell& cell(int x, int y) const { return cells[GameScene::cellIndex(x, y)]; }

  std::shared_ptr<LevelItem> level;
  std::optional<uint64_t> seed;
  std::vector<std::pair<std::string, SettingValue>> settings;
  std::map<std::string, std::string> online;
  std::array<Cell, GameScene::kCellCount> cells{};
  std::vector<std::array<int, 4>> portals;
  std::vector<Step> steps;
};

// The token of a cell in the board grammar ("." no cell, "_" empty, "5s", "B3", "Dz2" ...).
std::string scenarioToken(const GameScene& screen, int x, int y);
// FNV-1a 64 over every cell's token (column by column, each followed by ","), then "score/leftStep":
// two boards that play alike hash alike. The determinism test and the host's state step share it.
uint64_t boardHash(const GameScene& screen);

class ScenarioRun {
 public:
  // Exit codes of a run.
  static constexpr int kOk = 0;
  static constexpr int kBadFile = 2;
  static constexpr int kCannotRun = 3;
  // Longest virtual time a step may take to come to rest.
  static constexpr double kRestLimitSeconds = 120;

  using LineSink = std::function<void(const std::string&)>;

  // The preset that builds the scenario's board on a game screen.
  static GameScene::LevelPreset makePreset(const BoardScenario& scenario);
  // Writes the scenario's settings into the stored settings and its online parameters into their file,
  // and fixes the seed.
  static void prepare(const BoardScenario& scenario);

  // Builds the screen on the running director, waits for the intro, plays every step and hands one
  // JSON line per report to `sink`. Host messages and analytics events are read from the recording
  // transport and backend when those are installed. `error` tells why a run stopped early (code kCannotRun).
  int run(const BoardScenario& scenario, const LineSink& sink, std::string& error);
  // The same for a stored level built from its map (no steps).
  int runLevel(int level, const LineSink& sink, std::string& error);

  GameScene* screen() const { return m_screen.get(); }

 private:
  int start(engine::RefPtr<engine::Scene> scene, const LineSink& sink, std::string& error);
  bool perform(const BoardScenario::Step& step, int index, std::string& error);
  bool settle();
  std::string report(int step, bool timeout);
  // The class names of the popups that came on screen since the last report.
  std::vector<std::string> newPopups();
  void markStepStart();
  engine::Vec2 cellOnScreen(int x, int y) const;

  engine::RefPtr<engine::Scene> m_scene;
  engine::RefPtr<GameScene> m_screen;
  size_t m_audioMark = 0;
  size_t m_messageMark = 0;
  size_t m_eventMark = 0;
  std::vector<engine::WeakPtr<engine::Node>> m_seenPopups;
};
