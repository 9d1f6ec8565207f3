// TextFormat: fills the "%d" and "%s" of a localized format without handing the text to printf,
// so a text file can never make a format read arguments it was not given.
#pragma once

#include <string>
#include <vector>

// Replaces each "%d" or "%s" in order with the next value ("%%" is a percent sign); markers
// without a value are left out, values without a marker are dropped.
std::string formatText(const std::string& format, const std::vector<std::string>& values);
std::string formatText(const std::string& format, int value);
std::string formatText(const std::string& format, const std::string& value);
