// AssetPacks in the browser: the page fetches its later packs one after the other (shell.html) and
// tells the game when each has been unpacked into the file system; what waited for it runs then.
#include "engine/AssetPacks.h"

#include <emscripten/emscripten.h>

#include <utility>
#include <vector>

#include "engine/MainThreadQueue.h"

namespace engine {

namespace {

struct Waiter {
  std::string path;
  std::function<void()> then;
};

std::vector<Waiter>& waiters() {
  static std::vector<Waiter> list;
  return list;
}

// Runs, in the order they asked, those whose assets have all arrived.
void runArrived() {
  std::vector<Waiter> ready;
  std::vector<Waiter>& list = waiters();
  for (auto it = list.begin(); it != list.end();) {
    if (assetsPending(it->path)) {
      ++it;
    } else {
      ready.push_back(std::move(*it));
      it = list.erase(it);
    }
  }
  for (Waiter& waiter : ready) waiter.then();
}

}  // namespace

bool assetsPending(const std::string& path) {
  return EM_ASM_INT({ return Module.lumoraAssetsPending ? Module.lumoraAssetsPending(UTF8ToString($0)) : 0; },
                    path.c_str()) != 0;
}

void whenAssetsArrived(const std::string& path, std::function<void()> then) {
  if (!then) return;
  if (!assetsPending(path)) {
    then();
    return;
  }
  waiters().push_back({path, std::move(then)});
}

}  // namespace engine

// The page has unpacked one more pack; the waiting code runs at the start of the next frame.
extern "C" EMSCRIPTEN_KEEPALIVE void lumoraAssetsArrived() { engine::MainThreadQueue::getInstance().post(engine::runArrived); }

// How many wait for assets under a path ("share/"; "" for any), for the page's read-only hook.
extern "C" EMSCRIPTEN_KEEPALIVE int lumoraAssetsAwaited(const char* path) {
  const std::string prefix = path ? path : "";
  int count = 0;
  for (const auto& waiter : engine::waiters()) count += waiter.path.rfind(prefix, 0) == 0 ? 1 : 0;
  return count;
}
