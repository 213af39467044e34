/*
 * Converts an editor variable between its text form and the member it stands for on an object.
 * Text goes through parse, which fills one field of a Parsed scratch value by type; stored() picks
 * that field and copyStored writes it through the address that m_access gives for the object.
 * GetValue goes the other way and formats the member as text. SetValue and SetValueDirect both end
 * in notifyChanged, which reaches the object only for a user change, inside the editor, on a
 * VisTypedEngineObject_cl. Enum names are split once in the constructor and later matched by name
 * or index.
 */
#include "engine/world/VisVariable_cl.h"

#include <cctype>
#include <cerrno>
#include <climits>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <strings.h>

#include "engine/Vision.h"
#include "engine/core/VTypedObject.h"
#include "engine/math/VColorRef.h"
#include "engine/math/hkvVec3.h"
#include "engine/world/VisTypedEngineObject_cl.h"

namespace {
// Returns a copy without leading and trailing whitespace; an all-blank input gives an empty
// string. The cast to unsigned char keeps std::isspace defined for bytes above 127.
std::string trim(std::string_view s) {
  std::size_t b = 0, e = s.size();
  while (b < e && std::isspace(static_cast<unsigned char>(s[b])))
    ++b;
  while (e > b && std::isspace(static_cast<unsigned char>(s[e - 1])))
    --e;
  return std::string(s.substr(b, e - b));
}

// Parses into long long so that a too-large value such as "3000000000" is caught by the range
// check instead of wrapping. Trailing text such as "12x" leaves end on 'x' and is refused. On
// failure out is left as it was.
bool parseInt(const std::string& text, std::int32_t& out) {
  std::string t = trim(text);
  if (t.empty())
    return false;
  // Cleared first so that only a range error from this strtoll call counts.
  errno = 0;
  char* end = nullptr;
  long long v = std::strtoll(t.c_str(), &end, 10);
  if (errno != 0 || *end != '\0' || v < INT32_MIN || v > INT32_MAX)
    return false;
  out = static_cast<std::int32_t>(v);
  return true;
}

bool parseFloat(const std::string& text, float& out) {
  std::string t = trim(text);
  if (t.empty())
    return false;
  errno = 0;
  char* end = nullptr;
  // One trailing 'f' or 'F' is skipped, so "1000.0f" reads as 1000. A lone "f" converts nothing,
  // end stays on 'f', and the check below refuses it.
  float v = std::strtof(t.c_str(), &end);
  // Class tables may write a default as a C literal ("1000.0f").
  if (end != t.c_str() && (*end == 'f' || *end == 'F'))
    ++end;
  // Overflow such as "1e40" gives infinity, and "nan" gives NaN; isfinite refuses both.
  if (*end != '\0' || !std::isfinite(v))
    return false;
  out = v;
  return true;
}

// Splits at '/', ',' or blanks; empty parts between separators are dropped.
std::vector<std::string> splitParts(const char* text) {
  // Runs of separators add no empty parts: "1, 2 / 3" and "1//2//3" both give three parts.
  std::vector<std::string> parts;
  std::string cur;
  for (const char* p = text; *p; ++p) {
    if (*p == '/' || *p == ',' || std::isspace(static_cast<unsigned char>(*p))) {
      if (!cur.empty())
        parts.push_back(cur);
      cur.clear();
    } else {
      cur += *p;
    }
  }
  if (!cur.empty())
    parts.push_back(cur);
  return parts;
}

// Shortest text that reads back as the same float.
std::string floatText(float v) {
  char buf[64];
  // 9 significant digits are enough for any finite float to read back exactly, so the loop ends
  // there at the latest. For 0.1f, "%.6g" already gives "0.1", which reads back equal, so it stops
  // at 6. A NaN never compares equal and ends with the 9-digit text.
  for (int digits = 6; digits <= 9; ++digits) {
    std::snprintf(buf, sizeof buf, "%.*g", digits, static_cast<double>(v));
    if (std::strtof(buf, nullptr) == v)
      break;
  }
  return buf;
}

// Copies a value in the stored form of `type`.
void copyStored(VisVariable_cl::Type type, void* to, const void* from) {
  // The four 4-byte types are copied as raw bytes. Vector, string and colour go through their own
  // assignment operators.
  switch (type) {
  case VisVariable_cl::TYPE_INT:
  case VisVariable_cl::TYPE_ENUM:
  case VisVariable_cl::TYPE_BOOL:
  case VisVariable_cl::TYPE_FLOAT:
    std::memcpy(to, from, 4);
    break;
  case VisVariable_cl::TYPE_VECTOR:
    *static_cast<hkvVec3*>(to) = *static_cast<const hkvVec3*>(from);
    break;
  case VisVariable_cl::TYPE_STRING:
    *static_cast<VString*>(to) = *static_cast<const VString*>(from);
    break;
  case VisVariable_cl::TYPE_COLOR:
    *static_cast<VColorRef*>(to) = *static_cast<const VColorRef*>(from);
    break;
  }
}
} // namespace

// Scratch result of parse, with one field per stored form; INT, ENUM and BOOL all use i. parse
// writes only the field of the variable's type.
struct VisVariable_cl::Parsed {
  std::int32_t i = 0;
  float f = 0.0f;
  hkvVec3 v;
  VColorRef c;
  VString s;

  // The value in the stored form of `type`.
  const void* stored(Type type) const {
    switch (type) {
    case TYPE_FLOAT:
      return &f;
    case TYPE_VECTOR:
      return &v;
    case TYPE_STRING:
      return &s;
    case TYPE_COLOR:
      return &c;
    default:
      return &i;
    }
  }
};

VisVariable_cl::VisVariable_cl(const char* name, Type type, MemberAccess access, const char* defaultValue,
                               const char* description, const char* hints, const char* enumValues)
    : m_name(name), m_type(type), m_access(std::move(access)), m_default(defaultValue),
      m_description(description), m_hints(hints) {
  // Reads the terminating '\0' as a last separator so the final name is kept. Empty names are
  // dropped and do not take an index: "Low, Mid,,High" gives Low=0, Mid=1, High=2.
  if (type == TYPE_ENUM && enumValues) {
    std::string cur;
    for (const char* p = enumValues;; ++p) {
      if (*p == ',' || *p == '/' || *p == '\0') {
        std::string t = trim(cur);
        if (!t.empty())
          m_enumValues.emplace_back(t);
        cur.clear();
        if (*p == '\0')
          break;
      } else {
        cur += *p;
      }
    }
  }
}

// Codes outside Type give "unknown".
const char* VisVariable_cl::typeName(int type) {
  switch (type) {
  case TYPE_INT:
    return "int";
  case TYPE_FLOAT:
    return "float";
  case TYPE_ENUM:
    return "enum";
  case TYPE_BOOL:
    return "BOOL";
  case TYPE_VECTOR:
    return "vector";
  case TYPE_STRING:
    return "string";
  case TYPE_COLOR:
    return "colour";
  default:
    return "unknown";
  }
}

bool VisVariable_cl::parse(const char* text, Parsed& out, VString* error) const {
  // A null text is treated as empty. bad writes the reason into error when one is given and
  // returns false, so each case can end in "parse || bad". A failing parse may already have
  // written part of out, for example x and y of a vector whose z is bad; callers store nothing
  // unless it returns true.
  if (!text)
    text = "";
  auto bad = [&](const char* what) {
    if (error)
      error->Format("'%s' is not %s", text, what);
    return false;
  };
  switch (m_type) {
  case TYPE_INT:
    return parseInt(text, out.i) || bad("an integer");
  case TYPE_FLOAT:
    return parseFloat(text, out.f) || bad("a number");
  case TYPE_BOOL: {
    std::string t = trim(text);
    // Only TRUE or FALSE in any case, "1" or "0"; "yes" and "2" are refused.
    if (strcasecmp(t.c_str(), "TRUE") == 0 || t == "1")
      out.i = 1;
    else if (strcasecmp(t.c_str(), "FALSE") == 0 || t == "0")
      out.i = 0;
    else
      return bad("TRUE or FALSE");
    return true;
  }
  case TYPE_ENUM: {
    std::string t = trim(text);
    // Three passes: exact name, then name ignoring case, then an in-range index. With
    // Low/Mid/High, "Mid" matches on the first pass, "mid" on the second, and "2" gives index 2 on
    // the third; "3" is refused. The exact pass comes first so that names differing only by case
    // resolve to the exact one.
    for (std::size_t i = 0; i < m_enumValues.size(); ++i) {
      if (m_enumValues[i] == t.c_str()) {
        out.i = static_cast<std::int32_t>(i);
        return true;
      }
    }
    for (std::size_t i = 0; i < m_enumValues.size(); ++i) {
      if (m_enumValues[i].EqualsNoCase(t.c_str())) {
        out.i = static_cast<std::int32_t>(i);
        return true;
      }
    }
    std::int32_t index;
    if (parseInt(t, index) && index >= 0 && index < static_cast<std::int32_t>(m_enumValues.size())) {
      out.i = index;
      return true;
    }
    return bad("one of the listed values");
  }
  case TYPE_STRING:
    // Strings are taken untrimmed.
    out.s = text;
    return true;
  case TYPE_VECTOR: {
    auto parts = splitParts(text);
    // Needs exactly three float parts: "1/2/3" and "1 2 3" pass, "1/2" fails.
    if (parts.size() != 3 || !parseFloat(parts[0], out.v.x) || !parseFloat(parts[1], out.v.y) ||
        !parseFloat(parts[2], out.v.z))
      return bad("a vector x/y/z");
    return true;
  }
  case TYPE_COLOR: {
    auto parts = splitParts(text);
    if (parts.size() != 3 && parts.size() != 4)
      return bad("a colour r/g/b/a");
    // Alpha defaults to 255 when only three channels are given, so "255/0/0" is opaque red;
    // "256/0/0" or "-1/0/0" is refused.
    std::int32_t ch[4] = {0, 0, 0, 255};
    for (std::size_t i = 0; i < parts.size(); ++i) {
      if (!parseInt(parts[i], ch[i]) || ch[i] < 0 || ch[i] > 255)
        return bad("a colour r/g/b/a");
    }
    out.c = VColorRef(static_cast<std::uint8_t>(ch[0]), static_cast<std::uint8_t>(ch[1]),
                      static_cast<std::uint8_t>(ch[2]), static_cast<std::uint8_t>(ch[3]));
    return true;
  }
  }
  // Reached only for a type code not handled above.
  return bad("of a known type");
}

bool VisVariable_cl::isValidText(const char* text, VString* error) const {
  Parsed p;
  return parse(text, p, error);
}

bool VisVariable_cl::SetValue(VTypedObject* obj, const char* text, bool bChangedByUser) const {
  // A null object gives false without a warning.
  if (!obj)
    return false;
  Parsed p;
  VString error;
  // Parsing happens before any write, so bad text leaves the member as it was.
  if (!parse(text, p, &error)) {
    Vision::Error.Warning("Variable '%s' of %s: %s", GetName(), obj->GetTypeName(), error.AsChar());
    return false;
  }
  copyStored(m_type, m_access(obj), p.stored(m_type));
  notifyChanged(obj, bChangedByUser);
  return true;
}

void VisVariable_cl::GetValue(VTypedObject* obj, VString& out) const {
  // out is reset first, so a null object gives empty text.
  out.Reset();
  if (!obj)
    return;
  void* member = m_access(obj);
  switch (m_type) {
  case TYPE_INT: {
    std::int32_t v;
    std::memcpy(&v, member, sizeof v);
    out.Format("%d", v);
    break;
  }
  case TYPE_ENUM: {
    std::int32_t v;
    std::memcpy(&v, member, sizeof v);
    // Values in range print as their name and others as the number: a stored 7 in a three-value
    // enum gives "7".
    if (v >= 0 && v < static_cast<std::int32_t>(m_enumValues.size()))
      out = m_enumValues[static_cast<std::size_t>(v)];
    else
      out.Format("%d", v);
    break;
  }
  case TYPE_BOOL: {
    std::int32_t v;
    std::memcpy(&v, member, sizeof v);
    out = v ? "TRUE" : "FALSE";
    break;
  }
  case TYPE_FLOAT: {
    float v;
    std::memcpy(&v, member, sizeof v);
    // floatText keeps the text short but exact, so passing it back to SetValue restores the same
    // float.
    out = VString(floatText(v));
    break;
  }
  case TYPE_VECTOR: {
    const hkvVec3& v = *static_cast<const hkvVec3*>(member);
    out = VString(floatText(v.x) + "/" + floatText(v.y) + "/" + floatText(v.z));
    break;
  }
  case TYPE_STRING:
    out = *static_cast<const VString*>(member);
    break;
  case TYPE_COLOR: {
    const VColorRef& c = *static_cast<const VColorRef*>(member);
    out.Format("%d/%d/%d/%d", c.r, c.g, c.b, c.a);
    break;
  }
  }
}

void VisVariable_cl::GetValueDirect(VTypedObject* obj, void* value) const {
  if (!obj || !value)
    return;
  // value must point at storage of the type's stored form, since copyStored writes that form's
  // full size.
  copyStored(m_type, value, m_access(obj));
}

void VisVariable_cl::SetValueDirect(VTypedObject* obj, const void* value, bool bChangedByUser) const {
  if (!obj || !value)
    return;
  std::int32_t flag;
  // Turns any non-zero input, such as 5, into 1 through a local copy, so the caller's value is not
  // changed.
  if (m_type == TYPE_BOOL) { // stored as 1 or 0, whatever non-zero value is given
    std::memcpy(&flag, value, sizeof flag);
    flag = flag ? 1 : 0;
    value = &flag;
  }
  copyStored(m_type, m_access(obj), value);
  notifyChanged(obj, bChangedByUser);
}

void VisVariable_cl::notifyChanged(VTypedObject* obj, bool bChangedByUser) const {
  // Returns unless all three hold. Otherwise the new value is turned into text with GetValue and
  // passed to OnVariableValueChanged, which takes a non-const pointer, hence the const_cast.
  if (!bChangedByUser || !Vision::Editor.IsInEditor() ||
      !obj->IsOfType(VisTypedEngineObject_cl::GetClassTypeId()))
    return;
  VString text;
  GetValue(obj, text);
  static_cast<VisTypedEngineObject_cl*>(obj)->OnVariableValueChanged(const_cast<VisVariable_cl*>(this),
                                                                     text.AsChar());
}
