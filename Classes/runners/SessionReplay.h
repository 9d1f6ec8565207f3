// SessionReplay: plays a recorded session back — restores its start state, hands each input to the
// game after the game step it was recorded after, follows the recorded wall clock, and checks every
// checkpoint against the board the replay reaches at the same step.
#pragma once

#include <cstdint>
#include <string>

#include "engine/Application.h"
#include "runners/MoveCheckpoints.h"
#include "runners/ReplayFile.h"

class SessionReplay : public engine::AppDelegate {
 public:
  enum class Outcome { Playing, Matched, Diverged };

  // Inputs go to `input` (the game's own receiver, not the window's), lifecycle calls to `game`.
  SessionReplay(replay::Recording recording, engine::InputReceiver& input, engine::AppDelegate& game);

  // Writes the recorded settings and online parameters into the writable path (a fresh folder),
  // and fixes the seed and the wall clock as the recording had them.
  void restoreStartState();
  // The frame hook: checks this step's checkpoint, then hands over the inputs recorded after it.
  void afterStep();

  Outcome outcome() const { return m_outcome; }
  // On a divergence, the one line naming the move, the step and both boards.
  const std::string& divergence() const { return m_divergence; }
  int checkpointsMatched() const { return m_matched; }
  int64_t frame() const { return m_frame; }
  const replay::Recording& recording() const { return m_recording; }

  // engine::AppDelegate: inputs recorded before the first step reach the game once it has launched.
  bool applicationDidFinishLaunching() override;
  void applicationDidEnterBackground() override { m_game.applicationDidEnterBackground(); }
  void applicationWillEnterForeground() override { m_game.applicationWillEnterForeground(); }

 private:
  void check(const std::optional<replay::Checkpoint>& replayed);
  void deliverInputs();
  void deliver(const replay::Event& event);
  void diverge(const replay::Checkpoint* recorded, const std::optional<replay::Checkpoint>& replayed, int move);

  replay::Recording m_recording;
  engine::InputReceiver& m_input;
  engine::AppDelegate& m_game;
  MoveCheckpoints m_checkpoints;
  size_t m_nextEvent = 0;
  size_t m_nextCheckpoint = 0;
  int64_t m_frame = 0;
  int m_matched = 0;
  Outcome m_outcome = Outcome::Playing;
  std::string m_divergence;
};
