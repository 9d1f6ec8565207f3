// StorageSync in the browser: the writable folder (IDBFS) is copied to IndexedDB after each write.
//
// FS.syncfs runs asynchronously and must not overlap itself; a write made while a copy runs marks
// the folder dirty and one more copy follows, so the last write always reaches IndexedDB. A write
// that asks for a copy soon waits up to a second: every write of that second goes in one copy.
#include "engine/StorageSync.h"

#include <emscripten/emscripten.h>

namespace engine {

void syncWritableFolder() {
  EM_ASM({
    const state = Module.lumoraStorage || (Module.lumoraStorage = {running: false, dirty: false, soon: 0, synced: 0});
    if (state.running) {
      state.dirty = true;
      return;
    }
    const run = () => {
      state.running = true;
      state.dirty = false;
      FS.syncfs(false, (error) => {
        state.running = false;
        if (error) console.error('storage: saving to IndexedDB failed: ' + error);
        else state.synced += 1;
        if (state.dirty) run();
      });
    };
    run();
  });
}

void syncWritableFolderSoon() {
  EM_ASM({
    const state = Module.lumoraStorage || (Module.lumoraStorage = {running: false, dirty: false, soon: 0, synced: 0});
    // A copy already waiting takes this write too; the page counts a waiting copy as pending.
    if (state.soon) return;
    state.soon = setTimeout(() => {
      state.soon = 0;
      Module._lumoraSyncWritableFolder();
    }, 1000);
  });
}

}  // namespace engine

// The waiting copy's start, for the page's timer.
extern "C" EMSCRIPTEN_KEEPALIVE void lumoraSyncWritableFolder() { engine::syncWritableFolder(); }
