// AssetCheckTest: what the game's code names is there. Every asset file a string literal of
// Classes/ names exists under assets/ (as a file, in both language folders, or as a frame of a
// sprite sheet there), every localized key the code looks up is in both text files, and every
// layout member the code binds is named in some layout. The code is read as it stands, so the
// check grows with the game.
#include <gtest/gtest.h>

#include <jansson.h>

#include <algorithm>
#include <cctype>
#include <cstring>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <ostream>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "engine/FileUtils.h"
#include "engine/Plist.h"

namespace fs = std::filesystem;

namespace {

std::string assetRoot() {
  const char* env = std::getenv("LUMORA_ASSETS");
  std::string root = env && *env ? env : LUMORA_SOURCE_ASSETS;
  if (root.back() != '/') root += '/';
  return root;
}

// The game's sources sit beside the source tree's assets folder.
fs::path classesFolder() { return fs::path(LUMORA_SOURCE_ASSETS).parent_path() / "Classes"; }

std::string readWhole(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream text;
  text << in.rdbuf();
  return text.str();
}

// ------------------------------------------------------------------ reading the code

// The source with comments, character literals and raw strings blanked (line feeds kept), so
// what remains between double quotes is a string literal of the code.
std::string codeOnly(const std::string& src) {
  std::string out = src;
  auto blank = [&](size_t from, size_t to) {
    for (size_t i = from; i < to && i < out.size(); ++i)
      if (out[i] != '\n') out[i] = ' ';
  };
  size_t i = 0;
  while (i < src.size()) {
    const char c = src[i];
    if (c == '/' && i + 1 < src.size() && src[i + 1] == '/') {
      const size_t end = src.find('\n', i);
      blank(i, end == std::string::npos ? src.size() : end);
      i = end == std::string::npos ? src.size() : end;
    } else if (c == '/' && i + 1 < src.size() && src[i + 1] == '*') {
      const size_t end = src.find("*/", i + 2);
      const size_t stop = end == std::string::npos ? src.size() : end + 2;
      blank(i, stop);
      i = stop;
    } else if (c == 'R' && i + 1 < src.size() && src[i + 1] == '"') {
      const size_t open = src.find('(', i + 2);
      if (open == std::string::npos) break;
      const std::string close = ")" + src.substr(i + 2, open - i - 2) + "\"";
      const size_t end = src.find(close, open);
      const size_t stop = end == std::string::npos ? src.size() : end + close.size();
      blank(i, stop);
      i = stop;
    } else if (c == '"') {
      ++i;
      while (i < src.size() && src[i] != '"' && src[i] != '\n') i += src[i] == '\\' ? 2 : 1;
      ++i;
    } else if (c == '\'') {
      size_t j = i + 1;
      while (j < src.size() && src[j] != '\'' && src[j] != '\n') j += src[j] == '\\' ? 2 : 1;
      blank(i, j + 1);
      i = j + 1;
    } else {
      ++i;
    }
  }
  return out;
}

struct Found {
  std::string text;   // the literal's contents
  std::string where;  // file:line
};

void PrintTo(const Found& f, std::ostream* os) { *os << '"' << f.text << "\" at " << f.where; }

struct SourceFile {
  std::string name;  // relative to Classes/
  std::string code;  // codeOnly() of its text
};

const std::vector<SourceFile>& sources() {
  static const std::vector<SourceFile> files = [] {
    std::vector<SourceFile> out;
    if (!fs::is_directory(classesFolder())) return out;
    for (const auto& entry : fs::recursive_directory_iterator(classesFolder())) {
      const std::string ext = entry.path().extension().string();
      if (!entry.is_regular_file() || (ext != ".cpp" && ext != ".h")) continue;
      out.push_back({fs::relative(entry.path(), classesFolder()).string(), codeOnly(readWhole(entry.path()))});
    }
    std::sort(out.begin(), out.end(), [](auto& a, auto& b) { return a.name < b.name; });
    return out;
  }();
  return files;
}

std::string lineOf(const SourceFile& file, size_t offset) {
  return file.name + ":" + std::to_string(1 + std::count(file.code.begin(), file.code.begin() + offset, '\n'));
}

// A string literal of the code: where its opening quote is, and what it holds (escapes as written).
struct Literal {
  size_t open, close;  // offsets of the two quotes
  std::string text;
};

std::vector<Literal> literalsOf(const std::string& code) {
  std::vector<Literal> out;
  for (size_t i = 0; i < code.size(); ++i) {
    if (code[i] != '"') continue;
    size_t j = i + 1;
    while (j < code.size() && code[j] != '"' && code[j] != '\n') j += code[j] == '\\' ? 2 : 1;
    if (j >= code.size() || code[j] != '"') continue;
    out.push_back({i, j, code.substr(i + 1, j - i - 1)});
    i = j;
  }
  return out;
}

bool isWordChar(char c) { return std::isalnum(static_cast<unsigned char>(c)) || c == '_'; }

size_t skipBlanksBack(const std::string& code, size_t at) {  // at: one past the place to look from
  while (at > 0 && std::isspace(static_cast<unsigned char>(code[at - 1]))) --at;
  return at;
}

size_t skipBlanks(const std::string& code, size_t at) {
  while (at < code.size() && std::isspace(static_cast<unsigned char>(code[at]))) ++at;
  return at;
}

// The name of the call whose argument list holds the literal, when the arguments before it hold
// no parentheses, quotes or semicolons ("f(a, b, \"x\"" gives f); "" otherwise.
std::string callAround(const std::string& code, const Literal& literal) {
  size_t at = literal.open;
  while (at > 0 && !std::strchr("();\"{}", code[at - 1])) --at;
  if (at == 0 || code[at - 1] != '(') return "";
  size_t end = skipBlanksBack(code, at - 1);
  size_t begin = end;
  while (begin > 0 && isWordChar(code[begin - 1])) --begin;
  return code.substr(begin, end - begin);
}

// Whether the literal is the call's first argument and the argument list goes on or ends after it.
bool isFirstArgument(const std::string& code, const Literal& literal) {
  const size_t before = skipBlanksBack(code, literal.open);
  const size_t after = skipBlanks(code, literal.close + 1);
  return before > 0 && code[before - 1] == '(' && after < code.size() && (code[after] == ',' || code[after] == ')');
}

// Whether the literal opens the call's argument and is joined to more ("f(\"x_\" + n)").
bool isPrefixArgument(const std::string& code, const Literal& literal) {
  const size_t before = skipBlanksBack(code, literal.open);
  const size_t after = skipBlanks(code, literal.close + 1);
  return before > 0 && code[before - 1] == '(' && after < code.size() && code[after] == '+';
}

// Every literal of every source file, with where it is.
std::vector<Found> stringLiterals() {
  std::vector<Found> out;
  for (const SourceFile& file : sources())
    for (const Literal& literal : literalsOf(file.code)) out.push_back({literal.text, lineOf(file, literal.open)});
  return out;
}

// ------------------------------------------------------------------ printf patterns

using Fills = std::vector<std::string>;

Fills from(int first, int last) {
  Fills out;
  for (int i = first; i <= last; ++i) out.push_back(std::to_string(i));
  return out;
}

Fills numbers(std::initializer_list<int> values) {
  Fills out;
  for (int v : values) out.push_back(std::to_string(v));
  return out;
}

// The collect codes of the goal panels: colours, stripe, colour bomb, bomb and the pairs.
const Fills kCollectCodes = numbers({1, 2, 3, 4, 5, 6, 7, 8, 9, 77, 78, 79, 88, 89, 99});

// The tutorial text ids of the guide table, and "guide_continue" aside.
const Fills kGuideTexts = [] {
  Fills ids = from(1, 44);
  for (int id : {200, 1001, 1002, 1003}) ids.push_back(std::to_string(id));
  return ids;
}();

// Every "%d" / "%s" pattern the code may use for a file or a key, with what it is filled with.
const std::map<std::string, Fills>& patternRanges() {
  static const std::map<std::string, Fills> ranges = {
      {"candy%d.png", from(1, 6)},
      {"candy%d_s.png", from(1, 6)},
      {"candy%d_h.png", from(1, 6)},
      {"candy%d_bz.png", from(1, 6)},
      {"candy%d_dl.png", from(1, 6)},
      {"lj%d.png", from(1, 4)},
      {"share/map/%d.tmx", from(1, 400)},
      {"share/score%d.png", from(1, 6)},
      {"share/ts%d.png", from(1, 5)},
      {"share/target/candy%d.png", kCollectCodes},
      {"share/border/Tile_%d@2x.png", from(1, 15)},
      {"share/help%d.png", from(1, 3)},
      {"level/level_%d.png", from(1, 5)},
      {"level/x%d.png", from(0, 3)},
      {"sounds/pop%d.wav", from(1, 5)},
      {"sounds/%s.wav", {"s_sweet", "s_tasty", "s_divine", "s_delicious"}},
      {"guide_%d", kGuideTexts},
      {"help_%d", from(1, 3)},
      {"buy_coins_%d_android", from(1, 5)},
  };
  return ranges;
}

// Keys the code builds as "prefix" + a number inside the lookup call, with the numbers.
const std::map<std::string, Fills>& keyPrefixes() {
  static const std::map<std::string, Fills> prefixes = {
      {"help_", from(1, 3)},
      {"guide_", kGuideTexts},
  };
  return prefixes;
}

// Patterns whose file the code tests for before it uses it.
const std::set<std::string> kOptionalPatterns = {"share/yd1/%d.png"};

// Literals with an asset's ending that name no file of the assets, and why.
const std::map<std::string, std::string> kNotAssets = {
    {"scenario.tmx", "the name a scenario's own map is reported under; it is never read from disk"},
};

// The pattern with its one placeholder filled.
std::string filled(const std::string& pattern, const std::string& value) {
  if (const size_t at = pattern.find("%s"); at != std::string::npos)
    return pattern.substr(0, at) + value + pattern.substr(at + 2);
  char buffer[256];
  std::snprintf(buffer, sizeof buffer, pattern.c_str(), std::stoi(value));
  return buffer;
}

bool hasPlaceholder(const std::string& s) { return s.find('%') != std::string::npos; }

// ------------------------------------------------------------------ the assets

bool endsWith(const std::string& s, const std::string& tail) {
  return s.size() >= tail.size() && s.compare(s.size() - tail.size(), tail.size(), tail) == 0;
}

const std::vector<std::string> kAssetEndings = {".png", ".plist", ".ccbi", ".tmx", ".fnt", ".wav", ".mp3", ".xml"};

bool namesAsset(const std::string& s) {
  if (s.empty() || s.front() == '.') return false;  // a bare ending, joined to a name elsewhere
  return std::any_of(kAssetEndings.begin(), kAssetEndings.end(), [&](auto& e) { return endsWith(s, e); });
}

// Every frame name of every sprite sheet under the assets.
const std::set<std::string>& sheetFrames() {
  static const std::set<std::string> frames = [] {
    std::set<std::string> out;
    engine::FileUtils& files = engine::FileUtils::getInstance();
    files.setAssetRoot(assetRoot());
    files.setSearchPaths({"./"});
    for (const auto& entry : fs::recursive_directory_iterator(assetRoot())) {
      if (!entry.is_regular_file() || entry.path().extension() != ".plist") continue;
      const engine::PlistValue sheet =
          engine::readPlistFile(fs::relative(entry.path(), assetRoot()).string());
      if (!sheet["frames"].isDict()) continue;
      for (const auto& [name, frame] : sheet["frames"].dict()) out.insert(name);
    }
    files.setSearchPaths({});
    return out;
  }();
  return frames;
}

// Found at the asset root, in both language folders (the search paths of start-up), or as a frame.
bool assetExists(const std::string& name) {
  const std::string root = assetRoot();
  if (fs::is_regular_file(root + name)) return true;
  if (fs::is_regular_file(root + "share/Localized_en/" + name) && fs::is_regular_file(root + "share/Localized_zh/" + name))
    return true;
  return sheetFrames().count(name) > 0;
}

// The localized text files as the lookup reads them.
std::map<std::string, std::string> readTextFile(const std::string& path) {
  std::map<std::string, std::string> table;
  std::istringstream in(readWhole(path));
  std::string line;
  auto trim = [](const std::string& s, const char* cut) {
    const size_t a = s.find_first_not_of(cut);
    return a == std::string::npos ? std::string() : s.substr(a, s.find_last_not_of(cut) - a + 1);
  };
  while (std::getline(in, line)) {
    if (line.find("/*") != std::string::npos || line.find("////") != std::string::npos) continue;
    const size_t eq = line.find('=');
    if (eq == std::string::npos) continue;
    std::string text = trim(line.substr(eq + 1), " \t\r");
    while (!text.empty() && text.front() == '"') text.erase(0, 1);
    while (!text.empty() && text.back() == ';') text.pop_back();
    while (!text.empty() && text.back() == '"') text.pop_back();
    table.emplace(trim(trim(line.substr(0, eq), " \t\r"), "\""), text);
  }
  return table;
}

struct TextFile {
  const char* name;
  std::map<std::string, std::string> table;
};

const std::vector<TextFile>& textFiles() {
  static const std::vector<TextFile> files = {
      {"Localized_en", readTextFile(assetRoot() + "share/local/Localized_en")},
      {"Localized_zh", readTextFile(assetRoot() + "share/local/Localized_zh")},
  };
  return files;
}

// Every memberName of every layout document under the assets.
std::set<std::string> layoutMembers() {
  std::set<std::string> names;
  std::vector<json_t*> stack;
  for (const auto& entry : fs::directory_iterator(assetRoot())) {
    if (entry.path().extension() != ".ccbi") continue;
    json_error_t error;
    json_t* doc = json_load_file(entry.path().c_str(), 0, &error);
    EXPECT_NE(doc, nullptr) << entry.path() << ": " << error.text;
    if (!doc) continue;
    stack.push_back(json_object_get(doc, "root"));
    while (!stack.empty()) {
      json_t* node = stack.back();
      stack.pop_back();
      if (const char* name = json_string_value(json_object_get(node, "memberName"))) names.insert(name);
      size_t i;
      json_t* child;
      json_array_foreach(json_object_get(node, "children"), i, child) stack.push_back(child);
    }
    json_decref(doc);
  }
  return names;
}

// ------------------------------------------------------------------ the checks

TEST(AssetCheck, ReadsTheGameCode) {
  ASSERT_FALSE(sources().empty()) << "no sources under " << classesFolder();
  EXPECT_FALSE(stringLiterals().empty());
}

TEST(AssetCheck, EveryAssetFileTheCodeNamesExists) {
  int checked = 0;
  for (const Found& literal : stringLiterals()) {
    if (!namesAsset(literal.text) || kNotAssets.count(literal.text) || kOptionalPatterns.count(literal.text)) continue;
    if (!hasPlaceholder(literal.text)) {
      ++checked;
      EXPECT_TRUE(assetExists(literal.text)) << ::testing::PrintToString(literal) << " names no asset";
      continue;
    }
    const auto range = patternRanges().find(literal.text);
    if (range == patternRanges().end()) {
      ADD_FAILURE() << ::testing::PrintToString(literal)
                    << " is a pattern with no range in this test's table; add the numbers it is filled with";
      continue;
    }
    for (const std::string& n : range->second) {
      ++checked;
      EXPECT_TRUE(assetExists(filled(literal.text, n)))
          << ::testing::PrintToString(literal) << " with " << n << " names no asset";
    }
  }
  EXPECT_GT(checked, 0);
}

// How the code looks a text up: the call, then the key as a literal.
const std::vector<std::string> kLookupCalls = {"LocalizedText", "localizedText", "localized"};

std::vector<Found> lookedUpKeys() {
  std::vector<Found> keys;
  for (const SourceFile& file : sources()) {
    for (const Literal& literal : literalsOf(file.code)) {
      const std::string call = callAround(file.code, literal);
      if (std::find(kLookupCalls.begin(), kLookupCalls.end(), call) == kLookupCalls.end()) continue;
      const std::string where = lineOf(file, literal.open);
      if (isFirstArgument(file.code, literal)) {
        keys.push_back({literal.text, where});
      } else if (isPrefixArgument(file.code, literal)) {
        const auto prefix = keyPrefixes().find(literal.text);
        if (prefix == keyPrefixes().end()) {
          ADD_FAILURE() << "key prefix \"" << literal.text << "\" at " << where
                        << " has no numbers in this test's table; add the numbers it is followed by";
          continue;
        }
        for (const std::string& n : prefix->second) keys.push_back({literal.text + n, where});
      }
    }
  }
  // Keys built from a pattern are checked over their range wherever the pattern is written.
  for (const Found& literal : stringLiterals()) {
    const auto range = patternRanges().find(literal.text);
    if (range == patternRanges().end() || namesAsset(literal.text)) continue;
    for (const std::string& n : range->second) keys.push_back({filled(literal.text, n), literal.where});
  }
  return keys;
}

TEST(AssetCheck, EveryKeyTheCodeLooksUpIsInBothTextFiles) {
  for (const TextFile& file : textFiles()) ASSERT_FALSE(file.table.empty()) << file.name << " is missing or empty";
  for (const Found& key : lookedUpKeys()) {
    for (const TextFile& file : textFiles()) {
      const auto it = file.table.find(key.text);
      EXPECT_TRUE(it != file.table.end() && !it->second.empty())
          << "key " << ::testing::PrintToString(key) << " has no text in " << file.name
          << " (texts are written by tools/layoutgen/texts.py)";
    }
  }
}

// The keys the screens, popups and board look up, whether or not their code is written yet.
const std::vector<std::string> kScreenKeys = {
    "START", "feedback", "more", "heart_full", "app_version", "level_btn_up", "level_up_limit",
    "level_not_open_up", "level_not_open", "level_number", "target_socre", "target_score_complete",
    "target_ice_complete", "target_trans_complete", "target_time_complete", "target_fruit_complete",
    "game_ts_score", "game_ts_ice", "game_ts_trans", "game_ts_fruit", "ts_no_swap_fruit", "ts_splash_time",
    "ts_level_complete", "ts_level_fail", "guide_continue", "game_win_level", "game_score", "game_get_coins",
    "game_win_play_again", "game_fail_level", "game_continue_coins", "game_unfinish", "game_continue",
    "game_sure_quit", "game_target_score", "game_setting", "game_sound", "game_music", "game_notify",
    "game_check_on", "get_heart", "heart_info", "next_page", "btn_close", "get_coins", "buy_info", "buy_feedback",
    "no_coins", "task_everyday", "task_info", "checkin_network_fail", "checkin_had", "checkin_success",
    "share_content", "code_promote", "code_input_hint", "code_get_loading", "code_get_fail",
    "code_length_invalid", "code_not_use_self", "code_network_err", "code_invalid", "code_success",
    "up_level_title", "up_level_start", "up_level_share", "up_level_up_limit", "share_up_content",
    "up_win_title", "up_win_level", "up_fail_title", "up_fail_level", "game_label_step", "game_label_target",
};

// Keys used as formats, with the placeholders the code fills in, in order.
const std::map<std::string, std::vector<std::string>> kFormats = {
    {"app_version", {"%s"}},      {"level_up_limit", {"%d"}}, {"level_number", {"%d"}},
    {"game_ts_score", {"%d"}},    {"game_win_level", {"%d"}}, {"game_fail_level", {"%d"}},
    {"game_continue_coins", {"%d"}}, {"code_success", {"%d"}}, {"up_level_title", {"%d"}},
    {"share_up_content", {"%d"}}, {"up_win_level", {}},       {"up_fail_level", {}},
};

std::vector<std::string> placeholdersOf(const std::string& text) {
  std::vector<std::string> out;
  for (size_t i = text.find('%'); i != std::string::npos; i = text.find('%', i + 1)) {
    size_t j = i + 1;
    while (j < text.size() && std::isdigit(static_cast<unsigned char>(text[j]))) ++j;
    if (j < text.size() && std::strchr("ds%", text[j])) {
      out.push_back(text.substr(i, j - i + 1));
      i = j;
    }
  }
  return out;
}

TEST(AssetCheck, BothTextFilesHoldEveryKeyOfTheScreensWithItsPlaceholders) {
  for (const TextFile& file : textFiles()) {
    for (const std::string& key : kScreenKeys) {
      const auto it = file.table.find(key);
      EXPECT_TRUE(it != file.table.end() && !it->second.empty()) << file.name << " has no text for \"" << key << "\"";
    }
    for (const auto& [key, wanted] : kFormats) {
      const auto it = file.table.find(key);
      if (it != file.table.end()) {
        EXPECT_EQ(placeholdersOf(it->second), wanted) << file.name << ": \"" << key << "\"";
      }
    }
  }
}

TEST(AssetCheck, BothTextFilesHoldTheSameKeysWithTheSamePlaceholders) {
  const auto& en = textFiles()[0].table;
  const auto& zh = textFiles()[1].table;
  for (const auto& [key, text] : en) {
    const auto other = zh.find(key);
    if (other == zh.end()) {
      ADD_FAILURE() << "\"" << key << "\" is in Localized_en only";
      continue;
    }
    EXPECT_EQ(placeholdersOf(text), placeholdersOf(other->second)) << "\"" << key << "\" formats differ";
  }
  for (const auto& [key, text] : zh) EXPECT_TRUE(en.count(key)) << "\"" << key << "\" is in Localized_zh only";
  for (const std::string& id : kGuideTexts) EXPECT_TRUE(en.count("guide_" + id)) << "no tutorial text " << id;
}

// How the code binds a layout member by name: the name as an argument of a ..._BIND_MEMBER
// macro or of a bind...() call, or as the first half of a {"name", &field} table entry.
bool isBindingCall(const std::string& name) {
  if (name.size() >= 11 && name.compare(name.size() - 11, 11, "BIND_MEMBER") == 0) return true;
  const size_t at = name.find("ind");
  return at != std::string::npos && at > 0 && (name[at - 1] == 'b' || name[at - 1] == 'B') &&
         (at == 1 || std::islower(static_cast<unsigned char>(name[0]))) &&
         (at + 3 == name.size() || std::isupper(static_cast<unsigned char>(name[at + 3])));
}

bool isTableEntry(const std::string& code, const Literal& literal) {
  const size_t before = skipBlanksBack(code, literal.open);
  size_t at = skipBlanks(code, literal.close + 1);
  if (before == 0 || code[before - 1] != '{' || at >= code.size() || code[at] != ',') return false;
  at = skipBlanks(code, at + 1);
  return at < code.size() && code[at] == '&';
}

std::vector<Found> boundMembers(const SourceFile& file) {
  std::vector<Found> out;
  if (file.code.find("onAssignMember") == std::string::npos) return out;
  for (const Literal& literal : literalsOf(file.code)) {
    if (isBindingCall(callAround(file.code, literal)) || isTableEntry(file.code, literal))
      out.push_back({literal.text, lineOf(file, literal.open)});
  }
  return out;
}

TEST(AssetCheck, EveryLayoutMemberTheCodeBindsIsInSomeLayout) {
  const std::set<std::string> members = layoutMembers();
  ASSERT_FALSE(members.empty()) << "no layout documents under " << assetRoot();
  int bound = 0;
  for (const SourceFile& file : sources()) {
    for (const Found& name : boundMembers(file)) {
      ++bound;
      EXPECT_TRUE(members.count(name.text)) << "member " << ::testing::PrintToString(name) << " is in no layout";
    }
  }
  EXPECT_GT(bound, 0) << "found no member binding in Classes/";
}

// The file-name lookup table loads as start-up loads it, and whatever it maps to is there.
TEST(AssetCheck, FileLookupTableLoadsAndPointsAtAssets) {
  engine::FileUtils& files = engine::FileUtils::getInstance();
  files.setAssetRoot(assetRoot());
  files.setSearchPaths({"./"});
  ASSERT_TRUE(files.loadFilenameLookupFile("fileLookup.plist"));
  for (const auto& [from, to] : files.getFilenameLookupDictionary())
    EXPECT_TRUE(assetExists(to)) << "fileLookup.plist maps \"" << from << "\" to missing \"" << to << "\"";
  files.setFilenameLookupDictionary({});
  files.setSearchPaths({});
}

// Share texts: one a line, none empty, ending with a line feed (so no empty last entry).
TEST(AssetCheck, ShareTextsAreWholeLines) {
  const std::string text = readWhole(assetRoot() + "share/share.txt");
  ASSERT_FALSE(text.empty());
  EXPECT_EQ(text.back(), '\n');
  EXPECT_EQ(text.find('\r'), std::string::npos);
  std::istringstream lines(text);
  std::string line;
  int count = 0;
  while (std::getline(lines, line)) {
    ++count;
    EXPECT_FALSE(line.empty()) << "share text " << count << " is empty";
  }
  EXPECT_GE(count, 3);
}

// Each binding style finds the names written the way the game's classes write them.
TEST(AssetCheck, BindingStylesFindTheMemberNames) {
  const std::string code =
      "LAYOUT_BIND_MEMBER(memberName, \"layerBottom\", Node, layerBottom);\n"
      "LAYOUT_BIND_MEMBER(memberName, \"lbTitle\", engine::LabelBMFont, lbTitle)\n"
      "return bind(menu, \"menu\") || bind(lbStart, \"lbStart\");\n"
      "bindMember(memberName, \"lbInfo\", node, lbInfo);\n"
      "const LabelMember labels[] = {{\"lbScore\", &lbScore}, {\"lbCoins\", &lbCoins}};\n"
      "LOG_DEBUG(\"binding %s\", \"notAMember\");\n";
  std::vector<std::string> names;
  for (const Found& found : boundMembers({"Sample.cpp", "bool onAssignMember();\n" + code})) names.push_back(found.text);
  std::sort(names.begin(), names.end());
  EXPECT_EQ(names, (std::vector<std::string>{"layerBottom", "lbCoins", "lbInfo", "lbScore", "lbStart", "lbTitle",
                                              "menu"}));
}

// The scanner itself: comments and character literals hide nothing and invent nothing.
TEST(AssetCheck, CodeReaderSkipsCommentsAndCharacterLiterals) {
  const std::string src =
      "// \"a.png\" in a comment\n"
      "char q = '\"'; const char* b = \"b.png\"; /* \"c.png\" */\n"
      "auto r = R\"x(\"d.png\")x\"; const char* e = \"e\\\".png\";\n";
  const std::string code = codeOnly(src);
  EXPECT_EQ(code.size(), src.size());
  EXPECT_EQ(std::count(code.begin(), code.end(), '\n'), 3);
  std::vector<std::string> found;
  for (const Literal& literal : literalsOf(code)) found.push_back(literal.text);
  EXPECT_EQ(found, (std::vector<std::string>{"b.png", "e\\\".png"}));
}

}  // namespace
