// Plist: XML property lists through tinyxml2.
#include "engine/Plist.h"

#include <tinyxml2.h>

#include <cstdio>
#include <cstdlib>

#include "engine/FileUtils.h"
#include "engine/Log.h"

namespace engine {
namespace {

// Turns property-list XML into a tree of PlistValue and reads it back leniently. readPlistFile
// fetches the text, parsePlist checks the XML and finds the root, and parseElement recurses
// through dictionaries and arrays. Failure to read or parse is logged and gives a null value.
// Lookups that find nothing share the one null value made here, so callers can chain them and then
// convert with asString, asDouble or asBool. The parsers at the end read points, sizes and
// rectangles written as braced text.
const PlistValue& nullValue() {
  static const PlistValue value;
  return value;
}

PlistValue parseElement(const tinyxml2::XMLElement* e) {
  const std::string tag = e->Name();
  const char* text = e->GetText();
  if (tag == "dict") {
    PlistValue::Dict dict;
    // Keys and values are siblings in the XML, so each key takes the element right after it. A
    // last key with nothing behind it is dropped, and a repeated key keeps its later value.
    for (const tinyxml2::XMLElement* k = e->FirstChildElement("key"); k; k = k->NextSiblingElement("key")) {
      const tinyxml2::XMLElement* v = k->NextSiblingElement();
      if (!v) break;
      dict[k->GetText() ? k->GetText() : ""] = parseElement(v);
    }
    return PlistValue::makeDict(std::move(dict));
  }
  if (tag == "array") {
    PlistValue::Array array;
    for (const tinyxml2::XMLElement* c = e->FirstChildElement(); c; c = c->NextSiblingElement())
      array.push_back(parseElement(c));
    return PlistValue::makeArray(std::move(array));
  }
  if (tag == "string") return PlistValue::makeString(text ? text : "");
  // Base 10 is fixed, so "010" is 10 and not octal 8. Parsing stops at the first character that
  // doesn't fit: "12px" gives 12.
  if (tag == "integer") return PlistValue::makeInteger(text ? std::strtoll(text, nullptr, 10) : 0);
  if (tag == "real") return PlistValue::makeReal(text ? std::strtod(text, nullptr) : 0);
  if (tag == "true") return PlistValue::makeBool(true);
  if (tag == "false") return PlistValue::makeBool(false);
  // Any other tag, such as data or date, keeps its raw text as a string.
  return PlistValue::makeString(text ? text : "");
}

}  // namespace

PlistValue PlistValue::makeBool(bool v) {
  PlistValue p;
  p.m_type = Type::Bool;
  p.m_bool = v;
  p.m_number = v ? 1 : 0;
  return p;
}
// The number is held twice: m_integer keeps every digit for asString, while m_number serves
// asDouble and is exact only up to 2^53.
PlistValue PlistValue::makeInteger(long long v) {
  PlistValue p;
  p.m_type = Type::Integer;
  p.m_integer = v;
  p.m_number = static_cast<double>(v);
  return p;
}
PlistValue PlistValue::makeReal(double v) {
  PlistValue p;
  p.m_type = Type::Real;
  p.m_number = v;
  return p;
}
PlistValue PlistValue::makeString(std::string v) {
  PlistValue p;
  p.m_type = Type::String;
  p.m_string = std::move(v);
  return p;
}
PlistValue PlistValue::makeArray(Array v) {
  PlistValue p;
  p.m_type = Type::Array;
  p.m_array = std::make_shared<Array>(std::move(v));
  return p;
}
PlistValue PlistValue::makeDict(Dict v) {
  PlistValue p;
  p.m_type = Type::Dict;
  p.m_dict = std::make_shared<Dict>(std::move(v));
  return p;
}

std::string PlistValue::asString() const {
  switch (m_type) {
    case Type::String: return m_string;
    case Type::Bool: return m_bool ? "true" : "false";
    case Type::Integer: return std::to_string(m_integer);
    case Type::Real: {
      char buf[32];
      // %g keeps six significant digits: 0.1234567 becomes "0.123457" and 1234567 becomes
      // "1.23457e+06".
      std::snprintf(buf, sizeof buf, "%g", m_number);
      return buf;
    }
    default: return "";
  }
}

// Text with no leading number gives 0, but "nan" and "inf" are parsed as such, so a caller that
// needs a finite value must check for it.
double PlistValue::asDouble() const {
  if (m_type == Type::String) return std::strtod(m_string.c_str(), nullptr);
  return m_number;
}

bool PlistValue::asBool() const {
  // The words are matched with exact case. Other text counts as true only when it starts with a
  // nonzero number: "1" is true, "yes" and "0" are false.
  if (m_type == Type::String) return m_string == "true" || m_string == "YES" || std::atof(m_string.c_str()) != 0;
  return m_number != 0;
}

// The reference points into this value's dictionary or to the shared null value, so the dictionary
// must outlive its use. Use has() to tell an absent key from one holding an empty value.
const PlistValue& PlistValue::operator[](const std::string& key) const {
  if (!m_dict) return nullValue();
  auto it = m_dict->find(key);
  return it == m_dict->end() ? nullValue() : it->second;
}

bool PlistValue::has(const std::string& key) const { return m_dict && m_dict->count(key); }

const PlistValue::Dict& PlistValue::dict() const {
  static const Dict empty;
  return m_dict ? *m_dict : empty;
}

const PlistValue::Array& PlistValue::array() const {
  static const Array empty;
  return m_array ? *m_array : empty;
}

PlistValue parsePlist(const std::string& xml, const std::string& nameForErrors) {
  tinyxml2::XMLDocument doc;
  if (doc.Parse(xml.data(), xml.size()) != tinyxml2::XML_SUCCESS) {
    LOG_ERROR("plist '%s': bad XML: %s", nameForErrors.c_str(), doc.ErrorStr());
    return {};
  }
  const tinyxml2::XMLElement* root = doc.RootElement();
  // The plist wrapper is optional: its first child is the real root, while a document without the
  // wrapper is parsed from its own root.
  if (root && std::string(root->Name()) == "plist") root = root->FirstChildElement();
  if (!root) {
    LOG_ERROR("plist '%s': empty document", nameForErrors.c_str());
    return {};
  }
  return parseElement(root);
}

PlistValue readPlistFile(const std::string& name) {
  std::string text;
  if (!FileUtils::getInstance().getContents(name, text)) {
    LOG_ERROR("plist '%s': file not found", name.c_str());
    return {};
  }
  return parsePlist(text, name);
}

// Spaces in the pattern match any run of whitespace, including none. Scanning stops at the first
// mismatch and later numbers stay 0: "{12, -3.5}" gives 12 and -3.5, "{12}" gives 12 and 0.
Vec2 parsePlistPoint(const std::string& text) {
  float x = 0, y = 0;
  std::sscanf(text.c_str(), " { %f , %f }", &x, &y);
  return {x, y};
}

Size parsePlistSize(const std::string& text) {
  const Vec2 p = parsePlistPoint(text);
  return {p.x, p.y};
}

// Position comes first, then size: "{{2,4},{32,16}}" gives x 2, y 4, width 32, height 16.
Rect parsePlistRect(const std::string& text) {
  float x = 0, y = 0, w = 0, h = 0;
  std::sscanf(text.c_str(), " { { %f , %f } , { %f , %f } }", &x, &y, &w, &h);
  return {x, y, w, h};
}

}  // namespace engine
