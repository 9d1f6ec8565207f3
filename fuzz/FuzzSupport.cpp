// FuzzSupport: the engine set up once for fuzzing — headless canvas, private data folder, quiet log.
#include "FuzzSupport.h"

#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>

#include "engine/Director.h"
#include "engine/FileUtils.h"
#include "engine/Log.h"
#include "engine/Node.h"
#include "engine/RenderSurface.h"

namespace fuzzsupport {
namespace {

std::unique_ptr<engine::RenderSurface> g_surface;

std::string makeScratchFolder() {
  const char* base = std::getenv("TMPDIR");
  // Memory-backed when the machine has it: targets that commit settings write on every input.
  std::string root = std::filesystem::is_directory("/dev/shm") ? "/dev/shm" : (base && *base ? base : "/tmp");
  const std::string folder = root + "/lumora-fuzz-" + std::to_string(::getpid()) + "/";
  std::filesystem::create_directories(folder);
  return folder;
}

void removeScratchFolder() {
  std::error_code ec;
  std::filesystem::remove_all(scratchFolder(), ec);
}

}  // namespace

const std::string& scratchFolder() {
  static const std::string folder = makeScratchFolder();
  return folder;
}

void setUpOnce() {
  static bool done = false;
  if (done) return;
  done = true;
  setenv("SDL_AUDIODRIVER", "dummy", 0);
  setenv("SDL_VIDEODRIVER", "dummy", 0);
  // The plain regression driver keeps the log, so a failing case says what it read; a fuzzing run
  // would spend its time writing it.
#ifdef LUMORA_FUZZING
  if (!std::getenv("LUMORA_FUZZ_LOG")) engine::setLogThreshold(static_cast<engine::LogLevel>(4));
#endif
  engine::FileUtils& files = engine::FileUtils::getInstance();
  files.setAssetRoot(LUMORA_SOURCE_ASSETS);
  files.setWritablePath(scratchFolder() + "data");
  std::atexit(removeScratchFolder);
  g_surface = engine::RenderSurface::createHeadless(640, 960);
  engine::Director& director = engine::Director::getInstance();
  director.setFrameSize(640, 960);
  if (g_surface) director.setRenderer(&g_surface->renderer());
}

std::pair<std::string_view, std::string_view> splitAtNul(std::string_view text) {
  const size_t nul = text.find('\0');
  if (nul == std::string_view::npos) return {text, {}};
  return {text.substr(0, nul), text.substr(nul + 1)};
}

std::string writeScratchFile(const std::string& name, std::string_view text) {
  const std::string path = scratchFolder() + name;
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out.write(text.data(), static_cast<std::streamsize>(text.size()));
  return path;
}

void copyIntoScratch(const std::string& sourcePath, const std::string& name) {
  const std::filesystem::path target = scratchFolder() + name;
  std::filesystem::create_directories(target.parent_path());
  std::error_code ec;
  std::filesystem::copy_file(std::string(LUMORA_SOURCE_ROOT) + "/" + sourcePath, target,
                             std::filesystem::copy_options::overwrite_existing, ec);
  if (ec) std::fprintf(stderr, "fuzz: cannot copy %s: %s\n", sourcePath.c_str(), ec.message().c_str());
}

void drawOnce(engine::Node* node) {
  if (!node || !g_surface) return;
  engine::RefPtr<engine::Scene> scene = engine::Scene::create();
  scene->addChild(node);
  engine::Director& director = engine::Director::getInstance();
  director.runWithScene(scene.get());
  director.drawScene();
  // Every timer and action the node started goes with the scene.
  director.reset();
}

}  // namespace fuzzsupport
