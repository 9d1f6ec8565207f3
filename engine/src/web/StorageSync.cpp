// StorageSync in the browser: the writable folder (IDBFS) is copied to IndexedDB after each write.
//
// FS.syncfs runs asynchronously and must not overlap itself; a write made while a copy runs marks
// the folder dirty and one more copy follows, so the last write always reaches IndexedDB.
#include "engine/StorageSync.h"

#include <emscripten/emscripten.h>

namespace engine {

void syncWritableFolder() {
  EM_ASM({
    const state = Module.lumoraStorage || (Module.lumoraStorage = {running: false, dirty: false, synced: 0});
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

}  // namespace engine
