// The effect file reader: what a good file gives, and that damaged files are
// refused with a reason.
#include <gtest/gtest.h>

#include <string>

#include "engine/particles/VParticleEffectDesc.h"

namespace {
bool parse(const std::string& text, VParticleEffectDesc& desc, std::string& error,
           std::vector<std::string>* notes = nullptr) {
  return desc.parse(text.data(), text.size(), error, notes);
}
// Wraps one emitter in an effect; the body holds its size and colour keys.
std::string effect(const std::string& emitterAttributes, const std::string& body = "") {
  return "<particleeffect><emitter " + emitterAttributes + ">" + body + "</emitter></particleeffect>";
}
} // namespace

// The file lists its keys out of order and the reader sorts them by t, so size key 0 has t 0 and
// the colour keys come out as t 0, 0.5 and 1.
TEST(ParticleEffectDesc, ReadsEveryAttributeAndSortsTheKeys) {
  VParticleEffectDesc d;
  std::string error;
  ASSERT_TRUE(parse(effect(R"(name="fire" texture="textures/particles/fire.dds" blend="additive" burst="30"
                               rate="12.5" delay="0.1" duration="2" max="64" lifetime="0.4 0.9" speed="2"
                               direction="0 0 2" spread="45" radius="0.5" offset="1 2 3" gravity="0 0 -9.8"
                               drag="1.5" size="1 2" rotation="0 360" spin="-90 90" stretch="0.05")",
                           R"(<size t="1" value="3"/><size t="0" value="1"/>
                              <color t="1" value="40100000"/><color t="0" value="#FFE6A0"/>
                              <color t="0.5" value="255 128 0 128"/>)"),
                    d, error))
      << error;
  ASSERT_EQ(d.emitters.size(), 1u);
  const VParticleEmitterDesc& e = d.emitters[0];
  EXPECT_EQ(e.name, "fire");
  EXPECT_EQ(e.texture, "textures/particles/fire.dds");
  EXPECT_EQ(e.blend, VParticleEmitterDesc::Blend::Additive);
  EXPECT_EQ(e.burst, 30);
  EXPECT_FLOAT_EQ(e.rate, 12.5f);
  EXPECT_FLOAT_EQ(e.delay, 0.1f);
  EXPECT_FLOAT_EQ(e.duration, 2.0f);
  EXPECT_EQ(e.maxParticles, 64);
  EXPECT_FLOAT_EQ(e.lifetime.min, 0.4f);
  EXPECT_FLOAT_EQ(e.lifetime.max, 0.9f);
  // A single number gives a range with min equal to max.
  EXPECT_FLOAT_EQ(e.speed.min, 2.0f);
  EXPECT_FLOAT_EQ(e.speed.max, 2.0f);
  // direction 0 0 2 has length 2 and comes out at unit length.
  EXPECT_TRUE(e.direction.isEqual(hkvVec3(0, 0, 1))) << "the direction is normalised";
  EXPECT_FLOAT_EQ(e.spread, 45.0f);
  EXPECT_TRUE(e.offset.isEqual(hkvVec3(1, 2, 3)));
  EXPECT_TRUE(e.gravity.isEqual(hkvVec3(0, 0, -9.8f)));
  EXPECT_FLOAT_EQ(e.spin.min, -90.0f);
  EXPECT_FLOAT_EQ(e.stretch, 0.05f);
  ASSERT_EQ(e.sizeKeys.size(), 2u);
  EXPECT_FLOAT_EQ(e.sizeKeys[0].t, 0.0f);
  ASSERT_EQ(e.colorKeys.size(), 3u);
  // Three colour forms: #RRGGBB with alpha 255, four decimal channels, and eight hex digits read
  // as red, green, blue and alpha, so 40100000 has alpha 0.
  EXPECT_EQ(e.colorKeys[0].color, VColorRef(0xFF, 0xE6, 0xA0, 0xFF)) << "RRGGBB is opaque";
  EXPECT_EQ(e.colorKeys[1].color, VColorRef(255, 128, 0, 128));
  EXPECT_EQ(e.colorKeys[2].color, VColorRef(0x40, 0x10, 0x00, 0x00));
}

// Size keys at 0.2 and 0.6: before the first the curve holds 1, after the last it holds 3, and at
// 0.4 it is half way at 2. Colour runs from 0 to C8 (200) over t 0 to 1, so each channel is 200·t,
// e.g. 80 at 0.4.
TEST(ParticleEffectDesc, CurvesInterpolateBetweenKeysAndHoldTheEnds) {
  VParticleEffectDesc d;
  std::string error;
  ASSERT_TRUE(parse(effect(R"(rate="1")", R"(<size t="0.2" value="1"/><size t="0.6" value="3"/>
                                             <color t="0" value="00000000"/><color t="1" value="C8C8C8C8"/>)"),
                    d, error));
  const VParticleEmitterDesc& e = d.emitters[0];
  struct Case {
    float t, size;
    int channel;
  };
  const Case cases[] = {
      {0.0f, 1.0f, 0}, {0.2f, 1.0f, 40}, {0.4f, 2.0f, 80}, {0.6f, 3.0f, 120}, {1.0f, 3.0f, 200}};
  for (const Case& c : cases) {
    EXPECT_FLOAT_EQ(e.sizeAt(c.t), c.size) << c.t;
    EXPECT_EQ(e.colorAt(c.t).r, c.channel) << c.t;
    EXPECT_EQ(e.colorAt(c.t).a, c.channel) << c.t;
  }
  // With no keys, size is 1 and colour is opaque white at any t.
  VParticleEffectDesc plain;
  ASSERT_TRUE(parse(effect(R"(rate="1")"), plain, error));
  EXPECT_FLOAT_EQ(plain.emitters[0].sizeAt(0.5f), 1.0f);
  EXPECT_EQ(plain.emitters[0].colorAt(0.5f), VColorRef(255, 255, 255, 255));
}

TEST(ParticleEffectDesc, ColourChannelsAreMixedEachOnItsOwnAndRoundedToTheNearestByte) {
  // Channels rising, falling, by one and not at all between two keys: each
  // is x + (y - x) * f rounded half up, at every step, in its own place.
  VParticleEffectDesc d;
  std::string error;
  ASSERT_TRUE(
      parse(effect(R"(rate="1")", R"(<color t="0.25" value="00FF8033"/><color t="0.75" value="FF008133"/>)"),
            d, error));
  const VParticleEmitterDesc& e = d.emitters[0];
  const int from[4] = {0x00, 0xFF, 0x80, 0x33}, to[4] = {0xFF, 0x00, 0x81, 0x33};
  // 1001 values of t cover the flat ends before 0.25 and after 0.75 as well as the ramp; at f 0.5
  // blue gives 128 + 0.5 + 0.5 = 129.
  for (int step = 0; step <= 1000; ++step) {
    const float t = float(step) / 1000.0f;
    const float f = t <= 0.25f ? 0.0f : t >= 0.75f ? 1.0f : (t - 0.25f) / 0.5f;
    const VColorRef c = e.colorAt(t);
    const int got[4] = {c.r, c.g, c.b, c.a};
    for (int k = 0; k < 4; ++k) {
      const float x = float(from[k]), y = float(to[k]);
      // ASSERT stops at the first wrong value instead of reporting thousands of failures.
      ASSERT_EQ(got[k], int(x + (y - x) * f + 0.5f)) << "channel " << k << " at t " << t;
    }
  }
}

TEST(ParticleEffectDesc, UnknownPartsAreNotedAndSkipped) {
  VParticleEffectDesc d;
  std::string error;
  std::vector<std::string> notes;
  // An unknown element, an unknown attribute, an unknown child and an emitter with burst 0 and no
  // rate are each noted, yet the file is accepted with both emitters.
  ASSERT_TRUE(parse("<particleeffect><light/><emitter rate=\"1\" colour=\"red\"><glow/></emitter>"
                    "<emitter burst=\"0\"/></particleeffect>",
                    d, error, &notes));
  EXPECT_EQ(d.emitters.size(), 2u);
  // The notes are joined so that each search covers all of them, whatever their order.
  std::string all;
  for (const std::string& n : notes)
    all += n + "\n";
  EXPECT_NE(all.find("<light>"), std::string::npos) << all;
  EXPECT_NE(all.find("'colour'"), std::string::npos) << all;
  EXPECT_NE(all.find("<glow>"), std::string::npos) << all;
  EXPECT_NE(all.find("emits nothing"), std::string::npos) << all;
}

TEST(ParticleEffectDesc, DamagedFilesAreRefusedWithAReason) {
  struct Case {
    std::string text;
    const char* reason;
  };
  // NaN and infinity are refused as not a number rather than as out of range; a fraction for the
  // whole-number burst and an inverted lifetime range are refused as well.
  const Case cases[] = {
      {"", "not readable XML"},
      {"<particleeffect><emitter", "not readable XML"},
      {"<scene/>", "<scene>"},
      {"<particleeffect/>", "no <emitter>"},
      {effect(R"(blend="multiply")"), "blend"},
      {effect(R"(rate="fast")"), "'rate' is not a number"},
      {effect(R"(rate="-1")"), "'rate' must lie between"},
      {effect(R"(rate="nan")"), "'rate' is not a number"},
      {effect(R"(rate="inf")"), "'rate' is not a number"},
      {effect(R"(burst="2.5")"), "whole number"},
      {effect(R"(burst="100000")"), "'burst' must lie between"},
      {effect(R"(max="0")"), "'max' must lie between"},
      {effect(R"(lifetime="0")"), "'lifetime' must be a range"},
      {effect(R"(lifetime="2 1")"), "'lifetime' must be a range"},
      {effect(R"(lifetime="1 2 3")"), "'lifetime' needs one or two numbers"},
      {effect(R"(direction="0 0 0")"), "'direction' must not be zero"},
      {effect(R"(direction="0 1")"), "'direction' needs three numbers"},
      {effect(R"(gravity="0 0 1e9")"), "'gravity' is out of range"},
      {effect(R"(spread="200")"), "'spread' must lie between"},
      {effect(R"(rate="1")", R"(<size value="2"/>)"), "needs its time"},
      {effect(R"(rate="1")", R"(<size t="2" value="2"/>)"), "'t' must lie between"},
      {effect(R"(rate="1")", R"(<size t="0"/>)"), "needs its 'value'"},
      {effect(R"(rate="1")", R"(<color t="0" value="red"/>)"), "colour 'red'"},
      {effect(R"(rate="1")", R"(<color t="0" value="300 0 0 0"/>)"), "colour '300 0 0 0'"},
  };
  for (const Case& c : cases) {
    VParticleEffectDesc d;
    std::string error;
    EXPECT_FALSE(parse(c.text, d, error)) << c.text;
    EXPECT_NE(error.find(c.reason), std::string::npos) << c.text << " -> " << error;
    // A refused file leaves the descriptor without emitters.
    EXPECT_TRUE(d.emitters.empty()) << c.text;
  }
}

TEST(ParticleEffectDesc, LimitsOnEmittersAndKeys) {
  std::string many = "<particleeffect>";
  // With <= the loop runs MAX_EMITTERS + 1 times, one past the limit.
  for (int i = 0; i <= VParticleEffectDesc::MAX_EMITTERS; ++i)
    many += "<emitter rate=\"1\"/>";
  many += "</particleeffect>";
  VParticleEffectDesc d;
  std::string error;
  EXPECT_FALSE(parse(many, d, error));
  EXPECT_NE(error.find("emitters"), std::string::npos) << error;

  std::string keys;
  // Likewise MAX_KEYS + 1 size keys in one emitter; keys with the same t each count.
  for (int i = 0; i <= VParticleEffectDesc::MAX_KEYS; ++i)
    keys += "<size t=\"0.5\" value=\"1\"/>";
  // d is reused after the refusal above, which left it empty.
  EXPECT_FALSE(parse(effect("rate=\"1\"", keys), d, error));
  EXPECT_NE(error.find("keys"), std::string::npos) << error;
}

TEST(ParticleEffectDesc, TheStandInIsVisibleAndEndsByItself) {
  VParticleEffectDesc d = VParticleEffectDesc::makeStandIn();
  ASSERT_EQ(d.emitters.size(), 1u);
  const VParticleEmitterDesc& e = d.emitters[0];
  EXPECT_GT(e.burst, 0);
  EXPECT_TRUE(e.endsByItself());
  EXPECT_EQ(e.colorAt(0.0f), VColorRef(255, 0, 255, 255));
}
