// HostOptions: strict parsing, so a typo is reported instead of silently ignored.
#include "HostOptions.h"

#include <cstdlib>
#include <cstring>

namespace host {
namespace {

bool parseInt(const char* text, long long min, long long max, long long& out) {
  char* end = nullptr;
  const long long v = std::strtoll(text, &end, 10);
  if (!*text || *end || v < min || v > max) return false;
  out = v;
  return true;
}

}  // namespace

const char* hostUsage() {
  return "usage: lumora [options]\n"
         "  --headless          draw off-screen (no window, virtual clock)\n"
         "  --frames N          run N frames, then exit\n"
         "  --screenshot FILE   write the last frame as PNG\n"
         "  --script FILE       play taps, drags, waits and screenshots from FILE\n"
         "  --exit-after-script end the run once the script has played (a headless run always does)\n"
         "  --scale S           window size factor of 640 x 960 (default 1)\n"
         "  --seed N            fix the random seed (also LUMORA_SEED)\n"
         "  --lang en|zh        language of the texts\n"
         "  --data-dir DIR      where progress and settings are kept\n"
         "  --assets DIR        the asset root\n"
         "  --level N           open level N straight away\n";
}

bool parseHostOptions(int argc, char** argv, HostOptions& o, std::string& error) {
  if (const char* seed = std::getenv("LUMORA_SEED")) {
    long long v;
    if (parseInt(seed, 0, 0xffffffffLL, v)) o.seed = v;
  }
  for (int i = 1; i < argc; ++i) {
    const std::string arg = argv[i];
    auto value = [&](const char*& out) {
      if (i + 1 >= argc) {
        error = arg + " needs a value";
        return false;
      }
      out = argv[++i];
      return true;
    };
    const char* v = nullptr;
    long long n = 0;
    if (arg == "--help" || arg == "-h") {
      o.help = true;
    } else if (arg == "--headless") {
      o.run.headless = true;
    } else if (arg == "--frames") {
      if (!value(v) || !parseInt(v, 0, 100000000, n)) return error = "--frames needs a count", false;
      o.run.frames = static_cast<int>(n);
    } else if (arg == "--screenshot") {
      if (!value(v)) return false;
      o.run.screenshot = v;
    } else if (arg == "--script") {
      if (!value(v)) return false;
      o.script = v;
    } else if (arg == "--exit-after-script") {
      o.exitAfterScript = true;
    } else if (arg == "--scale") {
      if (!value(v)) return false;
      const double s = std::atof(v);
      if (s < 0.25 || s > 4) return error = "--scale must lie between 0.25 and 4", false;
      o.run.scale = static_cast<float>(s);
    } else if (arg == "--seed") {
      if (!value(v) || !parseInt(v, 0, 0xffffffffLL, n)) return error = "--seed needs a number", false;
      o.seed = n;
    } else if (arg == "--lang") {
      if (!value(v)) return false;
      o.run.language = v;
    } else if (arg == "--data-dir") {
      if (!value(v)) return false;
      o.dataDir = v;
    } else if (arg == "--assets") {
      if (!value(v)) return false;
      o.assets = v;
    } else if (arg == "--level") {
      if (!value(v) || !parseInt(v, 1, 100000, n)) return error = "--level needs a level number", false;
      o.level = static_cast<int>(n);
    } else {
      error = "unknown option " + arg;
      return false;
    }
  }
  return true;
}

}  // namespace host
