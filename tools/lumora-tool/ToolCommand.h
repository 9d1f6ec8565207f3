// ToolCommand: each lumora-tool sub-command registers itself from its own file.
#pragma once

namespace tool {

// Runs one sub-command; argv[0] is the sub-command's name. Returns the process exit code.
using ToolMain = int (*)(int argc, char** argv);

struct ToolCommand {
  const char* name;
  const char* usage;  // one line: arguments and what it does
  ToolMain run;
};

// Adds a command to the table `lumora-tool` dispatches on (use at namespace scope:
// `static tool::ToolRegistrar reg{{"tmx-dump", "MAP  prints ...", &tmxDumpMain}};`).
struct ToolRegistrar {
  explicit ToolRegistrar(const ToolCommand& command);
};

// Reads a whole decimal number within [low, high] into `out`; false for anything else.
bool parseNumber(const char* text, long low, long high, long& out);

}  // namespace tool
