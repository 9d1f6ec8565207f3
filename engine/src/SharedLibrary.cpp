// SharedLibrary: dlopen and dlsym with the reason kept when either fails.
#include "engine/SharedLibrary.h"

#include <dlfcn.h>

#include <utility>

namespace engine {

SharedLibrary::SharedLibrary(std::string name) : m_name(std::move(name)) {
  // RTLD_LOCAL keeps the library's names out of the global scope, so they never stand in for
  // another library's; RTLD_NOW finds a broken install here rather than mid-call.
  m_handle = dlopen(m_name.c_str(), RTLD_NOW | RTLD_LOCAL);
  if (!m_handle) {
    const char* why = dlerror();
    m_error = "cannot load " + m_name + ": " + (why ? why : "unknown reason");
  }
}

SharedLibrary::~SharedLibrary() {
  if (m_handle) dlclose(m_handle);
}

void* SharedLibrary::address(const char* symbol) {
  if (!m_handle) return nullptr;
  dlerror();  // clears an earlier failure, so the one read below is this lookup's
  void* found = dlsym(m_handle, symbol);
  if (!found) {
    const char* why = dlerror();
    m_error = m_name + " has no " + symbol + (why ? std::string(" (") + why + ")" : std::string());
  }
  return found;
}

}  // namespace engine
