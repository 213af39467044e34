#pragma once
#include <array>
#include <string>
#include <vector>

// Named shader constants of four floats each (a "register" per name): the
// parameters of an effect, the values a technique's parameter string set and
// the values of one draw. Lookups ignore case.
class VShaderConstantBuffer {
public:
  using Value = std::array<float, 4>;

  // Index of the register named `name`, -1 when there is none.
  int GetRegisterByName(const char* name) const;
  int GetRegisterCount() const { return int(m_names.size()); }
  const char* GetRegisterName(int reg) const;
  // The four floats of a register (null when out of range).
  const float* GetRegister(int reg) const;
  // Writes four floats into a register; nothing when out of range.
  void SetSingleRegisterF(int reg, const float* value);
  // Adds a register (or overwrites the one of that name); returns its index.
  int SetValue(const char* name, const Value& value);
  // The value of a named register; false (value untouched) when missing.
  bool GetValue(const char* name, Value& value) const;
  // First float of a named register, or `fallback`.
  float GetFloat(const char* name, float fallback = 0.0f) const;

private:
  std::vector<std::string> m_names;
  std::vector<Value> m_values;
};
