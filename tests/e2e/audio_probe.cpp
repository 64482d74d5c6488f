// Listens to a capture of the game's sound output for the end-to-end checks. Every file is raw
// float32 little-endian stereo at 44100 Hz (the capture as SDL's disk driver writes it, the
// shipped sounds converted with sox); both channels are averaged. Times are in seconds.
//
//   audio_probe find CAPTURE REF FROM LENGTH [FROM LENGTH..]
//       for each stretch of the capture, where the looping REF matches it best:
//       "at POS ncc NCC gain GAIN rest REST": POS is the REF time heard at FROM, NCC the
//       normalised correlation (1 for a perfect match), GAIN the scale that fits REF to the
//       capture and REST the RMS of what is left over the capture's RMS.
//   audio_probe hits CAPTURE MUSIC EFFECT FROM LENGTH [OTHER..]
//       takes the best-fitting MUSIC out of the stretch, then every clear copy of the OTHER
//       effects, and finds where EFFECT starts in what is left: "hits N best NCC", N starts
//       that correlate at 0.8 or more.
//   audio_probe levels CAPTURE FROM LENGTH
//       the stretch's levels over both channels: "peak P rms R full F over99 O" with P and R in
//       dBFS, F the samples at full scale (|x| >= 1) and O those at 0.99 or more.
#include <algorithm>
#include <cmath>
#include <complex>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <string>
#include <vector>

namespace {

constexpr double kRate = 44100.0;
constexpr int32_t kCoarse = 8;  // the search runs on every 8th sample's mean, then refines
constexpr double kHitCorrelation = 0.8;

using Signal = std::vector<double>;
using Spectrum = std::vector<std::complex<double>>;

[[noreturn]] void fail(const std::string& why) {
  std::fprintf(stderr, "audio_probe: %s\n", why.c_str());
  std::exit(2);
}

Signal readMono(const std::string& file) {
  std::ifstream in(file, std::ios::binary);
  std::vector<float> frames;
  float pair[2];
  while (in.read(reinterpret_cast<char*>(pair), sizeof pair))
    frames.push_back((pair[0] + pair[1]) / 2);
  if (frames.empty()) fail(file + ": no samples");
  return Signal(frames.begin(), frames.end());
}

size_t sampleAt(double seconds) {
  return static_cast<size_t>(std::max(0.0, std::round(seconds * kRate)));
}

// In place, size a power of two; inverse without the 1/n.
void fft(Spectrum& a, bool inverse) {
  const size_t n = a.size();
  for (size_t i = 1, j = 0; i < n; ++i) {
    size_t bit = n >> 1;
    for (; j & bit; bit >>= 1) j ^= bit;
    j ^= bit;
    if (i < j) std::swap(a[i], a[j]);
  }
  for (size_t len = 2; len <= n; len <<= 1) {
    const double angle = 2 * M_PI / static_cast<double>(len) * (inverse ? 1 : -1);
    const std::complex<double> step(std::cos(angle), std::sin(angle));
    for (size_t i = 0; i < n; i += len) {
      std::complex<double> w(1);
      for (size_t k = 0; k < len / 2; ++k) {
        const std::complex<double> u = a[i + k], v = a[i + k + len / 2] * w;
        a[i + k] = u + v;
        a[i + k + len / 2] = u - v;
        w *= step;
      }
    }
  }
}

size_t powerOfTwo(size_t atLeast) {
  size_t n = 1;
  while (n < atLeast) n <<= 1;
  return n;
}

// sums[lag] = sum over k < probe.size() of probe[k] * signal[lag + k], for every lag at which the
// probe lies inside the signal.
Signal slidingProducts(const Signal& signal, const Signal& probe) {
  const size_t n = powerOfTwo(signal.size() + probe.size());
  Spectrum s(n), p(n);
  std::copy(signal.begin(), signal.end(), s.begin());
  std::copy(probe.begin(), probe.end(), p.begin());
  fft(s, false);
  fft(p, false);
  for (size_t i = 0; i < n; ++i) s[i] *= std::conj(p[i]);
  fft(s, true);
  Signal sums(signal.size() - probe.size() + 1);
  for (size_t lag = 0; lag < sums.size(); ++lag) sums[lag] = s[lag].real() / static_cast<double>(n);
  return sums;
}

// Sums of squares of every stretch of the given length.
Signal slidingEnergies(const Signal& signal, size_t length) {
  Signal prefix(signal.size() + 1, 0.0);
  for (size_t i = 0; i < signal.size(); ++i) prefix[i + 1] = prefix[i] + signal[i] * signal[i];
  Signal energies(signal.size() - length + 1);
  for (size_t i = 0; i < energies.size(); ++i) energies[i] = prefix[i + length] - prefix[i];
  return energies;
}

Signal decimate(const Signal& s, size_t from, size_t count) {
  Signal out(count / kCoarse);
  for (size_t i = 0; i < out.size(); ++i) {
    double sum = 0;
    for (int32_t k = 0; k < kCoarse; ++k) sum += s[from + i * kCoarse + k];
    out[i] = sum / kCoarse;
  }
  return out;
}

struct Fit {
  size_t refStart = 0;  // the reference sample heard at the stretch's first sample
  double correlation = 0;
  double gain = 0;
  double rest = 0;
};

// The looping reference, long enough that every start within one loop has the whole stretch.
class Reference {
 public:
  Reference(const Signal& ref, size_t stretch) : ref_(ref) {
    looped_ = ref;
    for (size_t i = 0; i < stretch + 2 * kCoarse; ++i) looped_.push_back(ref[i % ref.size()]);
    coarse_ = decimate(looped_, 0, looped_.size());
  }

  double at(size_t i) const { return ref_[i % ref_.size()]; }

  Fit fit(const Signal& capture, size_t from, size_t count) const {
    const Signal probe = decimate(capture, from, count);
    const Signal sums = slidingProducts(coarse_, probe);
    const Signal energies = slidingEnergies(coarse_, probe.size());
    size_t best = 0;
    double bestScore = -2;
    for (size_t lag = 0; lag < sums.size() && lag * kCoarse < ref_.size(); ++lag) {
      const double score = sums[lag] / std::sqrt(std::max(energies[lag], 1e-12));
      if (score > bestScore) {
        bestScore = score;
        best = lag;
      }
    }
    Fit fit;
    fit.correlation = -2;
    const size_t centre = best * kCoarse + ref_.size();
    for (size_t start = centre - 2 * kCoarse; start <= centre + 2 * kCoarse; ++start) {
      double product = 0, refEnergy = 0, ownEnergy = 0;
      for (size_t k = 0; k < count; ++k) {
        const double r = at(start + k), c = capture[from + k];
        product += c * r;
        refEnergy += r * r;
        ownEnergy += c * c;
      }
      const double correlation = product / std::sqrt(std::max(refEnergy * ownEnergy, 1e-24));
      if (correlation > fit.correlation) {
        fit.refStart = start % ref_.size();
        fit.correlation = correlation;
        fit.gain = product / std::max(refEnergy, 1e-12);
      }
    }
    double restEnergy = 0, ownEnergy = 0;
    for (size_t k = 0; k < count; ++k) {
      const double c = capture[from + k], left = c - fit.gain * at(fit.refStart + k);
      restEnergy += left * left;
      ownEnergy += c * c;
    }
    fit.rest = std::sqrt(restEnergy / std::max(ownEnergy, 1e-24));
    return fit;
  }

 private:
  const Signal& ref_;
  Signal looped_;
  Signal coarse_;
};

// The stretch [from, from + count) of the capture, checked to lie inside it.
void checkStretch(const Signal& capture, size_t from, size_t count) {
  if (count < 4 * kCoarse || from + count > capture.size()) {
    fail("the stretch at " + std::to_string(from / kRate) + " s does not lie in the capture (" +
         std::to_string(capture.size() / kRate) + " s)");
  }
}

int find(const std::vector<std::string>& args) {
  const Signal capture = readMono(args[1]), ref = readMono(args[2]);
  size_t longest = 0;
  for (size_t i = 3; i + 1 < args.size(); i += 2) {
    longest = std::max(longest, sampleAt(std::atof(args[i + 1].c_str())));
  }
  const Reference reference(ref, longest);
  for (size_t i = 3; i + 1 < args.size(); i += 2) {
    const size_t from = sampleAt(std::atof(args[i].c_str()));
    const size_t count = sampleAt(std::atof(args[i + 1].c_str()));
    checkStretch(capture, from, count);
    const Fit f = reference.fit(capture, from, count);
    std::printf("at %.4f ncc %.4f gain %.4f rest %.4f\n", static_cast<double>(f.refStart) / kRate,
                f.correlation, f.gain, f.rest);
  }
  return 0;
}

// Where the effect starts in the signal: each start is the highest correlation of its
// neighbourhood of half the effect's length, and at least the threshold.
std::vector<size_t> startsOf(const Signal& signal, const Signal& effect, double threshold,
                             double* best) {
  const Signal sums = slidingProducts(signal, effect);
  const Signal energies = slidingEnergies(signal, effect.size());
  double effectEnergy = 0;
  for (double v : effect) effectEnergy += v * v;
  Signal correlation(sums.size());
  for (size_t i = 0; i < sums.size(); ++i) {
    correlation[i] = sums[i] / std::sqrt(std::max(energies[i] * effectEnergy, 1e-24));
  }
  const size_t half = effect.size() / 2;
  std::vector<size_t> starts;
  if (best) *best = 0;
  for (size_t i = 0; i < correlation.size(); ++i) {
    if (best) *best = std::max(*best, correlation[i]);
    if (correlation[i] < threshold) continue;
    const size_t lo = i > half ? i - half : 0, hi = std::min(correlation.size(), i + half + 1);
    if (*std::max_element(correlation.begin() + static_cast<std::ptrdiff_t>(lo),
                          correlation.begin() + static_cast<std::ptrdiff_t>(hi)) ==
        correlation[i]) {
      starts.push_back(i);
      i += half;
    }
  }
  return starts;
}

// Takes each copy of the effect out at the scale that fits it best.
void subtract(Signal& signal, const Signal& effect, const std::vector<size_t>& starts) {
  double effectEnergy = 0;
  for (double v : effect) effectEnergy += v * v;
  for (size_t at : starts) {
    double product = 0;
    for (size_t k = 0; k < effect.size(); ++k) product += signal[at + k] * effect[k];
    const double gain = product / std::max(effectEnergy, 1e-24);
    for (size_t k = 0; k < effect.size(); ++k) signal[at + k] -= gain * effect[k];
  }
}

int hits(const std::vector<std::string>& args) {
  const Signal capture = readMono(args[1]), music = readMono(args[2]), effect = readMono(args[3]);
  const size_t from = sampleAt(std::atof(args[4].c_str()));
  const size_t count = sampleAt(std::atof(args[5].c_str()));
  checkStretch(capture, from, count);
  const Reference reference(music, count);
  const Fit f = reference.fit(capture, from, count);
  Signal rest(count);
  for (size_t k = 0; k < count; ++k) {
    rest[k] = capture[from + k] - f.gain * reference.at(f.refStart + k);
  }
  // Other effects known to sound here come out first, so that they do not mask this one.
  for (size_t i = 6; i < args.size(); ++i) {
    const Signal other = readMono(args[i]);
    if (other.size() < count) subtract(rest, other, startsOf(rest, other, 0.9, nullptr));
  }
  if (count <= effect.size()) fail("the stretch is shorter than the effect");
  double best = 0;
  const size_t found = startsOf(rest, effect, kHitCorrelation, &best).size();
  std::printf("hits %zu best %.4f\n", found, best);
  return 0;
}

int levels(const std::vector<std::string>& args) {
  std::ifstream in(args[1], std::ios::binary);
  const size_t from = sampleAt(std::atof(args[2].c_str()));
  const size_t count = sampleAt(std::atof(args[3].c_str()));
  in.seekg(static_cast<std::streamoff>(from * 2 * sizeof(float)));
  std::vector<float> samples(count * 2);
  in.read(reinterpret_cast<char*>(samples.data()),
          static_cast<std::streamsize>(samples.size() * sizeof(float)));
  samples.resize(static_cast<size_t>(in.gcount()) / sizeof(float));
  if (samples.size() < count * 2) fail("the stretch does not lie in the capture");
  double peak = 0, energy = 0;
  size_t full = 0, over = 0;
  for (float x : samples) {
    const double a = std::fabs(static_cast<double>(x));
    peak = std::max(peak, a);
    energy += a * a;
    full += a >= 1.0;
    over += a >= 0.99;
  }
  const auto dB = [](double v) { return 20 * std::log10(std::max(v, 1e-10)); };
  std::printf("peak %.2f rms %.2f full %zu over99 %zu\n", dB(peak),
              dB(std::sqrt(energy / static_cast<double>(samples.size()))), full, over);
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  const std::vector<std::string> args(argv + 1, argv + argc);
  if (args.size() >= 5 && args.size() % 2 == 1 && args[0] == "find") return find(args);
  if (args.size() >= 6 && args[0] == "hits") return hits(args);
  if (args.size() == 4 && args[0] == "levels") return levels(args);
  fail("wrong arguments; see the head of audio_probe.cpp");
}
