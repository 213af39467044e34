#pragma once
#include <array>
#include <memory>
#include <string>
#include <vector>

// Named shader constants of four floats each (a "register" per name): the
// parameters of an effect, the values a technique's parameter string set and
// the values of one draw. Lookups ignore case.
//
// Every draw of a model copies its pass's constants, so a copy is cheap: the
// names are shared between copies (a copy that adds a name gets a list of
// its own) and the first values sit inside the buffer.
class VShaderConstantBuffer {
public:
  using Value = std::array<float, 4>;

  // Index of the register named `name`, -1 when there is none.
  int GetRegisterByName(const char* name) const;
  int GetRegisterCount() const { return m_count; }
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
  static constexpr int INLINE_VALUES = 8;
  Value& at(int reg) {
    return reg < INLINE_VALUES ? m_inline[std::size_t(reg)] : m_more[std::size_t(reg - INLINE_VALUES)];
  }
  const Value& at(int reg) const {
    return reg < INLINE_VALUES ? m_inline[std::size_t(reg)] : m_more[std::size_t(reg - INLINE_VALUES)];
  }

  std::shared_ptr<const std::vector<std::string>> m_names;
  std::array<Value, INLINE_VALUES> m_inline{};
  std::vector<Value> m_more;
  int m_count = 0;
};
