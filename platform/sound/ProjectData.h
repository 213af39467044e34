#pragma once
#include <cstdint>
#include <string>
#include <vector>

namespace snd {

// What a parameter value does to its event: a piecewise-linear curve over the
// parameter's range, flat beyond its first and last point.
struct CurvePoint {
  float value = 0.0f;  // parameter value
  float effect = 0.0f; // octaves added (pitch) or gain factor (volume)
};

enum class CurveEffect : std::uint8_t {
  Pitch = 0,  // octaves added to the event's pitch
  Volume = 1, // factor on the event's gain
};

struct ParameterCurve {
  CurveEffect effect = CurveEffect::Pitch;
  std::vector<CurvePoint> points; // ascending by value
};

struct ParameterData {
  std::string name;
  float minimum = 0.0f;
  float maximum = 1.0f;
  float initial = 0.0f;
  std::vector<ParameterCurve> curves;
};

struct EventData {
  std::string name;
  bool is3D = false;
  bool loop = false;
  int category = -1;               // index into ProjectData::categories, -1 none
  float volume = 1.0f;             // gain
  float pitch = 0.0f;              // octaves
  float minDistance = 1.0f;        // 3D: full volume up to here
  float maxDistance = 100.0f;      // 3D: no further attenuation beyond
  float fadeOut = 0.0f;            // seconds a non-immediate stop takes
  std::vector<std::string> sounds; // files relative to the project's folder; one is picked per start
  std::vector<ParameterData> parameters;
};

struct GroupData {
  std::string name;
  std::vector<EventData> events;
  std::vector<GroupData> groups;
};

struct CategoryData {
  std::string name;
  float volume = 1.0f;
};

struct MusicParameterData {
  std::string name;
  float minimum = 0.0f;
  float maximum = 1.0f;
  float initial = 0.0f;
};

// One loop segment of a cue. A loop with a parameter plays only while that
// parameter lies within [minimum, maximum]; at every segment boundary the
// first loop of the cue whose condition holds plays next.
struct MusicLoopData {
  std::string file;
  int parameter = -1; // index into MusicData::parameters, -1 always
  float minimum = 0.0f;
  float maximum = 0.0f;
};

// A music cue: an optional intro, then its loops. The intro is skipped while
// the skip parameter is 0.5 or more.
struct MusicCueData {
  std::string name;
  std::string intro;
  int skipIntroParameter = -1;
  std::vector<MusicLoopData> loops;
};

struct MusicData {
  float volume = 1.0f;
  std::vector<MusicParameterData> parameters;
  std::vector<MusicCueData> cues;
};

struct ProjectData {
  std::string name;
  std::vector<CategoryData> categories;
  std::vector<GroupData> groups;
  MusicData music;
};

} // namespace snd
