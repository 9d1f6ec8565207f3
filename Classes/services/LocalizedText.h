// LocalizedText: every text shown to the player, looked up by key in the device language's file.
#pragma once

#include <string>

// The text under key in the localized table (loaded on first use from "share/local/Localized_zh" when
// the device language is Chinese, else "share/local/Localized_en"), or the key itself when the table
// has no text for it, so a screen shows the key rather than nothing.
std::string LocalizedText(const std::string& key);

// Every text of the device language's table, one after another: the characters its screens may show.
std::string AllLocalizedTexts();
