#include "engine/render/VTextureObject.h"

#include "engine/render/VisTextureManager_cl.h"
#include "engine/scene/VResourceSnapshot.h"

void VTextureObject::DeleteThis() {
  if (m_manager)
    m_manager->forget(this);
  delete this;
}

void VTextureObject::GetDependencies(VResourceSnapshot& snapshot) const {
  if (m_loaded)
    snapshot.AddFileDependency(nullptr, m_name.c_str(), m_width * m_height * 4);
}
