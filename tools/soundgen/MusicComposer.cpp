/*
 * Renders a stereo music clip from a fixed table of styles. compose finds the style by name,
 * checks part, variant and bar count, then calls arrange. arrange builds each bar: it picks the
 * bar's chord, then adds a pad, drum and bass steps from 16-step patterns, plucked arpeggios or
 * piano, and a lead. Every note is summed into a Mix buffer two clip lengths long plus two
 * seconds. After a cross-fed delay over the whole buffer, only the second clip length is copied
 * out, so the result holds the tails of what came before it. Randomness comes from a Random seeded
 * with the request's seed.
 */
#include "MusicComposer.h"

#include <algorithm>
#include <array>
#include <cstring>

namespace synth::MusicComposer {
namespace {

// One musical recipe; the table below gives its fields in declaration order.
struct Style {
  // Compared with the request's style name.
  const char* name;
  int root; // MIDI note of the key
  // Picks the MINOR instead of the MAJOR step table.
  bool minor;
  // Sets the beat to 60/bpm s; 120 gives a 0.5 s beat and a 2 s bar.
  double bpm;
  // Bar n plays chords[n % 4].
  std::array<int, 4> chords; // scale degrees, one chord per bar
  const char* kick;          // 16 steps per bar: 'x' hit, '.' rest
  const char* snare;
  const char* hat;
  const char* bass; // 16 steps: 'x' root, 'o' octave, 'f' fifth, '-' hold, '.' rest
  int arpRate;      // arpeggio notes per bar (0 none)
  // Pad volume factor; intros scale it further per bar.
  double padLevel;
  double brightness; // pad filter cutoff, Hz
  bool lead;         // a melody on top
  bool sevenths;     // four-note chords
  bool piano;        // electric piano instead of plucked arpeggios
};

// compose scans every row without stopping, so a name listed twice would resolve to its last row.
const Style STYLES[] = {
    {"menu",
     57,
     true,
     100,
     {0, 5, 2, 6},
     "x.......x.......",
     "....x.......x...",
     "..x...x...x...x.",
     "x.....x.x.....x.",
     8,
     0.5,
     1500,
     true,
     false,
     false},
    {"intro",
     48,
     false,
     108,
     {0, 4, 5, 3},
     "x.......x.......",
     "....x.......x...",
     "x.x.x.x.x.x.x.x.",
     "x-------x-----f-",
     8,
     0.55,
     1800,
     true,
     false,
     false},
    {"loading",
     53,
     false,
     80,
     {0, 3, 5, 4},
     "................",
     "................",
     "....x.......x...",
     "x---------------",
     4,
     0.6,
     1100,
     false,
     true,
     false},
    {"riverbed",
     52,
     true,
     126,
     {0, 5, 3, 6},
     "x...x...x...x...",
     "....x.......x...",
     "..x...x...x...x.",
     "x.x.o.x.x.x.o.f.",
     16,
     0.4,
     1700,
     false,
     false,
     false},
    {"castle",
     50,
     true,
     118,
     {0, 3, 4, 0},
     "x.....x.x.......",
     "....x.......x...",
     "x.x.x.x.x.x.x.x.",
     "x...x...f...x...",
     8,
     0.5,
     1400,
     true,
     false,
     false},
    {"underground",
     48,
     true,
     108,
     {0, 6, 5, 4},
     "x.......x..x....",
     "........x.......",
     "..x...x...x...xx",
     "x---..x-x---..f-",
     16,
     0.45,
     1000,
     false,
     false,
     false},
    {"boss",
     47,
     true,
     144,
     {0, 0, 5, 4},
     "x.x.x.x.x.x.x.x.",
     "....x.......x..x",
     "xxxxxxxxxxxxxxxx",
     "xxoxxxoxxxoxxfox",
     16,
     0.35,
     2200,
     true,
     false,
     false},
    {"victory",
     55,
     false,
     120,
     {0, 3, 4, 0},
     "x.......x.......",
     "....x.......x...",
     "x.x.x.x.x.x.x.x.",
     "x---f---x---f---",
     8,
     0.55,
     2000,
     true,
     false,
     false},
    {"gameover",
     57,
     true,
     72,
     {0, 3, 4, 0},
     "x...............",
     "................",
     "........x.......",
     "x---------------",
     4,
     0.6,
     900,
     true,
     false,
     false},
    {"gameover_dead",
     53,
     true,
     66,
     {0, 5, 3, 4},
     "................",
     "................",
     "................",
     "x---------------",
     0,
     0.65,
     800,
     true,
     false,
     false},
    {"elevator",
     48,
     false,
     96,
     {1, 4, 0, 5},
     "x.....x.........",
     "....x.......x...",
     "x.xxx.xxx.xxx.xx",
     "x...f...x...f...",
     0,
     0.3,
     1300,
     true,
     true,
     true},
    {"outro",
     53,
     false,
     90,
     {0, 5, 3, 4},
     "x.......x.......",
     "........x.......",
     "x...x...x...x...",
     "x-------x-------",
     8,
     0.55,
     1400,
     true,
     false,
     false},
    {"shop",
     55,
     false,
     104,
     {0, 5, 1, 4},
     "x.....x...x.....",
     "....x.......x...",
     "x.x.x.x.x.x.x.x.",
     "x...f...o...f...",
     0,
     0.35,
     1500,
     true,
     true,
     true},
};

// Same names in the same order as STYLES. The list ends with nullptr so callers of styles() can
// walk it without a count.
const char* const STYLE_NAMES[] = {"menu",        "intro", "loading", "riverbed", "castle",
                                   "underground", "boss",  "victory", "gameover", "gameover_dead",
                                   "elevator",    "outro", "shop",    nullptr};

// Semitone offset of each scale degree above the root.
const int MAJOR[7] = {0, 2, 4, 5, 7, 9, 11};
const int MINOR[7] = {0, 2, 3, 5, 7, 8, 10};

// A stereo buffer notes are mixed into.
struct Mix {
  std::vector<double> left;
  std::vector<double> right;
  int rate;
  // Zeroed so notes can be summed with +=.
  Mix(std::size_t frames, int r) : left(frames, 0.0), right(frames, 0.0), rate(r) {}
  void add(std::size_t frame, double value, double pan) { // pan -1 left .. 1 right
    // Frames past the end are dropped, so notes that run past the buffer are cut off.
    if (frame >= left.size())
      return;
    // Constant-power pan: pan 0 sends √0.5 ≈ 0.707 to each side; pan 1 sends 0 left and 1 right.
    left[frame] += value * std::sqrt(0.5 * (1.0 - pan));
    right[frame] += value * std::sqrt(0.5 * (1.0 + pan));
  }
};

int scaleNote(const Style& s, int degree) {
  const int* scale = s.minor ? MINOR : MAJOR;
  // Floor division, so negative degrees go down an octave: −1 gives octave −1 and index 6; 9 gives
  // octave 1 and index 2.
  int octave = degree >= 0 ? degree / 7 : (degree - 6) / 7;
  int index = degree - octave * 7;
  // E.g. menu (root 57, minor), degree 2: 57 + 3 = 60.
  return s.root + 12 * octave + scale[index];
}

std::vector<int> chordNotes(const Style& s, int degree) {
  // Stacks thirds on degrees d, d+2, d+4 (d+6 with sevenths). Menu degree 5 gives 65, 69, 72.
  std::vector<int> notes{scaleNote(s, degree), scaleNote(s, degree + 2), scaleNote(s, degree + 4)};
  if (s.sevenths)
    notes.push_back(scaleNote(s, degree + 6));
  return notes;
}

void pad(Mix& mix, const Style& s, const std::vector<int>& notes, double start, double length, double level) {
  const int rate = mix.rate;
  const std::size_t first = static_cast<std::size_t>(start * rate);
  // Rings 0.4 s past the bar, so its release overlaps the next bar's pad.
  const std::size_t count = static_cast<std::size_t>((length + 0.4) * rate);
  for (std::size_t n = 0; n < notes.size(); ++n) {
    // An octave above the chord note. Each note's two slightly detuned saws are filtered
    // separately into left and right.
    const double hz = midiToHz(notes[n] + 12);
    Oscillator a(Oscillator::Shape::Saw, 0.1 * static_cast<double>(n));
    Oscillator b(Oscillator::Shape::Saw, 0.37 + 0.1 * static_cast<double>(n));
    Filter fa(Filter::Mode::LowPass);
    Filter fb(Filter::Mode::LowPass);
    for (std::size_t i = 0; i < count; ++i) {
      double t = static_cast<double>(i) / rate;
      double env = padEnvelope(t, std::min(0.35, length * 0.3), 0.4, length + 0.4);
      // The cutoff sweeps between 0.4 and 1.0 × brightness once over the note; menu's 1500 gives
      // 600..1500 Hz.
      double cutoff = s.brightness * (0.7 + 0.3 * std::sin(2.0 * PI * t / (length + 0.4)));
      double l = fa.process(a.next(hz * 0.996, rate), cutoff, 0.8, rate);
      double r = fb.process(b.next(hz * 1.004, rate), cutoff, 0.8, rate);
      // The pad writes the channels directly instead of through add, so it checks the buffer end
      // here.
      if (first + i >= mix.left.size())
        break;
      double v = env * level * 0.12;
      mix.left[first + i] += l * v;
      mix.right[first + i] += r * v;
    }
  }
}

void bassNote(Mix& mix, int note, double start, double length) {
  const int rate = mix.rate;
  // One octave below the given note.
  const double hz = midiToHz(note - 12);
  Oscillator saw(Oscillator::Shape::Saw);
  Oscillator sub(Oscillator::Shape::Sine);
  Filter f(Filter::Mode::LowPass);
  const std::size_t first = static_cast<std::size_t>(start * rate);
  const std::size_t count = static_cast<std::size_t>((length + 0.05) * rate);
  for (std::size_t i = 0; i < count; ++i) {
    double t = static_cast<double>(i) / rate;
    double env = padEnvelope(t, 0.005, 0.05, length + 0.05);
    // The filter closes from 1150 Hz at the onset toward 250 Hz, giving each note a pluck.
    double cutoff = 250.0 + 900.0 * std::exp(-t * 12.0);
    // Half filtered saw, half plain sine for the low end.
    double v = f.process(saw.next(hz, rate), cutoff, 1.6, rate) * 0.5 + sub.next(hz, rate) * 0.5;
    mix.add(first + i, v * env * 0.28, 0.0);
  }
}

void pluck(Mix& mix, int note, double start, double level, double pan, Random& random) {
  // Karplus-Strong string.
  const int rate = mix.rate;
  const double hz = midiToHz(note);
  // The delay-line length sets the pitch: at rate 48000, 440 Hz gives 109 samples. It is never
  // below 2.
  const std::size_t period = std::max<std::size_t>(2, static_cast<std::size_t>(rate / hz));
  std::vector<double> line(period);
  OnePole soft;
  // Seeded with low-passed noise, which softens the attack.
  for (double& v : line)
    v = soft.process(random.noise(), 3000.0, rate);
  const std::size_t first = static_cast<std::size_t>(start * rate);
  // 1.2 s whatever the pitch.
  const std::size_t count = static_cast<std::size_t>(1.2 * rate);
  std::size_t at = 0;
  for (std::size_t i = 0; i < count; ++i) {
    std::size_t next = (at + 1) % period;
    double v = line[at];
    // Averaging neighbours with gain just under 0.5 each damps the string and dulls it on every
    // pass.
    line[at] = 0.4985 * (line[at] + line[next]);
    at = next;
    mix.add(first + i, v * level * 0.35, pan);
  }
}

void piano(Mix& mix, int note, double start, double level, double pan) {
  const int rate = mix.rate;
  const double hz = midiToHz(note);
  const std::size_t first = static_cast<std::size_t>(start * rate);
  const std::size_t count = static_cast<std::size_t>(1.6 * rate);
  for (std::size_t i = 0; i < count; ++i) {
    double t = static_cast<double>(i) / rate;
    double env = hitEnvelope(t, 0.004, 1.5);
    // The fundamental, plus an octave that fades and a quickly fading seventh harmonic for the
    // attack.
    double v = std::sin(2.0 * PI * hz * t) + 0.25 * std::sin(4.0 * PI * hz * t) * std::exp(-t * 6.0) +
               0.1 * std::sin(2.0 * PI * hz * 7.0 * t) * std::exp(-t * 30.0);
    mix.add(first + i, v * env * level * 0.16, pan);
  }
}

void lead(Mix& mix, int note, double start, double length, double level) {
  const int rate = mix.rate;
  const double hz = midiToHz(note);
  Oscillator osc(Oscillator::Shape::Triangle);
  Oscillator vibrato(Oscillator::Shape::Sine);
  const std::size_t first = static_cast<std::size_t>(start * rate);
  const std::size_t count = static_cast<std::size_t>((length + 0.15) * rate);
  for (std::size_t i = 0; i < count; ++i) {
    double t = static_cast<double>(i) / rate;
    // Vibrato depth ramps up to 0.6% over the first 0.3 s.
    double depth = std::min(1.0, t / 0.3) * 0.006;
    double env = padEnvelope(t, 0.02, 0.15, length + 0.15);
    double v = osc.next(hz * (1.0 + depth * vibrato.next(5.5, rate)), rate);
    mix.add(first + i, v * env * level * 0.14, 0.15);
  }
}

void kick(Mix& mix, double start) {
  const int rate = mix.rate;
  const std::size_t first = static_cast<std::size_t>(start * rate);
  double phase = 0.0;
  for (std::size_t i = 0; i < static_cast<std::size_t>(0.35 * rate); ++i) {
    double t = static_cast<double>(i) / rate;
    // Pitch falls from 155 Hz toward 45 Hz. The phase is accumulated, so the sweep stays
    // continuous.
    double hz = 45.0 + 110.0 * std::exp(-t * 40.0);
    phase += hz / rate;
    mix.add(first + i, std::sin(2.0 * PI * phase) * hitEnvelope(t, 0.002, 0.35) * 0.5, 0.0);
  }
}

void snare(Mix& mix, double start, double level, Random& random) {
  const int rate = mix.rate;
  const std::size_t first = static_cast<std::size_t>(start * rate);
  Filter f(Filter::Mode::BandPass);
  for (std::size_t i = 0; i < static_cast<std::size_t>(0.22 * rate); ++i) {
    double t = static_cast<double>(i) / rate;
    // Band-passed noise around 2.2 kHz plus a decaying 190 Hz tone.
    double noise = f.process(random.noise(), 2200.0, 0.9, rate);
    double tone = std::sin(2.0 * PI * 190.0 * t) * std::exp(-t * 30.0);
    mix.add(first + i, (noise * 0.8 + tone * 0.4) * hitEnvelope(t, 0.001, 0.2) * level * 0.35, -0.1);
  }
}

void hat(Mix& mix, double start, double level, Random& random) {
  const int rate = mix.rate;
  const std::size_t first = static_cast<std::size_t>(start * rate);
  Filter f(Filter::Mode::HighPass);
  // 60 ms of noise high-passed at 7 kHz.
  for (std::size_t i = 0; i < static_cast<std::size_t>(0.06 * rate); ++i) {
    double t = static_cast<double>(i) / rate;
    mix.add(first + i,
            f.process(random.noise(), 7000.0, 0.7, rate) * hitEnvelope(t, 0.001, 0.05) * level * 0.12, 0.3);
  }
}

// Adds the arrangement of bars [firstBar, firstBar + bars) starting at `offset` seconds.
void arrange(Mix& mix, const Style& s, const std::string& variant, int bars, double offset, unsigned int seed,
             bool intro) {
  // Seeded per call: both loop passes in compose use the same seed, so they play identical notes.
  Random random(seed);
  const double beat = 60.0 / s.bpm;
  const double bar = 4.0 * beat;
  // Sixteenth-note step; at 120 bpm: beat 0.5 s, bar 2 s, step 0.125 s.
  const double step = bar / 16.0;
  // calm drops kick, snare and lead and softens hats and plucks. b reverses the arpeggio, swaps
  // the lead's two notes and adds piano on beat 3.
  const bool calm = variant == "calm";
  const bool b = variant == "b";
  for (int n = 0; n < bars; ++n) {
    const int degree = s.chords[static_cast<std::size_t>(n % 4)];
    const std::vector<int> chord = chordNotes(s, degree);
    const double t0 = offset + n * bar;
    // The intro ramps the pad from 0.6 to 1.0; over 4 bars that is 0.6, 0.73, 0.87, 1.0. max(1, …)
    // avoids dividing by zero when bars is 1.
    pad(mix, s, chord, t0, bar, s.padLevel * (intro ? 0.6 + 0.4 * n / std::max(1, bars - 1) : 1.0));
    // Every intro bar but the last gets only the pad and quarter-note hats, which grow by 0.1 per
    // bar.
    if (intro && n < bars - 1) {
      // The intro keeps to pads and a riser until its last bar.
      for (int i = 0; i < 16; i += 4)
        hat(mix, t0 + i * step, 0.3 + 0.1 * n, random);
      continue;
    }
    for (int i = 0; i < 16; ++i) {
      const double t = t0 + i * step;
      if (!calm && s.kick[i] == 'x')
        kick(mix, t);
      if (!calm && s.snare[i] == 'x')
        snare(mix, t, 1.0, random);
      // In the last intro bar, steps 8..15 add a snare whose level rises from 0.3 to 0.86.
      if (intro && n == bars - 1 && i >= 8)
        snare(mix, t, 0.3 + 0.08 * (i - 8), random); // a roll into the loop
      if (s.hat[i] == 'x')
        hat(mix, t, (i % 4 == 0 ? 1.0 : 0.6) * (calm ? 0.6 : 1.0), random);
      char c = s.bass[i];
      if (c == 'x' || c == 'o' || c == 'f') {
        // The note lasts through the '-' steps after it. In "x-------x-----f-" the first x lasts 8
        // steps and the f 2; each plays 90% of that span.
        int len = 1;
        while (i + len < 16 && s.bass[i + len] == '-')
          ++len;
        // Relative to the chord root: 'o' adds 12 semitones, 'f' adds 7.
        int note = chord[0] + (c == 'o' ? 12 : c == 'f' ? 7 : 0);
        bassNote(mix, note, t, len * step * 0.9);
      }
    }
    if (s.arpRate > 0) {
      const int count = s.arpRate;
      for (int i = 0; i < count; ++i) {
        int index = b ? (count - 1 - i) : i;
        // Walks the chord tones an octave up, adding another octave on every second pass. A triad
        // with 8 notes plays indices 0–2 at +12, 3–5 at +24 and 6–7 at +12.
        int note = chord[static_cast<std::size_t>(index % static_cast<int>(chord.size()))] + 12 +
                   (index / static_cast<int>(chord.size()) % 2) * 12;
        double level = (i % 4 == 0 ? 0.9 : 0.6) * (calm ? 0.8 : 1.0);
        // Spread evenly over the bar, panned alternately left and right.
        pluck(mix, note, t0 + i * bar / count, level, (i % 2 ? 0.4 : -0.4), random);
      }
    }
    if (s.piano) {
      for (int i = 0; i < 4; ++i) {
        // The chord lands on beats 2 and 4 (plus 3 in variant b), with its notes 10 ms apart.
        if (i == 1 || i == 3 || (b && i == 2)) {
          for (std::size_t k = 0; k < chord.size(); ++k)
            piano(mix, chord[k] + 12, t0 + i * beat + 0.01 * static_cast<double>(k), 0.6, k % 2 ? 0.3 : -0.3);
        }
      }
    }
    if (s.lead && !calm) {
      // A melody of chord tones: a long note, then a short answer.
      int top = chord[static_cast<std::size_t>(random.uniform() * static_cast<double>(chord.size()))] + 24;
      int answer = chord[static_cast<std::size_t>(random.uniform() * static_cast<double>(chord.size()))] + 24;
      if (b)
        std::swap(top, answer);
      // A 2.5-beat note at the bar start, answered on beat 4 by a 0.8-beat note.
      lead(mix, top, t0, 2.5 * beat, 1.0);
      lead(mix, answer, t0 + 3.0 * beat, 0.8 * beat, 0.8);
    }
  }
}

// Feedback delay of a dotted eighth, softened in its loop, left and right
// crossed.
void delay(Mix& mix, double bpm, double wet) {
  // A dotted eighth is 0.75 beat; at 120 bpm and rate 48000 that is 18000 frames.
  const std::size_t d = static_cast<std::size_t>(0.75 * 60.0 / bpm * mix.rate);
  OnePole softL;
  OnePole softR;
  // Feedback reads from these copies. l[i − d] already holds earlier echoes, so the echo bounces
  // between the sides, losing 0.35 per hop.
  std::vector<double> l = mix.left;
  std::vector<double> r = mix.right;
  for (std::size_t i = d; i < mix.left.size(); ++i) {
    double fromL = softL.process(l[i - d], 3500.0, mix.rate);
    double fromR = softR.process(r[i - d], 3500.0, mix.rate);
    l[i] += 0.35 * fromR;
    r[i] += 0.35 * fromL;
  }
  for (std::size_t i = 0; i < mix.left.size(); ++i) {
    // Moves the dry signal a fraction wet of the way toward the delayed one.
    mix.left[i] += wet * (l[i] - mix.left[i]);
    mix.right[i] += wet * (r[i] - mix.right[i]);
  }
}

void riser(Mix& mix, double start, double length, Random& random) {
  Filter f(Filter::Mode::BandPass);
  const std::size_t first = static_cast<std::size_t>(start * mix.rate);
  const std::size_t count = static_cast<std::size_t>(length * mix.rate);
  for (std::size_t i = 0; i < count; ++i) {
    // t runs 0..1 over the riser. Its centre frequency rises from 300 to 5300 Hz and its level
    // rises as t², up to 0.25.
    double t = static_cast<double>(i) / static_cast<double>(count);
    double v = f.process(random.noise(), 300.0 + 5000.0 * t * t, 2.0, mix.rate);
    mix.add(first + i, v * t * t * 0.25, 0.0);
  }
}

} // namespace

const char* const* styles() {
  return STYLE_NAMES;
}

bool compose(const Request& request, Sound& out, std::string& error) {
  const Style* style = nullptr;
  // No break, so the last matching row is used.
  for (const Style& s : STYLES) {
    if (request.style == s.name)
      style = &s;
  }
  if (!style) {
    error = "unknown music style \"" + request.style + "\"";
    return false;
  }
  if (request.part != "loop" && request.part != "intro") {
    error = "music part must be loop or intro";
    return false;
  }
  if (request.variant != "a" && request.variant != "b" && request.variant != "calm") {
    error = "music variant must be a, b or calm";
    return false;
  }
  // Bar count must lie in 1..16.
  if (request.bars < 1 || request.bars > 16) {
    error = "music bars must be 1..16";
    return false;
  }
  // Bar length in seconds; boss at 144 bpm gives about 1.667 s.
  const double bar = 4.0 * 60.0 / style->bpm;
  const int rate = request.rate;
  const double length = request.bars * bar;
  const std::size_t frames = static_cast<std::size_t>(length * rate);
  // Room for two passes plus 2 s of tails; anything later is dropped.
  Mix mix(2 * frames + static_cast<std::size_t>(2.0 * rate), rate);
  if (request.part == "loop") {
    // Two passes; the second one carries the first one's tails at its start,
    // exactly as every repeat of the loop does.
    arrange(mix, *style, request.variant, request.bars, 0.0, request.seed, false);
    arrange(mix, *style, request.variant, request.bars, length, request.seed, false);
  } else {
    // The intro is placed at the output window starting at length, and the first half of the
    // buffer stays empty, so nothing comes before it.
    arrange(mix, *style, request.variant, request.bars, length, request.seed, true);
    Random random(request.seed + 7);
    // The riser covers the second half of the intro and ends with it.
    riser(mix, length + length * 0.5, length * 0.5, random);
  }
  // The delay runs over the whole buffer before the window is cut out, so a loop starts with the
  // echoes of its previous repeat.
  delay(mix, style->bpm, 0.22);
  out = Sound();
  out.channels = 2;
  out.rate = rate;
  out.samples.resize(frames * 2);
  // Equal to frames: the start of the second pass.
  const std::size_t from = static_cast<std::size_t>(length * rate);
  for (std::size_t i = 0; i < frames; ++i) {
    out.samples[2 * i] = static_cast<float>(mix.left[from + i]);
    out.samples[2 * i + 1] = static_cast<float>(mix.right[from + i]);
  }
  normalise(out, 0.8);
  // Only the intro has its edges faded; the loop is left as is, so its end joins its start.
  if (request.part == "intro")
    fadeEdges(out, 0.01, 0.0);
  return true;
}

} // namespace synth::MusicComposer
