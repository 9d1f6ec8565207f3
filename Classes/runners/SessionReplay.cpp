// SessionReplay: the start state restored, the inputs played at their steps, the boards compared.
#include "runners/SessionReplay.h"

#include <cstdio>

#include "board/RandomSource.h"
#include "engine/FileUtils.h"
#include "engine/Log.h"
#include "engine/SettingsStore.h"
#include "progress/WallClock.h"
#include "services/OnlineParams.h"

namespace {

// The step number counts as well: the same board reached one step late is a mismatch.
bool sameBoard(const replay::Checkpoint& a, const replay::Checkpoint& b) {
  return a.frame == b.frame && a.level == b.level && a.boardHash == b.boardHash && a.score == b.score &&
         a.leftStep == b.leftStep && a.leftTime == b.leftTime;
}

std::string boardText(const replay::Checkpoint& c) {
  char text[160];
  // Text beyond the buffer is cut off by snprintf. The cast makes the frame fit %lld on platforms
  // where int64_t is a plain long.
  std::snprintf(text, sizeof text, "%s (level %d, frame %lld, score %d, %d moves, %d s left)",
                replay::hashText(c.boardHash).c_str(), c.level, static_cast<long long>(c.frame), c.score,
                c.leftStep, c.leftTime);
  return text;
}

}  // namespace

SessionReplay::SessionReplay(replay::Recording recording, engine::InputReceiver& input, engine::AppDelegate& game)
    : m_recording(std::move(recording)), m_input(input), m_game(game) {}

// Belongs before launch: launching delivers the events of frame 0, and restoring after that would
// undo a clock change among them.
void SessionReplay::restoreStartState() {
  const replay::Header& header = m_recording.header;
  engine::SettingsStore& settings = engine::SettingsStore::getInstance();
  // Only recorded keys are overwritten. Any other key already in the store keeps its value, hence
  // the need for a fresh folder.
  for (const auto& [key, value] : header.settings) settings.storeValue(key, value);
  if (header.onlineParams) {
    const std::string path = engine::FileUtils::getInstance().getWritablePath() + OnlineParams::kFileName;
    if (std::FILE* file = std::fopen(path.c_str(), "wb")) {
      std::fwrite(header.onlineParams->data(), 1, header.onlineParams->size(), file);
      std::fclose(file);
    } else {
      LOG_ERROR("replay: cannot write the online parameters to %s", path.c_str());
    }
  }
  // Comes after the file is written, so that the reload can pick up the recorded parameters.
  OnlineParams::reload();
  RandomSource::setFixedSeed(header.seed);
  WallClock::setNow(header.clock);
}

bool SessionReplay::applicationDidFinishLaunching() {
  if (!m_game.applicationDidFinishLaunching()) return false;
  deliverInputs();
  return true;
}

void SessionReplay::afterStep() {
  if (m_outcome != Outcome::Playing) return;
  ++m_frame;
  // The check precedes the inputs because the recorder took its checkpoint before the inputs
  // stamped with the same step arrived.
  check(m_checkpoints.afterStep(m_frame));
  if (m_outcome != Outcome::Playing) return;
  deliverInputs();
  // Both conditions must hold. With 12 checkpoints and a last frame of 900, the replay matches at
  // step 900 once all 12 have agreed; a recording without checkpoints matches on reaching its last
  // frame.
  if (m_frame >= m_recording.lastFrame() && m_nextCheckpoint == m_recording.checkpoints.size()) {
    m_outcome = Outcome::Matched;
  }
}

void SessionReplay::check(const std::optional<replay::Checkpoint>& replayed) {
  const auto& recorded = m_recording.checkpoints;
  // Null once every recorded checkpoint has matched; a further settled move in the replay then
  // counts as a divergence.
  const replay::Checkpoint* due = m_nextCheckpoint < recorded.size() ? &recorded[m_nextCheckpoint] : nullptr;
  const bool dueNow = due && due->frame == m_frame;
  if (!replayed && !dueNow) return;
  const int move = static_cast<int>(m_nextCheckpoint) + 1;
  if (replayed && dueNow && sameBoard(*due, *replayed)) {
    ++m_nextCheckpoint;
    ++m_matched;
    return;
  }
  // A checkpoint due later is passed as null. If the next one is due at frame 300 and the replay
  // settles at 290, the message says the recording had no settled move there; if frame 300 comes
  // with no settled board, it says the replay's board is still moving.
  diverge(dueNow ? due : nullptr, replayed, move);
}

void SessionReplay::diverge(const replay::Checkpoint* recorded, const std::optional<replay::Checkpoint>& replayed,
                            int move) {
  // Final: afterStep returns at once from here on, so no more inputs are delivered and the first
  // difference is the one reported.
  m_outcome = Outcome::Diverged;
  const std::string was = recorded ? boardText(*recorded) : "no settled move here";
  const std::string is = replayed ? boardText(*replayed) : "a board still moving";
  m_divergence = "replay diverged at move " + std::to_string(move) + ", frame " + std::to_string(m_frame) +
                 ": recorded " + was + ", replayed " + is;
}

void SessionReplay::deliverInputs() {
  const auto& events = m_recording.events;
  // Relies on events being in frame order, since the loop stops at the first one still ahead. With
  // frames 0, 0 and 5, launch delivers two and the third waits for step 5. The index is kept
  // between calls, so no event is delivered twice.
  for (; m_nextEvent < events.size() && events[m_nextEvent].frame <= m_frame; ++m_nextEvent) deliver(events[m_nextEvent]);
}

void SessionReplay::deliver(const replay::Event& event) {
  using Kind = replay::Event::Kind;
  engine::Application& app = engine::Application::getInstance();
  switch (event.kind) {
    case Kind::Down: m_input.touchBegan(event.finger, event.point); break;
    case Kind::Move: m_input.touchMoved(event.finger, event.point); break;
    case Kind::Up: m_input.touchEnded(event.finger, event.point); break;
    case Kind::Cancel: m_input.touchCancelled(event.finger, event.point); break;
    case Kind::Back: m_input.backKeyPressed(); break;
    case Kind::Background: app.enterBackground(); break;
    case Kind::Foreground: app.enterForeground(); break;
    case Kind::Text: m_input.textInput(event.text); break;
    // The recorder stored an int in this wider field, so narrowing it back loses nothing.
    case Kind::Key: m_input.editingKey(static_cast<int>(event.value)); break;
    // Takes effect from the next step, as it did in recording, where the clock was also moved
    // after the step.
    case Kind::Clock: WallClock::setNow(event.value); break;
  }
}
