// ReplayFile: writing and strictly reading the JSON lines of a recorded session.
#include "runners/ReplayFile.h"

#include <jansson.h>

#include <cinttypes>
#include <cmath>
#include <cstdlib>
#include <memory>
#include <string>
#include <string_view>

#include "engine/JsonPtr.h"
#include "engine/Log.h"

namespace replay {
namespace {

// Turns a recorded session into JSON lines and back. Writer puts out the header in open(), a line
// for each event or checkpoint, and an end line in finish(); writeLine() keeps the byte cap and
// flushes. For reading, load() gathers the bytes and parse() hands them to a fresh Reader, which
// takes line one as the header and later lines as entries, and stops at the first fault. Both
// sides use the same kind table and touch test but spell the member names separately, so a renamed
// member must change in both.
constexpr const char* kMagic = "lumora";
constexpr double kMostCoordinate = 1e6;
constexpr size_t kMostSettings = 10000;
constexpr size_t kMostKeyBytes = 256;

using engine::JsonPtr;

struct KindName {
  Event::Kind kind;
  const char* name;
};
// Read in both directions: kindName() looks up the name to write, readEvent() the kind to read. A
// kind without a row here would be written as "?", which readEvent() refuses as an unknown event.
constexpr KindName kKindNames[] = {
    {Event::Kind::Down, "down"},   {Event::Kind::Move, "move"},
    {Event::Kind::Up, "up"},       {Event::Kind::Cancel, "cancel"},
    {Event::Kind::Back, "back"},   {Event::Kind::Background, "background"},
    {Event::Kind::Foreground, "foreground"}, {Event::Kind::Text, "text"},
    {Event::Kind::Key, "key"},     {Event::Kind::Clock, "clock"},
};

const char* kindName(Event::Kind kind) {
  for (const KindName& k : kKindNames) {
    if (k.kind == kind) return k.name;
  }
  return "?";
}

bool isTouch(Event::Kind kind) {
  return kind == Event::Kind::Down || kind == Event::Kind::Move || kind == Event::Kind::Up ||
         kind == Event::Kind::Cancel;
}

// Takes over the caller's reference and releases it, so the object must not be used afterwards.
// Line breaks inside texts are escaped by the dump, which keeps each record on one line, as in
// {"f":12,"down":[0,100.0,200.5]}.
std::string dumpLine(json_t* object) {
  char* text = json_dumps(object, JSON_COMPACT | JSON_PRESERVE_ORDER | JSON_ENSURE_ASCII);
  std::string line = text ? text : "";
  std::free(text);
  json_decref(object);
  return line + "\n";
}

// A missing member arrives as null and fails the type test, so callers need no separate check. A
// number written as 5.0 is a real to jansson and is refused too. The value lands in out even when
// it is out of range, so out counts only after true.
bool readInteger(json_t* value, int64_t low, int64_t high, int64_t& out) {
  if (!json_is_integer(value)) return false;
  out = json_integer_value(value);
  return out >= low && out <= high;
}

// The limit counts UTF-8 bytes, not characters, and out is left alone when the text is refused.
bool readText(json_t* value, size_t most, std::string& out) {
  if (!json_is_string(value) || json_string_length(value) > most) return false;
  out.assign(json_string_value(value), json_string_length(value));
  return true;
}

// A key of the file as a message shows it: control characters (a decoded "\n" among them) as \xNN,
// so a refusal stays the one line it promises to be.
std::string shown(std::string_view text) {
  std::string out;
  // Unsigned, because a UTF-8 byte of 0x80 or more would be negative as a signed char, pass the
  // test below 0x20 and be escaped; this way it goes through unchanged.
  for (const unsigned char c : text) {
    if (c < 0x20 || c == 0x7f) {
      static constexpr char kHex[] = "0123456789abcdef";
      out += "\\x";
      out += kHex[c >> 4];
      out += kHex[c & 0xf];
    } else {
      out += static_cast<char>(c);
    }
  }
  return out;
}

// Reads the lines of one file, keeping the first fault as the one line a refusal prints.
class Reader {
 public:
  std::optional<Recording> read(std::string_view bytes, std::string& error);

 private:
  // Returns false so that a check can end with return fail(...); the number in the text is the
  // line being read, counted from 1.
  bool fail(const std::string& why) {
    m_error = "line " + std::to_string(m_line) + ": " + why;
    return false;
  }
  bool readHeader(json_t* root);
  bool readSettings(json_t* settings);
  bool readEntry(json_t* root);
  bool readEvent(int64_t frame, const char* key, json_t* value);
  bool readCheckpoint(json_t* root, int64_t frame);

  Recording m_recording;
  // The step of the latest entry; the next may equal it but not go below.
  int64_t m_lastFrame = 0;
  size_t m_line = 0;
  std::string m_error;
};

std::optional<Recording> Reader::read(std::string_view bytes, std::string& error) {
  if (bytes.size() > kMostFileBytes) {
    error = "the file is larger than " + std::to_string(kMostFileBytes >> 20) + " MB";
    return std::nullopt;
  }
  bool ok = true;
  while (ok && !bytes.empty()) {
    ++m_line;
    const size_t end = bytes.find('\n');
    // A line counts only with its line feed, so a last line broken off half-way is refused even if
    // its text would parse.
    if (end == std::string_view::npos) {
      ok = fail("cut short (no line end); the file is damaged");
      break;
    }
    const std::string_view text = bytes.substr(0, end);
    bytes.remove_prefix(end + 1);
    if (text.size() > kMostLineBytes) {
      ok = fail("longer than " + std::to_string(kMostLineBytes >> 10) + " KB");
      break;
    }
    if (m_recording.endFrame) {
      ok = fail("more after the end line; the file is damaged");
      break;
    }
    json_error_t jsonError;
    JsonPtr root(json_loadb(text.data(), text.size(), JSON_REJECT_DUPLICATES, &jsonError));
    if (!root || !json_is_object(root.get())) {
      ok = fail(std::string("not a JSON object") + (root ? "" : std::string(" (") + jsonError.text + ")"));
      break;
    }
    ok = m_line == 1 ? readHeader(root.get()) : readEntry(root.get());
  }
  if (ok && m_line == 0) {
    m_line = 1;
    ok = fail("the file is empty");
  }
  if (!ok) {
    error = m_error;
    return std::nullopt;
  }
  return std::move(m_recording);
}

bool Reader::readHeader(json_t* root) {
  const char* magic = json_string_value(json_object_get(root, "replay"));
  // Asked first, so that a foreign file is named as such and not as a replay with a missing
  // member.
  if (!magic || std::string_view(magic) != kMagic) return fail("not a lumora replay file");
  int64_t version = 0;
  if (!readInteger(json_object_get(root, "version"), 1, INT32_MAX, version)) return fail("no format version");
  // Settled before the other members are looked at, since a newer format may hold them
  // differently.
  if (version > kFormatVersion) {
    return fail("made by a newer game (format version " + std::to_string(version) + "; this game reads " +
                std::to_string(kFormatVersion) + ")");
  }
  if (version != kFormatVersion) return fail("format version " + std::to_string(version) + " is not read here");
  Header& h = m_recording.header;
  h.version = static_cast<int>(version);
  if (!readText(json_object_get(root, "game"), kMostKeyBytes, h.game)) return fail("no \"game\" version");
  json_t* seed = json_object_get(root, "seed");
  int64_t number = 0;
  if (seed && !json_is_null(seed)) {
    if (!readInteger(seed, 0, INT64_MAX, number)) return fail("\"seed\" must be a number >= 0 or null");
    h.seed = static_cast<uint64_t>(number);
  }
  if (!readInteger(json_object_get(root, "clock"), 0, INT64_MAX, h.clock)) return fail("\"clock\" must be seconds >= 0");
  if (!readText(json_object_get(root, "lang"), 16, h.language)) return fail("\"lang\" must be a language code");
  if (!readInteger(json_object_get(root, "level"), 0, 100000, number)) return fail("\"level\" must be 0 to 100000");
  h.firstLevel = static_cast<int>(number);
  json_t* online = json_object_get(root, "online");
  if (online && !json_is_null(online)) {
    std::string text;
    if (!readText(online, kMostTextBytes, text)) return fail("\"online\" must be the parameters file's text or null");
    h.onlineParams = std::move(text);
  }
  // Members not asked for here are ignored, unlike in an entry, where the member count is checked.
  json_t* settings = json_object_get(root, "settings");
  if (!json_is_object(settings)) return fail("\"settings\" must be an object");
  return readSettings(settings);
}

bool Reader::readSettings(json_t* settings) {
  if (json_object_size(settings) > kMostSettings) return fail("more than " + std::to_string(kMostSettings) + " settings");
  const char* key;
  json_t* value;
  json_object_foreach(settings, key, value) {
    if (std::string_view(key).size() > kMostKeyBytes) return fail("a setting's key is longer than 256 bytes");
    std::string text;
    if (json_is_integer(value)) {
      m_recording.header.settings.emplace(key, static_cast<int64_t>(json_integer_value(value)));
    } else if (readText(value, kMostTextBytes, text)) {
      m_recording.header.settings.emplace(key, std::move(text));
    } else {
      return fail(std::string("setting \"") + shown(key) + "\" must be an integer or a text");
    }
  }
  return true;
}

bool Reader::readEntry(json_t* root) {
  int64_t frame = 0;
  if (!readInteger(json_object_get(root, "f"), 0, kLastFrame, frame)) return fail("\"f\" must be a step number");
  // Equal steps are fine, as several things can happen in one step: 40, 40, 41 passes, 41, 40 does
  // not.
  if (frame < m_lastFrame) return fail("step " + std::to_string(frame) + " comes after step " + std::to_string(m_lastFrame));
  m_lastFrame = frame;
  if (json_object_get(root, "check")) return readCheckpoint(root, frame);
  if (json_object_get(root, "end")) {
    if (!json_is_true(json_object_get(root, "end")) || json_object_size(root) != 2) return fail("a bad end line");
    m_recording.endFrame = frame;
    return true;
  }
  if (json_object_size(root) != 2) return fail("an event holds one entry beside \"f\"");
  const char* key;
  json_t* value;
  json_object_foreach(root, key, value) {
    if (std::string_view(key) != "f") return readEvent(frame, key, value);
  }
  return fail("no event");
}

bool Reader::readEvent(int64_t frame, const char* key, json_t* value) {
  Event event;
  event.frame = frame;
  const KindName* kind = nullptr;
  for (const KindName& k : kKindNames) {
    if (std::string_view(key) == k.name) kind = &k;
  }
  if (!kind) return fail(std::string("unknown event \"") + shown(key) + "\"");
  event.kind = kind->kind;
  if (isTouch(event.kind)) {
    int64_t finger = 0;
    if (!json_is_array(value) || json_array_size(value) != 3 ||
        !readInteger(json_array_get(value, 0), 0, kMostFingers - 1, finger)) {
      return fail(std::string("\"") + shown(key) + "\" must be [finger, x, y]");
    }
    double xy[2];
    for (size_t k = 0; k < 2; ++k) {
      json_t* n = json_array_get(value, k + 1);
      // NAN stands for an element that is not a number, so that the test below refuses it together
      // with points beyond the limit; whole numbers and reals both pass.
      xy[k] = json_is_number(n) ? json_number_value(n) : NAN;
      if (!std::isfinite(xy[k]) || std::fabs(xy[k]) > kMostCoordinate) return fail(std::string("\"") + shown(key) + "\" has a bad point");
    }
    event.finger = static_cast<int>(finger);
    event.point = {static_cast<float>(xy[0]), static_cast<float>(xy[1])};
  } else if (event.kind == Event::Kind::Text) {
    if (!readText(value, kMostKeyBytes, event.text)) return fail("\"text\" must be a short text");
  } else if (event.kind == Event::Kind::Key) {
    if (!readInteger(value, 0, INT32_MAX, event.value)) return fail("\"key\" must be a key code");
  } else if (event.kind == Event::Kind::Clock) {
    if (!readInteger(value, 0, INT64_MAX, event.value)) return fail("\"clock\" must be seconds >= 0");
  } else if (!json_is_true(value)) {
    return fail(std::string("\"") + shown(key) + "\" must be true");
  }
  m_recording.events.push_back(std::move(event));
  return true;
}

bool Reader::readCheckpoint(json_t* root, int64_t frame) {
  Checkpoint c;
  c.frame = frame;
  int64_t move = 0, level = 0, score = 0, left = 0, time = 0;
  const char* hash = json_string_value(json_object_get(root, "hash"));
  char* hashEnd = nullptr;
  // The hash travels as text because half of its 64-bit values do not fit jansson's signed
  // integer. Base 16 turns 00000000000000ff into 255, and 16 digits fill 64 bits without overflow.
  const unsigned long long value = hash ? std::strtoull(hash, &hashEnd, 16) : 0;
  const bool hashOk = hash && std::string_view(hash).size() == 16 && *hashEnd == '\0';
  // Seven members are the step f and the six named in the message, so an extra one is refused as
  // well as a missing one.
  if (json_object_size(root) != 7 || !readInteger(json_object_get(root, "check"), 1, INT32_MAX, move) ||
      !readInteger(json_object_get(root, "level"), 0, INT32_MAX, level) || !hashOk ||
      !readInteger(json_object_get(root, "score"), INT32_MIN, INT32_MAX, score) ||
      !readInteger(json_object_get(root, "left"), INT32_MIN, INT32_MAX, left) ||
      !readInteger(json_object_get(root, "time"), INT32_MIN, INT32_MAX, time)) {
    return fail("a checkpoint needs \"check\", \"level\", \"hash\" (16 hex digits), \"score\", \"left\" and \"time\"");
  }
  // Checkpoints are numbered 1, 2, 3 without gaps: with four already read, the next must be 5, so
  // a lost or repeated line shows.
  const int expected = static_cast<int>(m_recording.checkpoints.size()) + 1;
  if (move != expected) return fail("checkpoint " + std::to_string(move) + " where " + std::to_string(expected) + " was due");
  c.move = static_cast<int>(move);
  c.level = static_cast<int>(level);
  c.boardHash = value;
  c.score = static_cast<int>(score);
  c.leftStep = static_cast<int>(left);
  c.leftTime = static_cast<int>(time);
  m_recording.checkpoints.push_back(c);
  return true;
}

}  // namespace

int64_t Recording::lastFrame() const {
  // Nothing can follow the end line and steps do not go back, so its step is the last.
  if (endFrame) return *endFrame;
  int64_t last = 0;
  if (!events.empty()) last = events.back().frame;
  // Events and checkpoints lie in separate lists, so the later of the two ends counts: an event at
  // 120 and a checkpoint at 150 give 150. With both empty the result is 0.
  if (!checkpoints.empty()) last = std::max(last, checkpoints.back().frame);
  return last;
}

std::optional<Recording> parse(std::string_view bytes, std::string& error) { return Reader().read(bytes, error); }

std::optional<Recording> load(const std::string& path, std::string& error) {
  std::FILE* file = std::fopen(path.c_str(), "rb");
  if (!file) {
    error = "cannot open the file";
    return std::nullopt;
  }
  std::string bytes;
  char buffer[65536];
  for (size_t n; (n = std::fread(buffer, 1, sizeof buffer, file)) > 0;) {
    bytes.append(buffer, n);
    if (bytes.size() > kMostFileBytes) break;  // parse() refuses it without reading the rest
  }
  // Asked before fclose, after which the stream must not be touched; a read cut short by an error
  // would otherwise pass for the end of the file.
  const bool readFailed = std::ferror(file) != 0;
  std::fclose(file);
  if (readFailed) {
    error = "cannot read the file";
    return std::nullopt;
  }
  return parse(bytes, error);
}

std::string hashText(uint64_t hash) {
  // Sixteen digits and the closing zero. Leading zeros are kept, 255 becoming 00000000000000ff,
  // since readCheckpoint() wants all 16.
  char text[17];
  std::snprintf(text, sizeof text, "%016" PRIx64, hash);
  return text;
}

// Closes without an end line, so a recording that never reached finish() reads back with endFrame
// unset.
Writer::~Writer() { close(); }

bool Writer::open(const std::string& path, const Header& header, size_t capBytes) {
  close();
  m_file = std::fopen(path.c_str(), "wb");
  if (!m_file) {
    LOG_ERROR("replay: cannot write the recording %s", path.c_str());
    return false;
  }
  m_path = path;
  m_written = 0;
  m_cap = capBytes;
  m_capped = false;
  json_t* root = json_object();
  json_object_set_new(root, "replay", json_string(kMagic));
  json_object_set_new(root, "version", json_integer(header.version));
  json_object_set_new(root, "game", json_string(header.game.c_str()));
  json_object_set_new(root, "seed", header.seed ? json_integer(static_cast<json_int_t>(*header.seed)) : json_null());
  json_object_set_new(root, "clock", json_integer(header.clock));
  json_object_set_new(root, "lang", json_string(header.language.c_str()));
  json_object_set_new(root, "level", json_integer(header.firstLevel));
  json_t* settings = json_object();
  for (const auto& [key, value] : header.settings) {
    if (const int64_t* number = std::get_if<int64_t>(&value)) {
      json_object_set_new(settings, key.c_str(), json_integer(*number));
    } else {
      const std::string& text = std::get<std::string>(value);
      json_object_set_new(settings, key.c_str(), json_stringn(text.data(), text.size()));
    }
  }
  json_object_set_new(root, "settings", settings);
  json_object_set_new(root, "online", header.onlineParams
                                          ? json_stringn(header.onlineParams->data(), header.onlineParams->size())
                                          : json_null());
  writeLine(dumpLine(root));
  // A failed write makes writeLine() close the file, and the null pointer tells it here.
  return m_file != nullptr;
}

void Writer::write(const Event& event) {
  if (!m_file) return;
  json_t* root = json_object();
  json_object_set_new(root, "f", json_integer(event.frame));
  json_t* value = nullptr;
  if (isTouch(event.kind)) {
    value = json_pack("[iff]", event.finger, static_cast<double>(event.point.x), static_cast<double>(event.point.y));
  } else if (event.kind == Event::Kind::Text) {
    value = json_stringn(event.text.data(), event.text.size());
  } else if (event.kind == Event::Kind::Key || event.kind == Event::Kind::Clock) {
    value = json_integer(event.value);
  } else {
    value = json_true();
  }
  json_object_set_new(root, kindName(event.kind), value);
  writeLine(dumpLine(root));
}

void Writer::write(const Checkpoint& c) {
  if (!m_file) return;
  json_t* root = json_object();
  json_object_set_new(root, "f", json_integer(c.frame));
  json_object_set_new(root, "check", json_integer(c.move));
  json_object_set_new(root, "level", json_integer(c.level));
  json_object_set_new(root, "hash", json_string(hashText(c.boardHash).c_str()));
  json_object_set_new(root, "score", json_integer(c.score));
  json_object_set_new(root, "left", json_integer(c.leftStep));
  json_object_set_new(root, "time", json_integer(c.leftTime));
  writeLine(dumpLine(root));
}

// The end line goes through writeLine() and so is dropped in a recording that reached its cap; the
// file is closed either way.
void Writer::finish(int64_t frame) {
  if (!m_file) return;
  json_t* root = json_object();
  json_object_set_new(root, "f", json_integer(frame));
  json_object_set_new(root, "end", json_true());
  writeLine(dumpLine(root));
  close();
}

void Writer::writeLine(const std::string& line) {
  // Once one line did not fit, shorter later ones are dropped as well, so the file stops at one
  // point and has no gap in the middle. With a cap of 100 and 90 written, a line of 20 is refused,
  // and so is one of 5 after it.
  if (!m_file || m_capped) return;
  if (m_written + line.size() > m_cap) {
    m_capped = true;
    LOG_WARN("replay: %s reached its %zu KB; the rest of the session is not recorded", m_path.c_str(), m_cap >> 10);
    return;
  }
  // Flushed on every line, so what was written has left the process before a crash in a later
  // step.
  if (std::fwrite(line.data(), 1, line.size(), m_file) != line.size() || std::fflush(m_file) != 0) {
    LOG_ERROR("replay: cannot write to %s; the recording stops here", m_path.c_str());
    close();
    return;
  }
  m_written += line.size();
}

// Clearing the pointer makes a second call harmless; open(), finish(), a failed write and the
// destructor all come here.
void Writer::close() {
  if (m_file) std::fclose(m_file);
  m_file = nullptr;
}

}  // namespace replay
