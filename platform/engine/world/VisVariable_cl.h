#pragma once
#include <functional>
#include <vector>

#include "engine/core/VBaseTypes.h"
#include "engine/core/VString.h"

class VTypedObject;

// One editor variable of a class: name, type, default value in text form,
// description and editor hints. It reads and writes the member it stands for
// on any object of its class, either in text form or in the stored form.
//
// Text forms: int "12"; float "1.5"; BOOL "TRUE"/"FALSE" (also "1"/"0");
// enum: one of its values (an index is accepted too); string as is;
// vector "x/y/z"; colour "r/g/b" or "r/g/b/a" with channels 0..255. Vector
// and colour parts may also be separated by commas or blanks.
class VisVariable_cl {
public:
  // Type codes and the stored form of each.
  enum Type {
    TYPE_INT = 0,     // int32
    TYPE_FLOAT = 2,   // float
    TYPE_ENUM = 4,    // int32: index into the enum's values
    TYPE_BOOL = 5,    // BOOL (int32, 1 or 0)
    TYPE_VECTOR = 7,  // hkvVec3
    TYPE_STRING = 12, // VString
    TYPE_COLOR = 132, // VColorRef
  };
  // Gives the address of the member in an object of the variable's class.
  using MemberAccess = std::function<void*(VTypedObject*)>;

  // `enumValues`: the values of an enum variable separated by ',' or '/'.
  VisVariable_cl(const char* name, Type type, MemberAccess access, const char* defaultValue,
                 const char* description, const char* hints = nullptr, const char* enumValues = nullptr);

  const char* GetName() const { return m_name.AsChar(); }
  int GetType() const { return m_type; }
  const char* GetDefaultValue() const { return m_default.AsChar(); }
  const char* GetDescription() const { return m_description.AsChar(); }
  // Editor hints such as "filepicker(.xml)" or "dropdown(FMODEvent)"; empty when none.
  const char* GetHints() const { return m_hints.AsChar(); }
  // Values of an enum variable in index order; empty for other types.
  const std::vector<VString>& GetEnumValues() const { return m_enumValues; }

  // Parses the text and stores it. Bad text changes nothing, is reported as a
  // warning and gives false. With bChangedByUser set inside the editor the
  // object hears about the change (OnVariableValueChanged).
  bool SetValue(VTypedObject* obj, const char* text, bool bChangedByUser = false) const;
  // The current value in text form.
  void GetValue(VTypedObject* obj, VString& out) const;

  // Stored form: `value` points at the type's stored form (see Type).
  void GetValueDirect(VTypedObject* obj, void* value) const;
  void SetValueDirect(VTypedObject* obj, const void* value, bool bChangedByUser = false) const;

  // Checks a text without storing anything; on failure `error` says why.
  bool isValidText(const char* text, VString* error = nullptr) const;
  static const char* typeName(int type);

private:
  struct Parsed;
  bool parse(const char* text, Parsed& out, VString* error) const;
  void notifyChanged(VTypedObject* obj, bool bChangedByUser) const;

  VString m_name;
  Type m_type;
  MemberAccess m_access;
  VString m_default;
  VString m_description;
  VString m_hints;
  std::vector<VString> m_enumValues;
};
