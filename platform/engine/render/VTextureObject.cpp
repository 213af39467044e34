#include "engine/render/VTextureObject.h"

#include "engine/render/VisTextureManager_cl.h"

void VTextureObject::DeleteThis() {
  if (m_manager)
    m_manager->forget(this);
  delete this;
}
