/*
 * Converts an event project between its in-memory form and the little-endian binary layout
 * described in the header. Writer appends fields to a caller's byte vector. Reader walks a byte
 * buffer and keeps the first error it meets; after that, every read returns zero or empty, so the
 * parse loops need only test failed() in their conditions. write validates first and then emits
 * the header, categories, groups (recursively through writeGroup) and music. read consumes the
 * same fields in the same order, rejects trailing bytes and then runs validate, so a loaded
 * project obeys the same rules as a written one.
 */
#include "sound/ProjectFile.h"

#include <cmath>
#include <cstring>

namespace snd::ProjectFile {
namespace {

// Bits of the event flags byte; the reader tests only these two bits, so any other bits set in a
// file are ignored.
constexpr std::uint8_t FLAG_3D = 1;
constexpr std::uint8_t FLAG_LOOP = 2;

// Holds a reference to the output vector, which must outlive the Writer. Every string it writes
// has passed validate first, so the u16 length prefix never has to hold more than MAX_STRING.
class Writer {
public:
  explicit Writer(std::vector<std::uint8_t>& out) : m_out(out) {}
  void u8(std::uint8_t v) { m_out.push_back(v); }
  // Low byte first: 0x1234 is written as 34 12.
  void u16(std::uint16_t v) {
    u8(static_cast<std::uint8_t>(v));
    u8(static_cast<std::uint8_t>(v >> 8));
  }
  // Two u16 halves, low half first, so 0x11223344 becomes 44 33 22 11.
  void u32(std::uint32_t v) {
    u16(static_cast<std::uint16_t>(v));
    u16(static_cast<std::uint16_t>(v >> 16));
  }
  void i32(int v) { u32(static_cast<std::uint32_t>(v)); }
  // memcpy copies the IEEE bit pattern without breaking aliasing rules; Reader::f32 reverses it.
  void f32(float v) {
    std::uint32_t bits;
    std::memcpy(&bits, &v, 4);
    u32(bits);
  }
  // A u16 byte count, then the raw bytes with no terminator.
  void str(const std::string& s) {
    u16(static_cast<std::uint16_t>(s.size()));
    m_out.insert(m_out.end(), s.begin(), s.end());
  }
  void count(std::size_t n) { u32(static_cast<std::uint32_t>(n)); }

private:
  std::vector<std::uint8_t>& m_out;
};

// A cursor over a buffer it does not own. Errors carry the byte offset where they were detected,
// for example "byte 12: the file ends early".
class Reader {
public:
  Reader(const std::uint8_t* data, std::size_t size) : m_data(data), m_size(size) {}

  bool failed() const { return !m_error.empty(); }
  const std::string& error() const { return m_error; }
  std::size_t position() const { return m_pos; }
  std::size_t remaining() const { return m_size - m_pos; }
  bool atEnd() const { return m_pos == m_size; }

  // Only the first message is kept, so the error points at the first damaged spot and not at the
  // reads that follow it.
  void fail(const std::string& why) {
    if (m_error.empty())
      m_error = "byte " + std::to_string(m_pos) + ": " + why;
  }

  // On failure it returns 0 and leaves the position unchanged, so a truncated file cannot drive
  // the cursor past m_size.
  std::uint8_t u8() {
    if (failed() || remaining() < 1) {
      fail("the file ends early");
      return 0;
    }
    return m_data[m_pos++];
  }
  std::uint16_t u16() {
    std::uint16_t lo = u8();
    std::uint16_t hi = u8();
    return static_cast<std::uint16_t>(lo | (hi << 8));
  }
  std::uint32_t u32() {
    std::uint32_t lo = u16();
    std::uint32_t hi = u16();
    return lo | (hi << 16);
  }
  // Reverses Writer::i32, so FF FF FF FF reads back as -1.
  int i32() { return static_cast<int>(u32()); }
  // NaN and infinity are rejected here, so no non-finite value reaches the project from a file.
  float f32() {
    std::uint32_t bits = u32();
    float v;
    std::memcpy(&v, &bits, 4);
    if (!failed() && !std::isfinite(v)) {
      fail("a number is not finite");
      return 0.0f;
    }
    return v;
  }
  std::string str() {
    std::size_t n = u16();
    if (failed())
      return {};
    // The length is checked against MAX_STRING and against the bytes left before the std::string
    // is built, so a forged length never reads past the buffer. m_pos advances only when the text
    // is accepted.
    if (n > MAX_STRING || n > remaining()) {
      fail("a text is longer than the file allows");
      return {};
    }
    std::string s(reinterpret_cast<const char*>(m_data + m_pos), n);
    if (s.find('\0') != std::string::npos) {
      fail("a text holds a zero byte");
      return {};
    }
    m_pos += n;
    return s;
  }
  // A count of elements that take at least `minBytes` each.
  std::size_t count(std::size_t minBytes) {
    // Divides instead of multiplying so the test cannot overflow. With 20 bytes left and minBytes
    // 6, at most 3 elements fit, so a count of 4 fails. This keeps a forged count from driving
    // huge loops or allocations. It returns 0 on failure, so the caller's loop does not run.
    std::size_t n = u32();
    if (!failed() && n > remaining() / minBytes)
      fail("a count is larger than the rest of the file");
    return failed() ? 0 : n;
  }

private:
  const std::uint8_t* m_data;
  std::size_t m_size;
  std::size_t m_pos = 0;
  std::string m_error;
};

// Writes one group depth-first: its name, all of its events, then its child groups. The field
// order must match readGroup exactly.
void writeGroup(Writer& w, const GroupData& group) {
  w.str(group.name);
  w.count(group.events.size());
  for (const EventData& e : group.events) {
    w.str(e.name);
    // Packs both booleans into one byte, for example 3D and looping gives 3.
    w.u8(static_cast<std::uint8_t>((e.is3D ? FLAG_3D : 0) | (e.loop ? FLAG_LOOP : 0)));
    w.i32(e.category);
    w.f32(e.volume);
    w.f32(e.pitch);
    w.f32(e.minDistance);
    w.f32(e.maxDistance);
    w.f32(e.fadeOut);
    w.count(e.sounds.size());
    for (const std::string& s : e.sounds)
      w.str(s);
    w.count(e.parameters.size());
    for (const ParameterData& p : e.parameters) {
      w.str(p.name);
      w.f32(p.minimum);
      w.f32(p.maximum);
      w.f32(p.initial);
      w.count(p.curves.size());
      for (const ParameterCurve& c : p.curves) {
        w.u8(static_cast<std::uint8_t>(c.effect));
        w.count(c.points.size());
        for (const CurvePoint& pt : c.points) {
          w.f32(pt.value);
          w.f32(pt.effect);
        }
      }
    }
  }
  w.count(group.groups.size());
  for (const GroupData& g : group.groups)
    writeGroup(w, g);
}

// Mirrors writeGroup. Top-level groups start at depth 1, and the limit bounds the recursion
// against files that nest groups without end. Elements already added when a read fails are
// discarded by read.
void readGroup(Reader& r, GroupData& group, int depth) {
  if (depth > MAX_GROUP_DEPTH) {
    r.fail("groups are nested too deeply");
    return;
  }
  group.name = r.str();
  // Each count's minBytes is a lower bound on the encoded size of one element. A group needs 10
  // bytes (2-byte empty name plus two u32 counts), and an empty-named sound needs 2.
  std::size_t events = r.count(31);
  for (std::size_t i = 0; i < events && !r.failed(); ++i) {
    EventData& e = group.events.emplace_back();
    e.name = r.str();
    std::uint8_t flags = r.u8();
    e.is3D = (flags & FLAG_3D) != 0;
    e.loop = (flags & FLAG_LOOP) != 0;
    e.category = r.i32();
    e.volume = r.f32();
    e.pitch = r.f32();
    e.minDistance = r.f32();
    e.maxDistance = r.f32();
    e.fadeOut = r.f32();
    std::size_t sounds = r.count(2);
    for (std::size_t s = 0; s < sounds && !r.failed(); ++s)
      e.sounds.push_back(r.str());
    std::size_t parameters = r.count(18);
    for (std::size_t p = 0; p < parameters && !r.failed(); ++p) {
      ParameterData& param = e.parameters.emplace_back();
      param.name = r.str();
      param.minimum = r.f32();
      param.maximum = r.f32();
      param.initial = r.f32();
      std::size_t curves = r.count(5);
      for (std::size_t c = 0; c < curves && !r.failed(); ++c) {
        ParameterCurve& curve = param.curves.emplace_back();
        std::uint8_t effect = r.u8();
        // The effect byte is still stored after the failure; read then throws the whole project
        // away because the reader has failed.
        if (effect > static_cast<std::uint8_t>(CurveEffect::Volume))
          r.fail("unknown curve effect");
        curve.effect = static_cast<CurveEffect>(effect);
        std::size_t points = r.count(8);
        for (std::size_t k = 0; k < points && !r.failed(); ++k) {
          CurvePoint& pt = curve.points.emplace_back();
          pt.value = r.f32();
          pt.effect = r.f32();
        }
      }
    }
  }
  std::size_t groups = r.count(10);
  for (std::size_t i = 0; i < groups && !r.failed(); ++i)
    readGroup(r, group.groups.emplace_back(), depth + 1);
}

// Returns the message for the first broken rule, or an empty string. An over-long or zero-byte
// name is cut to 40 characters in the message so the error stays readable.
std::string checkName(const std::string& name, const char* what) {
  if (name.empty())
    return std::string(what) + " without a name";
  if (name.size() > MAX_STRING || name.find('\0') != std::string::npos)
    return std::string(what) + " \"" + name.substr(0, 40) + "\" has an unusable name";
  if (name.find('/') != std::string::npos || name.find('\\') != std::string::npos)
    return std::string(what) + " \"" + name + "\" has a slash in its name";
  return {};
}

// Unlike names, file paths may contain slashes, because they name files in folders.
std::string checkFile(const std::string& file, const std::string& owner) {
  if (file.empty() || file.size() > MAX_STRING || file.find('\0') != std::string::npos)
    return owner + " names an unusable sound file";
  return {};
}

bool finite(float v) {
  return std::isfinite(v);
}

// Depth counting matches readGroup. Each field is checked in turn, and the first rule broken ends
// the check.
std::string validateGroup(const GroupData& group, const ProjectData& project, int depth) {
  if (depth > MAX_GROUP_DEPTH)
    return "groups are nested too deeply";
  if (std::string e = checkName(group.name, "a group"); !e.empty())
    return e;
  for (const EventData& e : group.events) {
    if (std::string err = checkName(e.name, "an event"); !err.empty())
      return err;
    const std::string owner = "event \"" + e.name + "\"";
    // -1 is accepted along with any index into project.categories; with 3 categories, -1 to 2 are
    // valid.
    if (e.category < -1 || e.category >= static_cast<int>(project.categories.size()))
      return owner + " names a category that does not exist";
    if (!finite(e.volume) || e.volume < 0.0f || e.volume > 16.0f)
      return owner + " has a volume outside 0..16";
    if (!finite(e.pitch) || std::fabs(e.pitch) > 4.0f)
      return owner + " has a pitch outside -4..4 octaves";
    // The minimum distance must be strictly positive. Equal minimum and maximum distances are
    // allowed.
    if (!finite(e.minDistance) || !finite(e.maxDistance) || e.minDistance <= 0.0f ||
        e.maxDistance < e.minDistance)
      return owner + " needs 0 < minimum distance <= maximum distance";
    if (!finite(e.fadeOut) || e.fadeOut < 0.0f || e.fadeOut > 60.0f)
      return owner + " has a fade-out outside 0..60 seconds";
    for (const std::string& s : e.sounds) {
      if (std::string err = checkFile(s, owner); !err.empty())
        return err;
    }
    for (const ParameterData& p : e.parameters) {
      if (std::string err = checkName(p.name, "a parameter"); !err.empty())
        return err;
      if (!finite(p.minimum) || !finite(p.maximum) || !finite(p.initial) || p.minimum > p.maximum ||
          p.initial < p.minimum || p.initial > p.maximum)
        return owner + " parameter \"" + p.name + "\" needs minimum <= initial <= maximum";
      for (const ParameterCurve& c : p.curves) {
        if (c.effect != CurveEffect::Pitch && c.effect != CurveEffect::Volume)
          return owner + " parameter \"" + p.name + "\" has a curve of an unknown kind";
        if (c.points.empty())
          return owner + " parameter \"" + p.name + "\" has a curve without points";
        for (std::size_t k = 0; k < c.points.size(); ++k) {
          const CurvePoint& pt = c.points[k];
          if (!finite(pt.value) || !finite(pt.effect))
            return owner + " parameter \"" + p.name + "\" has a curve point that is not a number";
          // Curve points must not decrease in value; equal neighbours pass.
          if (k > 0 && pt.value < c.points[k - 1].value)
            return owner + " parameter \"" + p.name + "\" has curve points out of order";
          if (c.effect == CurveEffect::Volume && (pt.effect < 0.0f || pt.effect > 16.0f))
            return owner + " parameter \"" + p.name + "\" has a volume factor outside 0..16";
          if (c.effect == CurveEffect::Pitch && std::fabs(pt.effect) > 4.0f)
            return owner + " parameter \"" + p.name + "\" has a pitch outside -4..4 octaves";
        }
      }
    }
  }
  for (const GroupData& g : group.groups) {
    if (std::string err = validateGroup(g, project, depth + 1); !err.empty())
      return err;
  }
  return {};
}

} // namespace

// Used by write, by read after decoding and by ProjectSource::parse, so one change here alters all
// three. Checks run in this order: project name, categories, groups, music volume, music
// parameters, cues.
std::string validate(const ProjectData& project) {
  if (std::string e = checkName(project.name, "the project"); !e.empty())
    return e;
  for (const CategoryData& c : project.categories) {
    if (std::string e = checkName(c.name, "a category"); !e.empty())
      return e;
    if (!finite(c.volume) || c.volume < 0.0f || c.volume > 16.0f)
      return "category \"" + c.name + "\" has a volume outside 0..16";
  }
  for (const GroupData& g : project.groups) {
    if (std::string e = validateGroup(g, project, 1); !e.empty())
      return e;
  }
  const MusicData& music = project.music;
  if (!finite(music.volume) || music.volume < 0.0f || music.volume > 16.0f)
    return "the music has a volume outside 0..16";
  for (const MusicParameterData& p : music.parameters) {
    if (std::string e = checkName(p.name, "a music parameter"); !e.empty())
      return e;
    if (!finite(p.minimum) || !finite(p.maximum) || !finite(p.initial) || p.minimum > p.maximum ||
        p.initial < p.minimum || p.initial > p.maximum)
      return "music parameter \"" + p.name + "\" needs minimum <= initial <= maximum";
  }
  // skipIntroParameter and loop.parameter may be -1 or an index into music.parameters.
  const int params = static_cast<int>(music.parameters.size());
  for (const MusicCueData& cue : music.cues) {
    if (std::string e = checkName(cue.name, "a music cue"); !e.empty())
      return e;
    const std::string owner = "cue \"" + cue.name + "\"";
    // An empty intro is allowed and skips the file check; an empty loop file is not allowed.
    if (!cue.intro.empty()) {
      if (std::string e = checkFile(cue.intro, owner); !e.empty())
        return e;
    }
    if (cue.skipIntroParameter < -1 || cue.skipIntroParameter >= params)
      return owner + " names a music parameter that does not exist";
    if (cue.loops.empty())
      return owner + " has no loop";
    for (const MusicLoopData& loop : cue.loops) {
      if (std::string e = checkFile(loop.file, owner); !e.empty())
        return e;
      if (loop.parameter < -1 || loop.parameter >= params)
        return owner + " names a music parameter that does not exist";
      // A loop condition with minimum equal to maximum passes.
      if (!finite(loop.minimum) || !finite(loop.maximum) || loop.minimum > loop.maximum)
        return owner + " has a loop condition with minimum > maximum";
    }
  }
  return {};
}

bool write(const ProjectData& project, std::vector<std::uint8_t>& out, std::string& error) {
  error = validate(project);
  if (!error.empty())
    return false;
  // out is cleared only after validation succeeds, so a rejected project leaves the caller's
  // buffer untouched.
  out.clear();
  Writer w(out);
  // Iterating a std::string gives exactly the four magic bytes, with no terminator.
  for (char c : std::string("TFEV"))
    w.u8(static_cast<std::uint8_t>(c));
  w.u16(VERSION);
  // The reserved u16 is always written as 0, and read skips it without checking.
  w.u16(0);
  w.str(project.name);
  w.count(project.categories.size());
  for (const CategoryData& c : project.categories) {
    w.str(c.name);
    w.f32(c.volume);
  }
  w.count(project.groups.size());
  for (const GroupData& g : project.groups)
    writeGroup(w, g);
  const MusicData& music = project.music;
  w.f32(music.volume);
  w.count(music.parameters.size());
  for (const MusicParameterData& p : music.parameters) {
    w.str(p.name);
    w.f32(p.minimum);
    w.f32(p.maximum);
    w.f32(p.initial);
  }
  w.count(music.cues.size());
  for (const MusicCueData& cue : music.cues) {
    w.str(cue.name);
    w.str(cue.intro);
    w.i32(cue.skipIntroParameter);
    w.count(cue.loops.size());
    for (const MusicLoopData& loop : cue.loops) {
      w.str(loop.file);
      w.i32(loop.parameter);
      w.f32(loop.minimum);
      w.f32(loop.maximum);
    }
  }
  return true;
}

Result read(const std::uint8_t* data, std::size_t size, ProjectData& out, std::string& error) {
  // out and error are reset up front. Every failure path below resets out again, so a failed read
  // never leaves a half-filled project.
  out = ProjectData();
  error.clear();
  // Eight bytes cover the magic, the version and the reserved field. data must not be null,
  // because the header is compared before any Reader exists.
  if (!data || size < 8 || std::memcmp(data, "TFEV", 4) != 0) {
    error = "not an event project (no TFEV header)";
    return ERR_BAD_FORMAT;
  }
  Reader r(data, size);
  r.u32(); // "TFEV"
  std::uint16_t version = r.u16();
  r.u16();
  // A version mismatch gets ERR_VERSION, so callers can tell a newer or older file from a damaged
  // one.
  if (version != VERSION) {
    error = "format version " + std::to_string(version) + ", this build reads " + std::to_string(VERSION);
    return ERR_VERSION;
  }
  out.name = r.str();
  std::size_t categories = r.count(6);
  for (std::size_t i = 0; i < categories && !r.failed(); ++i) {
    CategoryData& c = out.categories.emplace_back();
    c.name = r.str();
    c.volume = r.f32();
  }
  std::size_t groups = r.count(10);
  for (std::size_t i = 0; i < groups && !r.failed(); ++i)
    readGroup(r, out.groups.emplace_back(), 1);
  MusicData& music = out.music;
  music.volume = r.f32();
  std::size_t params = r.count(14);
  for (std::size_t i = 0; i < params && !r.failed(); ++i) {
    MusicParameterData& p = music.parameters.emplace_back();
    p.name = r.str();
    p.minimum = r.f32();
    p.maximum = r.f32();
    p.initial = r.f32();
  }
  std::size_t cues = r.count(12);
  for (std::size_t i = 0; i < cues && !r.failed(); ++i) {
    MusicCueData& cue = music.cues.emplace_back();
    cue.name = r.str();
    cue.intro = r.str();
    cue.skipIntroParameter = r.i32();
    std::size_t loops = r.count(14);
    for (std::size_t k = 0; k < loops && !r.failed(); ++k) {
      MusicLoopData& loop = cue.loops.emplace_back();
      loop.file = r.str();
      loop.parameter = r.i32();
      loop.minimum = r.f32();
      loop.maximum = r.f32();
    }
  }
  // The whole buffer must be consumed; anything after the last loop is treated as damage.
  if (!r.failed() && !r.atEnd())
    r.fail("unexpected bytes after the music");
  if (r.failed()) {
    error = r.error();
    out = ProjectData();
    return ERR_BAD_FORMAT;
  }
  // The reader checks only structure and finiteness. Ranges and cross-references such as category
  // indexes are checked here.
  error = validate(out);
  if (!error.empty()) {
    out = ProjectData();
    return ERR_BAD_FORMAT;
  }
  return OK;
}

} // namespace snd::ProjectFile
