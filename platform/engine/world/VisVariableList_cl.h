#pragma once
#include <cstdint>
#include <memory>
#include <type_traits>
#include <vector>

#include "engine/core/VBaseTypes.h"
#include "engine/core/VString.h"
#include "engine/math/VColorRef.h"
#include "engine/math/hkvVec3.h"
#include "engine/world/VisVariable_cl.h"

class VType;
class VTypedObject;

// The editor variables one class declares. A class builds its table in a
// static function named after it, `<Class>::<Class>_BuildVarList`, and
// registers it with V_REGISTER_VARIABLES(<Class>) in its .cpp:
//
//   void VantelBoost::VantelBoost_BuildVarList(VisVariableList_cl* vars) {
//     vars->AddFloat("mSpeed", &VantelBoost::mSpeed, "10.0", "Speed in km/h");
//     vars->AddBool("mActive", &VantelBoost::mActive, "TRUE", "Active?");
//   }
//   V_REGISTER_VARIABLES(VantelBoost)
//
// An object's variables are those of its base classes first, then its own
// (VTypedObject::GetVariable and friends look them up). Tables are built on
// first use and dropped when the class's library is unloaded.
class VisVariableList_cl {
public:
  using BuildFn = void (*)(VisVariableList_cl*);

  VisVariableList_cl() = default;
  VisVariableList_cl(const VisVariableList_cl&) = delete;
  VisVariableList_cl& operator=(const VisVariableList_cl&) = delete;

  int GetCount() const { return static_cast<int>(m_vars.size()); }
  VisVariable_cl* Get(int index) const;
  VisVariable_cl* Find(const char* name) const;

  // Takes ownership. A second variable of the same name is refused (warning).
  VisVariable_cl* Add(VisVariable_cl* var);

  template <class C>
  VisVariable_cl* AddInt(const char* name, std::int32_t C::*member, const char* def, const char* desc,
                         const char* hints = nullptr) {
    return Add(new VisVariable_cl(name, VisVariable_cl::TYPE_INT, access(member), def, desc, hints));
  }
  template <class C>
  VisVariable_cl* AddFloat(const char* name, float C::*member, const char* def, const char* desc,
                           const char* hints = nullptr) {
    return Add(new VisVariable_cl(name, VisVariable_cl::TYPE_FLOAT, access(member), def, desc, hints));
  }
  template <class C>
  VisVariable_cl* AddBool(const char* name, BOOL C::*member, const char* def, const char* desc,
                          const char* hints = nullptr) {
    return Add(new VisVariable_cl(name, VisVariable_cl::TYPE_BOOL, access(member), def, desc, hints));
  }
  // `values`: the enum's values in index order, separated by ',' or '/'.
  // The member is an int32 or a 4-byte enum type.
  template <class C, class E>
  VisVariable_cl* AddEnum(const char* name, E C::*member, const char* values, const char* def,
                          const char* desc, const char* hints = nullptr) {
    static_assert(sizeof(E) == sizeof(std::int32_t) && (std::is_enum_v<E> || std::is_integral_v<E>),
                  "enum variables are stored as 32-bit integers");
    return Add(new VisVariable_cl(name, VisVariable_cl::TYPE_ENUM, access(member), def, desc, hints, values));
  }
  template <class C>
  VisVariable_cl* AddString(const char* name, VString C::*member, const char* def, const char* desc,
                            const char* hints = nullptr) {
    return Add(new VisVariable_cl(name, VisVariable_cl::TYPE_STRING, access(member), def, desc, hints));
  }
  template <class C>
  VisVariable_cl* AddVector(const char* name, hkvVec3 C::*member, const char* def, const char* desc,
                            const char* hints = nullptr) {
    return Add(new VisVariable_cl(name, VisVariable_cl::TYPE_VECTOR, access(member), def, desc, hints));
  }
  template <class C>
  VisVariable_cl* AddColor(const char* name, VColorRef C::*member, const char* def, const char* desc,
                           const char* hints = nullptr) {
    return Add(new VisVariable_cl(name, VisVariable_cl::TYPE_COLOR, access(member), def, desc, hints));
  }

  // Every variable of `type`: base classes first, then the type's own.
  static const std::vector<VisVariable_cl*>& getVariables(const VType* type);
  static VisVariable_cl* findVariable(const VType* type, const char* name);

  // Sets every variable of the object's class to its default value.
  static void applyDefaults(VTypedObject* obj);
  // Applies "name=value;name=value" (values may be double-quoted to hold a
  // ';'). Unknown names and bad values are warnings and are skipped; returns
  // false when anything was skipped.
  static bool applyVariableString(VTypedObject* obj, const char* variables, bool bChangedByUser = false);

  // Keeps a class's table registered while alive (V_REGISTER_VARIABLES).
  class Registration {
  public:
    Registration(const VType* type, BuildFn build);
    ~Registration();
    Registration(const Registration&) = delete;
    Registration& operator=(const Registration&) = delete;

  private:
    const VType* m_type;
  };

private:
  template <class C, class M> static VisVariable_cl::MemberAccess access(M C::*member) {
    return [member](VTypedObject* obj) -> void* { return &(static_cast<C*>(obj)->*member); };
  }

  std::vector<std::unique_ptr<VisVariable_cl>> m_vars;
};

#define V_REGISTER_VARIABLES(Class)                                                                          \
  static VisVariableList_cl::Registration s_variableRegistration_##Class(&Class::ClassType,                  \
                                                                         &Class::Class##_BuildVarList);
