#pragma once
#include <string>
#include <vector>

#include "engine/script/VScriptTypeInfo.h"

// The one shared record of a script type in the process (see
// VScriptTypeInfo). Owned by the runtime; lives as long as the process.
class VScriptType {
public:
  struct Cast {
    VScriptType* from;
    VScriptTypeInfo::ConvertFn convert;
  };

  explicit VScriptType(std::string name) : m_name(std::move(name)) {}
  VScriptType(const VScriptType&) = delete;
  VScriptType& operator=(const VScriptType&) = delete;

  const char* getName() const { return m_name.c_str(); }
  const VScriptClassInfo* getClassInfo() const { return m_class; }
  const std::vector<Cast>& getCasts() const { return m_casts; }

  // Converts an object of type `from`: the object itself when `from` is this
  // type, else through the cast of `from` in this type's cast list (which
  // then moves to the front of the list). False when `from` is not accepted.
  bool convertFrom(VScriptType* from, void* object, void** out);

  // Joining: the first class record given wins; a cast from a type already
  // listed is ignored.
  void adoptClass(const VScriptClassInfo* classInfo);
  void addCast(VScriptType* from, VScriptTypeInfo::ConvertFn convert);

private:
  std::string m_name;
  const VScriptClassInfo* m_class = nullptr;
  std::vector<Cast> m_casts;
};
