// StorageSync on the desktop and the phone: a committed write is already where it lasts.
#include "engine/StorageSync.h"

namespace engine {

void syncWritableFolder() {}

void syncWritableFolderSoon() {}

}  // namespace engine
