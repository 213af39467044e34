// The game's script module as scripts see it: Lua snippets run against the
// real module, with each function's result or error text.
#include <cstring>

#include "engine/core/VTypeManager.h"
#include "engine/render/VisRenderContext_cl.h"
#include "engine/scene/VisPath_cl.h"
#include "engine/script/VScriptComponent.h"
#include "engine/time/IVTimer.h"
#include "engine/script/VScriptRuntime.h"
#include "framework/VantelEvents.h"
#include "framework/VantelHelper.h"
#include "framework/VantelLevelCompleteCallbackDataObject.h"
#include "framework/VantelStates.h"
#include "physics/binding/vHavokRigidBody.h"
#include "scripting/VantelLUAEvent.h"
#include "scripting/VantelLUAModule.h"
#include "scripting/VantelLUAModuleInternal.h"
#include "scripting/VantelLUAGameClassIncludes.h"
#include "scripting/VantelStageScripts.h"
#include "scripting/tests/ScriptModuleFixture.h"

namespace {

// An expression list for eval and the text it must give. An expected "" means the expression
// returned no values at all, because a nil would show as "nil".
struct Case {
  const char* expr;
  const char* expected;
};

// Checks each case; an expected text starting with "error: " matches an
// error message that contains the rest.
void expectCases(ScriptModuleFixture& f, std::initializer_list<Case> cases) {
  for (const Case& c : cases) {
    std::string got = f.eval(c.expr);
    // 7 is the length of "error: ". The rest is matched as a substring only when both texts start
    // with that prefix. An error that was expected but did not happen, or an error where a value
    // was expected, falls through to the exact comparison and fails there.
    if (!std::strncmp(c.expected, "error: ", 7) && got.rfind("error: ", 0) == 0)
      EXPECT_NE(got.find(c.expected + 7), std::string::npos) << c.expr << "\n  got: " << got;
    else
      EXPECT_EQ(got, c.expected) << c.expr;
  }
}

// Adds only a forwarding eval. gtest builds a new fixture for each test, so every test gets fresh
// managers, a fresh script manager and its own data folder.
class ScriptModuleTest : public ScriptModuleFixture {
public:
  std::string eval(const std::string& expr) { return ScriptModuleFixture::eval(expr); }
};

} // namespace

TEST_F(ScriptModuleTest, ConstantsCarryNoEnumerationPrefixAndRestartTheirValues) {
  // Each enumeration starts again at 0 under the module table, with no enumeration name in front.
  // QuickMatch and PrivateMatch read nil, so those names are not module constants, even though
  // VantelStateToString names 71 PrivateMatch.
  expectCases(*this, {
                         {"Vantel.Intro, Vantel.NoLayer, Vantel.Weapons, Vantel.NoLanguage", "0,0,0,0"},
                         {"Vantel.StateCount, Vantel.LayerCount, Vantel.LanguageCount", "72,12,9"},
                         {"Vantel.LevelComplete, Vantel.StartScreen", "18,69"},
                         {"Vantel.QuickMatch, Vantel.PrivateMatch", "nil,nil"},
                         {"Vantel.StringCount, Vantel.MainMenu_StartSingleplayer", "536,1"},
                         {"Vantel.boss_defeated, Vantel.startInLoop, Vantel.parameterCount", "0,4,5"},
                     });
}

// The names the game offers scripts: every global function, the state-name
// function, the colour variables, the enumerations' constants and the cast
// of each game class the plug-in has.
TEST_F(ScriptModuleTest, TheModuleOffersTheGamesNames) {
  // A missing function makes type() give "nil", and each failure message names the function.
  const char* const functions[] = {
      "TriggerSound", "TriggerMusicCue", "SetMusicParameter", "SetCurrentLevelMusic", "SetBossHUDStage",
      "SpawnPrefab", "SetState", "UnSetState", "AddGold", "AddPlayerMessage", "SetSubtitle", "AddSlide",
      "AddScore", "AddHealth", "SetAutoResetParameters", "GetWorldPosAndOrientation", "GetSectorInterpolation",
      "GetDifficulty", "RelativeFrontBackToAbsolute", "SpawnExplosion", "CreateSphereDamageZone",
      "CreateBoxDamageZone", "Rumble", "StopRumble", "AddToEnemyCounter", "EnableTorvalenDecrease",
      "DisableTorvalenDecrease", "ResetLevelTimer", "EnableCutscene", "EndOfCutscene", "DamageEnemies",
      "ResetPlayer", "ResetPlayers", "GetPlayer", "StunEnemies", "InterpolateCamTo", "InterpolateToPlayerCam",
      "CamShake", "PrintScores", "SetDOFEnabled", "SetDOFUseQuarterSize", "SetDOFFocusPoint",
      "SetDOFFocusDepth", "SetDOFBlurRadius", "EndOfIntro", "TriggerOutro", "Wallmark", "ToMainMenu",
      "VantelStateToString"};
  for (const char* f : functions)
    EXPECT_EQ(eval(std::string("type(Vantel.") + f + ")"), "function") << f;

  // swig_type gives the wrapped C++ type, so each colour must arrive as a VColorRef object, not as
  // a plain number or table.
  for (const char* colour : {"V_RGBA_WHITE", "V_RGBA_GREY", "V_RGBA_BLACK", "V_RGBA_RED", "V_RGBA_YELLOW",
                             "V_RGBA_GREEN", "V_RGBA_CYAN", "V_RGBA_BLUE", "V_RGBA_PURPLE"})
    EXPECT_EQ(eval(std::string("swig_type(Vantel.") + colour + ")"), "VColorRef *") << colour;

  // Each enumeration from its first name to its count, and string ids on
  // both sides of the gaps in their numbering.
  expectCases(*this, {
                         {"Vantel.NoLanguage, Vantel.German, Vantel.Polish, Vantel.LanguageCount", "0,1,8,9"},
                         {"Vantel.Weapons, Vantel.Rams, Vantel.BuggyUpgrades, Vantel.SecondaryWeapons", "0,1,2,3"},
                         {"Vantel.NoLayer, Vantel.ShopKeeperLevelLayer, Vantel.NetworkFeedback", "0,5,11"},
                         {"Vantel.Intro, Vantel.BossFight, Vantel.LevelComplete, Vantel.StartScreen", "0,16,18,69"},
                         {"Vantel.boss_defeated, Vantel.random_music, Vantel.parameterCount", "0,3,5"},
                         {"Vantel.Inventory_Weapons_StickybombsIII_Name, Vantel.Inventory_Weapons_RepairKitI_Name",
                          "28,30"},
                         {"Vantel.Inventory_BuggyUpgrades_UberBuggy_Description, "
                          "Vantel.MultiplayerMenu_MenuItem_Local",
                          "223,236"},
                         {"Vantel.Achievement_Buggyupgrade, Vantel.Achievement_OffTrackTitle", "405,407"},
                         {"Vantel.Help_Help, Vantel.Options_Gamma", "473,484"},
                         {"Vantel.MainMenu_Highscore, Vantel.StringCount", "513,536"},
                     });

  const char* const castClasses[] = {
      "VantelHavokRigidBody",  "VantelDespawnComponent", "VantelGUIScore",
      "VantelKIInputScriptable", "VantelStageScripts",   "VantelDamageable",
      "VantelFMODEventInstanceComponent", "VantelShot",   "VantelCamera",
      "VantelDamageZone",      "VantelHavokImpactSensor", "VantelPlayer",
      "VantelCollectable",     "VantelEasyTransform",    "VantelAddScoreOnDie",
      "VantelDamageNearest",   "VantelDamageOverTime",   "VantelPushNPullObjects",
      "VantelPathFollower",    "VantelDieOnImpact",      "VantelShield"};
  // Checked outside the loop because vHavokRigidBody is not in the list and is not skipped when
  // absent.
  EXPECT_EQ(eval("type(Vantel.vHavokRigidBody_Cast)"), "function");
  for (const char* c : castClasses) {
    // A class the plug-in does not have yet comes with its own cast.
    if (!Vision::GetTypeManager()->findType(c))
      continue;
    EXPECT_EQ(eval(std::string("type(Vantel.") + c + "_Cast)"), "function") << c;
  }
}

TEST_F(ScriptModuleTest, ColourVariablesAreCopiesAndCannotBeAssigned) {
  expectCases(*this, {
                         {"Vantel.V_RGBA_RED.r, Vantel.V_RGBA_RED.g, Vantel.V_RGBA_RED.a", "255,0,255"},
                         {"tostring(Vantel.V_RGBA_GREY)", "VColorRef: R 127, G 127, B 127, A 255"},
                         {"swig_type(Vantel.V_RGBA_BLUE)", "VColorRef *"},
                     });
  // Assigning to the module's field is refused with an error, not ignored.
  EXPECT_NE(run("Vantel.V_RGBA_RED = Vantel.VColorRef()").find("This variable is immutable"), std::string::npos);
  // Changing a colour a script got leaves the module's colour as it was.
  EXPECT_EQ(run("local c = Vantel.V_RGBA_RED c.g = 200 c:SetRGBA(1, 2, 3, 4)"), "");
  // g is still 0 and r still 255 after the local copy was changed with both a field assignment and
  // SetRGBA.
  EXPECT_EQ(eval("Vantel.V_RGBA_RED.g, Vantel.V_RGBA_RED.r"), "0,255");
}

TEST_F(ScriptModuleTest, OpeningTwiceLeavesTheSecondTable) {
  EXPECT_EQ(run("first = Vantel"), "");
  // The 1 is the count of values the opener returns to Lua. The second open puts a new table in
  // the global Vantel, and that table still carries the constants.
  ASSERT_EQ(luaopen_Vantel(L), 1);
  EXPECT_EQ(eval("first ~= Vantel, Vantel.Intro"), "true,0");
}

TEST_F(ScriptModuleTest, StateNames) {
  // 3.7 is cut to 3 before lookup. 72 is the state count, so it is the first number out of range,
  // and -1 lies below the range. 17 lies inside the range but still has no name, so it gives the
  // same error text. A string or a second argument is a Lua error, not a text.
  expectCases(*this, {
                         {"Vantel.VantelStateToString(60)", "DeleteSlotConfirmation"},
                         {"Vantel.VantelStateToString(3.7)", "InGame"},
                         {"Vantel.VantelStateToString(71)", "PrivateMatch"},
                         {"Vantel.VantelStateToString(72), Vantel.VantelStateToString(-1)",
                          "ERR:NoStateName,ERR:NoStateName"},
                         {"Vantel.VantelStateToString(17)", "ERR:NoStateName"},
                         {"Vantel.VantelStateToString('x')",
                          "error: Error in VantelStateToString (arg 1), expected 'VantelStates::Enum' got 'string'"},
                         {"Vantel.VantelStateToString(1, 2)", "error: Error in VantelStateToString expected 1..1 args, got 2"},
                     });
}

TEST_F(ScriptModuleTest, Colours) {
  // A default VColorRef is zero, while (0, 0, 0) is black but not zero, so the three-argument form
  // sets a non-zero alpha. Channels keep only their low byte (300 − 256 = 44) and drop fractions
  // (1.9 gives 1). Sums and differences stop at 255 and 0. White times white gives 254, which is
  // 255 × 255 / 256. Grey × 3 stops at 255 and × -1 at 0. Negative numbers are refused, both in
  // constructors and in SetRGB.
  expectCases(*this, {
                         {"Vantel.VColorRef():IsZero()", "true"},
                         {"Vantel.VColorRef(0, 0, 0):IsZero(), Vantel.VColorRef(0, 0, 0):IsBlack()", "false,true"},
                         {"Vantel.VColorRef(300, 0, 0).r", "44"},
                         {"Vantel.VColorRef(1.9, 2, 3, 4).r, Vantel.VColorRef(1, 2, 3, 4).a", "1,4"},
                         {"Vantel.VColorRef(-1, 0, 0)", "error: number must not be negative"},
                         {"Vantel.VColorRef(1, 2)", "error: Wrong arguments for overloaded function 'new_VColorRef'"},
                         {"Vantel.VColorRef(Vantel.V_RGBA_CYAN).b", "255"},
                         {"tostring(Vantel.V_RGBA_WHITE + Vantel.V_RGBA_GREY)", "VColorRef: R 255, G 255, B 255, A 255"},
                         {"tostring(Vantel.V_RGBA_GREY - Vantel.V_RGBA_WHITE)", "VColorRef: R 0, G 0, B 0, A 0"},
                         {"tostring(Vantel.V_RGBA_WHITE * Vantel.V_RGBA_WHITE)", "VColorRef: R 254, G 254, B 254, A 254"},
                         {"tostring(Vantel.V_RGBA_GREY * 3)", "VColorRef: R 255, G 255, B 255, A 255"},
                         {"tostring(Vantel.V_RGBA_GREY * -1)", "VColorRef: R 0, G 0, B 0, A 0"},
                         {"Vantel.V_RGBA_GREY * 'x'", "error: Wrong arguments for overloaded function 'VColorRef___mul'"},
                         {"Vantel.V_RGBA_WHITE:GetIntensity(), Vantel.V_RGBA_BLACK:GetIntensity()", "1,0"},
                         {"Vantel.V_RGBA_RED == Vantel.VColorRef(255, 0, 0)", "true"},
                         {"Vantel.V_RGBA_RED .. 'y'", "[255,0,0,255]y"},
                         {"'x' .. Vantel.V_RGBA_RED", "x[255,0,0,255]"},
                         {"Vantel.V_RGBA_RED .. {}", "error: Cannot join a table"},
                         {"Vantel.V_RGBA_RED:SetRGB(1, -2, 3)", "error: number must not be negative"},
                         {"Vantel.V_RGBA_RED.SetRGB(nil, 1, 2, 3)",
                          "error: Error in VColorRef_SetRGB (arg 1), expected 'VColorRef *' got 'nil'"},
                         {"Vantel.V_RGBA_RED:Lerp(Vantel.V_RGBA_BLACK, nil, 1)",
                          "error: Error in Lerp (arg 3), expected 'VColorRef const &' got 'nil'"},
                     });
  // A factor of 2 leaves red and alpha at white's 255 rather than running past it.
  EXPECT_EQ(run("c = Vantel.VColorRef() c:Lerp(Vantel.V_RGBA_BLACK, Vantel.V_RGBA_WHITE, 2)"), "");
  EXPECT_EQ(eval("c.r, c.a"), "255,255");
  // Halfway from black to white gives 127 per colour channel: 255 × 0.5 = 127.5, cut to a whole
  // number. Alpha reads 255.
  EXPECT_EQ(run("c:Lerp(Vantel.V_RGBA_BLACK, Vantel.V_RGBA_WHITE, 0.5)"), "");
  EXPECT_EQ(eval("c.r, c.g, c.b, c.a"), "127,127,127,255");
  // The refused assignment leaves the channel at its last value, 127.
  EXPECT_EQ(run("c.r = -3").find("number must not be negative") != std::string::npos, true);
  EXPECT_EQ(eval("c.r"), "127");
}

TEST_F(ScriptModuleTest, PropertiesOfTypedObjects) {
  VantelBaseEntity* e = entity();
  auto* body = new vHavokRigidBody();
  ASSERT_EQ(e->AddComponent(body), 1);
  setGlobal("b", body);
  expectCases(*this, {
                         {"b:GetProperty('Havok_Mass')", "1"},
                         {"b:GetPropertyType('Havok_Mass'), b:GetPropertyType('Shape_BoxSize')", "number,hkvVec3"},
                         {"b:GetPropertyType('Shape_File'), b:GetPropertyType('Debug_Render')", "string,boolean"},
                         {"b:GetPropertyType(nil)", ""},
                         {"b:GetPropertyType('nope')", ""},
                         {"b:GetProperty('nope')", "error: Called getter of unknown property 'nope'"},
                         {"b:SetProperty('nope', 1)", "error: Called setter of unknown property 'nope'"},
                         {"b:SetProperty('Havok_Mass', 'heavy')", "error: Expected lua_Number"},
                         {"b:GetProperty()", "error: Expected const char *"},
                         {"b:GetProperties()[1].Name, b:GetProperties()[1].Type", "Shape_Type,number"},
                         {"b:GetNumProperties() == #b:GetProperties()", "true"},
                         {"b:GetType()", "vHavokRigidBody"},
                         {"b == Vantel.vHavokRigidBody_Cast(b)", "true"},
                         {"b .. '!'", "IVObjectComponent!"},
                     });
  // Fractions are cut toward zero: 2.9 is stored as 2 and -2.9 as -2.
  EXPECT_EQ(run("b:SetProperty('Havok_CollisionLayer', 2.9) b:SetProperty('Havok_CollisionGroup', -2.9)"), "");
  EXPECT_EQ(eval("b:GetProperty('Havok_CollisionLayer'), b:GetProperty('Havok_CollisionGroup')"), "2,-2");
  EXPECT_EQ(run("b:SetProperty('Shape_BoxSize', Vision.hkvVec3(1, 2, 3)) b:SetProperty('Debug_Render', true)"), "");
  EXPECT_EQ(eval("b:GetProperty('Shape_BoxSize').z, b:GetProperty('Debug_Render')"), "3,true");
  EXPECT_EQ(run("b:SetProperty('Shape_File', 'x.obj')"), "");
  EXPECT_EQ(eval("b:GetProperty('Shape_File')"), "x.obj");
  // The warning comes from the type lookup for the unknown name; the getter and setter raise
  // errors instead.
  EXPECT_TRUE(sawWarning("Type of property 'nope' is unknown in Lua."));
}

TEST_F(ScriptModuleTest, ComponentsByTypeName) {
  VantelBaseEntity* e = entity();
  setGlobal("e", e);
  // A number argument is taken as its text, so 12 is looked up as the type name "12", as the
  // warning below shows. A table is an error. A refused or unknown type gives nil together with a
  // warning, not an error.
  expectCases(*this, {
                         {"e:AddComponentOfType('NoSuchType')", "nil"},
                         {"e:AddComponentOfType('VantelBaseEntity')", "nil"},   // not a component
                         {"e:AddComponentOfType(12)", "nil"},                    // the number's text
                         {"e:AddComponentOfType({})", "error: Expected a string value as parameter 2"},
                         {"swig_type(e:AddComponentOfType('VantelStageScripts', 'stages'))", "VantelStageScripts *"},
                         {"e:AddComponentOfType('VantelStageScripts')", "nil"}, // refused: one per entity
                         {"swig_type(e.stages)", "VantelStageScripts *"},
                         {"e:GetComponentOfType('VantelStageScripts', 'stages'):GetComponentName()", "stages"},
                         {"e:GetComponentOfType('VantelStageScripts', 'other')", "nil"},
                         {"e:GetComponentOfType('IVObjectComponent')", "nil"},
                         {"swig_type(e:GetComponentOfBaseType('IVObjectComponent'))", "VantelStageScripts *"},
                         {"tostring(e.stages)", "IVObjectComponent: stages"},
                         {"e.stages .. '!'", "stages!"},
                         {"e:AddComponent(nil), e:RemoveComponent(nil)", "false,false"},
                         {"e:RemoveComponentOfType('VantelStageScripts', 'other')", "false"},
                         {"e:RemoveComponentOfType(nil)", "false"},
                         {"e:RemoveComponentOfType('a', 'b', 'c')",
                          "error: Wrong arguments for overloaded function "
                          "'VisTypedEngineObject_cl_RemoveComponentOfType'\n  Possible C/C++ prototypes are:\n"
                          "    RemoveComponentOfType(VisTypedEngineObject_cl *,char const *,char const *)\n"
                          "    RemoveComponentOfType(VisTypedEngineObject_cl *,char const *)\n"},
                         {"e:RemoveComponentOfType('VantelStageScripts')", "true"},
                         {"e:GetComponentOfType('VantelStageScripts')", "nil"},
                     });
  EXPECT_TRUE(sawWarning("did not find component of the specified type: NoSuchType"));
  EXPECT_TRUE(sawWarning("did not find component of the specified type: VantelBaseEntity"));
  EXPECT_TRUE(sawWarning("did not find component of the specified type: 12"));
  // With false as the third argument the component is added and named, but no field is set on the
  // entity.
  EXPECT_EQ(run("s = e:AddComponentOfType('VantelStageScripts', 'kept', false)"), "");
  EXPECT_EQ(eval("e.kept, s:GetComponentName()"), "nil,kept");
  EXPECT_EQ(run("s:SetComponentName('renamed')"), "");
  // Renaming also changes the component's ID to the string ID registered for the new name.
  EXPECT_EQ(eval("s:GetComponentID() == " + std::to_string(IVObjectComponent::RegisterStringID("renamed"))),
            "true");
}

TEST_F(ScriptModuleTest, AKeptComponentOutlivesItsRemoval) {
  VantelBaseEntity* e = entity();
  setGlobal("e", e);
  // The script keeps c after the component has been removed from e and a collection has run.
  ASSERT_EQ(run("c = e:AddComponentOfType('VantelStageScripts') e:RemoveComponent(c) collectgarbage()"), "");
  // The script's object still holds the component: no freed memory is reached.
  expectCases(*this, {
                         {"c:GetOwner()", "nil"},
                         {"c:activateStage(1)", ""},
                         {"swig_type(c)", "VantelStageScripts *"},
                     });
  // The component moves between owners through their collections.
  VantelBaseEntity* other = entity("other");
  setGlobal("other", other);
  EXPECT_EQ(run("c:SetOwner(other)"), "");
  EXPECT_EQ(eval("c:GetOwner() == other"), "true");
  EXPECT_TRUE(other->Components().GetComponentOfType<VantelStageScripts>() != nullptr);
  // Setting the owner to nil takes the component out of the collection of its previous owner.
  EXPECT_EQ(run("c:SetOwner(nil)"), "");
  EXPECT_TRUE(other->Components().GetComponentOfType<VantelStageScripts>() == nullptr);
}

TEST_F(ScriptModuleTest, ScriptFieldsGoWithTheirScriptObject) {
  VantelBaseEntity* e = entity();
  auto* stages = new VantelStageScripts();
  ASSERT_EQ(e->AddComponent(stages), 1);
  setGlobal("s", stages);
  // The cast gives a separate script object, and a field set on one is not seen on the other, so
  // fields belong to the Lua object rather than the engine component.
  EXPECT_EQ(run("s.mine = 5 other = Vantel.VantelStageScripts_Cast(s)"), "");
  EXPECT_EQ(eval("s.mine, other.mine"), "5,nil");
  // Once the object is collected its field is gone from the globals.
  EXPECT_EQ(run("name = string.format('$node-%s-mine$', string.match(tostring(s), '0x%x+') or '') "
                "count = 0 for k in pairs(_G) do if type(k) == 'string' and k:find('^%$node%-') then count = count + 1 "
                "end end before = count s = nil collectgarbage() collectgarbage() "
                "count = 0 for k in pairs(_G) do if type(k) == 'string' and k:find('^%$node%-') then count = count + 1 "
                "end end"),
            "");
  // One $node- global existed while s was alive and none after s was dropped and collected twice.
  EXPECT_EQ(eval("before, count"), "1,0");
}

TEST_F(ScriptModuleTest, CastsCheckTheEngineType) {
  VantelBaseEntity* e = entity();
  auto* stages = new VantelStageScripts();
  ASSERT_EQ(e->AddComponent(stages), 1);
  setGlobal("s", stages);
  expectCases(*this, {
                         {"swig_type(s)", "VantelStageScripts *"}, // the proxy's game-class face
                         {"swig_type(Vantel.VantelStageScripts_Cast(s))", "VantelStageScripts *"},
                         {"Vantel.VantelPlayer_Cast(s)", "nil"},
                         {"Vantel.vHavokRigidBody_Cast(nil)", "nil"},
                         {"Vantel.VantelPlayer_Cast(s, s)", "error: Error in VantelPlayer_Cast expected 1..1 args, got 2"},
                         {"Vantel.VantelPlayer_Cast(3)",
                          "error: Error in VantelPlayer_Cast (arg 1), expected 'VTypedObject *' got 'number'"},
                         {"Vantel.VantelPlayer_Cast(Vantel.V_RGBA_RED)",
                          "error: Error in VantelPlayer_Cast (arg 1), expected 'VTypedObject *' got 'VColorRef *'"},
                     });
  EXPECT_TRUE(sawWarning("[Lua] Cannot cast to VantelPlayer!"));
  EXPECT_TRUE(sawWarning("[Lua] Cannot cast to vHavokRigidBody!"));
}

TEST_F(ScriptModuleTest, RigidBodyInitialisersReportTheRealResult) {
  VantelBaseEntity* e = entity();
  auto* body = new vHavokRigidBody();
  ASSERT_EQ(e->AddComponent(body), 1);
  setGlobal("b", body);
  expectCases(*this, {
                         {"b:InitBox(nil)", "false"},
                         {"b:InitCapsule(Vision.hkvVec3(0,0,0), Vision.hkvVec3(0,0,1), -1)", "false"},
                         {"b:InitFromFile('')", "false"},
                         {"b:InitFromFile('no/such/mesh.obj')", "false"},
                         {"b:InitConvex(nil)", "false"},
                         {"b:InitBox(Vision.hkvVec3(1, 2, 3), nil, 0, {})",
                          "error: Wrong arguments for overloaded function 'vHavokRigidBody_InitBox'"},
                         {"b:SetDebugRendering(1)", "error: Error in SetDebugRendering (arg 2), expected 'bool' got 'number'"},
                         {"b:SetMotionType(9)", "error: motion type 9 is out of range (1 to 5)"},
                         {"b:InitSphere(1, 1, 7)", "error: motion type 7 is out of range (1 to 5)"},
                         {"b:SetCollisionInfo(40, 0, 0, 0)", "error: SetCollisionInfo: values out of range"},
                         {"b:SetPosition(nil)", "error: Error in SetPosition (arg 2), expected 'hkvVec3 const &' got 'nil'"},
                         {"b.SetMass(nil, 1)", "error: Error in vHavokRigidBody_SetMass (arg 1), expected 'vHavokRigidBody *' got 'nil'"},
                         {"b:SetLinearDamping(0.5) or b:GetLinearDamping()", "0.5"},
                         {"rawequal(b:GetLinearVelocity(), b:GetLinearVelocity())", "false"},
                     });
  // A nil second argument is accepted where the four-argument call with a table is not, and the
  // box size goes into Shape_BoxSize.
  EXPECT_EQ(eval("b:InitBox(Vision.hkvVec3(1, 2, 3), nil)"), "true");
  EXPECT_EQ(eval("b:GetProperty('Shape_BoxSize').y"), "2");
}

TEST_F(ScriptModuleTest, GlobalFunctionsCheckTheirArguments) {
  expectCases(*this, {
                         {"Vantel:TriggerMusicCue(nil)", "error: Expected const char*"},
                         {"Vantel:SpawnPrefab('x.vprefab')", "error: Expected hkvVec3"},
                         {"Vantel:SetState(72)", "error: SetState: state 72 is out of range (0 to 71)"},
                         {"Vantel:UnSetState(-1)", "error: UnSetState: state -1 is out of range"},
                         {"Vantel:AddGold(2, 5)", "error: AddGold: player 2 is not 0, 1 or 4"},
                         {"Vantel:AddPlayerMessage(0, 9999)", "error: string id 9999 is out of range"},
                         {"Vantel:Rumble(0, 3, 0, 1)", "error: Rumble: strength 3 is out of range (0 to 2)"},
                         {"Vantel:CreateSphereDamageZone(nil, 1, true)", "error: Expected VisTypedEngineObject_cl*"},
                         {"Vantel:SetMusicParameter(5, 1)", "error: music parameter 5 is out of range"},
                         {"Vantel.SetState(3)", "error: Expected int"}, // not called in the method form
                         {"Vantel:GetWorldPosAndOrientation(0.5, 0.5)", "nil,nil"}, // no track
                         {"Vantel:GetSectorInterpolation(Vision.hkvVec3(1, 2, 3))", "-1,-1"},
                         {"Vantel:RelativeFrontBackToAbsolute(3)", "0"}, // no track length: no division
                         {"Vantel:GetPlayer(0), Vantel:GetPlayer(-1)", "nil,nil"},
                         {"Vantel:GetDifficulty()", "1"},
                     });
}

TEST_F(ScriptModuleTest, GlobalFunctionsActOnTheGame) {
  states.setState(VantelStates::InGame);
  states.setState(VantelStates::Shop);
  EXPECT_EQ(run("Vantel:SetState(Vantel.BossFight) Vantel:UnSetState(Vantel.Shop)"), "");
  EXPECT_TRUE(states.isStateSet(VantelStates::BossFight));
  EXPECT_FALSE(states.isStateSet(VantelStates::Shop));

  // Player 4 reaches both players, so each gets 99990. Player 1's further 20 stops its gold at
  // 99999, while collectedGold keeps the full 100010. Player 2's score gets the 7.
  EXPECT_EQ(run("Vantel:AddGold(4, 99990) Vantel:AddGold(0, 20) Vantel:AddScore(1, 7)"), "");
  EXPECT_EQ(playerManager.getPlayerLevelState(PlayerNumber::Player1).gold, 99999.0f);
  EXPECT_EQ(playerManager.getPlayerLevelState(PlayerNumber::Player1).collectedGold, 100010.0f);
  EXPECT_EQ(playerManager.getPlayerLevelState(PlayerNumber::Player2).gold, 99990.0f);
  EXPECT_EQ(playerManager.getPlayerLevelState(PlayerNumber::Player2).score, 7.0f);

  levelInfo.enemyCount = 2;
  // 2 + 3 - 1 = 4. The next line adds 3e9 twice, which is far beyond an int32, and the counter
  // stays at INT32_MAX.
  EXPECT_EQ(run("Vantel:AddToEnemyCounter(3) Vantel:AddToEnemyCounter(-1)"), "");
  EXPECT_EQ(levelInfo.enemyCount, 4);
  EXPECT_EQ(run("Vantel:AddToEnemyCounter(3e9) Vantel:AddToEnemyCounter(3e9)"), "");
  EXPECT_EQ(levelInfo.enemyCount, INT32_MAX); // saturates, never wraps

  EXPECT_EQ(run("Vantel:SetAutoResetParameters(-40, 6)"), "");
  EXPECT_EQ(playerManager.getDeathHeight(), -40.0f);
  EXPECT_EQ(playerManager.getRespawnHeight(), 6.0f);

  int outros = 0;
  // Counts each level-complete callback and keeps the last level id and outro flag it carried.
  struct Counter : IVisCallbackHandler_cl {
    int* n;
    int level = -1;
    int isOutro = 0;
    void OnHandleCallback(IVisCallbackDataObject_cl* d) override {
      ++*n;
      auto* data = static_cast<VantelLevelCompleteCallbackDataObject*>(d);
      level = data->levelId;
      isOutro = data->isOutro;
    }
  } counter;
  counter.n = &outros;
  // The level being played is the level information's; the player manager's
  // may already name the next one.
  levelInfo.currentLevelId = 7;
  playerManager.setCurrentLevelID(8);
  // Registered only around the call, so the stack object counter is not left registered when the
  // test ends.
  Vantel::VantelLevelCompleteCallback.RegisterCallback(&counter);
  EXPECT_EQ(run("Vantel:TriggerOutro()"), "");
  Vantel::VantelLevelCompleteCallback.DeregisterCallback(&counter);
  EXPECT_EQ(outros, 1);
  EXPECT_EQ(counter.level, 7);
  EXPECT_EQ(counter.isOutro, 1);
  // One state remains, so TriggerOutro drops InGame and BossFight rather than adding Outro beside
  // them; ToMainMenu then leaves only Mainmenu.
  EXPECT_EQ(states.getCurrentStates().count(), 1);
  EXPECT_TRUE(states.isStateSet(VantelStates::Outro));
  EXPECT_EQ(run("Vantel:ToMainMenu()"), "");
  EXPECT_EQ(states.getCurrentStates().count(), 1);
  EXPECT_TRUE(states.isStateSet(VantelStates::Mainmenu));
}

TEST_F(ScriptModuleTest, EventObjectsStayValidWhileAScriptHoldsThem) {
  VSmartPtr<VantelLUAEvent> event = new VantelLUAEvent();
  VantelLUAEvent* raw = event.GetPtr();
  // Gives the script its own reference, which keeps the event alive after the smart pointer lets
  // go on the next line.
  vlua::pushHeld(L, raw, vlua::tLuaEvent);
  lua_setglobal(L, "ev");
  event = nullptr; // the holder drops it; the script's object keeps it alive
  EXPECT_EQ(run("fired = 0 ev:andThen(function() fired = fired + 1 end)"), "");
  raw->fire();
  raw->fire();
  EXPECT_EQ(eval("fired"), "2");
  // A non-function raises no error and leaves the earlier function attached, so the next fire
  // still counts.
  EXPECT_EQ(run("ev:andThen(42)"), ""); // not a function: the function stays
  raw->fire();
  EXPECT_EQ(eval("fired"), "3");
  EXPECT_EQ(eval("Vantel.V_RGBA_RED.andThen"), "nil");
  // A colour as self is refused by conversion, and a number by the type check that runs before it.
  EXPECT_NE(run("ev.andThen(Vantel.V_RGBA_RED, print)").find("Unable to convert self to VantelLUAEvent*"),
            std::string::npos);
  EXPECT_NE(run("ev.andThen(3, print)").find("Expected VantelLUAEvent* as parameter 1"), std::string::npos);
  // Dropping the script's reference and collecting must not fail.
  EXPECT_EQ(run("ev = nil collectgarbage()"), ""); // the last reference goes
}

TEST_F(ScriptModuleTest, ExceptionsNeverCrossALuaFrame) {
  // Every module function runs behind the runtime's guard; a script error in
  // one is an ordinary Lua error the caller can catch.
  expectCases(*this, {
                         {"(pcall(Vantel.SetState, Vantel, 99))", "false"},
                         {"select(2, pcall(Vantel.SetState, Vantel, 99)):match('state 99 is out of range') ~= nil",
                          "true"},
                         {"(pcall(Vantel.V_RGBA_RED.SetRGBA, nil))", "false"},
                     });
}

TEST_F(ScriptModuleTest, GameClassWrappers) {
  VantelBaseEntity* e = entity();
  ASSERT_EQ(run("e = nil"), "");
  setGlobal("e", e);
  ASSERT_EQ(run("rb = e:AddComponentOfType('VantelHavokRigidBody') "
                "snd = e:AddComponentOfType('VantelFMODEventInstanceComponent') "
                "pl = e:AddComponentOfType('VantelPlayer')"),
            "");
  expectCases(*this, {
                         {"swig_type(rb), swig_type(snd), swig_type(pl)",
                          "VantelHavokRigidBody *,VantelFMODEventInstanceComponent *,VantelPlayer *"},
                         {"rb:SetGravityFactor('0.5') or rb:GetProperty('mGravityFactor')", "0.5"},
                         {"rb:SetGravityFactor(1, 2)", "error: Error in SetGravityFactor expected 2..2 args, got 3"},
                         {"rb:SetCollisionLayer(nil)",
                          "error: Error in SetCollisionLayer (arg 2), expected 'char const *' got 'nil'"},
                         {"rb:SetMass(3) or rb:GetProperty('Havok_Mass')", "3"}, // inherited from vHavokRigidBody
                         {"Vantel.vHavokRigidBody_Cast(rb) ~= nil", "true"},
                         {"rb.SetGravityFactor(snd, 1)",
                          "error: Error in VantelHavokRigidBody_SetGravityFactor (arg 1), expected "
                          "'VantelHavokRigidBody *' got 'VantelFMODEventInstanceComponent *'"},
                         {"snd:setParameter(nil, 1)",
                          "error: Error in setParameter (arg 2), expected 'char const *' got 'nil'"},
                         {"pl:getPlayerNumber()", "0"},
                         {"pl:SetDeathCamCloseUpEnabled(1)",
                          "error: Error in SetDeathCamCloseUpEnabled (arg 2), expected 'bool' got 'number'"},
                         {"pl:dieTemporarilyAndReset(1, nil)",
                          "error: Error in VantelPlayer_dieTemporarilyAndReset (arg 3), expected 'hkvVec3 const &' "
                          "got 'nil'"},
                     });
  // Setting the property through the generic setter changes what the wrapper's getter returns.
  EXPECT_EQ(run("pl:SetProperty('mPlayerNumber', 1)"), "");
  EXPECT_EQ(eval("pl:getPlayerNumber()"), "1");

  // The torvalen drain follows the script's word.
  auto* player = e->Components().GetComponentOfType<VantelPlayer>();
  ASSERT_NE(player, nullptr);
  EXPECT_EQ(run("pl:EnableTorvalenDecrease()"), "");
  EXPECT_FALSE(player->isTorvalenDecreaseSuspended());
  EXPECT_EQ(run("pl:DisableTorvalenDecrease()"), "");
  EXPECT_TRUE(player->isTorvalenDecreaseSuspended());
  EXPECT_EQ(run("pl:EnableTorvalenDecrease()"), "");
  EXPECT_FALSE(player->isTorvalenDecreaseSuspended());
}

TEST_F(ScriptModuleTest, CombatLevelAndCameraClassWrappers) {
  VantelBaseEntity* e = entity();
  setGlobal("e", e);
  ASSERT_EQ(run("d = e:AddComponentOfType('VantelDamageable') shot = e:AddComponentOfType('VantelShot') "
                "col = e:AddComponentOfType('VantelCollectable') des = e:AddComponentOfType('VantelDespawnComponent') "
                "die = e:AddComponentOfType('VantelDieOnImpact') cam = e:AddComponentOfType('VantelCamera') "
                "sc = e:AddComponentOfType('VantelAddScoreOnDie')"),
            "");
  expectCases(*this, {
                         {"swig_type(d), swig_type(shot), swig_type(col), swig_type(des)",
                          "VantelDamageable *,VantelShot *,VantelCollectable *,VantelDespawnComponent *"},
                         {"swig_type(die), swig_type(cam), swig_type(sc)",
                          "VantelDieOnImpact *,VantelCamera *,VantelAddScoreOnDie *"},
                         {"des:SetDespawnDelay('5') or des:GetDespawnDelay()", "5"},
                         {"des:SetDespawnDelay(1, 2)", "error: Error in SetDespawnDelay expected 2..2 args, got 3"},
                         {"des.SetDespawnDelay(d, 1)",
                          "error: Error in VantelDespawnComponent_SetDespawnDelay (arg 1), expected "
                          "'VantelDespawnComponent *' got 'VantelDamageable *'"},
                         {"sc:setFactors(1, 1, 1) or sc:GetProperty('mScoreFactor'), sc:GetProperty('mGoldFactor')",
                          "0.75,0.75"},
                         {"col:addToVelocity(nil)",
                          "error: Error in VantelCollectable_addToVelocity (arg 2), expected 'hkvVec3 const &' got 'nil'"},
                         {"cam:blendToFOV(60, 1, 'x')",
                          "error: Wrong arguments for overloaded function 'VantelCamera_blendToFOV'\n  Possible C/C++ "
                          "prototypes are:\n    blendToFOV(VantelCamera *,float,float,int)\n    "
                          "blendToFOV(VantelCamera *,float,float)\n"},
                         {"Vantel.VantelDamageable_Cast(shot)", "nil"},
                         {"d.addDamageEvent(shot, 50, print)", "error: Unable to convert self to VantelDamageable*"},
                         {"d:addDamageEvent()", "error: Expected float"},
                     });
  EXPECT_TRUE(sawWarning("[Lua] Cannot cast to VantelDamageable!"));

  // The camera's field of view: at once with time 0, else blended with the
  // easing the script names (none: linear). Two frames of 0.5 s into a 2 s
  // blend from 60 to 90 stand at a quarter of the time.
  auto* camera = e->Components().GetComponentOfType<VantelCamera>();
  ASSERT_NE(camera, nullptr);
  // The engine is not started here: a main view of the test's own.
  VSmartPtr<VisRenderContext_cl> mainView = new VisRenderContext_cl();
  VisRenderContext_cl::setMainContext(mainView);
  auto fov = [&mainView] {
    float h = 0.0f, v = 0.0f;
    mainView->GetFOV(h, v);
    return h;
  };
  // Each blend starts from 60.
  VantelHelper::setFOV(60.0f);
  // A duration of 0 sets the FOV at once and leaves no blend running.
  EXPECT_EQ(run("cam:blendToFOV(75, 0)"), "");
  EXPECT_NEAR(fov(), 75.0f, 1e-3f);
  EXPECT_FALSE(camera->isBlendingFOV());
  struct Blend {
    const char* call;
    float afterHalfASecond;
  };
  // Each expected value is 60 plus the 30 degree range times the progress reached. Linear gives 60
  // + 30 × 0.25 = 67.5, and the two easings give other fractions of the same range.
  const Blend blends[] = {{"cam:blendToFOV(90, 2, 1)", 64.6875f},
                          {"cam:blendToFOV(90, 2, 2)", 60.0f + 30.0f * (1.0f - 0.2373047f)},
                          {"cam:blendToFOV(90, 2)", 67.5f}};
  for (const Blend& b : blends) {
    VantelHelper::setFOV(60.0f);
    EXPECT_EQ(run(b.call), "") << b.call;
    EXPECT_TRUE(camera->isBlendingFOV()) << b.call;
    // Both callbacks see a 0.5 s frame. The time difference is set back to 0 afterwards so that
    // later code sees no elapsed time.
    Vision::GetTimer()->SetTimeDifference(0.5f);
    Vantel::fireWithoutData(Vantel::VantelCallback5);
    Vantel::fireWithoutData(Vantel::VantelCallback5);
    Vision::GetTimer()->SetTimeDifference(0.0f);
    EXPECT_NEAR(fov(), b.afterHalfASecond, 0.01f) << b.call;
  }
  // Clears the main view set above before the local view goes out of scope.
  VisRenderContext_cl::setMainContext(nullptr);

  // A damage event fires once, the first time the damage reaches its share.
  auto* damageable = e->Components().GetComponentOfType<VantelDamageable>();
  ASSERT_NE(damageable, nullptr);
  damageable->mMaxDamage = 100.0f;
  damageable->mTriggerDieEvent = FALSE;
  // With a maximum of 100 and a share of 50, the first 30 leaves the damage below 50 and the
  // second 30 brings it to 60, which fires the event. The further 10 does not fire it again.
  // Healing 60 brings the damage back to 10, and the next 70 reaches 80, which fires it a second
  // time. An event given a string instead of a function raises no script error.
  EXPECT_EQ(run("hits = 0 d:addDamageEvent(50, function() hits = hits + 1 end) d:addDamageEvent(10, 'no function')"),
            "");
  damageable->takeDamage(30.0f, 0, 2);
  EXPECT_EQ(eval("hits"), "0");
  damageable->takeDamage(30.0f, 0, 2);
  EXPECT_EQ(eval("hits"), "1");
  damageable->takeDamage(10.0f, 0, 2);
  EXPECT_EQ(eval("hits"), "1"); // once
  // The damageable re-arms its events when a heal takes it back below them.
  damageable->heal(60.0f);
  damageable->takeDamage(70.0f, 0, 2);
  EXPECT_EQ(eval("hits"), "2");
  EXPECT_EQ(run("d:setCanNotTakeDamage()"), "");
  EXPECT_FALSE(damageable->canTakeDamage());
  EXPECT_EQ(run("d:setCanTakeDamage()"), "");
  EXPECT_TRUE(damageable->canTakeDamage());
}
// Movers from scripts: the easy transform's three forms of
// setInterpolationParams and its setters, the path follower's keys and
// positions.
TEST_F(ScriptModuleTest, EasyTransformAndPathFollowerWrappers) {
  VantelBaseEntity* e = entity();
  setGlobal("e", e);
  ASSERT_EQ(run("t = e:AddComponentOfType('VantelEasyTransform') f = e:AddComponentOfType('VantelPathFollower')"), "");
  auto* t = e->Components().GetComponentOfType<VantelEasyTransform>();
  auto* f = e->Components().GetComponentOfType<VantelPathFollower>();
  ASSERT_NE(t, nullptr);
  ASSERT_NE(f, nullptr);
  EXPECT_EQ(eval("swig_type(t), swig_type(f)"), "VantelEasyTransform *,VantelPathFollower *");

  struct Form {
    const char* call;
    bool use;
    float tension, bias;
  };
  // Arguments that are left out come through as a tension and bias of 0.
  const Form forms[] = {{"t:setInterpolationParams(true)", true, 0.0f, 0.0f},
                        {"t:setInterpolationParams(true, 0.5)", true, 0.5f, 0.0f},
                        {"t:setInterpolationParams(false, 0.25, -0.5)", false, 0.25f, -0.5f}};
  for (const Form& form : forms) {
    EXPECT_EQ(run(form.call), "") << form.call;
    EXPECT_EQ(t->mUseInterpolation != FALSE, form.use) << form.call;
    EXPECT_EQ(t->mInterpolationTension, form.tension) << form.call;
    EXPECT_EQ(t->mInterpolationBias, form.bias) << form.call;
  }
  // A number in place of the bool matches none of the three forms, and addPositionKey needs both a
  // time and a position.
  expectCases(*this, {{"t:setInterpolationParams(1)",
                       "error: Wrong arguments for overloaded function 'VantelEasyTransform_setInterpolationParams'\n"
                       "  Possible C/C++ prototypes are:\n"
                       "    setInterpolationParams(VantelEasyTransform *,bool,float,float)\n"
                       "    setInterpolationParams(VantelEasyTransform *,bool,float)\n"
                       "    setInterpolationParams(VantelEasyTransform *,bool)\n"},
                      {"t:addPositionKey(1)", "error: Error in addPositionKey expected 3..3 args, got 2"}});

  // Repeat mode 1 arrives as Loop on the position track.
  ASSERT_EQ(run("t:addPositionKey(0, Vision.hkvVec3(0, 0, 0)) t:addPositionKey(2, Vision.hkvVec3(4, 0, 0)) "
                "t:addRotationKey(1, Vision.hkvVec3(90, 0, 0)) t:setRepeatMode(1) t:setPlayOnInit(true) "
                "t:setUseAdditiveTransformation(true) t:setDisregardParentRotation(true) t:play()"),
            "");
  EXPECT_EQ(t->positionTrack().keys.size(), 2u);
  EXPECT_EQ(t->rotationTrack().keys.size(), 1u);
  EXPECT_EQ(t->positionTrack().repeatMode, EasyTransformRepeat::Loop);
  EXPECT_TRUE(t->mAdditiveTransformation);
  EXPECT_TRUE(t->mDisregardParentRotation);
  EXPECT_TRUE(t->isPlaying());
  EXPECT_EQ(run("t:stop()"), "");
  EXPECT_FALSE(t->isPlaying());

  // With no path the factor is -1. The setters return nothing, so `or` shows the getter, and
  // addKey and the path setters give nil.
  expectCases(*this, {{"f:getPathPosition(), f:getMeterToPathFactor()", "0,-1"},
                      {"f:setPathPosition(0.5) or f:getPathPosition()", "0.5"},
                      {"f:addKey(10, 5) or f:addKey(20, 8)", "nil"},
                      {"f:setPathObject(nil) or f:setNextPathObject(nil)", "nil"}});
  EXPECT_EQ(f->getKeyCount(), 2);

  // A path the script found by its key: the follower measures it (40 m) and
  // takes it as its next path too; other objects are refused.
  auto* route = new VisPath_cl();
  route->SetObjectKey("route");
  route->AddPathNode(hkvVec3(0, 0, 0));
  route->AddPathNode(hkvVec3(0, 40, 0));
  // Registered so that Vision.SearchPath can find the path by its key.
  Vision::Game.registerSceneObject(route);
  // The factor is metres to path units, so 1 / factor is the length, and adding 0.5 before
  // math.floor rounds it to 40.
  expectCases(*this, {{"f:setPathObject(Vision.SearchPath('route')) or math.floor(1 / f:getMeterToPathFactor() + 0.5)",
                       "40"},
                      {"f:setNextPathObject(Vision.SearchPath('route')) or 'taken'", "taken"},
                      {"f:setPathObject(e)", "error: Error in VantelPathFollower_setPathObject (arg 2), expected "
                                             "'VisPath_cl *' got 'VisBaseEntity_cl *'"}});
  EXPECT_EQ(f->getPath(), route);
  // clearKeys empties the keys the script added above, taking the count from 2 to 0.
  EXPECT_EQ(run("f:clearKeys()"), "");
  EXPECT_EQ(f->getKeyCount(), 0);
}

