// SessionRecorder: writing a session's inputs, clock and checkpoints as it is played.
#include "runners/SessionRecorder.h"

#include <ctime>

#include "engine/FileUtils.h"
#include "engine/SettingsStore.h"
#include "progress/WallClock.h"
#include "screens/LevelLayer.h"
#include "services/OnlineParams.h"

namespace {

// Reads the device's real clock in whole seconds. WallClock can't serve here, because it holds the
// value pinned below.
int64_t deviceNow() { return static_cast<int64_t>(std::time(nullptr)); }

}  // namespace

replay::Header SessionRecorder::startState(std::optional<uint64_t> seed, const std::string& language, int firstLevel) {
  replay::Header header;
  header.game = LevelLayer::kVersion;
  header.seed = seed;
  header.clock = deviceNow();
  header.language = language;
  header.firstLevel = firstLevel;
  header.settings = engine::SettingsStore::getInstance().allValues();
  engine::FileUtils& files = engine::FileUtils::getInstance();
  std::string online;
  const std::string onlinePath = files.getWritablePath() + OnlineParams::kFileName;
  // The field stays unset when the file is missing or can't be read, and playback then writes no
  // such file.
  if (files.isFileExist(onlinePath) && files.getContents(onlinePath, online)) header.onlineParams = online;
  return header;
}

bool SessionRecorder::start(const std::string& path, const replay::Header& header, size_t capBytes) {
  // The clock comes from the header, not a fresh reading, so play begins at the second a replay
  // restores. If the header says 1000 and the device says 1002 after the first step, a Clock event
  // with frame 1 and value 1002 covers the gap.
  m_clock = header.clock;
  WallClock::setNow(m_clock);
  return m_writer.open(path, header, capBytes);
}

void SessionRecorder::afterStep() {
  // Counting comes first, so the clock change, the checkpoint and the inputs that follow all carry
  // the number of the step just finished. Inputs before the first step carry 0.
  ++m_frame;
  // The game reads one second per step, so the replay, given each change, reads what it read.
  const int64_t now = deviceNow();
  // Tests for any difference, so a device clock set backwards is recorded too.
  if (now != m_clock) {
    m_clock = now;
    WallClock::setNow(now);
    replay::Event event;
    event.frame = m_frame;
    event.kind = replay::Event::Kind::Clock;
    event.value = now;
    m_writer.write(event);
  }
  if (std::optional<replay::Checkpoint> checkpoint = m_checkpoints.afterStep(m_frame)) m_writer.write(*checkpoint);
}

void SessionRecorder::finish() { m_writer.finish(m_frame); }

// Back, Background and Foreground leave finger and point at their defaults, since playback doesn't
// read them for those kinds.
void SessionRecorder::note(replay::Event::Kind kind, int finger, engine::Vec2 point) {
  replay::Event event;
  event.frame = m_frame;
  event.kind = kind;
  event.finger = finger;
  event.point = point;
  m_writer.write(event);
}

void SessionRecorder::touchBegan(int id, engine::Vec2 world) {
  // Written before it is handed on, so the record keeps arrival order even if the game's handler
  // leads to another input.
  note(replay::Event::Kind::Down, id, world);
  m_input.touchBegan(id, world);
}

void SessionRecorder::touchMoved(int id, engine::Vec2 world) {
  note(replay::Event::Kind::Move, id, world);
  m_input.touchMoved(id, world);
}

void SessionRecorder::touchEnded(int id, engine::Vec2 world) {
  note(replay::Event::Kind::Up, id, world);
  m_input.touchEnded(id, world);
}

void SessionRecorder::touchCancelled(int id, engine::Vec2 world) {
  note(replay::Event::Kind::Cancel, id, world);
  m_input.touchCancelled(id, world);
}

void SessionRecorder::backKeyPressed() {
  note(replay::Event::Kind::Back);
  m_input.backKeyPressed();
}

void SessionRecorder::textInput(const std::string& utf8) {
  replay::Event event;
  event.frame = m_frame;
  event.kind = replay::Event::Kind::Text;
  event.text = utf8.substr(0, 256);  // SDL hands text over in pieces of at most 32 bytes
  m_writer.write(event);
  // The game gets the shortened text, not the original, so live play and playback see the same
  // bytes.
  m_input.textInput(event.text);
}

void SessionRecorder::editingKey(int sdlKeyCode) {
  replay::Event event;
  event.frame = m_frame;
  event.kind = replay::Event::Kind::Key;
  event.value = sdlKeyCode;
  m_writer.write(event);
  m_input.editingKey(sdlKeyCode);
}

void SessionRecorder::applicationDidEnterBackground() {
  note(replay::Event::Kind::Background);
  m_game.applicationDidEnterBackground();
}

void SessionRecorder::applicationWillEnterForeground() {
  note(replay::Event::Kind::Foreground);
  m_game.applicationWillEnterForeground();
}
