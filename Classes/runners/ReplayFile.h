// ReplayFile: a recorded session — its start state, every input stamped with its game step, and a
// checkpoint after every settled move — as JSON lines (docs/replay-format.md). Replay files come
// from players' bug reports, so reading one is bounded and strict: a damaged or foreign file is
// refused with one line saying why.
#pragma once

#include <cstdint>
#include <cstdio>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "engine/SettingsStore.h"
#include "engine/Types.h"

namespace replay {

// The format this game writes and reads.
constexpr int kFormatVersion = 1;
// Limits of what a reader accepts: the whole file, one line, one text value.
constexpr size_t kMostFileBytes = 64u << 20;
constexpr size_t kMostLineBytes = 1u << 20;
constexpr size_t kMostTextBytes = 64u << 10;
constexpr int kMostFingers = 16;
// The last game step a file may name (about 400 days at 60 steps a second).
constexpr int64_t kLastFrame = 1LL << 31;

// What the session started from.
struct Header {
  int version = kFormatVersion;
  std::string game;                 // the game's version that recorded it
  std::optional<uint64_t> seed;     // a fixed seed; none: each level seeds from the clock
  int64_t clock = 0;                // wall-clock seconds at the start
  std::string language;
  int firstLevel = 0;               // the level opened straight away; 0 the main menu
  std::map<std::string, engine::SettingsStore::StoredValue> settings;
  std::optional<std::string> onlineParams;  // the online parameters file, when there was one
};

// One thing that happened after game step `frame` (0: before the first step).
struct Event {
  enum class Kind { Down, Move, Up, Cancel, Back, Background, Foreground, Text, Key, Clock };
  int64_t frame = 0;
  Kind kind = Kind::Down;
  int finger = 0;       // Down, Move, Up, Cancel
  engine::Vec2 point;   // Down, Move, Up, Cancel: design units
  std::string text;     // Text: UTF-8
  int64_t value = 0;    // Key: the SDL key code; Clock: the wall-clock second from now on
};

// The board after a settled move: what the replay must meet at the same step.
struct Checkpoint {
  int64_t frame = 0;
  int move = 0;  // 1 for the session's first settled move
  int level = 0;
  uint64_t boardHash = 0;
  int score = 0;
  int leftStep = 0;
  int leftTime = 0;
};

struct Recording {
  Header header;
  std::vector<Event> events;            // in the order they happened
  std::vector<Checkpoint> checkpoints;  // in the order they were taken
  std::optional<int64_t> endFrame;      // none: the session was cut short (crash, size cap)
  // The last step the file speaks of.
  int64_t lastFrame() const;
};

// Reads a replay file from memory; nullopt with one line saying why (naming the line at fault) for a
// file that is not a replay, another format version, damaged or beyond the limits.
std::optional<Recording> parse(std::string_view bytes, std::string& error);
// Reads a file from disk the same way (bounded by kMostFileBytes).
std::optional<Recording> load(const std::string& path, std::string& error);

// The hash as the files and the messages write it: 16 hexadecimal digits.
std::string hashText(uint64_t hash);

// Writes a recording line by line, flushed as it goes, so a session that crashes keeps what came
// before. Past `capBytes` the rest of the session is not written (the file then lacks its end).
class Writer {
 public:
  Writer() = default;
  ~Writer();
  Writer(const Writer&) = delete;
  Writer& operator=(const Writer&) = delete;

  // Creates the file and writes the header; false (logged) when it cannot be written.
  bool open(const std::string& path, const Header& header, size_t capBytes = kMostFileBytes);
  bool isOpen() const { return m_file != nullptr; }
  void write(const Event& event);
  void write(const Checkpoint& checkpoint);
  // Writes the end line and closes the file.
  void finish(int64_t frame);

 private:
  void writeLine(const std::string& line);
  void close();

  std::FILE* m_file = nullptr;
  std::string m_path;
  size_t m_written = 0;
  size_t m_cap = 0;
  bool m_capped = false;
};

}  // namespace replay
