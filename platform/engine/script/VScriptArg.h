/*
 * Declares the tagged value that carries one argument, or one result pointer, of a script call.
 * Each constructor sets the kind and fills exactly one member of an anonymous union; the accessors
 * read that member back unchecked, so callers must look at kind() first. CallFunction builds an
 * array of these from its arguments, ending with a None entry.
 */
#pragma once
#include <type_traits>

#include "engine/core/VTypedObject.h"

class VString;
class hkvVec3;

// One argument or result slot of a script call (IVScriptInstance::
// CallFunction); built implicitly from the call's C++ arguments, so that the
// call can check them against its format string.
class VScriptArg {
public:
  enum class Kind {
    None,
    Int,
    Number,
    String,
    Bool,
    Object,
    Vector,
    IntResult,
    FloatResult,
    BoolResult,
    StringResult
  };

  VScriptArg() = default;
  VScriptArg(int v) : m_kind(Kind::Int), m_int(v) {}
  // Only int keeps the Int kind; unsigned, long, float and double are all widened to a double
  // under Number.
  VScriptArg(unsigned v) : m_kind(Kind::Number), m_number(v) {}
  VScriptArg(long v) : m_kind(Kind::Number), m_number(static_cast<double>(v)) {}
  VScriptArg(float v) : m_kind(Kind::Number), m_number(v) {}
  VScriptArg(double v) : m_kind(Kind::Number), m_number(v) {}
  VScriptArg(bool v) : m_kind(Kind::Bool), m_bool(v) {}
  VScriptArg(const char* v) : m_kind(Kind::String), m_string(v) {}
  // A literal nullptr selects the Object kind with a null pointer, so it can fill an 'o' slot.
  VScriptArg(std::nullptr_t) : m_kind(Kind::Object), m_object(nullptr) {}
  // Constrained to pointers to VTypedObject-derived types; other pointers match only the const
  // char* or result-pointer overloads.
  template <class T>
  requires std::is_base_of_v<VTypedObject, T> VScriptArg(T* object)
      : m_kind(Kind::Object), m_object(object) {}
  // Stores the address, not a copy, so the vector must outlive the call.
  VScriptArg(const hkvVec3& v) : m_kind(Kind::Vector), m_vector(&v) {}
  VScriptArg(int* out) : m_kind(Kind::IntResult), m_intOut(out) {}
  VScriptArg(float* out) : m_kind(Kind::FloatResult), m_floatOut(out) {}
  VScriptArg(bool* out) : m_kind(Kind::BoolResult), m_boolOut(out) {}
  VScriptArg(VString* out) : m_kind(Kind::StringResult), m_stringOut(out) {}

  Kind kind() const { return m_kind; }
  int asInt() const { return m_int; }
  // Int values are widened on demand: VScriptArg(3).asNumber() gives 3.0.
  double asNumber() const { return m_kind == Kind::Int ? m_int : m_number; }
  bool asBool() const { return m_bool; }
  const char* asString() const { return m_string; }
  VTypedObject* asObject() const { return m_object; }
  const hkvVec3* asVector() const { return m_vector; }
  int* intOut() const { return m_intOut; }
  float* floatOut() const { return m_floatOut; }
  bool* boolOut() const { return m_boolOut; }
  VString* stringOut() const { return m_stringOut; }

private:
  Kind m_kind = Kind::None;
  union {
    // The default member initializer zeroes the int member of an argument built with the default
    // constructor.
    int m_int = 0;
    double m_number;
    bool m_bool;
    const char* m_string;
    VTypedObject* m_object;
    const hkvVec3* m_vector;
    int* m_intOut;
    float* m_floatOut;
    bool* m_boolOut;
    VString* m_stringOut;
  };
};
