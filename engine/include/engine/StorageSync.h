// StorageSync: makes what was written to the writable folder last on platforms that need a step for it.
//
// On the desktop and the phone a committed write is on disk already and this does nothing. In the
// browser the writable folder is a memory file system mirrored in IndexedDB; a sync copies it there,
// so a reload or a closed tab keeps the player's progress.
#pragma once

namespace engine {

// Called after each committed write to the writable folder (settings, saved files). Returns at once;
// in the browser the copy runs in the background, and writes made meanwhile are copied right after.
void syncWritableFolder();

// For files written often in small pieces (the analytics log, a share's picture): the same copy,
// made once a moment after the last of a burst of writes instead of after every one.
void syncWritableFolderSoon();

}  // namespace engine
