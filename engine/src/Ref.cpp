// Ref: the counting that owning and weak pointers share.
#include "engine/Ref.h"

#include "engine/Log.h"

namespace engine {

void Ref::releaseUnowned() { ENGINE_ASSERT(false, "release of an object nobody owns"); }

WeakControl* Ref::weakControl() const {
  if (!m_weak) m_weak = new WeakControl();
  return m_weak;
}

Ref::~Ref() {
  if (m_weak) {
    m_weak->alive = false;
    if (--m_weak->weakRefs == 0) delete m_weak;
  }
}

}  // namespace engine
