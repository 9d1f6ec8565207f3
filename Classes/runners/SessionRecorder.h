// SessionRecorder: records a session as it is played — it stands between the host and the game for
// input and for background and foreground, stamps each with the game step it came after, pins the
// wall clock to one value per step (each change written), and writes a checkpoint after every
// settled move.
#pragma once

#include <cstdint>
#include <string>

#include "engine/Application.h"
#include "runners/MoveCheckpoints.h"
#include "runners/ReplayFile.h"

class SessionRecorder : public engine::InputReceiver, public engine::AppDelegate {
 public:
  // Hands every input to `input` and every lifecycle call to `game`.
  SessionRecorder(engine::InputReceiver& input, engine::AppDelegate& game) : m_input(input), m_game(game) {}

  // The start state as it stands now: the stored settings, the online parameters file and the clock.
  static replay::Header startState(std::optional<uint64_t> seed, const std::string& language, int firstLevel);
  // Pins the wall clock and writes the header; false (logged) when the file cannot be written.
  bool start(const std::string& path, const replay::Header& header, size_t capBytes = replay::kMostFileBytes);
  // The frame hook: run after every game step, before anything else that feeds the game input.
  void afterStep();
  // Writes the end line.
  void finish();
  int64_t frame() const { return m_frame; }

  // engine::InputReceiver
  void touchBegan(int id, engine::Vec2 world) override;
  void touchMoved(int id, engine::Vec2 world) override;
  void touchEnded(int id, engine::Vec2 world) override;
  void touchCancelled(int id, engine::Vec2 world) override;
  void backKeyPressed() override;
  void textInput(const std::string& utf8) override;
  void editingKey(int sdlKeyCode) override;

  // engine::AppDelegate
  bool applicationDidFinishLaunching() override { return m_game.applicationDidFinishLaunching(); }
  void applicationDidEnterBackground() override;
  void applicationWillEnterForeground() override;

 private:
  void note(replay::Event::Kind kind, int finger = 0, engine::Vec2 point = {});

  engine::InputReceiver& m_input;
  engine::AppDelegate& m_game;
  replay::Writer m_writer;
  MoveCheckpoints m_checkpoints;
  int64_t m_frame = 0;
  int64_t m_clock = 0;
};
