// Plist: property-list values (dict, array, string, number, bool) read from XML plists.
#pragma once

#include <map>
#include <memory>
#include <string>
#include <vector>

#include "engine/Types.h"

namespace engine {

class PlistValue {
 public:
  enum class Type { Null, Bool, Integer, Real, String, Array, Dict };
  using Dict = std::map<std::string, PlistValue>;
  using Array = std::vector<PlistValue>;

  PlistValue() = default;
  static PlistValue makeBool(bool v);
  static PlistValue makeInteger(long long v);
  static PlistValue makeReal(double v);
  static PlistValue makeString(std::string v);
  static PlistValue makeArray(Array v);
  static PlistValue makeDict(Dict v);

  Type type() const { return m_type; }
  bool isNull() const { return m_type == Type::Null; }
  bool isDict() const { return m_type == Type::Dict; }
  bool isArray() const { return m_type == Type::Array; }

  // Conversions are lenient, as plist writers differ: numbers from strings and back.
  std::string asString() const;
  double asDouble() const;
  float asFloat() const { return static_cast<float>(asDouble()); }
  // Saturated to the int range; NaN gives 0.
  int asInt() const { return saturatingInt(asDouble()); }
  bool asBool() const;

  // A dict member, or a null value when absent or not a dict.
  const PlistValue& operator[](const std::string& key) const;
  bool has(const std::string& key) const;
  const Dict& dict() const;
  const Array& array() const;

 private:
  Type m_type = Type::Null;
  bool m_bool = false;
  double m_number = 0;
  long long m_integer = 0;  // an integer exactly as written (a double cannot hold every one)
  std::string m_string;
  std::shared_ptr<Array> m_array;
  std::shared_ptr<Dict> m_dict;
};

// Reads a plist file (through the asset search paths); a null value and a logged error
// when it is missing or malformed.
PlistValue readPlistFile(const std::string& name);
PlistValue parsePlist(const std::string& xml, const std::string& nameForErrors);

// Parses the "{x,y}" and "{{x,y},{w,h}}" strings sprite-sheet plists use.
Vec2 parsePlistPoint(const std::string& text);
Size parsePlistSize(const std::string& text);
Rect parsePlistRect(const std::string& text);

}  // namespace engine
