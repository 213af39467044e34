// The shader library: our XML format, techniques made with parameter
// strings, pass classes, and what damaged or missing libraries do.
#include <gtest/gtest.h>

#include <unistd.h>

#include <cstdint>
#include <cstring>
#include <string>

#include "HeadlessEngine.h"
#include "RenderTestFiles.h"
#include "engine/file/VFileLimits.h"
#include "engine/file/VisFile_cl.h"
#include "engine/render/VisShaderManager_cl.h"
#include "engine/scene/VisSurface_cl.h"

namespace {
// No engine is started here; unloading all libraries before and after each test keeps effects from
// one test out of another's lookups.
class ShaderLibrary : public ::testing::Test {
protected:
  void SetUp() override { Vision::Shaders.UnloadAllLibraries(); }
  void TearDown() override { Vision::Shaders.UnloadAllLibraries(); }
  // The length comes from strlen, so the text must not contain a NUL byte.
  VShaderEffectLib* load(const char* name, const char* text) {
    return Vision::Shaders.LoadShaderLibraryFromText(name, text, std::strlen(text));
  }
};
} // namespace

TEST_F(ShaderLibrary, EffectsDeclareShadingStatesAndParameters) {
  WarningLog log;
  VShaderEffectLib* lib = load("a.ShaderLib", R"(<shaderlib>
    <effect name="Body" shading="unlit" transparency="additive" doublesided="true" depthwrite="false">
      <param name="AlphaThreshold" value="0.5"/>
      <param name="FlashColor" value=" 1, 0.5 ,0"/>
    </effect>
    <effect name="plain"/>
  </shaderlib>)");
  ASSERT_TRUE(lib);
  EXPECT_TRUE(log.warnings.empty());
  ASSERT_EQ(lib->GetEffectCount(), 2);
  // Lookup by name ignores case: "BODY" finds the effect named "Body".
  VCompiledEffect* body = Vision::Shaders.FindEffect("BODY");
  ASSERT_TRUE(body);
  EXPECT_EQ(body->GetShadingModel(), VShadingModel::Unlit);
  EXPECT_EQ(body->GetTransparency(), VIS_TRANSP_ADDITIVE);
  EXPECT_TRUE(body->IsDoubleSided());
  EXPECT_FALSE(body->GetDepthWrite());
  VShaderConstantBuffer::Value v{};
  ASSERT_TRUE(body->GetDefaultParameters().GetValue("FlashColor", v));
  // Spaces around the commas are accepted, and the missing fourth component becomes 0.
  EXPECT_EQ(v, (VShaderConstantBuffer::Value{1, 0.5f, 0, 0}));
  VCompiledEffect* plain = lib->FindEffect("plain");
  EXPECT_EQ(plain->GetShadingModel(), VShadingModel::Lit);
  // Without attributes an effect is lit, writes depth, and has no transparency, shown as -1.
  EXPECT_EQ(plain->GetTransparency(), -1);
  EXPECT_TRUE(plain->GetDepthWrite());
  EXPECT_EQ(Vision::Shaders.FindEffect("none"), nullptr);
}

TEST_F(ShaderLibrary, ParameterStringsOverrideTheDefaults) {
  load("b.ShaderLib", R"(<shaderlib><effect name="e">
      <param name="AlphaThreshold" value="0"/>
      <param name="FlashColor" value="1,1,1,1"/>
      <param name="FlashStrength" value="0"/>
    </effect></shaderlib>)");
  struct Case {
    const char* params;
    float alpha;
    float flashB;
    int warnings;
  };
  // Each row gives the parameter string, the expected AlphaThreshold, the expected blue of
  // FlashColor and the warning count. A bad entry warns and leaves its default, so the last row's
  // non-number, five-component colour and bare name give 3 warnings with alpha 0 and blue 1 kept;
  // in the row with an unknown name, the valid entry after it still applies.
  const Case cases[] = {
      {"", 0, 1, 0},
      {"AlphaThreshold=0.25;FlashColor=0,0,1,1;FlashStrength=0", 0.25f, 1, 0},
      {" alphathreshold = 0.5 ; ", 0.5f, 1, 0},
      {"FlashColor=0,0,0.5", 0, 0.5f, 0},
      {"Unknown=1;AlphaThreshold=0.1", 0.1f, 1, 1},
      {"AlphaThreshold=abc;FlashColor=1,2,3,4,5;Flash", 0, 1, 3},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.params);
    WarningLog log;
    VSmartPtr<VCompiledTechnique> t = Vision::Shaders.CreateTechnique("e", c.params);
    ASSERT_TRUE(t);
    EXPECT_STREQ(t->GetEffectName(), "e");
    ASSERT_EQ(t->GetShaderCount(), 1);
    // The effect's parameters live in constant buffer 1 of its single pass.
    const VShaderConstantBuffer* b = t->GetShader(0)->GetConstantBuffer(1);
    EXPECT_FLOAT_EQ(b->GetFloat("AlphaThreshold"), c.alpha);
    VShaderConstantBuffer::Value flash{};
    b->GetValue("FlashColor", flash);
    EXPECT_FLOAT_EQ(flash[2], c.flashB);
    EXPECT_EQ(int(log.warnings.size()), c.warnings);
  }
  // Techniques of one effect share it.
  VSmartPtr<VCompiledTechnique> a = Vision::Shaders.CreateTechnique("e", ""),
                                b = Vision::Shaders.CreateTechnique("e", "FlashStrength=1");
  // Different parameter strings still give techniques of one shared effect.
  EXPECT_EQ(a->GetSourceEffect(), b->GetSourceEffect());
  WarningLog log;
  // An unknown effect name gives no technique and exactly one warning.
  EXPECT_EQ(Vision::Shaders.CreateTechnique("missing", ""), nullptr);
  EXPECT_EQ(log.warnings.size(), 1u);
}

TEST_F(ShaderLibrary, UnknownPassClassesFallBackToThePlainPassWithOneWarning) {
  load("c.ShaderLib", R"(<shaderlib><effect name="e" passclass="NoSuchPass"/>
                         <effect name="f" passclass="VisBaseEntity_cl"/></shaderlib>)");
  WarningLog log;
  // Three techniques of the same unknown pass class raise one warning between them; the second
  // warning counted below comes from f.
  for (int i = 0; i < 3; ++i) {
    VSmartPtr<VCompiledTechnique> t = Vision::Shaders.CreateTechnique("e", "");
    ASSERT_TRUE(t && t->GetShader(0));
    EXPECT_STREQ(t->GetShader(0)->GetTypeName(), "VCompiledShaderPass");
  }
  VSmartPtr<VCompiledTechnique> f = Vision::Shaders.CreateTechnique("f", "");
  EXPECT_STREQ(f->GetShader(0)->GetTypeName(), "VCompiledShaderPass");
  EXPECT_EQ(log.warnings.size(), 2u);
}

TEST_F(ShaderLibrary, DamagedLibrariesWarnAndKeepWhatIsWellFormed) {
  struct Case {
    const char* what;
    const char* text;
    int effects;
    int warnings;
  };
  // In the last row, 7 warnings come from the nameless effect, the unknown shading and
  // transparency, the non-number X, the nameless param, the duplicate "A" of "a" in another case,
  // and the unknown element. Y with two components is kept, so one register remains, and only "a"
  // counts as an effect.
  const Case cases[] = {
      {"not XML", "<shaderlib><effect", 0, 1},
      {"wrong root", "<shaders/>", 0, 1},
      {"empty", "", 0, 1},
      // Bytes where the declaration or the root should begin, or after the
      // root's end: the effects are kept, the damage is reported.
      {"overwritten start", "\xff\xff\xff\xff version=\"1.0\"?>\n<shaderlib><effect name=\"b\"/></shaderlib>\n", 1,
       1},
      {"junk after the end", "<shaderlib><effect name=\"b\"/></shaderlib>\n\x01\x02 junk", 1, 1},
      {"bad parts skipped", R"(<shaderlib>
          <effect/>
          <effect name="a" shading="wobbly" transparency="sometimes">
            <param name="X" value="not a number"/><param value="1"/><param name="Y" value="1,2"/>
          </effect>
          <effect name="A"/>
          <other/>
        </shaderlib>)",
       1, 7},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // Each row starts with no effects loaded, so after the loop FindEffect sees only the last
    // row's library.
    Vision::Shaders.UnloadAllLibraries();
    WarningLog log;
    VShaderEffectLib* lib = load(c.what, c.text);
    // Even damaged or empty text yields a library object, perhaps with no effects.
    ASSERT_TRUE(lib);
    EXPECT_EQ(lib->GetEffectCount(), c.effects);
    EXPECT_EQ(int(log.warnings.size()), c.warnings);
  }
  VCompiledEffect* a = Vision::Shaders.FindEffect("a");
  ASSERT_TRUE(a);
  EXPECT_EQ(a->GetShadingModel(), VShadingModel::Lit);
  EXPECT_EQ(a->GetDefaultParameters().GetRegisterCount(), 1);

  // A library file above the size of a library is refused unread.
  const std::string padded = RenderTestFiles::folder() + "padded.ShaderLib";
  RenderTestFiles::writeText(padded, "<shaderlib><effect name=\"padded\"/></shaderlib>");
  // Extends the file with zero bytes to one byte over the limit: 1048577 bytes against a limit
  // given as 1 MiB.
  ASSERT_EQ(::truncate(padded.c_str(), off_t(VFileLimits::ShaderLibrary) + 1), 0);
  WarningLog log;
  const std::int64_t before = Vision::File.GetBytesRead();
  EXPECT_EQ(Vision::Shaders.LoadShaderLibrary(padded.c_str()), nullptr);
  // An unchanged read counter shows that the size check refuses the file before any byte of it is
  // read.
  EXPECT_EQ(Vision::File.GetBytesRead(), before);
  ASSERT_EQ(log.warnings.size(), 1u);
  EXPECT_NE(
      log.warnings[0].find("padded.ShaderLib' cannot be read (1048577 bytes, more than the limit of 1 MiB)"),
      std::string::npos)
      << log.warnings[0];
  EXPECT_EQ(Vision::Shaders.FindEffect("padded"), nullptr);
}

TEST_F(ShaderLibrary, FilesLoadOnceAndSurfacesFindTheirEffectsWhenTheyArrive) {
  WarningLog log;
  // A missing file gives no library and one warning.
  EXPECT_EQ(Vision::Shaders.LoadShaderLibrary("shaders/missing.ShaderLib"), nullptr);
  EXPECT_EQ(log.warnings.size(), 1u);
  VSmartPtr<VisSurface_cl> surface = new VisSurface_cl("paint");
  // The effect is not loaded yet, so the surface has no technique until it is.
  surface->SetEffect("late", "FlashStrength=0.5");
  EXPECT_EQ(surface->GetTechnique(), nullptr);
  VShaderEffectLib* lib = load("shaders/Late.ShaderLib", R"(<shaderlib><effect name="late">
      <param name="FlashStrength" value="0"/></effect></shaderlib>)");
  // Loading the library lets the surface build its technique, with FlashStrength=0.5 from the
  // surface replacing the default 0.
  VCompiledTechnique* t = surface->GetTechnique();
  ASSERT_TRUE(t);
  EXPECT_FLOAT_EQ(t->GetShader(0)->GetConstantBuffer(1)->GetFloat("FlashStrength"), 0.5f);
  EXPECT_EQ(surface->GetTechnique(), t); // made once
  // A path that differs only in letter case and slash direction finds the library already loaded
  // instead of adding a second one.
  EXPECT_EQ(Vision::Shaders.LoadShaderLibrary("SHADERS\\late.shaderlib"), lib);
  EXPECT_EQ(Vision::Shaders.GetShaderLibraryCount(), 1);
}
