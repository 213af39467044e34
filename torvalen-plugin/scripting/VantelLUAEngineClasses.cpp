// Script faces of the engine classes VTypedObject (editor variables by name),
// VColorRef (a value class), VisTypedEngineObject_cl (components of an
// object) and IVObjectComponent (a component's owner and name).
#include <cinttypes>
#include <cstdio>
#include <cstring>
#include <string>

#include "engine/Vision.h"
#include "engine/core/VSmartPtr.h"
#include "engine/core/VString.h"
#include "engine/core/VType.h"
#include "engine/core/VTypeManager.h"
#include "engine/core/VTypedObject.h"
#include "engine/math/VColorRef.h"
#include "engine/math/hkvVec3.h"
#include "engine/script/VScriptLuaApi.h"
#include "engine/world/IVObjectComponent.h"
#include "engine/world/VisTypedEngineObject_cl.h"
#include "engine/world/VisVariable_cl.h"
#include "physics/binding/vHavokRigidBody.h"
#include "scripting/VantelLUAGameClassIncludes.h"
#include "scripting/VantelLUAModuleInternal.h"

namespace vlua {
namespace {

// --- text joining (__concat) -------------------------------------------------------

// Lua gives the two operands; the object is the left one when the right one
// is a string or a number, else the right one. `describe` writes the
// object's text (raising through the hand-written check).
template <class Describe> int concat(lua_State* L, Describe describe) {
  // Trimming the stack to two makes index 2 the right operand and lets -2 and -1 name operands 1
  // and 2 while nothing else is on the stack.
  lua_settop(L, 2);
  // lua_isstring accepts numbers too. For obj .. "x" objectLeft is true; for "x" .. obj it is
  // false.
  bool objectLeft = lua_isstring(L, 2) != 0;
  int objIdx = objectLeft ? -2 : -1;
  int textIdx = objectLeft ? 2 : 1;
  // Neither operand is text. The message names operand 2's type when operand 1 is userdata, and
  // operand 1's type otherwise.
  if (!lua_isstring(L, textIdx))
    luaL_error(L, "Cannot join a %s to a script object", luaL_typename(L, lua_isuserdata(L, 1) ? 2 : 1));
  // describe runs before anything else is pushed, so the relative index still points at the
  // object's operand.
  describe(L, objIdx); // pushes the object's text
  if (objectLeft) {
    // The object's text is already on the stack, so pushing the right-hand string puts it after
    // that text.
    lua_pushvalue(L, 2);
  } else {
    // With the object on the right, the left string is pushed and moved below the object's text so
    // it comes first.
    lua_pushvalue(L, 1);
    lua_insert(L, -2);
  }
  lua_concat(L, 2);
  return 1;
}

void pushAddressText(lua_State* L, const char* className, const void* p) {
  char text[96];
  // Gives "ClassName: 0x" followed by the address in hex; snprintf cuts the text at 95 characters.
  std::snprintf(text, sizeof(text), "%s: 0x%" PRIxPTR, className, reinterpret_cast<std::uintptr_t>(p));
  lua_pushstring(L, text);
}

// __tostring and __concat of a class that a script sees by its name: the
// name and the object's address, and the name. `Self` checks the object.
template <auto Self, const char* Name> int addressToString(lua_State* L) {
  // The object is checked at the top of the stack, where __tostring receives it.
  pushAddressText(L, Name, Self(L, -1));
  return 1;
}
template <auto Self, const char* Name> int nameConcat(lua_State* L) {
  // Self is called only to raise on a wrong object; its result is ignored. The class name stands
  // for the object, so "VTypedObject" .. "!" gives "VTypedObject!".
  return concat(L, [](lua_State* S, int idx) {
    Self(S, idx);
    lua_pushstring(S, Name);
  });
}

// --- VTypedObject ---------------------------------------------------------------------

VTypedObject* typedSelf(lua_State* L, int idx) {
  return self<VTypedObject>(L, idx, tTypedObject, "VTypedObject");
}

// Maps a variable type code to the Lua type name scripts see. The grouping matches how
// typedGetProperty reads each code: 0, 2, 3 and 4 as numbers, 5 as a boolean, 6 to 8 as vectors, 9
// to 12 and the 64 to 70 group as text, and 132 as a colour. Unlisted codes give null, which
// callers turn into "unknown" or a warning.
const char* propertyTypeName(int code) {
  switch (code) {
  case 0:
  case 2:
  case 3:
  case 4:
    return "number";
  case 5:
    return "boolean";
  case 6:
  case 7:
  case 8:
    return "hkvVec3";
  case 9:
  case 10:
  case 11:
  case 12:
  case 64:
  case 65:
  case 67:
  case 68:
  case 69:
  case 70:
    return "string";
  case 132:
    return "VColorRef";
  default:
    return nullptr;
  }
}

bool isPointerText(int code) {
  // These codes store a raw char pointer. Code 12 is excluded because the getter reads it as a
  // VString.
  return (code >= 9 && code <= 11) || code == 64 || code == 65 || (code >= 67 && code <= 70);
}

int typedGetProperties(lua_State* L) {
  // Returns a 1-based array of {Name, Type} tables, one per variable. A variable without a name
  // gets Name "" and Type "unknown", because no lookup is made for it.
  VTypedObject* o = typedSelf(L, 1);
  lua_newtable(L);
  int n = o->GetNumVariables();
  for (int i = 0; i < n; ++i) {
    const char* name = o->GetVariableName(i);
    VisVariable_cl* var = name ? o->GetVariable(name) : nullptr;
    const char* type = var ? propertyTypeName(var->GetType()) : nullptr;
    lua_createtable(L, 0, 2);
    lua_pushstring(L, name ? name : "");
    lua_setfield(L, -2, "Name");
    lua_pushstring(L, type ? type : "unknown");
    lua_setfield(L, -2, "Type");
    // The entry is stored by raw index, bypassing any metamethods.
    lua_rawseti(L, -2, i + 1);
  }
  return 1;
}

// The object at 1 and its property named at 2, for the script's `accessor`
// ("getter" or "setter"); raises for an unknown property.
struct NamedProperty {
  VTypedObject* object;
  const char* name;
  VisVariable_cl* var;
};
NamedProperty namedProperty(lua_State* L, const char* accessor) {
  // The object is at 1 and the name at 2. The argument numbers in the messages run one above the
  // stack index, as in typedSetProperty.
  NamedProperty p{typedSelf(L, 1), nullptr, nullptr};
  if (!LUA_GetValue(L, 2, p.name) || !p.name)
    luaL_argerror(L, 3, "Expected const char *");
  p.var = p.object->GetVariable(p.name);
  // An unknown name raises, e.g. "Called getter of unknown property 'speed'"; luaL_error does not
  // return.
  if (!p.var)
    luaL_error(L, "Called %s of unknown property '%s'", accessor, p.name);
  return p;
}

int typedGetProperty(lua_State* L) {
  // Each case zeroes a buffer sized for the code's storage, copies the raw value in with
  // GetValueDirect, and pushes its Lua form.
  auto [o, name, var] = namedProperty(L, "getter");
  int code = var->GetType();
  switch (code) {
  // Codes 0 and 4 hold 32-bit ints and reach Lua as floats, so values above 2^24 lose precision:
  // 16777217 becomes 16777216.
  case 0:
  case 4: {
    std::int32_t v = 0;
    var->GetValueDirect(o, &v);
    VScriptRuntime::pushFloat(L, static_cast<float>(v));
    return 1;
  }
  case 2: {
    float v = 0.0f;
    var->GetValueDirect(o, &v);
    VScriptRuntime::pushFloat(L, v);
    return 1;
  }
  case 3: {
    double v = 0.0;
    var->GetValueDirect(o, &v);
    // A double is narrowed to float before the push.
    VScriptRuntime::pushFloat(L, VScriptRuntime::narrow(v));
    return 1;
  }
  case 5: {
    std::int32_t v = 0;
    var->GetValueDirect(o, &v);
    lua_pushboolean(L, v != 0);
    return 1;
  }
  case 6: {
    // Code 6 holds three ints, widened to floats for the vector: {1,2,3} becomes (1,2,3).
    std::int32_t v[3] = {0, 0, 0};
    var->GetValueDirect(o, v);
    pushVector(L, hkvVec3(static_cast<float>(v[0]), static_cast<float>(v[1]), static_cast<float>(v[2])));
    return 1;
  }
  case 7: {
    hkvVec3 v;
    var->GetValueDirect(o, &v);
    pushVector(L, v);
    return 1;
  }
  case 8: {
    double v[3] = {0, 0, 0};
    var->GetValueDirect(o, v);
    pushVector(L, hkvVec3(VScriptRuntime::narrow(v[0]), VScriptRuntime::narrow(v[1]), VScriptRuntime::narrow(v[2])));
    return 1;
  }
  case 12: {
    // Code 12 holds a VString and is copied out as a Lua string.
    VString value;
    var->GetValueDirect(o, &value);
    lua_pushstring(L, value.AsChar());
    return 1;
  }
  case 132: {
    VColorRef c;
    var->GetValueDirect(o, &c);
    pushColor(L, c);
    return 1;
  }
  default:
    if (isPointerText(code)) {
      const char* p = nullptr;
      var->GetValueDirect(o, &p);
      // A null text pointer becomes nil, not an empty string.
      if (p)
        lua_pushstring(L, p);
      else
        lua_pushnil(L);
      return 1;
    }
    // Any other code raises, naming both the code and the property.
    return luaL_error(L, "Called getter of unknown type %d (%s)", code, name);
  }
}

int typedSetProperty(lua_State* L) {
  // Reads the value at stack index 3 in the Lua form the code expects, converts it to the stored
  // width and writes it back. The stack is cleared afterwards, so the setter returns nothing.
  auto [o, name, var] = namedProperty(L, "setter");
  int code = var->GetType();
  switch (code) {
  case 0:
  case 2:
  case 3:
  case 4: {
    float v = 0.0f;
    // Every numeric code is read as a float first. A double property (code 3) therefore only gets
    // float precision, and the int codes are truncated from that float.
    if (!LUA_GetValue(L, 3, v))
      luaL_argerror(L, 4, "Expected lua_Number");
    if (code == 2) {
      var->SetValueDirect(o, &v, true);
    } else if (code == 3) {
      double d = v;
      var->SetValueDirect(o, &d, true);
    } else {
      std::int32_t i = VScriptRuntime::truncate(v);
      var->SetValueDirect(o, &i, true);
    }
    break;
  }
  case 5: {
    bool v = false;
    if (!LUA_GetValue(L, 3, v))
      luaL_argerror(L, 4, "Expected bool");
    // Booleans are stored as the ints 1 and 0.
    std::int32_t i = v ? 1 : 0;
    var->SetValueDirect(o, &i, true);
    break;
  }
  case 6:
  case 7:
  case 8: {
    // The three vector codes share one read. Code 7 stores the vector as it is, code 6 as three
    // truncated ints, and code 8 as three doubles.
    hkvVec3 v(0.0f, 0.0f, 0.0f);
    if (!LUA_GetValue(L, 3, v))
      luaL_argerror(L, 4, "Expected hkvVec3");
    if (code == 7) {
      var->SetValueDirect(o, &v, true);
    } else if (code == 6) {
      std::int32_t i[3] = {VScriptRuntime::truncate(v.x), VScriptRuntime::truncate(v.y),
                           VScriptRuntime::truncate(v.z)};
      var->SetValueDirect(o, i, true);
    } else {
      double d[3] = {v.x, v.y, v.z};
      var->SetValueDirect(o, d, true);
    }
    break;
  }
  case 132: {
    VColorRef c;
    if (!LUA_GetValue(L, 3, c))
      luaL_argerror(L, 4, "Expected VColorRef");
    var->SetValueDirect(o, &c, true);
    break;
  }
  default:
    // Text properties go through SetValue with the string, not through raw storage, including code
    // 12, which the getter reads as a VString.
    if (code == 12 || isPointerText(code)) {
      const char* text = nullptr;
      if (!LUA_GetValue(L, 3, text) || !text)
        luaL_argerror(L, 4, "Expected const char *");
      var->SetValue(o, text, true);
      break;
    }
    return luaL_error(L, "Called setter of unknown type %d (%s)", code, name);
  }
  lua_settop(L, 0);
  return 0;
}

int typedGetPropertyType(lua_State* L) {
  Wrap w(L, "GetPropertyType", "VTypedObject_GetPropertyType", 2, 2);
  w.kindObject(1, "VTypedObject *");
  w.kindString(2);
  VTypedObject* o = w.obj<VTypedObject>(1, tTypedObject, "VTypedObject *");
  // A nil name gives no result. An unknown property, or a type code propertyTypeName does not
  // list, warns and also gives no result.
  if (lua_isnil(L, 2))
    return 0;
  const char* name = lua_tostring(L, 2);
  VisVariable_cl* var = o->GetVariable(name);
  const char* type = var ? propertyTypeName(var->GetType()) : nullptr;
  if (!type) {
    Vision::Error.Warning("Type of property '%s' is unknown in Lua.", name);
    return 0;
  }
  lua_pushstring(L, type);
  return 1;
}

int typedGetNumProperties(lua_State* L) {
  Wrap w(L, "GetNumVariables", "VTypedObject_GetNumProperties", 1, 1);
  w.kindObject(1, "VTypedObject const *");
  VTypedObject* o = w.obj<VTypedObject>(1, tTypedObject, "VTypedObject const *");
  // The count reaches Lua as a float.
  VScriptRuntime::pushFloat(L, static_cast<float>(o->GetNumVariables()));
  return 1;
}

int typedGetType(lua_State* L) {
  Wrap w(L, "GetType", "VTypedObject_GetType", 1, 1);
  w.kindObject(1, "VTypedObject const *");
  VTypedObject* o = w.obj<VTypedObject>(1, tTypedObject, "VTypedObject const *");
  lua_pushstring(L, o->GetTypeName());
  return 1;
}

int typedEq(lua_State* L) {
  Wrap w(L, "operator ==", "VTypedObject___eq", 2, 2);
  w.kindObject(1, "VTypedObject *");
  w.kindUserdata(2, "VTypedObject const &");
  VTypedObject* a = w.obj<VTypedObject>(1, tTypedObject, "VTypedObject *");
  VTypedObject* b = w.obj<VTypedObject>(2, tTypedObject, "VTypedObject const &");
  // Identity, not value: two proxies are equal only when they wrap the same object pointer.
  lua_pushboolean(L, a == b);
  return 1;
}

// The name is kept in a named char array so it can serve as a template argument of addressToString
// and nameConcat.
constexpr char kTypedName[] = "VTypedObject";

// --- VColorRef -------------------------------------------------------------------------

VColorRef* colorSelf(lua_State* L, int idx) {
  return self<VColorRef>(L, idx, tColor, "VColorRef");
}

// A channel argument: truncated, low eight bits; negative values refused.
std::uint8_t channel(lua_State* L, int idx) {
  // Negative numbers raise. Larger numbers keep their low eight bits, so 300 becomes 44 and 256
  // becomes 0.
  float f = VScriptRuntime::toFloat(L, idx);
  if (f < 0.0f) {
    lua_pushliteral(L, "number must not be negative");
    lua_error(L);
  }
  // The value is truncated and passed through uint32 before the mask, so only the low byte
  // survives.
  return static_cast<std::uint8_t>(static_cast<std::uint32_t>(VScriptRuntime::truncate(f)) & 0xFFu);
}

int colorNew0(lua_State* L) {
  Wrap w(L, "VColorRef", "new_VColorRef", 0, 0);
  pushColor(L, VColorRef());
  return 1;
}

int colorNewCopy(lua_State* L) {
  Wrap w(L, "VColorRef", "new_VColorRef", 1, 1);
  w.kindUserdata(1, "VColorRef const &");
  pushColor(L, *w.obj<VColorRef>(1, tColor, "VColorRef const &"));
  return 1;
}

// The three-channel form sets alpha to 255.
int colorNew3(lua_State* L) {
  Wrap w(L, "VColorRef", "new_VColorRef", 3, 3);
  for (int i = 1; i <= 3; ++i)
    w.kindNumber(i, "UBYTE");
  std::uint8_t r = channel(L, 1), g = channel(L, 2), b = channel(L, 3);
  pushColor(L, VColorRef(r, g, b, 255));
  return 1;
}

int colorNew4(lua_State* L) {
  Wrap w(L, "VColorRef", "new_VColorRef", 4, 4);
  for (int i = 1; i <= 4; ++i)
    w.kindNumber(i, "UBYTE");
  std::uint8_t r = channel(L, 1), g = channel(L, 2), b = channel(L, 3), a = channel(L, 4);
  pushColor(L, VColorRef(r, g, b, a));
  return 1;
}

// Argument descriptions for VScriptRuntime::dispatch: a colour reference, or three or four
// numbers.
const VScriptOverload::Arg kColorRefArg[] = {{VScriptOverload::Kind::Reference, &tColor}};
const VScriptOverload::Arg kNum3[] = {
    {VScriptOverload::Kind::Number}, {VScriptOverload::Kind::Number}, {VScriptOverload::Kind::Number}};
const VScriptOverload::Arg kNum4[] = {{VScriptOverload::Kind::Number},
                                      {VScriptOverload::Kind::Number},
                                      {VScriptOverload::Kind::Number},
                                      {VScriptOverload::Kind::Number}};
// Each form pairs its signature text with the function that handles it and the kinds of its
// arguments. The no-argument form takes an empty list.
const VScriptOverload::Form kColorNewForms[] = {
    {"VColorRef()", colorNew0, {}},
    {"VColorRef(UBYTE,UBYTE,UBYTE,UBYTE)", colorNew4, kNum4},
    {"VColorRef(UBYTE,UBYTE,UBYTE)", colorNew3, kNum3},
    {"VColorRef(VColorRef const &)", colorNewCopy, kColorRefArg},
};
// All the colour constructors are reached through colorNew, which is the class's constructor in
// cColor.
const VScriptOverload kColorNew{"new_VColorRef", kColorNewForms};

int colorNew(lua_State* L) {
  return VScriptRuntime::dispatch(L, kColorNew);
}

// Builds both names from the channel letter. For 'g' the method is "g" and the function is
// "VColorRef_g_get". Each instantiation has its own static arrays.
template <std::uint8_t VColorRef::*Channel, char Name> int colorChannelGet(lua_State* L) {
  static const char method[] = {Name, 0};
  static const char function[] = {'V', 'C', 'o', 'l', 'o', 'r', 'R', 'e', 'f', '_', Name, '_', 'g', 'e', 't', 0};
  Wrap w(L, method, function, 1, 1);
  w.kindObject(1, "VColorRef *");
  VScriptRuntime::pushFloat(L, static_cast<float>(w.obj<VColorRef>(1, tColor, "VColorRef *")->*Channel));
  return 1;
}

template <std::uint8_t VColorRef::*Channel, char Name> int colorChannelSet(lua_State* L) {
  static const char method[] = {Name, 0};
  static const char function[] = {'V', 'C', 'o', 'l', 'o', 'r', 'R', 'e', 'f', '_', Name, '_', 's', 'e', 't', 0};
  Wrap w(L, method, function, 2, 2);
  w.kindObject(1, "VColorRef *");
  w.kindNumber(2, "UBYTE");
  VColorRef* c = w.obj<VColorRef>(1, tColor, "VColorRef *");
  // The new value goes through channel(), so a negative number raises and 300 stores 44.
  c->*Channel = channel(L, 2);
  return 0;
}

int colorSetRGBA(lua_State* L) {
  Wrap w(L, "SetRGBA", "VColorRef_SetRGBA", 5, 5);
  w.kindObject(1, "VColorRef *");
  for (int i = 2; i <= 5; ++i)
    w.kindNumber(i, "UINT");
  VColorRef* c = w.obj<VColorRef>(1, tColor, "VColorRef *");
  // Every value follows the channel rules, even though the argument kind names UINT.
  std::uint8_t r = channel(L, 2), g = channel(L, 3), b = channel(L, 4), a = channel(L, 5);
  c->setRGBA(r, g, b, a);
  return 0;
}

int colorSetRGB(lua_State* L) {
  Wrap w(L, "SetRGB", "VColorRef_SetRGB", 4, 4);
  w.kindObject(1, "VColorRef *");
  for (int i = 2; i <= 4; ++i)
    w.kindNumber(i, "UINT");
  VColorRef* c = w.obj<VColorRef>(1, tColor, "VColorRef *");
  std::uint8_t r = channel(L, 2), g = channel(L, 3), b = channel(L, 4);
  c->setRGB(r, g, b);
  return 0;
}

int colorClear(lua_State* L) {
  Wrap w(L, "Clear", "VColorRef_Clear", 1, 1);
  w.kindObject(1, "VColorRef *");
  w.obj<VColorRef>(1, tColor, "VColorRef *")->clear();
  return 0;
}

int colorIsZero(lua_State* L) {
  Wrap w(L, "IsZero", "VColorRef_IsZero", 1, 1);
  w.kindObject(1, "VColorRef const *");
  lua_pushboolean(L, w.obj<VColorRef>(1, tColor, "VColorRef const *")->isZero());
  return 1;
}

int colorIsBlack(lua_State* L) {
  Wrap w(L, "IsBlack", "VColorRef_IsBlack", 1, 1);
  w.kindObject(1, "VColorRef const *");
  lua_pushboolean(L, w.obj<VColorRef>(1, tColor, "VColorRef const *")->isBlack());
  return 1;
}

int colorGetIntensity(lua_State* L) {
  Wrap w(L, "GetIntensity", "VColorRef_GetIntensity", 1, 1);
  w.kindObject(1, "VColorRef const *");
  const VColorRef* c = w.obj<VColorRef>(1, tColor, "VColorRef const *");
  // The mean of the three colour channels scaled to 0..1. (255,0,0) gives 255/765 = 0.333, white
  // gives 1.0, and alpha is ignored.
  VScriptRuntime::pushFloat(L, static_cast<float>(c->r + c->g + c->b) * (1.0f / 765.0f));
  return 1;
}

int colorLerp(lua_State* L) {
  Wrap w(L, "Lerp", "VColorRef_Lerp", 4, 4);
  w.kindObject(1, "VColorRef *");
  w.kindUserdata(2, "VColorRef const &");
  w.kindUserdata(3, "VColorRef const &");
  w.kindNumber(4);
  VColorRef* c = w.obj<VColorRef>(1, tColor, "VColorRef *");
  // Both ends are copied before *c is written, so c:Lerp(c, other, t) still reads c's old value.
  VColorRef a = *w.obj<VColorRef>(2, tColor, "VColorRef const &");
  VColorRef b = *w.obj<VColorRef>(3, tColor, "VColorRef const &");
  *c = VColorRef::lerp(a, b, w.number(4));
  return 0;
}

int colorClone(lua_State* L) {
  Wrap w(L, "Clone", "VColorRef_Clone", 1, 1);
  w.kindObject(1, "VColorRef *");
  pushColor(L, *w.obj<VColorRef>(1, tColor, "VColorRef *"));
  return 1;
}

int colorEq(lua_State* L) {
  Wrap w(L, "operator ==", "VColorRef___eq", 2, 2);
  w.kindObject(1, "VColorRef *");
  w.kindUserdata(2, "VColorRef const &");
  const VColorRef* a = w.obj<VColorRef>(1, tColor, "VColorRef *");
  const VColorRef* b = w.obj<VColorRef>(2, tColor, "VColorRef const &");
  lua_pushboolean(L, *a == *b);
  return 1;
}

template <int Op> int colorArith(lua_State* L) {
  // Op indexes the name tables and picks the operator: 0 is +, 1 is -, 2 is *. Both operands are
  // copies, and the result is pushed as a new colour.
  static const char* const methods[] = {"operator +", "operator -", "operator *"};
  static const char* const functions[] = {"VColorRef___add", "VColorRef___sub", "VColorRef___mul"};
  Wrap w(L, methods[Op], functions[Op], 2, 2);
  w.kindObject(1, "VColorRef const *");
  w.kindUserdata(2, "VColorRef const &");
  const VColorRef a = *w.obj<VColorRef>(1, tColor, "VColorRef const *");
  const VColorRef b = *w.obj<VColorRef>(2, tColor, "VColorRef const &");
  pushColor(L, Op == 0 ? a + b : Op == 1 ? a - b : a * b);
  return 1;
}

int colorMulNumber(lua_State* L) {
  Wrap w(L, "operator *", "VColorRef___mul", 2, 2);
  w.kindObject(1, "VColorRef const *");
  w.kindNumber(2);
  const VColorRef a = *w.obj<VColorRef>(1, tColor, "VColorRef const *");
  // Colour times a number uses VColorRef's own operator with the number from w.number.
  pushColor(L, a * w.number(2));
  return 1;
}

// Both __mul forms take the colour as a pointer first. The second argument is a colour reference
// or a number.
const VScriptOverload::Arg kColorColor[] = {{VScriptOverload::Kind::Pointer, &tColor},
                                            {VScriptOverload::Kind::Reference, &tColor}};
const VScriptOverload::Arg kColorNumber[] = {{VScriptOverload::Kind::Pointer, &tColor},
                                             {VScriptOverload::Kind::Number}};
const VScriptOverload::Form kColorMulForms[] = {
    {"operator *(VColorRef const *,VColorRef const &)", colorArith<2>, kColorColor},
    {"operator *(VColorRef const *,float)", colorMulNumber, kColorNumber},
};
const VScriptOverload kColorMul{"VColorRef___mul", kColorMulForms};

int colorMul(lua_State* L) {
  // __mul has to serve both colour * colour and colour * number, so it goes through dispatch.
  return VScriptRuntime::dispatch(L, kColorMul);
}

int colorToString(lua_State* L) {
  const VColorRef* c = colorSelf(L, -1);
  // For example "VColorRef: R 10, G 20, B 30, A 255".
  lua_pushfstring(L, "VColorRef: R %d, G %d, B %d, A %d", int(c->r), int(c->g), int(c->b), int(c->a));
  return 1;
}

int colorConcat(lua_State* L) {
  // The colour joins as "[r,g,b,a]", so "c=" .. col gives "c=[10,20,30,255]".
  return concat(L, [](lua_State* S, int idx) {
    const VColorRef* c = colorSelf(S, idx);
    lua_pushfstring(S, "[%d,%d,%d,%d]", int(c->r), int(c->g), int(c->b), int(c->a));
  });
}

void deleteColor(void* p) {
  // The class deleter in cColor, handed a pointer to a VColorRef.
  delete static_cast<VColorRef*>(p);
}

// --- VisTypedEngineObject_cl ---------------------------------------------------------

VisTypedEngineObject_cl* engineSelf(lua_State* L, int idx) {
  return self<VisTypedEngineObject_cl>(L, idx, tEngineObject, "VisTypedEngineObject_cl");
}

// Adds a component of the type named at position 2 to the object at 1; the
// component name at 3 and the store flag at 4. Only component types are
// created; a component the owner refuses is dropped and reported as nil.
int addComponentOfType(lua_State* L) {
  VisTypedEngineObject_cl* owner = engineSelf(L, 1);
  // A nil type name passes this check and then fails the lookup below, which warns with "(nil)".
  if (!lua_isstring(L, 2) && !lua_isnil(L, 2))
    luaL_error(L, "Expected a string value as parameter 2 for VisTypedEngineObject_AddComponentOfType");
  const char* typeName = lua_tostring(L, 2);
  const char* componentName = lua_isstring(L, 3) ? lua_tostring(L, 3) : nullptr;
  // The store flag defaults to true whenever argument 4 is not a boolean.
  bool store = lua_isboolean(L, 4) ? lua_toboolean(L, 4) != 0 : true;
  // Without a type manager no type can be found, and the call ends like an unknown type.
  VType* type = typeName && Vision::GetTypeManager() ? Vision::GetTypeManager()->findType(typeName) : nullptr;
  // Types that exist but do not derive from IVObjectComponent are rejected with the same warning
  // and a nil result.
  if (!type || !type->isDerivedFrom(IVObjectComponent::GetClassTypeId())) {
    Vision::Error.Warning("[Lua] AddComponentOfType: did not find component of the specified type: %s",
                          typeName ? typeName : "(nil)");
    lua_settop(L, 0);
    lua_pushnil(L);
    return 1;
  }
  IVObjectComponent* component = nullptr;
  bool accepted = false;
  {
    // created holds a reference to the new component for the whole block.
    VSmartPtr<IVObjectComponent> created(static_cast<IVObjectComponent*>(type->CreateObject()));
    if (created) {
      if (componentName)
        created->SetComponentName(componentName);
      // Only a return value of 1 counts as accepted. component is set either way.
      accepted = owner->AddComponent(created) == 1;
      component = created.GetPtr();
    }
  } // a refused component goes here; an accepted one lives in its owner
  // component is set whenever CreateObject returned an object, so only a failed creation reaches
  // this warning.
  if (!component) {
    Vision::Error.Warning(
        "[Lua] AddComponentOfType: Failed construction an instance of the specified component type: %s",
        typeName);
    lua_settop(L, 0);
    lua_pushnil(L);
    return 1;
  }
  // A refused component gives nil with no warning, and its pointer is not used again.
  if (!accepted) {
    lua_settop(L, 0);
    lua_pushnil(L);
    return 1;
  }
  if (componentName && store) {
    // With a name and storing on, the proxy is also assigned into the script object under that
    // name, obj[name] = component, and then returned. Stack: [object, name] after the remove, then
    // [object, name, comp, comp], then [comp, object, name, comp].
    lua_settop(L, 3);
    lua_remove(L, 2); // the object, the name (read as a string above)
    pushProxy(L, component, owner);
    lua_pushvalue(L, -1);
    lua_insert(L, 1); // component, object, name, component
    // Sets object[name] = component and pops the key and value, leaving [comp, object]. settop 1
    // then keeps only the component.
    lua_settable(L, 2);
    lua_settop(L, 1);
    return 1;
  }
  lua_settop(L, 0);
  pushProxy(L, component, owner);
  return 1;
}

template <const char* TypeName> int addComponentShortcut(lua_State* L) {
  engineSelf(L, 1);
  // The script's arguments 2 and 3 move up to become the component name and the store flag.
  // obj:AddAnimation("walk") runs as AddComponentOfType(obj, "VAnimationComponent", "walk").
  // settop 3 drops any further arguments.
  lua_settop(L, 3);
  lua_pushstring(L, TypeName);
  lua_insert(L, 2);
  return addComponentOfType(L);
}
constexpr char kTriggerTarget[] = "VisTriggerTargetComponent_cl";
constexpr char kTriggerSource[] = "VisTriggerSourceComponent_cl";
constexpr char kAnimation[] = "VAnimationComponent";
constexpr char kTransitionStateMachine[] = "VTransitionStateMachine";

template <bool Exact> int getComponent(lua_State* L) {
  // Exact picks the GetComponentOfType lookups; otherwise the GetComponentOfBaseType ones. A name
  // string at 3 narrows either lookup.
  VisTypedEngineObject_cl* owner = engineSelf(L, 1);
  if (!lua_isstring(L, 2) && !lua_isnil(L, 2))
    luaL_error(L, "Expected a string value as parameter 2 for VisTypedEngineObject_%s",
               Exact ? "GetComponentOfType" : "GetComponentOfBaseType");
  IVObjectComponent* found = nullptr;
  // A nil type name skips the lookup, so found stays null.
  if (const char* typeName = lua_tostring(L, 2)) {
    const VObjectComponentCollection& c = owner->Components();
    if (lua_isstring(L, 3)) {
      const char* name = lua_tostring(L, 3);
      found = Exact ? c.GetComponentOfTypeAndName(typeName, name) : c.GetComponentOfBaseTypeAndName(typeName, name);
    } else {
      found = Exact ? c.GetComponentOfType(typeName) : c.GetComponentOfBaseType(typeName);
    }
  }
  // The arguments are cleared so the proxy is the only return value.
  lua_settop(L, 0);
  pushProxy(L, found);
  return 1;
}

// AddComponent and RemoveComponent: true when the owner took the component
// (or let it go).
template <int (VisTypedEngineObject_cl::*Op)(IVObjectComponent*), const char* Method, const char* Function>
int engineComponentOp(lua_State* L) {
  Wrap w(L, Method, Function, 2, 2);
  w.kindObject(1, "VisTypedEngineObject_cl *");
  w.kindObject(2, "IVObjectComponent *");
  auto* owner = w.obj<VisTypedEngineObject_cl>(1, tEngineObject, "VisTypedEngineObject_cl *");
  auto* component = w.obj<IVObjectComponent>(2, tComponent, "IVObjectComponent *", true);
  // A null component gives false without calling the owner. Otherwise the result is true only when
  // the owner's call returns 1.
  lua_pushboolean(L, component && (owner->*Op)(component) == 1);
  return 1;
}
constexpr char kAddComponent[] = "AddComponent";
constexpr char kAddComponentFunction[] = "VisTypedEngineObject_cl_AddComponent";
constexpr char kRemoveComponent[] = "RemoveComponent";
constexpr char kRemoveComponentFunction[] = "VisTypedEngineObject_cl_RemoveComponent";

int removeComponentOfType(lua_State* L, bool named) {
  // The three-argument form also matches by component name. Both counts passed to Wrap equal the
  // form's argument count.
  Wrap w(L, "RemoveComponentOfType", "VisTypedEngineObject_cl_RemoveComponentOfType", named ? 3 : 2, named ? 3 : 2);
  w.kindObject(1, "VisTypedEngineObject_cl *");
  w.kindString(2);
  if (named)
    w.kindString(3);
  auto* owner = w.obj<VisTypedEngineObject_cl>(1, tEngineObject, "VisTypedEngineObject_cl *");
  const char* typeName = lua_tostring(L, 2);
  const char* name = named ? lua_tostring(L, 3) : nullptr;
  IVObjectComponent* found = nullptr;
  if (typeName)
    found = name ? owner->Components().GetComponentOfTypeAndName(typeName, name)
                 : owner->Components().GetComponentOfType(typeName);
  // False when no component matches, or when the owner does not return 1 from RemoveComponent.
  lua_pushboolean(L, found && owner->RemoveComponent(found) == 1);
  return 1;
}
int removeComponentOfType3(lua_State* L) {
  return removeComponentOfType(L, true);
}
int removeComponentOfType2(lua_State* L) {
  return removeComponentOfType(L, false);
}
// The two-argument form uses the first two entries of the same table.
const VScriptOverload::Arg kObjStrStr[] = {{VScriptOverload::Kind::Pointer, &tEngineObject},
                                           {VScriptOverload::Kind::String},
                                           {VScriptOverload::Kind::String}};
const VScriptOverload::Form kRemoveOfTypeForms[] = {
    {"RemoveComponentOfType(VisTypedEngineObject_cl *,char const *,char const *)", removeComponentOfType3,
     kObjStrStr},
    {"RemoveComponentOfType(VisTypedEngineObject_cl *,char const *)", removeComponentOfType2,
     std::span<const VScriptOverload::Arg>(kObjStrStr, 2)},
};
const VScriptOverload kRemoveOfType{"VisTypedEngineObject_cl_RemoveComponentOfType", kRemoveOfTypeForms};
int engineRemoveComponentOfType(lua_State* L) {
  return VScriptRuntime::dispatch(L, kRemoveOfType);
}

int engineRemoveAllComponents(lua_State* L) {
  Wrap w(L, "RemoveAllComponents", "VisTypedEngineObject_cl_RemoveAllComponents", 1, 1);
  w.kindObject(1, "VisTypedEngineObject_cl *");
  w.obj<VisTypedEngineObject_cl>(1, tEngineObject, "VisTypedEngineObject_cl *")->RemoveAllComponents();
  return 0;
}

constexpr char kEngineName[] = "VisTypedEngineObject_cl";

// --- IVObjectComponent ----------------------------------------------------------------

IVObjectComponent* componentSelf(lua_State* L, int idx) {
  return self<IVObjectComponent>(L, idx, tComponent, "IVObjectComponent");
}

int componentGetOwner(lua_State* L) {
  IVObjectComponent* c = componentSelf(L, 1);
  lua_settop(L, 0);
  // The arguments are cleared, so the owner's proxy is the only result.
  pushProxy(L, c->GetOwner());
  return 1;
}

// Moves the component through the owners' collections, so that an owner
// never points at a component it does not hold (nil: the component leaves
// its owner).
int componentSetOwner(lua_State* L) {
  Wrap w(L, "SetOwner", "IVObjectComponent_SetOwner", 2, 2);
  w.kindObject(1, "IVObjectComponent *");
  w.kindObject(2, "VisTypedEngineObject_cl *");
  auto* c = w.obj<IVObjectComponent>(1, tComponent, "IVObjectComponent *");
  auto* owner = w.obj<VisTypedEngineObject_cl>(2, tEngineObject, "VisTypedEngineObject_cl *", true);
  // Nothing happens when the owner is unchanged, including nil to nil.
  if (owner == c->GetOwner())
    return 0;
  // keep holds a reference while the component is between owners, across the old owner's
  // RemoveComponent.
  VSmartPtr<IVObjectComponent> keep(c);
  if (VisTypedEngineObject_cl* old = c->GetOwner())
    old->RemoveComponent(c);
  // A nil owner leaves the component detached, and a component never becomes its own owner.
  if (owner && owner != c)
    owner->AddComponent(c);
  return 0;
}

int componentGetID(lua_State* L) {
  Wrap w(L, "GetComponentID", "IVObjectComponent_GetComponentID", 1, 1);
  w.kindObject(1, "IVObjectComponent const *");
  VScriptRuntime::pushFloat(
      L, static_cast<float>(w.obj<IVObjectComponent>(1, tComponent, "IVObjectComponent const *")->GetComponentID()));
  return 1;
}

int componentGetName(lua_State* L) {
  Wrap w(L, "GetComponentName", "IVObjectComponent_GetComponentName", 1, 1);
  w.kindObject(1, "IVObjectComponent *");
  const char* name = w.obj<IVObjectComponent>(1, tComponent, "IVObjectComponent *")->GetComponentName();
  if (name)
    lua_pushstring(L, name);
  else
    lua_pushnil(L);
  return 1;
}

int componentSetID(lua_State* L) {
  Wrap w(L, "SetComponentID", "IVObjectComponent_SetComponentID", 2, 2);
  w.kindObject(1, "IVObjectComponent *");
  w.kindNumber(2, "int");
  w.obj<IVObjectComponent>(1, tComponent, "IVObjectComponent *")->SetComponentID(w.integer(2));
  return 0;
}

// nil clears the name.
int componentSetName(lua_State* L) {
  Wrap w(L, "SetComponentName", "IVObjectComponent_SetComponentName", 2, 2);
  w.kindObject(1, "IVObjectComponent *");
  w.kindString(2);
  auto* c = w.obj<IVObjectComponent>(1, tComponent, "IVObjectComponent *");
  // nil goes through SetComponentID(0); a string is set as the component name.
  if (lua_isnil(L, 2))
    c->SetComponentID(0);
  else
    c->SetComponentName(lua_tostring(L, 2));
  return 0;
}

int componentCanAttach(lua_State* L) {
  Wrap w(L, "CanAttachToObject", "IVObjectComponent_CanAttachToObject", 2, 2);
  w.kindObject(1, "IVObjectComponent *");
  w.kindObject(2, "VisTypedEngineObject_cl *");
  auto* c = w.obj<IVObjectComponent>(1, tComponent, "IVObjectComponent *");
  auto* object = w.obj<VisTypedEngineObject_cl>(2, tEngineObject, "VisTypedEngineObject_cl *");
  bool ok = false;
  {
    VString reason;
    // Only a result of 1 counts as attachable. On refusal, the reason text CanAttachToObject
    // filled in is warned.
    ok = c->CanAttachToObject(object, reason) == 1;
    if (!ok)
      Vision::Error.Warning("%s", reason.AsChar());
  }
  lua_pushboolean(L, ok);
  return 1;
}

int componentToString(lua_State* L) {
  IVObjectComponent* c = componentSelf(L, -1);
  const char* name = c->GetComponentName();
  // For example "IVObjectComponent: walk"; a component without a name gives "IVObjectComponent: ".
  lua_pushfstring(L, "%s: %s", "IVObjectComponent", name ? name : "");
  return 1;
}

int componentConcat(lua_State* L) {
  return concat(L, [](lua_State* S, int idx) {
    const char* name = componentSelf(S, idx)->GetComponentName();
    // The component's name stands for it in a join; an empty or missing name falls back to
    // "IVObjectComponent".
    lua_pushstring(S, name && *name ? name : "IVObjectComponent");
  });
}

// --- tables ------------------------------------------------------------------------------

const VScriptClassInfo::Method kTypedMethods[] = {
    {"GetProperties", typedGetProperties}, {"GetProperty", typedGetProperty},
    {"SetProperty", typedSetProperty},     {"GetPropertyType", typedGetPropertyType},
    {"GetNumProperties", typedGetNumProperties}, {"GetType", typedGetType},
    {"__eq", typedEq},                     {"__tostring", addressToString<typedSelf, kTypedName>},
    {"__concat", nameConcat<typedSelf, kTypedName>},
};

// Methods and metamethods are listed under their Lua names. The r, g, b and a channels are
// attributes with a getter and a setter, not methods.
const VScriptClassInfo::Method kColorMethods[] = {
    {"SetRGBA", colorSetRGBA}, {"SetRGB", colorSetRGB},     {"Clear", colorClear},
    {"IsZero", colorIsZero},   {"IsBlack", colorIsBlack},   {"GetIntensity", colorGetIntensity},
    {"Lerp", colorLerp},       {"Clone", colorClone},       {"__eq", colorEq},
    {"__add", colorArith<0>},  {"__sub", colorArith<1>},    {"__mul", colorMul},
    {"__tostring", colorToString}, {"__concat", colorConcat},
};
// col.r reads the channel as a number, and col.r = 300 stores 44.
const VScriptClassInfo::Attribute kColorAttributes[] = {
    {"r", colorChannelGet<&VColorRef::r, 'r'>, colorChannelSet<&VColorRef::r, 'r'>},
    {"g", colorChannelGet<&VColorRef::g, 'g'>, colorChannelSet<&VColorRef::g, 'g'>},
    {"b", colorChannelGet<&VColorRef::b, 'b'>, colorChannelSet<&VColorRef::b, 'b'>},
    {"a", colorChannelGet<&VColorRef::a, 'a'>, colorChannelSet<&VColorRef::a, 'a'>},
};

// The four Add shortcuts fix the component type and otherwise behave like AddComponentOfType.
const VScriptClassInfo::Method kEngineMethods[] = {
    {"AddComponentOfType", addComponentOfType},
    {"AddTriggerTarget", addComponentShortcut<kTriggerTarget>},
    {"AddTriggerSource", addComponentShortcut<kTriggerSource>},
    {"AddAnimation", addComponentShortcut<kAnimation>},
    {"AddTransitionStateMachine", addComponentShortcut<kTransitionStateMachine>},
    {"GetComponentOfType", getComponent<true>},
    {"GetComponentOfBaseType", getComponent<false>},
    {"AddComponent",
     engineComponentOp<&VisTypedEngineObject_cl::AddComponent, kAddComponent, kAddComponentFunction>},
    {"RemoveComponent",
     engineComponentOp<&VisTypedEngineObject_cl::RemoveComponent, kRemoveComponent, kRemoveComponentFunction>},
    {"RemoveComponentOfType", engineRemoveComponentOfType},
    {"RemoveAllComponents", engineRemoveAllComponents},
    {"__tostring", addressToString<engineSelf, kEngineName>},
    {"__concat", nameConcat<engineSelf, kEngineName>},
};

const VScriptClassInfo::Method kComponentMethods[] = {
    {"GetOwner", componentGetOwner},         {"SetOwner", componentSetOwner},
    {"GetComponentID", componentGetID},      {"GetComponentName", componentGetName},
    {"SetComponentID", componentSetID},      {"SetComponentName", componentSetName},
    {"CanAttachToObject", componentCanAttach}, {"__tostring", componentToString},
    {"__concat", componentConcat},
};

// The component class names the engine object as its base, and the engine object names
// VTypedObject, forming a chain of three.
const char* const kEngineBases[] = {"VTypedObject"};
const char* const kComponentBases[] = {"VisTypedEngineObject_cl"};

// Casts into the engine classes: every game component is a component, an
// engine object and a typed object.
#define VLUA_CAST(Class, To) {&t##Class, &upcast<Class, To>},
// Each entry pairs a source type with the upcast into the class that owns the table. The macro
// adds one entry per class in VANTEL_SCRIPT_COMPONENT_CLASSES, and the rigid body is listed by
// hand in all three tables.
const VScriptTypeInfo::Cast kTypedCasts[] = {
    {&tEngineObject, &upcast<VisTypedEngineObject_cl, VTypedObject>},
    {&tComponent, &upcast<IVObjectComponent, VTypedObject>},
    {&tRigidBody, &upcast<vHavokRigidBody, VTypedObject>},
#define VLUA_CAST_TYPED(Class) VLUA_CAST(Class, VTypedObject)
    VANTEL_SCRIPT_COMPONENT_CLASSES(VLUA_CAST_TYPED)
#undef VLUA_CAST_TYPED
};
const VScriptTypeInfo::Cast kEngineCasts[] = {
    {&tComponent, &upcast<IVObjectComponent, VisTypedEngineObject_cl>},
    {&tRigidBody, &upcast<vHavokRigidBody, VisTypedEngineObject_cl>},
#define VLUA_CAST_ENGINE(Class) VLUA_CAST(Class, VisTypedEngineObject_cl)
    VANTEL_SCRIPT_COMPONENT_CLASSES(VLUA_CAST_ENGINE)
#undef VLUA_CAST_ENGINE
};
const VScriptTypeInfo::Cast kComponentCasts[] = {
    {&tRigidBody, &upcast<vHavokRigidBody, IVObjectComponent>},
#define VLUA_CAST_COMPONENT(Class) VLUA_CAST(Class, IVObjectComponent)
    VANTEL_SCRIPT_COMPONENT_CLASSES(VLUA_CAST_COMPONENT)
#undef VLUA_CAST_COMPONENT
};
#undef VLUA_CAST

} // namespace

// The typed object has no constructor, deleter, attributes or bases. The engine object and
// component classes also take retainRef and releaseRef. The colour is a value class with a
// constructor and a deleter.
const VScriptClassInfo cTypedObject{"VTypedObject", &tTypedObject, nullptr, nullptr, kTypedMethods, {}, {},
                                    &fromTyped<VTypedObject>};
const VScriptClassInfo cEngineObject{"VisTypedEngineObject_cl",
                                     &tEngineObject,
                                     nullptr,
                                     nullptr,
                                     kEngineMethods,
                                     {},
                                     kEngineBases,
                                     &fromTyped<VisTypedEngineObject_cl>,
                                     &retainRef<VisTypedEngineObject_cl>,
                                     &releaseRef<VisTypedEngineObject_cl>};
const VScriptClassInfo cComponent{"IVObjectComponent",
                                  &tComponent,
                                  nullptr,
                                  nullptr,
                                  kComponentMethods,
                                  {},
                                  kComponentBases,
                                  &fromTyped<IVObjectComponent>,
                                  &retainRef<IVObjectComponent>,
                                  &releaseRef<IVObjectComponent>};
const VScriptClassInfo cColor{"VColorRef", &tColor, colorNew, deleteColor, kColorMethods, kColorAttributes};

// Each type info names the pointer spelling and links its class info and cast table. tColor has no
// casts, and tMesh and tPath carry only a name.
VScriptTypeInfo tTypedObject{"VTypedObject *", &cTypedObject, kTypedCasts};
VScriptTypeInfo tEngineObject{"VisTypedEngineObject_cl *", &cEngineObject, kEngineCasts};
VScriptTypeInfo tComponent{"IVObjectComponent *", &cComponent, kComponentCasts};
VScriptTypeInfo tColor{"VColorRef *", &cColor};
VScriptTypeInfo tMesh{"VDynamicMesh *"};
VScriptTypeInfo tPath{"VisPath_cl *"};

} // namespace vlua
