// lumora-tool: inspectors and runners over the engine and the game, one sub-command each.
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "ToolCommand.h"

namespace tool {
namespace {

// Holds the table of sub-commands and runs the one named by the first argument. Registrars at
// namespace scope in other files fill it before main starts, in no fixed order between files, so
// the table is a function-local static, built on first use.
std::vector<ToolCommand>& commands() {
  static std::vector<ToolCommand> table;
  return table;
}

void printUsage() {
  std::fprintf(stderr, "usage: lumora-tool COMMAND [ARGS]\n\ncommands:\n");
  for (const ToolCommand& c : commands()) std::fprintf(stderr, "  %-12s %s\n", c.name, c.usage);
}

}  // namespace

ToolRegistrar::ToolRegistrar(const ToolCommand& command) { commands().push_back(command); }

bool parseNumber(const char* text, long low, long high, long& out) {
  char* end = nullptr;
  out = std::strtol(text, &end, 10);
  // An empty text would pass the end test, hence *text. out is overwritten even when the result is
  // false.
  return *text && !*end && out >= low && out <= high;
}

}  // namespace tool

int main(int argc, char** argv) {
  if (argc < 2 || !std::strcmp(argv[1], "--help") || !std::strcmp(argv[1], "-h")) {
    tool::printUsage();
    return argc < 2 ? 2 : 0;
  }
  for (const tool::ToolCommand& c : tool::commands()) {
    // Shifted by one, so the command sees its own name as argv[0].
    if (!std::strcmp(c.name, argv[1])) return c.run(argc - 1, argv + 1);
  }
  std::fprintf(stderr, "lumora-tool: unknown command '%s'\n", argv[1]);
  tool::printUsage();
  return 2;
}
