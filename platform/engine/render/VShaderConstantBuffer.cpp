#include "engine/render/VShaderConstantBuffer.h"

#include <strings.h>

int VShaderConstantBuffer::GetRegisterByName(const char* name) const {
  if (!name)
    return -1;
  for (std::size_t i = 0; i < m_names.size(); ++i) {
    if (strcasecmp(m_names[i].c_str(), name) == 0)
      return int(i);
  }
  return -1;
}

const char* VShaderConstantBuffer::GetRegisterName(int reg) const {
  return reg >= 0 && reg < int(m_names.size()) ? m_names[std::size_t(reg)].c_str() : nullptr;
}

const float* VShaderConstantBuffer::GetRegister(int reg) const {
  return reg >= 0 && reg < int(m_values.size()) ? m_values[std::size_t(reg)].data() : nullptr;
}

void VShaderConstantBuffer::SetSingleRegisterF(int reg, const float* value) {
  if (reg < 0 || reg >= int(m_values.size()) || !value)
    return;
  for (int i = 0; i < 4; ++i)
    m_values[std::size_t(reg)][std::size_t(i)] = value[i];
}

int VShaderConstantBuffer::SetValue(const char* name, const Value& value) {
  int reg = GetRegisterByName(name);
  if (reg < 0) {
    m_names.emplace_back(name ? name : "");
    m_values.push_back(value);
    return int(m_names.size()) - 1;
  }
  m_values[std::size_t(reg)] = value;
  return reg;
}

bool VShaderConstantBuffer::GetValue(const char* name, Value& value) const {
  int reg = GetRegisterByName(name);
  if (reg < 0)
    return false;
  value = m_values[std::size_t(reg)];
  return true;
}

float VShaderConstantBuffer::GetFloat(const char* name, float fallback) const {
  int reg = GetRegisterByName(name);
  return reg < 0 ? fallback : m_values[std::size_t(reg)][0];
}
