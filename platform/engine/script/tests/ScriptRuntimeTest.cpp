/*
 * Unit tests for VScriptRuntime on a bare Lua state. "alpha" and "beta" declare the same "Shape *"
 * type with different cast lists, so the tests can check that one shared type gathers casts from
 * both modules, and that a class inherits base entries across modules whichever module opens
 * first. The fixture opens both modules on a fresh LuaTestState for each test and checks that the
 * stack is left empty. Further tests cover conversion through cast lists, freeing of script-owned
 * objects, per-object script fields, error messages, overload dispatch, module variables and
 * constants, float narrowing, and engine objects pushed as their nearest open class.
 */
#include <gtest/gtest.h>

#include <climits>
#include <cmath>
#include <cstring>
#include <functional>
#include <stdexcept>
#include <string>

#include "LuaTestState.h"
#include "engine/core/VModule.h"
#include "engine/core/VType.h"
#include "engine/core/VTypedObject.h"
#include "engine/script/VScriptRuntime.h"

// Two small modules on the runtime. "alpha" has a class tree Shape <- Box, a
// value class Pt that scripts construct and own, variables, constants and
// an overloaded function; "beta" declares the shared type "Shape *" again
// (without class) and a class Sphere whose base Shape lives in "alpha".
namespace {

// kind is virtual, so a method bound once to Shape returns the derived class's answer through C++
// dispatch.
struct Shape {
  int id = 0;
  virtual ~Shape() = default;
  virtual const char* kind() const { return "shape"; }
};
struct Box : Shape {
  float size = 2.0f;
  const char* kind() const override { return "box"; }
};
struct Sphere : Shape {
  const char* kind() const override { return "sphere"; }
};
struct Pt {
  float x = 0.0f;
  // Counts destructor runs, so the collection test can tell how many script-owned Pt objects were
  // freed.
  static inline int destroyed = 0;
  ~Pt() { ++destroyed; }
};

// Globals handed to scripts as not owned, so garbage collection never deletes them; tests that
// change them reset them.
Box gBox;
Sphere gSphere;

// Declared ahead because functions and class infos refer to these types before their definitions.
extern VScriptTypeInfo tShape, tBox, tPt, tShapeB, tSphere;

// Converts argument 1 to Shape*, accepting Box and Sphere through the Shape type's cast lists;
// argError ends the call with an error, so the pointer is only returned after a successful
// conversion.
Shape* selfShape(lua_State* L, const char* fn) {
  void* p = nullptr;
  if (!VScriptRuntime::toObject(L, 1, tShape, &p, false))
    VScriptRuntime::argError(L, fn, 1, "Shape *");
  return static_cast<Shape*>(p);
}

int shapeKind(lua_State* L) {
  // Exactly one argument (self) is allowed; ".kind()" with none fails with "Error in kind expected
  // 1..1 args, got 0".
  VScriptRuntime::checkArgCount(L, "kind", 1, 1);
  lua_pushstring(L, selfShape(L, "Shape_kind")->kind());
  return 1;
}
// Ignores self; Box overrides this entry, while Sphere, which has no methods of its own, inherits
// it.
int shapeDescribe(lua_State* L) {
  lua_pushstring(L, "a shape");
  return 1;
}
int shapeToString(lua_State* L) {
  // Box has no __tostring of its own, so a box prints through this copied base metamethod, e.g.
  // "Shape#0".
  lua_pushfstring(L, "Shape#%d", selfShape(L, "Shape___tostring")->id);
  return 1;
}
int shapeIdGet(lua_State* L) {
  lua_pushinteger(L, selfShape(L, "Shape_id_get")->id);
  return 1;
}
int shapeIdSet(lua_State* L) {
  Shape* s = selfShape(L, "Shape_id_set");
  if (!lua_isnumber(L, 2))
    VScriptRuntime::argError(L, "Shape_id_set", 2, "int");
  // toInt truncates toward zero and clamps out-of-range values, as the numbers test shows.
  s->id = VScriptRuntime::toInt(L, 2);
  return 0;
}
int boxDescribe(lua_State* L) {
  lua_pushstring(L, "a box");
  return 1;
}
int boxSizeGet(lua_State* L) {
  void* p = nullptr;
  // Converts to tBox itself, so only objects whose type can reach Box are accepted; an object
  // pushed as "Shape *" is not.
  if (!VScriptRuntime::toObject(L, 1, tBox, &p, false))
    VScriptRuntime::argError(L, "Box_size_get", 1, "Box *");
  VScriptRuntime::pushFloat(L, static_cast<Box*>(p)->size);
  return 1;
}

int ptNew(lua_State* L) {
  Pt* pt = new Pt();
  // A missing or non-numeric argument leaves x at 0; alpha.Pt(3.5) gives x = 3.5.
  pt->x = lua_isnumber(L, 1) ? VScriptRuntime::toFloat(L, 1) : 0.0f;
  // Pushed as owned, so collection frees it through the class deleter ptDelete.
  VScriptRuntime::pushObject(L, pt, tPt, true);
  return 1;
}
void ptDelete(void* p) {
  delete static_cast<Pt*>(p);
}
int ptXGet(lua_State* L) {
  void* p = nullptr;
  if (!VScriptRuntime::toObject(L, 1, tPt, &p, false))
    VScriptRuntime::argError(L, "Pt_x_get", 1, "Pt *");
  VScriptRuntime::pushFloat(L, static_cast<Pt*>(p)->x);
  return 1;
}

int getBox(lua_State* L) {
  // Not owned: the script object only refers to the global box.
  VScriptRuntime::pushObject(L, &gBox, tBox, false);
  return 1;
}
int getNil(lua_State* L) {
  // A null pointer reaches the script as nil, as the inheritance test expects.
  VScriptRuntime::pushObject(L, nullptr, tBox, false);
  return 1;
}
int answerGet(lua_State* L) {
  lua_pushinteger(L, 42);
  return 1;
}
int gMutable = 1;
int mutableGet(lua_State* L) {
  lua_pushinteger(L, gMutable);
  return 1;
}
int mutableSet(lua_State* L) {
  // The setter takes the new value from index 1.
  gMutable = VScriptRuntime::toInt(L, 1);
  return 0;
}
int explode(lua_State*) {
  // The runtime turns this into the script error "C++ exception in a script function: boom", and
  // the state remains usable.
  throw std::runtime_error("boom");
}
int pickShape(lua_State* L) {
  lua_pushliteral(L, "shape form");
  return 1;
}
int pickNumbers(lua_State* L) {
  lua_pushliteral(L, "number form");
  return 1;
}
int pickName(lua_State* L) {
  lua_pushliteral(L, "string form");
  return 1;
}
// Argument descriptors: a Reference checks the value against the given type; Number and String
// check the Lua value's kind.
const VScriptOverload::Arg kPickShape[] = {{VScriptOverload::Kind::Reference, &tShape}};
const VScriptOverload::Arg kPickNumbers[] = {{VScriptOverload::Kind::Number},
                                             {VScriptOverload::Kind::Number}};
const VScriptOverload::Arg kPickName[] = {{VScriptOverload::Kind::String}};
// Forms are tried in this order and the first that fits runs; their prototype strings are listed
// when none fits.
const VScriptOverload::Form kPickForms[] = {
    {"pick(Shape const &)", pickShape, kPickShape},
    {"pick(float,float)", pickNumbers, kPickNumbers},
    {"pick(char const *)", pickName, kPickName},
};
// This name appears in the "Wrong arguments for overloaded function" message.
const VScriptOverload kPick{"alpha_pick", kPickForms};
int pick(lua_State* L) {
  return VScriptRuntime::dispatch(L, kPick);
}

// "__tostring" given as a method ends up as a metamethod in the class table, which the registry
// test checks for.
const VScriptClassInfo::Method kShapeMethods[] = {
    {"kind", shapeKind}, {"describe", shapeDescribe}, {"__tostring", shapeToString}};
// id has a getter and a setter; size and x have only getters.
const VScriptClassInfo::Attribute kShapeAttributes[] = {{"id", shapeIdGet, shapeIdSet}};
const VScriptClassInfo::Method kBoxMethods[] = {{"describe", boxDescribe}};
const VScriptClassInfo::Attribute kBoxAttributes[] = {{"size", boxSizeGet}};
// Bases are named by string, so Sphere in beta can name Shape from alpha; base entries are merged
// in whichever order the modules open.
const char* const kShapeBase[] = {"Shape"};
const VScriptClassInfo::Attribute kPtAttributes[] = {{"x", ptXGet}};

// Class fields are name, type, constructor, deleter, methods, attributes, bases and, for engine
// classes, a cast from VTypedObject.
const VScriptClassInfo cShape{"Shape", &tShape, nullptr, nullptr, kShapeMethods, kShapeAttributes};
const VScriptClassInfo cBox{"Box", &tBox, nullptr, nullptr, kBoxMethods, kBoxAttributes, kShapeBase};
// ptNew as constructor makes alpha.Pt(...) create a Pt, and ptDelete frees it when the owning
// script object is collected.
const VScriptClassInfo cPt{"Pt", &tPt, ptNew, ptDelete, {}, kPtAttributes};
const VScriptClassInfo cSphere{"Sphere", &tSphere, nullptr, nullptr, {}, {}, kShapeBase};

// Each cast turns a pointer of the source type into a Shape pointer through static_cast, which
// adjusts the address where the layout needs it.
void* boxToShape(void* p) {
  return static_cast<Shape*>(static_cast<Box*>(p));
}
void* sphereToShape(void* p) {
  return static_cast<Shape*>(static_cast<Sphere*>(p));
}
// Alpha's Shape type can convert from Box and beta's from Sphere; the shared type ends up with
// both casts, which the cast-order test requires.
const VScriptTypeInfo::Cast kShapeCastsA[] = {{&tBox, boxToShape}};
const VScriptTypeInfo::Cast kShapeCastsB[] = {{&tSphere, sphereToShape}};

VScriptTypeInfo tShape{"Shape *", &cShape, kShapeCastsA};
VScriptTypeInfo tBox{"Box *", &cBox};
VScriptTypeInfo tPt{"Pt *", &cPt};
// Same type name as tShape but no class: beta only adds its cast, and objects of this type use
// alpha's Shape class.
VScriptTypeInfo tShapeB{"Shape *", nullptr, kShapeCastsB};
VScriptTypeInfo tSphere{"Sphere *", &cSphere};

VScriptTypeInfo* const kAlphaTypes[] = {&tShape, &tBox, &tPt};
const VScriptModuleInfo::Command kAlphaCommands[] = {
    {"getBox", getBox}, {"getNil", getNil}, {"pick", pick}, {"explode", explode}};
const VScriptModuleInfo::Variable kAlphaVariables[] = {{"answer", answerGet},
                                                       {"mutable", mutableGet, mutableSet}};
const VScriptClassInfo* const kAlphaClasses[] = {&cShape, &cBox, &cPt};
// 16777217 cannot be held exactly in a 32-bit float, so scripts read Big as 16777216.
const VScriptModuleInfo::Constant kAlphaConstants[] = {{"One", 1}, {"Half", 0.5}, {"Big", 16777217}};
// Module fields are name, types, commands, variables, classes and constants.
const VScriptModuleInfo kAlpha{"alpha",         kAlphaTypes,   kAlphaCommands,
                               kAlphaVariables, kAlphaClasses, kAlphaConstants};

// beta: reads any Shape, hands out the sphere.
int shapeKindOf(lua_State* L) {
  void* p = nullptr;
  // Uses beta's declaration of "Shape *", which still accepts a Box from alpha because both
  // modules resolve to the same shared type.
  if (!VScriptRuntime::toObject(L, 1, tShapeB, &p, false))
    VScriptRuntime::argError(L, "beta_kindOf", 1, "Shape *");
  lua_pushstring(L, static_cast<Shape*>(p)->kind());
  return 1;
}
int getSphere(lua_State* L) {
  VScriptRuntime::pushObject(L, &gSphere, tSphere, false);
  return 1;
}
VScriptTypeInfo* const kBetaTypes[] = {&tShapeB, &tSphere};
const VScriptModuleInfo::Command kBetaCommands[] = {{"kindOf", shapeKindOf}, {"getSphere", getSphere}};
const VScriptClassInfo* const kBetaClasses[] = {&cSphere};
const VScriptModuleInfo kBeta{"beta", kBetaTypes, kBetaCommands, {}, kBetaClasses};

class ScriptRuntimeTest : public ::testing::Test {
protected:
  void SetUp() override {
    ASSERT_TRUE(VScriptRuntime::openModule(lua.L, kAlpha));
    ASSERT_TRUE(VScriptRuntime::openModule(lua.L, kBeta));
    // Opening modules must leave nothing on the stack.
    ASSERT_EQ(lua_gettop(lua.L), 0);
  }
  LuaTestState lua;
};

} // namespace

TEST_F(ScriptRuntimeTest, RegistryHoldsTypeListKeyAndClassTable) {
  lua_State* L = lua.L;
  // The runtime keeps its type list under this registry key as light userdata, and the class
  // tables in the "SWIG" registry table.
  lua_getfield(L, LUA_REGISTRYINDEX, "swig_runtime_data_type_pointer4");
  EXPECT_EQ(lua_type(L, -1), LUA_TLIGHTUSERDATA);
  lua_pop(L, 1);
  lua_getfield(L, LUA_REGISTRYINDEX, "SWIG");
  ASSERT_TRUE(lua_istable(L, -1));
  lua_getfield(L, -1, "Box");
  ASSERT_TRUE(lua_istable(L, -1));
  lua_getfield(L, -1, ".type");
  EXPECT_STREQ(lua_tostring(L, -1), "Box");
  lua_pop(L, 1);
  // Each class table carries these lookup tables and metamethods.
  for (const char* field : {".get", ".set", ".fn", "__index", "__newindex", "__gc", "__tostring"}) {
    lua_getfield(L, -1, field);
    EXPECT_FALSE(lua_isnil(L, -1)) << field;
    lua_pop(L, 1);
  }
  lua_settop(L, 0);
  EXPECT_EQ(lua.eval("type(swig_type)"), "function");
  EXPECT_EQ(lua.eval("type(swig_equals)"), "function");
}

TEST_F(ScriptRuntimeTest, ClassesInheritBaseEntriesAndOverrideThem) {
  struct Case {
    const char* expr;
    const char* expected;
  } cases[] = {
      {"alpha.getBox():kind()", "box"},           // base method, virtual dispatch in C++
      {"alpha.getBox():describe()", "a box"},     // own method overrides the base's
      {"alpha.getBox().size", "2"},               // own attribute
      {"alpha.getBox().id", "0"},                 // base attribute
      {"tostring(alpha.getBox())", "Shape#0"},    // base metamethod copied
      {"beta.getSphere():describe()", "a shape"}, // base from the other module
      {"alpha.getNil()", "nil"},
  };
  for (const Case& c : cases)
    EXPECT_EQ(lua.eval(c.expr), c.expected) << c.expr;
  // Assignment goes through shapeIdSet and changes the global box; it is reset because gBox
  // outlives the test.
  EXPECT_EQ(lua.run("alpha.getBox().id = 7"), "");
  EXPECT_EQ(gBox.id, 7);
  gBox.id = 0;
}

TEST_F(ScriptRuntimeTest, ScriptFieldsLiveInGlobalsPerScriptObject) {
  // Both calls push separate script objects for the same box, so a field set on b1 is not seen
  // through b2.
  EXPECT_EQ(lua.run("b1 = alpha.getBox(); b2 = alpha.getBox(); b1.custom = 5"), "");
  EXPECT_EQ(lua.eval("b1.custom"), "5");
  EXPECT_EQ(lua.eval("b2.custom"), "nil"); // another script object of the same box
  // The field is the global "$node-<address>-custom$".
  lua_getglobal(lua.L, "b1");
  // The field's global name is built from the script object's address with %p, the same pattern
  // the runtime uses.
  std::string name = lua_pushfstring(lua.L, "$node-%p-custom$", lua_topointer(lua.L, -1));
  lua_settop(lua.L, 0);
  EXPECT_EQ(lua.eval("_G['" + name + "']"), "5");
  // Numeric keys are stored like named fields, while a table key is rejected on write and reads as
  // nil.
  EXPECT_EQ(lua.eval("b1[3]"), "nil");
  EXPECT_EQ(lua.run("b1[3] = 'x'"), "");
  EXPECT_EQ(lua.eval("b1[3]"), "x");
  EXPECT_NE(lua.run("b1[{}] = 1").find("Cannot store a field with a table key"), std::string::npos);
  EXPECT_EQ(lua.eval("b1[{}]"), "nil");
}

TEST_F(ScriptRuntimeTest, OwnedObjectsAreFreedOnceWhenCollected) {
  Pt::destroyed = 0;
  // The Pt created here is unreferenced after the expression and is freed by the next full
  // collection.
  EXPECT_EQ(lua.eval("alpha.Pt(3.5).x"), "3.5");
  EXPECT_EQ(lua.run("p = alpha.Pt(1); q = alpha.getBox()"), "");
  // Only the temporary is freed; p is still referenced from a global.
  lua_gc(lua.L, LUA_GCCOLLECT, 0);
  EXPECT_EQ(Pt::destroyed, 1); // the temporary
  EXPECT_EQ(lua.run("p = nil; q = nil"), "");
  lua_gc(lua.L, LUA_GCCOLLECT, 0);
  // Clearing p frees the second Pt; the box was pushed as not owned, so its deletion never counts.
  EXPECT_EQ(Pt::destroyed, 2); // the not-owned box is not freed
}

TEST_F(ScriptRuntimeTest, ObjectConversionFollowsCastLists) {
  lua_State* L = lua.L;
  Pt pt;
  struct Case {
    const char* what;
    std::function<void()> push;
    VScriptTypeInfo* wanted;
    bool allowNil;
    bool converts;
    void* expected;
  } cases[] = {
      {"nil", [&] { lua_pushnil(L); }, &tShape, true, true, nullptr},
      {"nil refused", [&] { lua_pushnil(L); }, &tShape, false, false, nullptr},
      {"box as box", [&] { VScriptRuntime::pushObject(L, &gBox, tBox, false); }, &tBox, true, true, &gBox},
      {"box as shape", [&] { VScriptRuntime::pushObject(L, &gBox, tBox, false); }, &tShape, true, true,
       static_cast<Shape*>(&gBox)},
      {"sphere as shape (cast from beta)", [&] { VScriptRuntime::pushObject(L, &gSphere, tSphere, false); },
       &tShape, true, true, static_cast<Shape*>(&gSphere)},
      {"shape as box", [&] { VScriptRuntime::pushObject(L, &gBox, tShape, false); }, &tBox, true, false,
       nullptr},
      {"pt as shape", [&] { VScriptRuntime::pushObject(L, &pt, tPt, false); }, &tShape, true, false, nullptr},
      {"number", [&] { lua_pushnumber(L, 1); }, &tShape, true, false, nullptr},
      {"foreign userdata",
       [&] { memset(lua_newuserdata(L, sizeof(VScriptObject)), 0, sizeof(VScriptObject)); }, &tShape, true,
       false, nullptr},
  };
  for (Case& c : cases) {
    c.push();
    // out starts at a sentinel so the test can tell that a successful conversion wrote the
    // expected pointer; it is only checked when the conversion succeeds.
    void* out = reinterpret_cast<void*>(0x1);
    EXPECT_EQ(VScriptRuntime::toObject(L, -1, *c.wanted, &out, c.allowNil), c.converts) << c.what;
    if (c.converts) {
      EXPECT_EQ(out, c.expected) << c.what;
    }
    lua_settop(L, 0);
  }
}

TEST_F(ScriptRuntimeTest, UsedCastMovesToTheFront) {
  // resolve returns the shared runtime type; convertFrom moves the cast it used to the front of
  // the list, so after each of box, sphere, box that source's cast comes first.
  VScriptType* shape = VScriptRuntime::resolve(tShape);
  ASSERT_GE(shape->getCasts().size(), 2u);
  VScriptType* box = VScriptRuntime::resolve(tBox);
  VScriptType* sphere = VScriptRuntime::resolve(tSphere);
  for (VScriptType* from : {box, sphere, box}) {
    void* out = nullptr;
    ASSERT_TRUE(shape->convertFrom(from, &gBox, &out));
    EXPECT_EQ(shape->getCasts().front().from, from);
  }
}

// swig_type names runtime objects by type, other values by their Lua type; swig_equals returns
// nothing when an argument is not userdata, so select('#') gives 0.
TEST_F(ScriptRuntimeTest, TypeNamesAndEquality) {
  struct Case {
    const char* expr;
    const char* expected;
  } cases[] = {
      {"swig_type(alpha.getBox())", "Box *"},
      {"swig_type(newproxy())", "userdata (unknown type)"},
      {"swig_type(1)", "number"},
      {"swig_type(nil)", "nil"},
      {"swig_equals(alpha.getBox(), alpha.getBox())", "true"},
      {"swig_equals(alpha.getBox(), beta.getSphere())", "false"},
      {"swig_equals(alpha.getBox(), newproxy())", "false"},
      {"select('#', swig_equals(alpha.getBox(), 1))", "0"},
  };
  for (const Case& c : cases)
    EXPECT_EQ(lua.eval(c.expr), c.expected) << c.expr;
}

// Messages name the wrapper, the argument position, the expected type and the actual one, using
// the runtime type name for runtime objects.
TEST_F(ScriptRuntimeTest, WrapperErrorsNameFunctionArgumentAndTypes) {
  struct Case {
    const char* code;
    const char* message;
  } cases[] = {
      {"alpha.getBox().kind()", "Error in kind expected 1..1 args, got 0"},
      {"alpha.getBox().kind(1)", "Error in Shape_kind (arg 1), expected 'Shape *' got 'number'"},
      {"alpha.getBox().kind(alpha.Pt())", "Error in Shape_kind (arg 1), expected 'Shape *' got 'Pt *'"},
      {"alpha.getBox().id = 'x'", "Error in Shape_id_set (arg 2), expected 'int' got 'string'"},
      {"beta.kindOf(newproxy())",
       "Error in beta_kindOf (arg 1), expected 'Shape *' got 'userdata (unknown type)'"},
  };
  for (const Case& c : cases)
    EXPECT_EQ(lua.run(c.code), c.message) << c.code;
}

TEST_F(ScriptRuntimeTest, CppExceptionsBecomeScriptErrors) {
  EXPECT_EQ(lua.run("alpha.explode()"), "C++ exception in a script function: boom");
  // pcall catches the converted error, and the next evaluation shows the state still works.
  EXPECT_EQ(lua.eval("pcall(alpha.explode)"), "false");
  EXPECT_EQ(lua.eval("alpha.answer"), "42"); // the state goes on
}

// A number fails the Reference form and lacks the second argument of the number form, so 5 reaches
// the string form; nil also ends up in the string form.
TEST_F(ScriptRuntimeTest, OverloadDispatchPicksTheFirstFittingForm) {
  struct Case {
    const char* call;
    const char* expected;
  } cases[] = {
      {"alpha.pick(alpha.getBox())", "shape form"},
      {"alpha.pick(1, '2')", "number form"}, // numeric strings pass lua_isnumber
      {"alpha.pick('name')", "string form"},
      {"alpha.pick(5)", "string form"}, // a number is a string for lua_isstring
      {"alpha.pick(nil)", "string form"},
  };
  for (const Case& c : cases)
    EXPECT_EQ(lua.eval(c.call), c.expected) << c.call;
  // Three arguments fit no form, so the error lists each prototype in declaration order.
  EXPECT_EQ(lua.run("alpha.pick(1, 2, 3)"), "Wrong arguments for overloaded function 'alpha_pick'\n"
                                            "  Possible C/C++ prototypes are:\n"
                                            "    pick(Shape const &)\n"
                                            "    pick(float,float)\n"
                                            "    pick(char const *)\n");
  EXPECT_NE(lua.run("alpha.pick({})").find("Wrong arguments"), std::string::npos);
}

TEST_F(ScriptRuntimeTest, ModuleTableVariablesAndConstants) {
  EXPECT_EQ(lua.eval("alpha.answer"), "42");
  EXPECT_EQ(lua.eval("alpha.unknown"), "nil");
  // A variable without a setter refuses writes; unknown names are stored in the module table
  // itself.
  EXPECT_EQ(lua.run("alpha.answer = 1"), "Variable 'answer' is read-only");
  EXPECT_EQ(lua.run("alpha.mutable = 9"), "");
  EXPECT_EQ(gMutable, 9);
  EXPECT_EQ(lua.run("alpha.mine = 'kept'"), "");
  EXPECT_EQ(lua.eval("rawget(alpha, 'mine')"), "kept");
  EXPECT_EQ(lua.eval("alpha.One"), "1");
  EXPECT_EQ(lua.eval("alpha.Half"), "0.5");
  EXPECT_EQ(lua.eval("alpha.Big"), "16777216"); // scripts see 32-bit floats

  // Opening again gives a fresh table.
  EXPECT_EQ(lua.run("old = alpha"), "");
  // Reopening sets the global alpha to a new table, so fields that scripts stored in the old table
  // are gone.
  ASSERT_TRUE(VScriptRuntime::openModule(lua.L, kAlpha));
  EXPECT_EQ(lua.eval("old ~= alpha"), "true");
  EXPECT_EQ(lua.eval("rawget(alpha, 'mine')"), "nil");
}

// With beta first, Sphere's class table holds only its own entries until alpha opens and supplies
// Shape's; both orders must end the same way.
TEST(ScriptRuntimeStateTest, BasesFromAnotherModuleWhicheverOpensFirst) {
  for (bool alphaFirst : {true, false}) {
    LuaTestState lua;
    const VScriptModuleInfo& first = alphaFirst ? kAlpha : kBeta;
    const VScriptModuleInfo& second = alphaFirst ? kBeta : kAlpha;
    ASSERT_TRUE(VScriptRuntime::openModule(lua.L, first));
    if (!alphaFirst) { // the base is not open yet: only the class's own entries
      EXPECT_EQ(lua.eval("beta.getSphere().describe"), "nil");
    }
    ASSERT_TRUE(VScriptRuntime::openModule(lua.L, second));
    EXPECT_EQ(lua.eval("beta.getSphere():describe()"), "a shape") << alphaFirst;
    EXPECT_EQ(lua.eval("beta.kindOf(alpha.getBox())"), "box") << alphaFirst;
  }
}

TEST(ScriptRuntimeStateTest, FailedOpeningIsReportedAndLeavesTheStackAlone) {
  LuaTestState lua;
  // The locked globals make setting the module global raise an error inside openModule.
  ASSERT_EQ(lua.run("setmetatable(_G, {__newindex = function() error('locked globals') end})"), "");
  lua_pushinteger(lua.L, 5);
  // The failure is returned and reported as a warning, and the value pushed beforehand is still
  // the only one on the stack.
  EXPECT_FALSE(VScriptRuntime::openModule(lua.L, kAlpha));
  EXPECT_EQ(lua_gettop(lua.L), 1);
  ASSERT_EQ(lua.warnings.size(), 1u);
  EXPECT_NE(lua.warnings[0].find("Unable to open script module 'alpha'"), std::string::npos);
  EXPECT_NE(lua.warnings[0].find("locked globals"), std::string::npos);
}

// narrow turns doubles into floats, overflowing to infinity; truncate rounds toward zero and
// clamps to INT_MIN or INT_MAX, e.g. 3e9 becomes INT_MAX, and NaN becomes 0.
TEST(ScriptRuntimeNumbersTest, FloatsAndTruncation) {
  struct Case {
    double in;
    float asFloat;
    int asInt;
  } cases[] = {
      {2.9, 2.9f, 2},
      {-2.9, -2.9f, -2},
      {0.5, 0.5f, 0},
      {1e40, INFINITY, INT_MAX},
      {-1e40, -INFINITY, INT_MIN},
      {3e9, 3e9f, INT_MAX},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(VScriptRuntime::narrow(c.in), c.asFloat) << c.in;
    EXPECT_EQ(VScriptRuntime::truncate(VScriptRuntime::narrow(c.in)), c.asInt) << c.in;
  }
  EXPECT_TRUE(std::isnan(VScriptRuntime::narrow(NAN)));
  EXPECT_EQ(VScriptRuntime::truncate(NAN), 0);
}

// Engine objects reach scripts as the nearest class of their engine type
// chain that a module opened in the state.
namespace {
// Engine-typed classes: ProxySpecial derives from ProxyThing, which the proxies module opens as a
// class; nothing opens a class for ProxyOther's chain.
class ProxyThing : public VTypedObject {
  VTYPE_DECLARE(ProxyThing)
public:
  const char* label = "thing";
};
class ProxySpecial : public ProxyThing {
  VTYPE_DECLARE(ProxySpecial)
};
class ProxyOther : public VTypedObject {
  VTYPE_DECLARE(ProxyOther)
};
VTYPE_IMPLEMENT(ProxyThing, VTypedObject, &gEngineModule)
VTYPE_IMPLEMENT(ProxySpecial, ProxyThing, &gEngineModule)
VTYPE_IMPLEMENT(ProxyOther, VTypedObject, &gEngineModule)

extern VScriptTypeInfo tThing;
int thingLabel(lua_State* L) {
  void* p = nullptr;
  if (!VScriptRuntime::toObject(L, 1, tThing, &p, false))
    VScriptRuntime::argError(L, "ProxyThing_label", 1, "ProxyThing *");
  lua_pushstring(L, static_cast<ProxyThing*>(p)->label);
  return 1;
}
const VScriptClassInfo::Method kThingMethods[] = {{"label", thingLabel}};
// The last field converts a VTypedObject pointer to the class's own pointer when an engine object
// is pushed as ProxyThing.
const VScriptClassInfo cThing{
    "ProxyThing",  &tThing, nullptr, nullptr,
    kThingMethods, {},      {},      [](VTypedObject* o) -> void* { return static_cast<ProxyThing*>(o); }};
VScriptTypeInfo tThing{"ProxyThing *", &cThing};
VScriptTypeInfo* const kProxyTypes[] = {&tThing};
const VScriptClassInfo* const kProxyClasses[] = {&cThing};
const VScriptModuleInfo kProxyModule{"proxies", kProxyTypes, {}, {}, kProxyClasses};
} // namespace

// pushTypedObject walks the object's engine type chain to the nearest class opened in the state:
// before opening, special is a plain "VTypedObject *"; afterwards ProxySpecial resolves to
// ProxyThing. other stays "VTypedObject *" with no metatable, and a null object becomes nil.
TEST(ScriptRuntimeProxyTest, NearestOpenClassOfTheEngineTypeChain) {
  LuaTestState lua;
  ProxySpecial special;
  ProxyOther other;
  VScriptRuntime::pushTypedObject(lua.L, &special);
  lua_setglobal(lua.L, "before"); // no class open yet
  ASSERT_TRUE(VScriptRuntime::openModule(lua.L, kProxyModule));
  VScriptRuntime::pushTypedObject(lua.L, &special);
  lua_setglobal(lua.L, "special");
  VScriptRuntime::pushTypedObject(lua.L, &other);
  lua_setglobal(lua.L, "other");
  VScriptRuntime::pushTypedObject(lua.L, nullptr);
  lua_setglobal(lua.L, "none");
  EXPECT_EQ(lua.eval("swig_type(before)"), "VTypedObject *");
  EXPECT_EQ(lua.eval("swig_type(special)"), "ProxyThing *");
  EXPECT_EQ(lua.eval("special:label()"), "thing");
  EXPECT_EQ(lua.eval("swig_type(other)"), "VTypedObject *");
  EXPECT_EQ(lua.eval("getmetatable(other)"), "nil");
  EXPECT_EQ(lua.eval("none"), "nil");
}
