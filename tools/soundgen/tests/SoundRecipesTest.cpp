/*
 * Tests SoundRecipes through parse and render. Every kind must render audible, finite, in-range
 * sound. The loop kinds must join without a seam, and rendering must repeat for a given seed.
 * Music must be stereo and last as long as its bars, and parse and render errors must name the
 * mistake. The recipe and rendered helpers turn one recipe line into a Recipe or Sound, recording
 * a non-fatal failure when either step fails.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

#include "MusicComposer.h"
#include "SoundRecipes.h"

namespace {

// On a parse failure an empty Recipe is still returned, so the calling test goes on.
synth::Recipe recipe(const std::string& line) {
  std::vector<synth::Recipe> list;
  std::string error;
  EXPECT_TRUE(synth::SoundRecipes::parse(line, list, error)) << error;
  return list.empty() ? synth::Recipe() : list.front();
}

synth::Sound rendered(const std::string& line) {
  synth::Sound sound;
  std::string error;
  // The line and the error text go into the failure message, so a failing kind is named.
  EXPECT_TRUE(synth::SoundRecipes::render(recipe(line), sound, error)) << line << ": " << error;
  return sound;
}

// Root mean square over every sample of every channel; an empty buffer gives 0 rather than
// dividing by zero. E.g. {0.5, -0.5} gives 0.5.
double rms(const std::vector<float>& s) {
  double sum = 0;
  for (float v : s)
    sum += v * v;
  return s.empty() ? 0 : std::sqrt(sum / static_cast<double>(s.size()));
}

// Largest jump between neighbouring frames, channel by channel.
double largestStep(const synth::Sound& s, std::size_t from, std::size_t to) {
  // Starting at from+1 compares each frame with the one before; with to equal to frames(), every
  // neighbouring pair is checked.
  double largest = 0;
  const std::size_t ch = static_cast<std::size_t>(s.channels);
  for (std::size_t f = from + 1; f < to; ++f)
    for (std::size_t c = 0; c < ch; ++c)
      largest = std::max(largest,
                         std::fabs(static_cast<double>(s.samples[f * ch + c]) - s.samples[(f - 1) * ch + c]));
  return largest;
}

// The jump from the last frame back to the first, as a loop plays it.
double seamStep(const synth::Sound& s) {
  const std::size_t ch = static_cast<std::size_t>(s.channels);
  // Needs at least one frame, since on an empty sound frames() - 1 wraps around.
  const std::size_t last = s.frames() - 1;
  double step = 0;
  for (std::size_t c = 0; c < ch; ++c)
    step = std::max(step, std::fabs(static_cast<double>(s.samples[c]) - s.samples[last * ch + c]));
  return step;
}

// One line per kind (voice twice, for its angry mood); the count of 15 ties this list to kinds(),
// so a kind added without a line here fails the test.
TEST(SoundRecipesTest, EveryKindMakesAnAudibleCleanSound) {
  for (const char* line :
       {"a.wav click", "a.wav blips notes=60,64,67", "a.wav bell notes=84,91", "a.wav sweep f0=2000 f1=100",
        "a.wav gun", "a.wav hit metal=1", "a.wav explosion length=1", "a.wav whoosh", "a.wav ratchet count=3",
        "a.wav engine length=0.5", "a.wav hum length=0.5", "a.wav splash length=0.5",
        "a.wav voice syllables=3", "a.wav voice mood=angry syllables=3", "a.wav alarm count=2",
        "a.ogg music style=menu bars=1", "a.ogg music style=boss part=intro bars=1"}) {
    synth::Sound s = rendered(line);
    // More than 100 frames and an RMS above 0.02 rule out empty or near-silent output, and every
    // sample must be finite and within -1..1.
    ASSERT_GT(s.frames(), 100u) << line;
    EXPECT_GT(rms(s.samples), 0.02) << line;
    for (float v : s.samples)
      ASSERT_TRUE(std::isfinite(v) && std::fabs(v) <= 1.0f) << line;
  }
  EXPECT_EQ(synth::SoundRecipes::kinds().size(), 15u);
}

TEST(SoundRecipesTest, LoopsRepeatWithoutASeam) {
  // These are the looping kinds; the 1e-6 lets a seam of 0 pass when the sound has no steps at
  // all.
  for (const char* line :
       {"a.wav engine length=0.6", "a.wav hum length=0.6", "a.wav splash length=0.6",
        "a.ogg music style=riverbed bars=1", "a.ogg music style=elevator bars=1 variant=b"}) {
    synth::Sound s = rendered(line);
    // The seam jumps no more than the sound itself does from frame to frame.
    EXPECT_LE(seamStep(s), 1.2 * largestStep(s, 0, s.frames()) + 1e-6) << line;
  }
}

TEST(SoundRecipesTest, TheSameRecipeGivesTheSameSound) {
  // Equal seeds must give identical samples and different seeds different ones.
  EXPECT_EQ(rendered("a.wav voice seed=4").samples, rendered("a.wav voice seed=4").samples);
  EXPECT_NE(rendered("a.wav voice seed=4").samples, rendered("a.wav voice seed=5").samples);
}

TEST(SoundRecipesTest, MusicIsStereoAndAsLongAsItsBars) {
  // At 100 beats a minute a beat is 0.6 s, so 4.8 s is eight beats, four a bar; the 0.01 s
  // tolerance allows for whole-frame rounding.
  synth::Sound loop = rendered("a.ogg music style=menu bars=2");
  EXPECT_EQ(loop.channels, 2);
  // The menu style runs at 100 beats a minute: two bars are 4.8 s.
  EXPECT_NEAR(static_cast<double>(loop.frames()) / loop.rate, 4.8, 0.01);
  // styles() is walked until a null entry, so the list must end with a null pointer, and each
  // style must be audible at one bar.
  for (int i = 0; synth::MusicComposer::styles()[i]; ++i) {
    synth::Sound s = rendered(std::string("a.ogg music bars=1 style=") + synth::MusicComposer::styles()[i]);
    EXPECT_GT(rms(s.samples), 0.02) << synth::MusicComposer::styles()[i];
  }
}

TEST(SoundRecipesTest, MistakesAreReportedWithTheirLine) {
  struct Case {
    const char* text;
    const char* message;
  };
  for (const Case& c :
       {Case{"a.wav\n", "has no kind"}, Case{"\n\nb.wav growl\n", "line 3: unknown kind"},
        Case{"a.wav click freq\n", "not key=value"}, Case{"../a.wav click\n", "inside the output"},
        Case{"a.wav click\na.wav bell\n", "listed twice"}}) {
    std::vector<synth::Recipe> list;
    std::string error;
    EXPECT_FALSE(synth::SoundRecipes::parse(c.text, list, error)) << c.text;
    EXPECT_NE(error.find(c.message), std::string::npos) << error;
  }
  for (const Case& c :
       {Case{"a.wav click colour=red", "no setting \"colour\""},
        Case{"a.wav click freq=loud", "not a number"}, Case{"a.wav click freq=5", "outside"},
        Case{"a.wav voice mood=sleepy", "mood"}, Case{"a.ogg music style=polka", "unknown music style"},
        Case{"a.ogg music part=bridge", "loop or intro"}}) {
    synth::Sound s;
    std::string error;
    EXPECT_FALSE(synth::SoundRecipes::render(recipe(c.text), s, error)) << c.text;
    EXPECT_NE(error.find(c.message), std::string::npos) << error;
  }
}

} // namespace
