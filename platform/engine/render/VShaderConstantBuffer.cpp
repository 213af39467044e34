#include "engine/render/VShaderConstantBuffer.h"

#include <strings.h>

int VShaderConstantBuffer::GetRegisterByName(const char* name) const {
  if (!name || !m_names)
    return -1;
  const std::vector<std::string>& names = *m_names;
  // Names that differ in their first letter, case aside, are passed over
  // without the full comparison (the frame plan asks for several registers
  // of every draw).
  const unsigned char first = static_cast<unsigned char>(name[0]) | 0x20;
  for (std::size_t i = 0; i < names.size(); ++i) {
    if ((static_cast<unsigned char>(names[i][0]) | 0x20) == first && strcasecmp(names[i].c_str(), name) == 0)
      return int(i);
  }
  return -1;
}

const char* VShaderConstantBuffer::GetRegisterName(int reg) const {
  return reg >= 0 && reg < m_count ? (*m_names)[std::size_t(reg)].c_str() : nullptr;
}

const float* VShaderConstantBuffer::GetRegister(int reg) const {
  return reg >= 0 && reg < m_count ? at(reg).data() : nullptr;
}

void VShaderConstantBuffer::SetSingleRegisterF(int reg, const float* value) {
  if (reg < 0 || reg >= m_count || !value)
    return;
  Value& v = at(reg);
  for (int i = 0; i < 4; ++i)
    v[std::size_t(i)] = value[i];
}

int VShaderConstantBuffer::SetValue(const char* name, const Value& value) {
  int reg = GetRegisterByName(name);
  if (reg < 0) {
    // The names may be shared with copies: this buffer gets a list of its own.
    auto names = m_names ? std::make_shared<std::vector<std::string>>(*m_names)
                         : std::make_shared<std::vector<std::string>>();
    names->emplace_back(name ? name : "");
    m_names = std::move(names);
    reg = m_count++;
    if (reg >= INLINE_VALUES)
      m_more.push_back(value);
  }
  at(reg) = value;
  return reg;
}

bool VShaderConstantBuffer::GetValue(const char* name, Value& value) const {
  int reg = GetRegisterByName(name);
  if (reg < 0)
    return false;
  value = at(reg);
  return true;
}

float VShaderConstantBuffer::GetFloat(const char* name, float fallback) const {
  int reg = GetRegisterByName(name);
  return reg < 0 ? fallback : at(reg)[0];
}
