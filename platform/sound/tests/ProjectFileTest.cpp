/*
 * Tests the path from XML project source to the binary project file and back. parsed() turns
 * SOURCE into snd::ProjectData, written() encodes that data, and ProjectFile::read decodes the
 * bytes again. The source tests check the values that are read (defaults included) and that each
 * source error names its line or attribute. The file tests check that a round trip gives identical
 * bytes, that every truncated or patched file is refused with a result code and a reason, and that
 * the writer refuses data that the reader would reject.
 */
#include <gtest/gtest.h>

#include <cstring>

#include "sound/ProjectFile.h"
#include "sound/ProjectSource.h"

namespace {

// The source covers nested groups, a category that an event names, one event that sets every
// attribute and one that sets none, a parameter with two curves, and music parameters that a cue
// and a loop name.
const char* const SOURCE = R"(<project name="audio">
  <category name="sfx" volume="0.8"/>
  <group name="sfx">
    <event name="top"><sound file="top.wav"/></event>
    <group name="vehicles">
      <event name="engine" category="sfx" mode="3d" loop="true" volume="0.7" pitch="-0.5" min="4" max="120" fadeout="0.3">
        <sound file="a.wav"/><sound file="b.ogg"/>
        <parameter name="speed" min="0" max="2" initial="0.5">
          <pitch points="0:-0.5 1:0.5 2:0.8"/>
          <volume points="0:0.6 1:1"/>
        </parameter>
      </event>
    </group>
  </group>
  <music volume="0.9">
    <parameter name="startInLoop"/>
    <parameter name="random_music" max="100"/>
    <cue name="TR_Intro" intro="music/intro.ogg" skipintro="startInLoop">
      <loop file="music/b.ogg" parameter="random_music" min="50"/>
      <loop file="music/a.ogg"/>
    </cue>
  </music>
</project>)";

// EXPECT rather than ASSERT: a parse failure is reported with its message, and the caller goes on
// with whatever data holds.
snd::ProjectData parsed() {
  snd::ProjectData data;
  std::string error;
  EXPECT_TRUE(snd::ProjectSource::parse(SOURCE, data, error)) << error;
  return data;
}

// Like parsed(): a write failure is reported, and the bytes produced so far are returned.
std::vector<std::uint8_t> written(const snd::ProjectData& data) {
  std::vector<std::uint8_t> bytes;
  std::string error;
  EXPECT_TRUE(snd::ProjectFile::write(data, bytes, error)) << error;
  return bytes;
}

TEST(ProjectSourceTest, ReadsEverythingTheSourceSays) {
  snd::ProjectData d = parsed();
  EXPECT_EQ(d.name, "audio");
  ASSERT_EQ(d.categories.size(), 1u);
  EXPECT_FLOAT_EQ(d.categories[0].volume, 0.8f);
  ASSERT_EQ(d.groups.size(), 1u);
  const snd::GroupData& sfx = d.groups[0];
  ASSERT_EQ(sfx.events.size(), 1u);
  const snd::EventData& top = sfx.events[0];
  EXPECT_FALSE(top.is3D);
  // "top" gives no mode, category or max, so these lines check the parser's defaults: 2D, -1 for
  // no category, and a max distance of 100.
  EXPECT_EQ(top.category, -1);
  EXPECT_FLOAT_EQ(top.maxDistance, 100.0f);
  const snd::EventData& engine = sfx.groups.at(0).events.at(0);
  EXPECT_TRUE(engine.is3D);
  EXPECT_TRUE(engine.loop);
  // category="sfx" is stored as the index of that category in d.categories, which is 0 here.
  EXPECT_EQ(engine.category, 0);
  EXPECT_FLOAT_EQ(engine.pitch, -0.5f);
  EXPECT_FLOAT_EQ(engine.fadeOut, 0.3f);
  EXPECT_EQ(engine.sounds, (std::vector<std::string>{"a.wav", "b.ogg"}));
  const snd::ParameterData& speed = engine.parameters.at(0);
  EXPECT_FLOAT_EQ(speed.initial, 0.5f);
  ASSERT_EQ(speed.curves.size(), 2u);
  EXPECT_EQ(speed.curves[0].effect, snd::CurveEffect::Pitch);
  EXPECT_FLOAT_EQ(speed.curves[0].points[2].effect, 0.8f);
  EXPECT_EQ(speed.curves[1].effect, snd::CurveEffect::Volume);
  const snd::MusicCueData& cue = d.music.cues.at(0);
  // Music parameters are referred to by their index in declaration order: startInLoop is 0 and
  // random_music is 1.
  EXPECT_EQ(cue.skipIntroParameter, 0);
  EXPECT_EQ(cue.loops.at(0).parameter, 1);
  EXPECT_FLOAT_EQ(cue.loops.at(0).minimum, 50.0f);
  EXPECT_FLOAT_EQ(cue.loops.at(0).maximum, 100.0f);
  // A loop that names no parameter stores -1.
  EXPECT_EQ(cue.loops.at(1).parameter, -1);
  // Files come in document order: event sounds depth first through the groups, then each cue's
  // intro before its loops.
  EXPECT_EQ(snd::ProjectSource::soundFiles(d),
            (std::vector<std::string>{"top.wav", "a.wav", "b.ogg", "music/intro.ogg", "music/b.ogg",
                                      "music/a.ogg"}));
}

// Each case pairs a bad source with a piece of text that the error must contain.
TEST(ProjectSourceTest, MistakesNameTheirLine) {
  struct Case {
    const char* source;
    const char* message;
  };
  for (const Case& c : {
           Case{"<project name='a'>\n<group name='g'>\n<evnt name='e'/></group></project>", "line 3: <evnt>"},
           Case{"<project name='a'>\n<group name='g'><event name='e' volume='loud'/></group></project>",
                "line 2: volume"},
           Case{"<project name='a'>\n<group name='g'><event name='e' category='sfx'/></group></project>",
                "category \"sfx\" is not declared"},
           Case{"<project name='a'><group name='g'><event name='e' mode='4d'/></group></project>",
                "mode must be"},
           Case{"<project name='a'><group name='g'><event name='e' colour='red'/></group></project>",
                "colour"},
           Case{"<project name='a'><group name='g'><event name='e'><parameter name='p'><pitch points='0-1'/>"
                "</parameter></event></group></project>",
                "value:effect"},
           Case{"<project name='a'><group name='g'><event name='e'><parameter name='p'><pitch points='1:0 "
                "0:1'/>"
                "</parameter></event></group></project>",
                "out of order"},
           Case{"<project name='a'><music><cue name='c'/></music></project>", "has no loop"},
           Case{"<project name='a'><music><cue name='c' skipintro='x'><loop "
                "file='a'/></cue></music></project>",
                "music parameter \"x\""},
           Case{"<project name='a'><group name='g/h'/></project>", "slash"},
           Case{"<project name='a'><group name='g'>", "line 1:"},
           Case{"<sounds/>", "must start with <project>"},
       }) {
    snd::ProjectData data;
    std::string error;
    // data and error are fresh for each case, so one case's output cannot carry into the next.
    EXPECT_FALSE(snd::ProjectSource::parse(c.source, data, error)) << c.source;
    // A substring match, so messages may say more than the expected fragment.
    EXPECT_NE(error.find(c.message), std::string::npos) << c.source << "\n -> " << error;
  }
}

// The copy is checked by writing it again and comparing bytes, so any field that read drops or
// changes shows up as a byte difference.
TEST(ProjectFileTest, WritesAndReadsBackTheSameProject) {
  snd::ProjectData original = parsed();
  std::vector<std::uint8_t> bytes = written(original);
  snd::ProjectData copy;
  std::string error;
  ASSERT_EQ(snd::ProjectFile::read(bytes.data(), bytes.size(), copy, error), snd::OK) << error;
  EXPECT_EQ(written(copy), bytes);
}

TEST(ProjectFileTest, EveryCutShortFileIsRefused) {
  std::vector<std::uint8_t> bytes = written(parsed());
  // Every prefix from 0 to size - 1 bytes must fail, and out.groups must stay empty, so a failed
  // read leaves no partial groups behind.
  for (std::size_t size = 0; size < bytes.size(); ++size) {
    snd::ProjectData out;
    std::string error;
    EXPECT_EQ(snd::ProjectFile::read(bytes.data(), size, out, error), snd::ERR_BAD_FORMAT) << size;
    EXPECT_FALSE(error.empty());
    EXPECT_TRUE(out.groups.empty());
  }
}

TEST(ProjectFileTest, DamagedFilesAreRefusedWithAReason) {
  const std::vector<std::uint8_t> good = written(parsed());
  // Copies the good file and overwrites bytes from `at` with `with`, in place; the length does not
  // change.
  auto patched = [&](std::size_t at, std::vector<std::uint8_t> with) {
    std::vector<std::uint8_t> b = good;
    std::copy(with.begin(), with.end(), b.begin() + static_cast<std::ptrdiff_t>(at));
    return b;
  };
  // Offsets: header 8, name "audio" at 8 (2 + 5), category count at 15.
  struct Case {
    const char* name;
    std::vector<std::uint8_t> bytes;
    snd::Result result;
    const char* reason;
  };
  // One extra byte after a complete file must be refused, not ignored.
  std::vector<std::uint8_t> trailing = good;
  trailing.push_back(0);
  for (const Case& c : {
           // Version 2 is written little-endian at 4; huge count puts 0x7FFFFFFF at the category
           // count; long name gives the project name a length of 0xFFFF; zero in name overwrites
           // its first character.
           Case{"magic", patched(0, {'X'}), snd::ERR_BAD_FORMAT, "TFEV"},
           Case{"version", patched(4, {2, 0}), snd::ERR_VERSION, "version 2"},
           Case{"huge count", patched(15, {0xFF, 0xFF, 0xFF, 0x7F}), snd::ERR_BAD_FORMAT, "count"},
           Case{"long name", patched(8, {0xFF, 0xFF}), snd::ERR_BAD_FORMAT, "longer"},
           Case{"zero in name", patched(10, {0}), snd::ERR_BAD_FORMAT, "zero byte"},
           Case{"not a number", patched(24, {0x00, 0x00, 0xC0, 0x7F}), snd::ERR_BAD_FORMAT, "not finite"},
           Case{"trailing", trailing, snd::ERR_BAD_FORMAT, "after the music"},
       }) {
    snd::ProjectData out;
    std::string error;
    EXPECT_EQ(snd::ProjectFile::read(c.bytes.data(), c.bytes.size(), out, error), c.result) << c.name;
    EXPECT_NE(error.find(c.reason), std::string::npos) << c.name << ": " << error;
  }
}

// With one category, index 5 is out of range; a minDistance of 0 on the 3D engine event is refused
// with "distance" in the message.
TEST(ProjectFileTest, TheWriterRefusesWhatTheReaderWould) {
  snd::ProjectData d = parsed();
  d.groups[0].events[0].category = 5;
  std::vector<std::uint8_t> bytes;
  std::string error;
  EXPECT_FALSE(snd::ProjectFile::write(d, bytes, error));
  EXPECT_NE(error.find("category"), std::string::npos);
  d = parsed();
  d.groups[0].groups[0].events[0].minDistance = 0.0f;
  EXPECT_FALSE(snd::ProjectFile::write(d, bytes, error));
  EXPECT_NE(error.find("distance"), std::string::npos);
}

} // namespace
