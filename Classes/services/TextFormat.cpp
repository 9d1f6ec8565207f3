// TextFormat: localized formats filled by hand.
#include "services/TextFormat.h"

// Walks the format once, copying plain characters and using up values from left to right; the
// single-value overloads end up here with a one-element list.
std::string formatText(const std::string& format, const std::vector<std::string>& values) {
  std::string out;
  out.reserve(format.size() + 16);
  size_t next = 0;
  for (size_t i = 0; i < format.size(); ++i) {
    if (format[i] == '%' && i + 1 < format.size()) {
      const char kind = format[i + 1];
      if (kind == '%') {
        out += '%';
        ++i;
        continue;
      }
      if (kind == 'd' || kind == 's') {
        // "%d/%s" with the one value "3" gives "3/".
        if (next < values.size()) out += values[next++];
        ++i;
        continue;
      }
    }
    // A "%" at the very end, or before another letter, is copied as it stands.
    out += format[i];
  }
  return out;
}

std::string formatText(const std::string& format, int value) { return formatText(format, {std::to_string(value)}); }

std::string formatText(const std::string& format, const std::string& value) {
  return formatText(format, std::vector<std::string>{value});
}
