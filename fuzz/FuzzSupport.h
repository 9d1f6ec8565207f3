// FuzzSupport: what every fuzz target shares — a quiet, headless engine set up once, a private
// data folder, and the input as text.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

namespace engine {
class Node;
}

namespace fuzzsupport {

// Sets up the engine once per process: the source tree's assets as the asset root, a data folder
// of this process's own (settings, online parameters), a headless 640 x 960 canvas under the
// director and, when fuzzing, the log silenced so each input runs at full speed.
void setUpOnce();

// The input as text (it may hold any byte, NUL included).
inline std::string textOf(const uint8_t* data, size_t size) {
  return std::string(reinterpret_cast<const char*>(data), size);
}

// Splits the input at its first NUL byte: the part before, and the part after it ("" when there is
// none). Targets that read two files take the second from the part after the NUL.
std::pair<std::string_view, std::string_view> splitAtNul(std::string_view text);

// A folder of this process's own for files a target writes, with a trailing '/'.
const std::string& scratchFolder();

// Writes text to a file in the scratch folder and returns its full path.
std::string writeScratchFile(const std::string& name, std::string_view text);

// Copies a file of the source tree (a path under the repository's root) into the scratch folder
// under `name`, once per process, so inputs written there find the files they name beside them.
void copyIntoScratch(const std::string& sourcePath, const std::string& name);

// Draws the node once onto the headless canvas as the running scene, then drops the scene with
// every timer and action it started.
void drawOnce(engine::Node* node);

}  // namespace fuzzsupport

// Each target defines its entry point with this, as libFuzzer names it.
#define LUMORA_FUZZ_TARGET extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
