/*
 * Synthesises game audio from text sources: effects become mono WAV files, and songs become stereo
 * renders that lame encodes to MP3. An effect's layers are added into one buffer as they are read,
 * and the buffer is written out when the next effect or the end of the source is reached. A song
 * is parsed whole first; then its notes become voices in a buffer two loops long, of which the
 * second half is kept. Both kinds share the oscillators, the filter and the key=value parser. The
 * noise seeds are fixed by the source, so the same text gives the same samples.
 */
#include "audio.h"

#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <map>
#include <numbers>

#include "common.h"

namespace {

// Band-limited step correction, so saw and pulse waves do not alias into hiss.
double polyBlep(double t, double dt) {
  // Just after the wrap the correction climbs from -1 to 0: with t = 0.005 and dt = 0.01 it is 0.5
  // + 0.5 - 0.25 - 1 = -0.25.
  if (t < dt) {
    t /= dt;
    return t + t - t * t - 1.0;
  }
  // Just before the wrap it climbs from 0 to 1, so the two sides together offset a jump of 2, the
  // full swing of a wave between -1 and 1.
  if (t > 1.0 - dt) {
    t = (t - 1.0) / dt;
    return t * t + t + t + 1.0;
  }
  return 0.0;
}

enum class Wave { Sine, Triangle, Saw, Pulse, Noise };

bool parseWave(const std::string& s, Wave& w) {
  static const std::map<std::string, Wave> names = {
      {"sine", Wave::Sine},   {"triangle", Wave::Triangle}, {"saw", Wave::Saw},
      {"pulse", Wave::Pulse}, {"square", Wave::Pulse},      {"noise", Wave::Noise}};
  auto it = names.find(s);
  // An unknown name leaves w untouched, and the callers turn the false into an error with the
  // line.
  if (it == names.end()) return false;
  w = it->second;
  return true;
}

// One oscillator with its own phase; noise is sample-and-hold at the oscillator frequency.
struct Oscillator {
  Wave wave = Wave::Pulse;
  double phase = 0.0;
  double held = 0.0;
  Rng rng{1};

  double step(double freq, double duty) {
    // The step stays under half a cycle per sample, so the pitch stays below the Nyquist limit and
    // one subtraction is enough to wrap the phase.
    double dt = std::min(freq / kRate, 0.49);
    double out = 0.0;
    switch (wave) {
      case Wave::Sine:
        out = std::sin(2 * std::numbers::pi * phase);
        break;
      case Wave::Triangle:
        // Rises from -1 at phase 0 to 1 at 0.5 and falls back; phase 0.75 gives 3 - 3 = 0.
        out = phase < 0.5 ? 4 * phase - 1 : 3 - 4 * phase;
        break;
      case Wave::Saw:
        out = 2 * phase - 1 - polyBlep(phase, dt);
        break;
      case Wave::Pulse: {
        // A pulse jumps up at phase 0 and down at phase duty, so it needs two corrections of
        // opposite sign. The second takes the phase measured from the falling edge: with duty
        // 0.25, phase 0.1 becomes -0.15 and wraps to 0.85.
        out = phase < duty ? 1.0 : -1.0;
        out += polyBlep(phase, dt);
        double shifted = phase - duty;
        if (shifted < 0) shifted += 1.0;
        out -= polyBlep(shifted, dt);
        break;
      }
      case Wave::Noise:
        break;
    }
    phase += dt;
    if (phase >= 1.0) {
      phase -= 1.0;
      // A new level is drawn when the phase wraps, so a higher frequency gives brighter noise.
      // Until the first wrap the held level is 0.
      if (wave == Wave::Noise) held = rng.uniform() * 2 - 1;
    }
    return wave == Wave::Noise ? held : out;
  }
};

// A two-pole state-variable low-pass filter.
struct LowPass {
  // The state carries over from sample to sample, so each layer or voice needs a filter of its
  // own.
  double low = 0, band = 0;
  double run(double in, double cutoff, double resonance) {
    // The cutoff is held to 0.22 of the sample rate, which keeps f at or below about 1.27. q is
    // the damping, the inverse of the resonance; the floor of 0.5 keeps it at 2 or less and the
    // divisor away from zero.
    double f = 2 * std::sin(std::numbers::pi * std::min(cutoff, kRate * 0.22) / kRate);
    double q = 1.0 / std::max(resonance, 0.5);
    double high = in - low - q * band;
    band += f * high;
    low += f * band;
    return low;
  }
  // Two steps a sample, for cutoffs up in the treble: at one step a sample the filter turns
  // unstable above about 7.5 kHz and its output blows up.
  double runTwice(double in, double cutoff, double resonance) {
    // Half the angle of run(), because two steps a sample double the filter's own rate; f then
    // tops out at about 0.68.
    double f = 2 * std::sin(std::numbers::pi * std::min(cutoff, kRate * 0.22) / (2 * kRate));
    double q = 1.0 / std::max(resonance, 0.5);
    for (int step = 0; step < 2; ++step) {
      double high = in - low - q * band;
      band += f * high;
      low += f * band;
    }
    return low;
  }
};

// key=value parameters with defaults, complaining about keys nobody asked for.
struct Params {
  std::map<std::string, std::string> values;
  // num() and text() mark the keys they look up, so check() must come after the last lookup or it
  // would reject valid keys.
  std::map<std::string, bool> used;

  bool parse(const SourceLine& line, const std::vector<std::string>& w, size_t from) {
    for (size_t i = from; i < w.size(); ++i) {
      std::string k, v;
      if (!splitKeyValue(w[i], k, v)) return fail(line, "key=value expected: " + w[i]);
      // A key given twice keeps its last value.
      values[k] = v;
    }
    return true;
  }
  double num(const std::string& key, double fallback) {
    used[key] = true;
    auto it = values.find(key);
    double v = fallback;
    if (it != values.end() && !parseNumber(it->second, v)) {
      std::fprintf(stderr, "warning: %s=%s is not a number\n", key.c_str(), it->second.c_str());
    }
    return v;
  }
  std::string text(const std::string& key, const std::string& fallback) {
    used[key] = true;
    auto it = values.find(key);
    return it == values.end() ? fallback : it->second;
  }
  bool check(const SourceLine& line) {
    for (const auto& [k, v] : values) {
      if (!used.count(k)) return fail(line, "unknown parameter " + k);
    }
    return true;
  }
};

// ---- Effects ----

struct Layer {
  // Frequencies are in Hz and times in seconds. The pairs f0 and f1, duty and dutyEnd, and cutoff
  // and cutoffEnd are swept over the whole layer, attack plus decay. vibratoDepth is a fraction of
  // the frequency, so 0.1 swings it by 10 percent; in an Instrument it counts semitones.
  Wave wave = Wave::Pulse;
  double f0 = 440, f1 = 440, duty = 0.5, dutyEnd = 0.5;
  double delay = 0, attack = 0.002, decay = 0.1, volume = 0.5;
  double cutoff = 20000, cutoffEnd = 20000, resonance = 0.7;
  double vibratoRate = 0, vibratoDepth = 0;
  bool expCurve = true;
  uint64_t seed = 1;
};

bool parseLayer(const SourceLine& line, const std::vector<std::string>& w, Layer& l) {
  Params p;
  if (!p.parse(line, w, 1)) return false;
  if (!parseWave(p.text("wave", "square"), l.wave)) return fail(line, "unknown wave");
  l.f0 = p.num("f0", 440);
  // End values fall back to the start values just read, so these lookups must keep their order; a
  // layer with only f0=880 holds 880 Hz.
  l.f1 = p.num("f1", l.f0);
  l.duty = p.num("duty", 0.5);
  l.dutyEnd = p.num("duty1", l.duty);
  l.delay = p.num("delay", 0);
  l.attack = p.num("attack", 0.002);
  l.decay = p.num("decay", 0.1);
  l.volume = p.num("vol", 0.5);
  l.cutoff = p.num("cutoff", 20000);
  l.cutoffEnd = p.num("cutoff1", l.cutoff);
  l.resonance = p.num("res", 0.7);
  l.vibratoRate = p.num("vibrato", 0);
  l.vibratoDepth = p.num("depth", 0);
  l.expCurve = p.text("curve", "exp") == "exp";
  l.seed = static_cast<uint64_t>(p.num("seed", 1));
  return p.check(line);
}

void renderLayer(const Layer& l, std::vector<float>& out) {
  Oscillator osc;
  osc.wave = l.wave;
  osc.rng = Rng(l.seed);
  LowPass filter;
  const double length = l.attack + l.decay;
  const size_t start = static_cast<size_t>(l.delay * kRate);
  const size_t count = static_cast<size_t>(length * kRate);
  // The buffer grows to the end of the latest layer and the samples are added, so layers may
  // overlap in whatever order they come.
  if (out.size() < start + count) out.resize(start + count, 0.0f);
  // As in the music, only a layer that names a cutoff is filtered.
  const bool filtered = l.cutoff < 20000 || l.cutoffEnd < 20000;
  for (size_t i = 0; i < count; ++i) {
    double t = static_cast<double>(i) / kRate;
    double u = t / length;
    // u runs from 0 to 1 over the layer. From 880 to 220 Hz the halfway point is 440 on the
    // exponential curve and 550 on the linear one. The exponential form divides by f0, which must
    // not be zero.
    double freq = l.expCurve ? l.f0 * std::pow(l.f1 / l.f0, u) : l.f0 + (l.f1 - l.f0) * u;
    freq *= 1.0 + l.vibratoDepth * std::sin(2 * std::numbers::pi * l.vibratoRate * t);
    // A linear rise, then a squared fall that is down to 0.25 halfway through the decay. With no
    // attack the first branch is not taken, so nothing is divided by zero.
    double env = t < l.attack ? t / l.attack : std::pow(1.0 - (t - l.attack) / l.decay, 2.0);
    double s = osc.step(freq, l.duty + (l.dutyEnd - l.duty) * u);
    if (filtered) {
      // The cutoff moves by equal ratios whichever curve the pitch uses.
      s = filter.runTwice(s, l.cutoff * std::pow(l.cutoffEnd / l.cutoff, u), l.resonance);
    }
    out[start + i] += static_cast<float>(s * env * l.volume);
  }
}

// ---- Music ----

struct Instrument {
  Wave wave = Wave::Pulse;
  bool drum = false;
  std::string drumKind;
  // Times are in seconds, sustain is a level from 0 to 1, and release is the time constant of an
  // exponential fall.
  double duty = 0.5, attack = 0.005, decay = 0.2, sustain = 0.6, release = 0.1, volume = 0.2;
  double pan = 0, cutoff = 20000, cutoffEnv = 0, resonance = 0.7, echo = 0;
  // vibratoDepth and detune are in semitones, vibratoRate in Hz.
  double vibratoRate = 0, vibratoDepth = 0, vibratoDelay = 0.15, detune = 0, glide = 0;
  int unison = 1;
  int octave = 0;
};

struct Note {
  int row = 0;
  double freq = 0;  // 0 for a drum hit
  int lengthRows = 0;
  double velocity = 1.0;
};

struct Channel {
  std::string instrument;
  std::vector<std::string> tokens;
};

struct Pattern {
  // One token per row for each instrument named in the pattern. rows is the length of the longest
  // channel; a shorter one is silent for the rest.
  std::map<std::string, std::vector<std::string>> channels;
  int rows = 0;
};

bool noteFrequency(const std::string& tok, int transpose, double& freq) {
  // Semitones above C, because octave numbers change at C and not at A.
  static const int base[7] = {9, 11, 0, 2, 4, 5, 7};  // A B C D E F G
  if (tok.size() < 2 || tok[0] < 'A' || tok[0] > 'G') return false;
  int semis = base[tok[0] - 'A'];
  size_t i = 1;
  if (tok[i] == '#') {
    ++semis;
    ++i;
  } else if (tok[i] == 'b') {
    --semis;
    ++i;
  }
  int octave = 0;
  if (i >= tok.size() || !parseInt(tok.substr(i), octave)) return false;
  // A4 gives 5 * 12 + 9 = 69, which is 440 Hz; Bb3 gives 4 * 12 + 10 = 58, about 233 Hz. C5
  // transposed by -3 is 69 again.
  int midi = (octave + 1) * 12 + semis + transpose;
  freq = 440.0 * std::pow(2.0, (midi - 69) / 12.0);
  return true;
}

// Seconds a hit rings on after its gate. renderVoice sizes the voice with it and renderSong
// decides with it which first-pass hits matter, so both must take it from here. A crash has fallen
// to about 0.004 of its start after 2.5 s.
double drumTail(const std::string& kind) {
  if (kind == "crash") return 2.5;
  if (kind == "hat") return 0.15;
  return 0.7;
}

double drumSample(const std::string& kind, double t, Rng& rng, double& lpState) {
  double noise = rng.uniform() * 2 - 1;
  if (kind == "kick") {
    double f = 48 + 110 * std::exp(-t * 28);
    // The phase is the integral of a frequency that falls from 158 Hz towards 48 Hz. Multiplying
    // the current frequency by t would give a different, wrong sweep.
    double phase = 2 * std::numbers::pi * (48 * t + 110 * (1 - std::exp(-t * 28)) / 28);
    (void)f;
    double body = std::sin(phase) * std::exp(-t * 9);
    double click = noise * std::exp(-t * 400) * 0.3;
    return std::tanh((body + click) * 1.6);
  }
  if (kind == "snare") {
    // lpState is a one-pole low-pass of the noise, kept by the caller between samples. Subtracting
    // it leaves the high part, here and in the hats and the crash.
    lpState += (noise - lpState) * 0.55;
    double rattle = (noise - lpState * 0.6) * std::exp(-t * 18);
    double tone = std::sin(2 * std::numbers::pi * 185 * t) * std::exp(-t * 30);
    return rattle * 0.8 + tone * 0.6;
  }
  if (kind == "hat" || kind == "openhat") {
    lpState += (noise - lpState) * 0.25;
    double high = noise - lpState;
    return high * std::exp(-t * (kind == "hat" ? 70 : 12));
  }
  if (kind == "crash") {
    lpState += (noise - lpState) * 0.3;
    return (noise - lpState) * std::exp(-t * 2.2);
  }
  if (kind == "tom") {
    // The same integral as in the kick, falling from 185 Hz towards 95 Hz.
    double phase = 2 * std::numbers::pi * (95 * t + 90 * (1 - std::exp(-t * 14)) / 14);
    return std::sin(phase) * std::exp(-t * 8);
  }
  return 0.0;
}

struct Song {
  std::string name;
  double tempo = 140;
  int rowsPerBeat = 4;
  double echoTime = 0.3, echoFeedback = 0.35;
  // Drives the tanh stage in renderSong. The peak scaling follows it, so more gain makes the mix
  // denser but leaves its loudest sample at peak.
  double gain = 1.0;
  double peak = 0.89;  // what the loudest sample is scaled to
  std::map<std::string, Instrument> instruments;
  std::vector<std::string> channelOrder;
  std::map<std::string, Pattern> patterns;
  std::vector<std::pair<std::string, int>> order;  // pattern and transposition
};

bool parseInstrument(const SourceLine& line, const std::vector<std::string>& w, Instrument& in) {
  Params p;
  if (!p.parse(line, w, 2)) return false;
  std::string wave = p.text("wave", "square");
  if (startsWith(wave, "drum:")) {
    in.drum = true;
    in.drumKind = wave.substr(5);
  } else if (!parseWave(wave, in.wave)) {
    return fail(line, "unknown wave " + wave);
  }
  in.duty = p.num("duty", 0.5);
  in.attack = p.num("attack", 0.005);
  in.decay = p.num("decay", 0.2);
  in.sustain = p.num("sustain", 0.6);
  in.release = p.num("release", 0.1);
  in.volume = p.num("vol", 0.2);
  in.pan = p.num("pan", 0);
  in.cutoff = p.num("cutoff", 20000);
  in.cutoffEnv = p.num("cutoffenv", 0);
  in.resonance = p.num("res", 0.7);
  in.echo = p.num("echo", 0);
  in.vibratoRate = p.num("vibrato", 0);
  in.vibratoDepth = p.num("depth", 0);
  in.vibratoDelay = p.num("vibdelay", 0.15);
  in.detune = p.num("detune", 0);
  in.unison = static_cast<int>(p.num("unison", 1));
  in.octave = static_cast<int>(p.num("octave", 0));
  in.glide = p.num("glide", 0);
  return p.check(line);
}

bool parseSong(const std::string& path, Song& song) {
  std::vector<SourceLine> lines;
  if (!readLines(path, lines)) return false;
  Pattern* current = nullptr;
  for (const SourceLine& line : lines) {
    std::vector<std::string> w = words(line.text);
    if (w.empty()) continue;
    if (w[0] == "song") {
      if (w.size() != 2) return fail(line, "song NAME");
      song.name = w[1];
    } else if (w[0] == "tempo") {
      if (w.size() != 2 || !parseNumber(w[1], song.tempo)) return fail(line, "tempo BPM");
    } else if (w[0] == "rows") {
      if (w.size() != 2 || !parseInt(w[1], song.rowsPerBeat)) return fail(line, "rows PER_BEAT");
    } else if (w[0] == "echo") {
      Params p;
      if (!p.parse(line, w, 1)) return false;
      song.echoTime = p.num("time", 0.3);
      song.echoFeedback = p.num("feedback", 0.35);
      if (!p.check(line)) return false;
    } else if (w[0] == "gain") {
      if (w.size() != 2 || !parseNumber(w[1], song.gain)) return fail(line, "gain X");
    } else if (w[0] == "peak") {
      if (w.size() != 2 || !parseNumber(w[1], song.peak) || song.peak <= 0 || song.peak > 1) {
        return fail(line, "peak X (above 0, at most 1)");
      }
    } else if (w[0] == "instrument") {
      if (w.size() < 2) return fail(line, "instrument NAME key=value...");
      Instrument in;
      if (!parseInstrument(line, w, in)) return false;
      song.instruments[w[1]] = in;
      song.channelOrder.push_back(w[1]);
    } else if (w[0] == "pattern") {
      if (w.size() != 2) return fail(line, "pattern NAME");
      // Map entries do not move, so the pointer stays good as patterns are added. Naming a pattern
      // again continues it.
      current = &song.patterns[w[1]];
    } else if (w[0] == "order") {
      for (size_t i = 1; i < w.size(); ++i) {
        std::string name = w[i];
        int transpose = 0;
        // "verse-2" splits into the pattern "verse" and a shift of -2 semitones, so a pattern with
        // + or - in its name cannot be ordered. Patterns must be defined above the order line.
        size_t at = name.find_first_of("+-");
        if (at != std::string::npos) {
          if (!parseInt(name.substr(at), transpose)) return fail(line, "bad transposition");
          name = name.substr(0, at);
        }
        if (!song.patterns.count(name)) return fail(line, "no pattern " + name);
        song.order.push_back({name, transpose});
      }
    } else if (w[0].back() == ':') {
      // CHANNEL: tokens... [*N]; more lines for the same channel continue it.
      if (!current) return fail(line, "notes outside a pattern");
      std::string ch = w[0].substr(0, w[0].size() - 1);
      if (!song.instruments.count(ch)) return fail(line, "no instrument " + ch);
      std::vector<std::string> toks;
      for (size_t i = 1; i < w.size(); ++i) {
        // ".N" stands for N rows of nothing new.
        int n = 0;
        if (w[i].size() > 1 && w[i][0] == '.' && parseInt(w[i].substr(1), n)) {
          toks.insert(toks.end(), static_cast<size_t>(n), ".");
        } else {
          toks.push_back(w[i]);
        }
      }
      int repeat = 1;
      // The repeat applies to the rows after ".N" is expanded: "C4 .3 *2" fills eight rows, with
      // notes on the first and the fifth.
      if (!toks.empty() && toks.back()[0] == '*') {
        if (!parseInt(toks.back().substr(1), repeat)) return fail(line, "bad repeat");
        toks.pop_back();
      }
      std::vector<std::string>& dest = current->channels[ch];
      for (int r = 0; r < repeat; ++r) dest.insert(dest.end(), toks.begin(), toks.end());
      current->rows = std::max(current->rows, static_cast<int>(dest.size()));
    } else {
      return fail(line, "unknown command " + w[0]);
    }
  }
  if (song.name.empty() || song.order.empty())
    return fail(path + ": a song needs a name and order");
  return true;
}

struct Voice {
  // Points into the song's instrument map, which must outlive the voice.
  const Instrument* in = nullptr;
  double start = 0;       // seconds
  double gateLength = 0;  // seconds until release
  // One entry for each note of a chord; empty for a drum hit.
  std::vector<double> freqs;
  double velocity = 1;
};

// Renders one voice additively into a stereo buffer and the echo send.
void renderVoice(const Voice& v, std::vector<float>& mix, std::vector<float>& send, uint64_t seed) {
  const Instrument& in = *v.in;
  // After five release times the level is down to exp(-5), under 1 percent.
  const double tail = in.drum ? drumTail(in.drumKind) : in.release * 5;
  const size_t begin = static_cast<size_t>(v.start * kRate);
  const size_t length = static_cast<size_t>((v.gateLength + tail) * kRate);
  const size_t frames = mix.size() / 2;
  // Equal-power panning: 0 gives about 0.707 on both sides and 1 gives the right side alone. pan
  // must lie within -1 to 1, or one root is taken of a negative number.
  const double left = std::sqrt(0.5 * (1 - in.pan)), right = std::sqrt(0.5 * (1 + in.pan));
  Rng rng(seed);
  double lpState = 0;
  std::vector<Oscillator> oscs;
  for (size_t n = 0; n < v.freqs.size(); ++n) {
    for (int u = 0; u < in.unison; ++u) {
      Oscillator o;
      o.wave = in.wave;
      o.rng = Rng(seed + n * 7 + static_cast<uint64_t>(u));
      // Random start phases keep unison oscillators from starting in step and sounding as one.
      o.phase = rng.uniform();
      oscs.push_back(o);
    }
  }
  // Filled in the same order as oscs, notes outside and unison inside, since the sample loop pairs
  // the two by index.
  std::vector<double> pitches;
  for (double freq : v.freqs) {
    for (int u = 0; u < in.unison; ++u) {
      // Spreads the copies evenly about the note: three with detune 0.2 sit at -0.1, 0 and 0.1
      // semitones.
      double spread = in.unison > 1 ? (u / (in.unison - 1.0) - 0.5) * in.detune : 0.0;
      pitches.push_back(freq * std::exp2(spread / 12.0));
    }
  }
  LowPass filter;
  double releaseLevel = 0;
  for (size_t i = 0; i < length; ++i) {
    size_t f = begin + i;
    // What rings past the end of the second pass is dropped; the first pass has already put the
    // same tails at the start of the half that is kept.
    if (f >= frames) break;
    double t = static_cast<double>(i) / kRate;
    double s = 0;
    double env;
    if (in.drum) {
      s = drumSample(in.drumKind, t, rng, lpState);
      env = 1.0;
    } else {
      double held;
      if (t < in.attack) {
        held = t / in.attack;
      } else {
        double d = (t - in.attack) / std::max(in.decay, 1e-4);
        // After one decay time exp(-3) is about 0.05, so with sustain 0.6 the level is near 0.62.
        held = in.sustain + (1 - in.sustain) * std::exp(-d * 3);
      }
      if (t < v.gateLength) {
        env = held;
        // Remembers the last level reached, so a note cut off during its attack is released from
        // there without a jump.
        releaseLevel = held;
      } else {
        env = releaseLevel * std::exp(-(t - v.gateLength) / std::max(in.release, 1e-4));
        if (env < 1e-4) break;
      }
      double vib = 0;
      if (in.vibratoDepth > 0 && t > in.vibratoDelay) {
        // Vibrato fades in over 0.2 s once its delay has passed.
        double ramp = std::min(1.0, (t - in.vibratoDelay) / 0.2);
        vib = in.vibratoDepth * ramp * std::sin(2 * std::numbers::pi * in.vibratoRate * t);
      }
      const double bend = vib != 0 ? std::exp2(vib / 12.0) : 1.0;
      for (size_t k = 0; k < oscs.size(); ++k) s += oscs[k].step(pitches[k] * bend, in.duty);
      // Evens out the loudness of unison copies. The notes of a chord are not divided, so a chord
      // is louder than a single note.
      s /= std::sqrt(static_cast<double>(in.unison));
      if (in.cutoff < 20000) {
        // With cutoff 1000 and cutoffEnv 2 the filter opens at 3000 Hz and is down to about 1600
        // after 0.1 s.
        double cut = in.cutoff * (1 + in.cutoffEnv * std::exp(-t * 12));
        s = filter.run(s, cut, in.resonance);
      }
    }
    s *= env * in.volume * v.velocity;
    mix[f * 2] += static_cast<float>(s * left);
    mix[f * 2 + 1] += static_cast<float>(s * right);
    if (in.echo > 0) send[f] += static_cast<float>(s * in.echo);
  }
}

bool renderSong(const Song& song, std::vector<float>& out) {
  // At tempo 140 with 4 rows per beat a row lasts about 0.107 s.
  const double rowTime = 60.0 / song.tempo / song.rowsPerBeat;
  int totalRows = 0;
  for (const auto& [name, t] : song.order) totalRows += song.patterns.at(name).rows;
  const double loopTime = totalRows * rowTime;
  const size_t loopFrames = static_cast<size_t>(std::llround(loopTime * kRate));
  // Two passes: the second one hears the tails of the first, as a looping player will.
  std::vector<float> mix(loopFrames * 2 * 2, 0.0f), send(loopFrames * 2, 0.0f);
  uint64_t seed = 1;
  for (int pass = 0; pass < 2; ++pass) {
    int row0 = pass * totalRows;
    for (const auto& [name, transpose] : song.order) {
      const Pattern& p = song.patterns.at(name);
      for (const auto& [ch, toks] : p.channels) {
        const Instrument& in = song.instruments.at(ch);
        for (size_t r = 0; r < toks.size(); ++r) {
          const std::string& tok = toks[r];
          if (tok == "." || tok == "-") continue;
          Voice v;
          v.in = &in;
          // Computed from the absolute row number, so rounding errors do not build up along the
          // song.
          v.start = (row0 + static_cast<int>(r)) * rowTime;
          // The note holds until the next event on its channel (a note or "-").
          size_t next = r + 1;
          while (next < toks.size() && toks[next] == ".") ++next;
          // The gate closes at 92 percent, so repeated notes are heard apart: four rows of 0.107 s
          // sound for about 0.39 s. The count stops with the channel's tokens, so a note does not
          // hold into the next pattern.
          v.gateLength = static_cast<double>(next - r) * rowTime * 0.92;
          // The first pass only matters for what rings on into the second.
          const double tail = in.drum ? drumTail(in.drumKind) : in.release * 5;
          if (pass == 0 && v.start + v.gateLength + tail < loopTime) continue;
          std::string body = tok;
          // The accent is taken off before the notes are read and applies to the whole chord in
          // "C4+E4!".
          if (body.back() == '!') {
            v.velocity = 1.25;
            body.pop_back();
          } else if (body.back() == '?') {
            v.velocity = 0.6;
            body.pop_back();
          }
          if (!in.drum) {
            size_t s = 0;
            // The loop runs while s is at most the size, so a trailing '+' leaves an empty piece
            // that noteFrequency rejects. After the last piece s is one past the size and the loop
            // ends.
            while (s <= body.size()) {
              size_t e = body.find('+', s);
              if (e == std::string::npos) e = body.size();
              double f = 0;
              if (!noteFrequency(body.substr(s, e - s), transpose + in.octave * 12, f)) {
                return fail("bad note " + tok + " in pattern " + name + " channel " + ch);
              }
              v.freqs.push_back(f);
              s = e + 1;
            }
          } else if (body != "x") {
            return fail("drum channels take x, x! or x? (pattern " + name + ")");
          }
          renderVoice(v, mix, send, seed++);
        }
      }
      row0 += p.rows;
    }
  }
  // Ping-pong echo over both passes.
  const size_t delay = static_cast<size_t>(song.echoTime * kRate);
  std::vector<float> dl(send.size(), 0.0f), dr(send.size(), 0.0f);
  // The send enters the left line, which feeds the right, which feeds the left again scaled by the
  // feedback. With time 0.3 and feedback 0.35 a hit is heard left at 0.3 s, right at 0.6 s and
  // left at 0.9 s, with gains 0.7, 0.7 and 0.245.
  for (size_t i = 0; i < send.size(); ++i) {
    float inL = send[i], inR = 0;
    if (i >= delay) {
      inL += dr[i - delay] * static_cast<float>(song.echoFeedback);
      inR += dl[i - delay];
    }
    dl[i] = inL;
    dr[i] = inR;
    if (i >= delay) {
      mix[i * 2] += dl[i - delay] * 0.7f;
      mix[i * 2 + 1] += dr[i - delay] * 0.7f;
    }
  }
  out.assign(mix.begin() + static_cast<std::ptrdiff_t>(loopFrames * 2), mix.end());
  for (float& s : out) s = static_cast<float>(std::tanh(s * song.gain));
  float peak = 0;
  for (float s : out) peak = std::max(peak, std::abs(s));
  // A silent song has no peak to divide by and stays silent.
  if (peak > 0) {
    for (float& s : out) s *= static_cast<float>(song.peak) / peak;
  }
  return true;
}

// Returns the program's exit status, or -1 when it cannot be forked or waited for, or is ended by
// a signal.
int runProgram(const std::vector<std::string>& args) {
  std::vector<char*> argv;
  for (const std::string& a : args) argv.push_back(const_cast<char*>(a.c_str()));
  argv.push_back(nullptr);
  pid_t pid = fork();
  if (pid < 0) return -1;
  if (pid == 0) {
    execvp(argv[0], argv.data());
    // Reached when execvp fails; buildSong reads 127 as lame not being installed. _exit keeps the
    // child from flushing stdio buffers copied from the parent.
    _exit(127);
  }
  int status = 0;
  if (waitpid(pid, &status, 0) < 0) return -1;
  return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

}  // namespace

std::vector<uint8_t> encodeWav(const std::vector<float>& samples, int channels) {
  std::vector<uint8_t> out;
  const uint32_t dataBytes = static_cast<uint32_t>(samples.size() * 2);
  out.insert(out.end(), {'R', 'I', 'F', 'F'});
  // The RIFF size leaves out its own first 8 bytes: a 44-byte header less 8, plus the data.
  put32(out, 36 + dataBytes);
  out.insert(out.end(), {'W', 'A', 'V', 'E', 'f', 'm', 't', ' '});
  put32(out, 16);
  put16(out, 1);
  put16(out, static_cast<uint32_t>(channels));
  put32(out, kRate);
  put32(out, static_cast<uint32_t>(kRate * channels * 2));
  put16(out, static_cast<uint32_t>(channels * 2));
  put16(out, 16);
  out.insert(out.end(), {'d', 'a', 't', 'a'});
  put32(out, dataBytes);
  for (float s : samples) {
    long v = std::lround(std::clamp(s, -1.0f, 1.0f) * 32767.0f);
    // Passing through 16 bits keeps a negative sample's bit pattern without sign extension, so -1
    // becomes 0xFFFF.
    put16(out, static_cast<uint32_t>(static_cast<uint16_t>(static_cast<int16_t>(v))));
  }
  return out;
}

bool buildEffects(const std::string& sourceFile, const std::string& soundFolder) {
  std::vector<SourceLine> lines;
  if (!readLines(sourceFile, lines)) return false;
  std::string name;
  std::vector<float> samples;
  double fadeOut = 0.004;
  double level = 1.0;
  // Writes the effect collected so far and clears the state for the next one. It succeeds without
  // writing when no effect is open, as at the first effect line.
  auto finish = [&]() {
    if (name.empty()) return true;
    // A short fade keeps the cut at the end from clicking.
    size_t fade = std::min(samples.size(), static_cast<size_t>(fadeOut * kRate));
    for (size_t i = 0; i < fade; ++i) {
      // Counts back from the end, so the last sample is multiplied by 0.
      samples[samples.size() - 1 - i] *= static_cast<float>(i) / static_cast<float>(fade);
    }
    for (float& s : samples) {
      if (!std::isfinite(s)) return fail("effect " + name + " does not stay finite");
      // The level scales what the layers made, so it sets how loud the effect plays in the
      // game's mix without changing its sound.
      s = static_cast<float>(std::tanh(s) * level);
    }
    bool ok = writeBytes(soundFolder + "/" + name + ".wav", encodeWav(samples, 1));
    name.clear();
    samples.clear();
    level = 1.0;
    return ok;
  };
  for (const SourceLine& line : lines) {
    std::vector<std::string> w = words(line.text);
    if (w.empty()) continue;
    if (w[0] == "effect") {
      if (!finish()) return false;
      if (w.size() != 2) return fail(line, "effect NAME");
      name = w[1];
    } else if (w[0] == "level") {
      if (name.empty()) return fail(line, "level outside an effect");
      if (w.size() != 2 || !parseNumber(w[1], level) || level <= 0 || level > 1) {
        return fail(line, "level X (above 0, at most 1)");
      }
    } else if (w[0] == "layer") {
      if (name.empty()) return fail(line, "layer outside an effect");
      Layer l;
      if (!parseLayer(line, w, l)) return false;
      // Layers are rendered as they are read, while the level waits for finish(), so a level line
      // may stand before or after them.
      renderLayer(l, samples);
    } else {
      return fail(line, "unknown command " + w[0]);
    }
  }
  return finish();
}

bool buildSong(const std::string& sourceFile, const std::string& soundFolder, bool keepRender) {
  Song song;
  if (!parseSong(sourceFile, song)) return false;
  std::vector<float> samples;
  if (!renderSong(song, samples)) return false;
  const std::string wav = soundFolder + "/" + song.name + ".render.wav";
  const std::string mp3 = soundFolder + "/" + song.name + ".mp3";
  if (!writeBytes(wav, encodeWav(samples, 2))) return false;
  // 160 kbit/s constant rate: high enough for lame's Info tag, which carries the encoder delay
  // and padding that the game trims for a gapless loop.
  int rc = runProgram({"lame", "--quiet", "--cbr", "-b", "160", "-q", "2", wav, mp3});
  // Runs before the checks on rc, so the temporary WAV goes away after a failed encoding too.
  if (!keepRender) std::remove(wav.c_str());
  if (rc == 127) return fail("lame is not installed (apt-get install lame); cannot encode " + mp3);
  if (rc != 0) return fail("lame failed on " + wav);
  return true;
}
