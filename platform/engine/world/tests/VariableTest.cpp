/*
 * Checks the editor variable tables: each class lists its fields with a type, a default text, a
 * description and optional hints, and a derived class sees its base's variables before its own.
 * The tests cover lookup by exact name and by index, and parsing each type from text, where a
 * refusal keeps the old value and logs one warning. They also cover applying defaults, multi-item
 * variable strings, typed direct access that skips text, and change notification that fires only
 * inside the editor with the user flag set.
 */
#include <gtest/gtest.h>

#include <cstring>

#include "WorldTestSupport.h"
#include "engine/core/VModule.h"
#include "engine/world/VisTypedEngineObject_cl.h"
#include "engine/world/VisVariableList_cl.h"
#include "engine/world/VisVariable_cl.h"

namespace {
VModule gVariableTestModule(0x10100, "VariableTestModule", "tests", "", nullptr);

// The labels in the enum variable's list map to these values by position, so the first label means
// Off.
enum class Mode : std::int32_t { Off, Build, Editor };

class VarBase : public VisTypedEngineObject_cl {
  VTYPE_DECLARE(VarBase)
public:
  // Starts at 0 here; the table default of 3 only takes effect through applyDefaults.
  std::int32_t mCount = 0;
  static void VarBase_BuildVarList(VisVariableList_cl* vars) {
    vars->AddInt("mCount", &VarBase::mCount, "3", "How many");
  }
};

class VarThing : public VarBase {
  VTYPE_DECLARE(VarThing)
public:
  float mSpeed = 0.0f;
  BOOL mActive = FALSE;
  Mode mMode = Mode::Off;
  VString mFile;
  hkvVec3 mOffset;
  VColorRef mColor;
  std::vector<std::string> changes;

  static void VarThing_BuildVarList(VisVariableList_cl* vars) {
    vars->AddFloat("mSpeed", &VarThing::mSpeed, "15.0", "Speed in m/s");
    vars->AddBool("mActive", &VarThing::mActive, "TRUE", "Active?");
    // Labels are listed in value order, and the default is given as a label rather than a number.
    vars->AddEnum("mMode", &VarThing::mMode, "deaktiviert,Build,Editor", "deaktiviert", "Where");
    vars->AddString("mFile", &VarThing::mFile, "", "File", "filepicker(.xml)");
    // Vector text is x/y/z.
    vars->AddVector("mOffset", &VarThing::mOffset, "0/0/1", "Offset");
    // Colour text is r/g/b/a, with each part from 0 to 255.
    vars->AddColor("mColor", &VarThing::mColor, "0/0/255/255", "Colour");
  }
  // Records each notified change as name=value, which the editor test counts.
  void OnVariableValueChanged(VisVariable_cl* var, const char* value) override {
    changes.push_back(std::string(var->GetName()) + "=" + value);
  }
};
} // namespace

VTYPE_IMPLEMENT(VarBase, VisTypedEngineObject_cl, &gVariableTestModule)
VTYPE_IMPLEMENT(VarThing, VarBase, &gVariableTestModule)
V_REGISTER_VARIABLES(VarBase)
V_REGISTER_VARIABLES(VarThing)

TEST(EditorVariables, BaseClassVariablesComeFirst) {
  VarThing thing;
  // One inherited variable plus six own; index 7 is past the end and gives null.
  ASSERT_EQ(thing.GetNumVariables(), 7);
  EXPECT_STREQ(thing.GetVariableName(0), "mCount");
  EXPECT_STREQ(thing.GetVariableName(1), "mSpeed");
  EXPECT_STREQ(thing.GetVariableName(6), "mColor");
  EXPECT_EQ(thing.GetVariableName(7), nullptr);
  EXPECT_EQ(thing.GetVariable("mcount"), nullptr) << "names are exact";
  VarBase base;
  EXPECT_EQ(base.GetNumVariables(), 1);
  EXPECT_STREQ(thing.GetVariable("mFile")->GetHints(), "filepicker(.xml)");
  EXPECT_EQ(thing.GetVariable("mColor")->GetType(), VisVariable_cl::TYPE_COLOR);
}

// Each row: a variable, a text, whether it is accepted and the text the
// variable reads back afterwards (the old value stays after a refusal).
TEST(EditorVariables, ParsesEachTypeFromItsTextForm) {
  struct Case {
    const char* name;
    const char* text;
    bool ok;
    const char* readBack;
  };
  // Ints take surrounding spaces but no fraction and no value beyond 32 bits; floats take
  // exponents and one trailing f, but not nan; bools take TRUE/FALSE in any case, or 0; enums take
  // a label in any case or an index below 3; vectors also take commas with spaces; a colour with
  // three parts gets alpha 255.
  const Case cases[] = {
      {"mCount", "42", true, "42"},
      {"mCount", " -7 ", true, "-7"},
      {"mCount", "4.5", false, "3"},
      {"mCount", "", false, "3"},
      {"mCount", "99999999999", false, "3"},
      {"mSpeed", "2.5", true, "2.5"},
      {"mSpeed", "1e3", true, "1000"},
      {"mSpeed", "1000.0f", true, "1000"},
      {"mSpeed", "2.5ff", false, "15"},
      {"mSpeed", "f", false, "15"},
      {"mSpeed", "fast", false, "15"},
      {"mSpeed", "nan", false, "15"},
      {"mActive", "FALSE", true, "FALSE"},
      {"mActive", "true", true, "TRUE"},
      {"mActive", "0", true, "FALSE"},
      {"mActive", "yes", false, "TRUE"},
      {"mMode", "Editor", true, "Editor"},
      {"mMode", "build", true, "Build"},
      {"mMode", "1", true, "Build"},
      {"mMode", "3", false, "deaktiviert"},
      {"mMode", "Build+Editor", false, "deaktiviert"},
      {"mFile", "scripts/level 1.lua", true, "scripts/level 1.lua"},
      {"mOffset", "1/2.5/-3", true, "1/2.5/-3"},
      {"mOffset", "1, 2, 3", true, "1/2/3"},
      {"mOffset", "1/2", false, "0/0/1"},
      {"mOffset", "1/2/x", false, "0/0/1"},
      {"mColor", "255/128/0", true, "255/128/0/255"},
      {"mColor", "1/2/3/4", true, "1/2/3/4"},
      {"mColor", "256/0/0", false, "0/0/255/255"},
      {"mColor", "-1/0/0", false, "0/0/255/255"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.name) + " <- '" + c.text + "'");
    VarThing thing;
    // Defaults are applied first, so a refused text reads back the table default.
    VisVariableList_cl::applyDefaults(&thing);
    // Created after the defaults so that only the warning from SetVariable is counted.
    WarningCatcher warnings;
    EXPECT_EQ(thing.SetVariable(c.name, c.text), c.ok);
    EXPECT_EQ(warnings.warnings.size(), c.ok ? 0u : 1u);
    VString back;
    ASSERT_TRUE(thing.GetVariableValue(c.name, back));
    EXPECT_STREQ(back.AsChar(), c.readBack);
  }
}

TEST(EditorVariables, DefaultsComeFromTheTables) {
  VarThing thing;
  VisVariableList_cl::applyDefaults(&thing);
  EXPECT_EQ(thing.mCount, 3);
  EXPECT_FLOAT_EQ(thing.mSpeed, 15.0f);
  EXPECT_EQ(thing.mActive, TRUE);
  EXPECT_EQ(thing.mMode, Mode::Off);
  EXPECT_TRUE(thing.mOffset == hkvVec3(0, 0, 1));
  EXPECT_TRUE(thing.mColor == VColorRef(0, 0, 255, 255));
}

TEST(EditorVariables, VariableStringSetsSeveralAndSkipsBadItems) {
  VarThing thing;
  WarningCatcher warnings;
  // Items split on semicolons, spaces around names and values are trimmed, and a quoted value may
  // contain a semicolon.
  EXPECT_TRUE(VisVariableList_cl::applyVariableString(&thing, "mCount=5; mSpeed = 2 ;mFile=\"a;b.xml\""));
  EXPECT_EQ(thing.mCount, 5);
  EXPECT_FLOAT_EQ(thing.mSpeed, 2.0f);
  EXPECT_STREQ(thing.mFile.AsChar(), "a;b.xml");
  // Three items fail here (an unknown name, a bad int and a name with no value), so the call
  // returns false, while the valid mMode item still applies.
  EXPECT_FALSE(VisVariableList_cl::applyVariableString(&thing, "mNope=1;mCount=x;mActive;mMode=Editor"));
  EXPECT_EQ(warnings.warnings.size(), 3u);
  EXPECT_EQ(thing.mCount, 5) << "a bad value leaves the variable alone";
  EXPECT_EQ(thing.mMode, Mode::Editor) << "items after bad ones still apply";
}

TEST(EditorVariables, StoredFormAccess) {
  VarThing thing;
  VisVariable_cl* active = thing.GetVariable("mActive");
  std::int32_t seven = 7;
  // Direct access passes a pointer to the field's stored type and parses no text.
  active->SetValueDirect(&thing, &seven);
  EXPECT_EQ(thing.mActive, 1) << "BOOL is stored as 1 or 0";
  VString text("from script");
  thing.GetVariable("mFile")->SetValueDirect(&thing, &text);
  VString out;
  thing.GetVariable("mFile")->GetValueDirect(&thing, &out);
  EXPECT_STREQ(out.AsChar(), "from script");
  hkvVec3 v(1, 2, 3), got;
  thing.GetVariable("mOffset")->SetValueDirect(&thing, &v);
  thing.GetVariable("mOffset")->GetValueDirect(&thing, &got);
  EXPECT_TRUE(got == v);
}

TEST(EditorVariables, ChangesByTheUserReachTheObjectOnlyInsideTheEditor) {
  VarThing thing;
  VisVariable_cl* speed = thing.GetVariable("mSpeed");
  // Outside the editor no notification is sent, even with the user flag set.
  speed->SetValue(&thing, "3", true);
  EXPECT_TRUE(thing.changes.empty());
  Vision::Editor.SetInEditor(true);
  speed->SetValue(&thing, "4", true);
  // Inside the editor only the call with the flag true notifies, so just the value 4 is recorded.
  speed->SetValue(&thing, "5", false);
  // Restoring the editor state keeps later tests outside the editor.
  Vision::Editor.SetInEditor(false);
  ASSERT_EQ(thing.changes.size(), 1u);
  EXPECT_EQ(thing.changes[0], "mSpeed=4");
}
