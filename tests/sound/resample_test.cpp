/*
 * Checks resample() in three ways: by length, by sound and against libsoxr itself. The length
 * cases compare its frame count with resampledFrames(), the tone cases compare a converted sine
 * with one computed directly at 44100 Hz, and the piece cases compare its output sample by sample
 * with a single soxr_oneshot call. Clips are interleaved stereo, so frame i has its left sample at
 * i * 2 and its right one just after.
 */
#include "sound/resample.h"

#include <gtest/gtest.h>
#include <soxr.h>

#include <cmath>
#include <numbers>

namespace {

// The expected count is frames * outRate / inRate, rounded to the nearest frame: 1000 frames from
// 8000 Hz give 5512.5, so 5513, and one frame from 255713 Hz gives 0.17, so none. An empty result
// still counts as success.
struct LengthCase {
  int64_t frames;
  int32_t inRate;
  int32_t outRate;
  int64_t expected;
};

class ResampleLength : public testing::TestWithParam<LengthCase> {};

TEST_P(ResampleLength, IsInProportionToTheRates) {
  const LengthCase& c = GetParam();
  EXPECT_EQ(resampledFrames(c.frames, c.inRate, c.outRate), c.expected);
  KitPcm in, out;
  in.rate = c.inRate;
  in.samples.assign(static_cast<size_t>(c.frames) * 2, 1000);
  ASSERT_TRUE(resample(in, c.outRate, out)) << out.error;
  EXPECT_EQ(pcmFrames(out), c.expected);
  EXPECT_EQ(out.rate, c.outRate);
}

INSTANTIATE_TEST_SUITE_P(
    Rates, ResampleLength,
    testing::Values(LengthCase{6615, 22050, 44100, 13230}, LengthCase{48000, 48000, 44100, 44100},
                    LengthCase{1001, 44100, 44100, 1001}, LengthCase{3, 11025, 44100, 12},
                    LengthCase{1000, 8000, 44100, 5513}, LengthCase{1000, 96000, 44100, 459},
                    LengthCase{1, 255713, 44100, 0}, LengthCase{0, 22050, 44100, 0}));

// The right channel is the left one inverted, so swapped or mixed channels cannot pass for the
// right answer.
KitPcm tone(int32_t rate, double frequency, int64_t frames, double amplitude = 0.5) {
  KitPcm pcm;
  pcm.rate = rate;
  for (int64_t i = 0; i < frames; ++i) {
    const double v = amplitude * std::sin(2.0 * std::numbers::pi * frequency * i / rate);
    pcm.samples.push_back(pcmFromFloat(v));
    pcm.samples.push_back(pcmFromFloat(-v));
  }
  return pcm;
}

struct ToneCase {
  int32_t inRate;
  double frequency;
};

class ResampleTone : public testing::TestWithParam<ToneCase> {};

TEST_P(ResampleTone, ComesOutAsTheSameToneAtTheNewRate) {
  const ToneCase& c = GetParam();
  KitPcm out;
  ASSERT_TRUE(resample(tone(c.inRate, c.frequency, c.inRate / 4), 44100, out));
  // The ideal starts at the same phase as the source, so a delay left in by the filter fails the
  // test just as a wrong pitch or level does.
  const KitPcm ideal = tone(44100, c.frequency, pcmFrames(out));
  // Away from the ends, where the clip meets silence: 10 ms, the filter's reach from 8000 Hz.
  int32_t worst = 0;
  for (int64_t i = 441; i < pcmFrames(out) - 441; ++i) {
    for (int ch = 0; ch < 2; ++ch) {
      worst = std::max(worst, std::abs(out.samples[i * 2 + ch] - ideal.samples[i * 2 + ch]));
    }
  }
  EXPECT_LE(worst, 4) << "16-bit steps";
}

INSTANTIATE_TEST_SUITE_P(Rates, ResampleTone,
                         testing::Values(ToneCase{22050, 1000.0}, ToneCase{22050, 9000.0},
                                         ToneCase{48000, 5000.0}, ToneCase{8000, 440.0},
                                         ToneCase{96000, 15000.0}, ToneCase{44099, 5000.0}));

TEST(Resample, TonesAboveTheNewNyquistFrequencyAreRemoved) {
  KitPcm out;
  // 30000 Hz lies below the source's limit of 48000 Hz but above the new one of 22050 Hz. Left in,
  // it would fold back to 44100 - 30000 = 14100 Hz.
  ASSERT_TRUE(resample(tone(96000, 30000.0, 24000), 44100, out));
  double energy = 0;
  int64_t counted = 0;
  for (int64_t i = 200; i < pcmFrames(out) - 200; ++i, ++counted) {
    energy += static_cast<double>(out.samples[i * 2]) * out.samples[i * 2];
  }
  // The bound below is the tone's peak of 0.5 divided by 1000, and a factor of 1000 is 60 dB.
  const double rms = std::sqrt(energy / counted) / 32768.0;
  EXPECT_LT(rms, 0.5 / 1000.0) << "at least 60 dB down";
}

TEST(Resample, RefusesRatesItCannotTakeAndOverlongResults) {
  KitPcm in, out;
  in.samples.assign(4, 0);
  in.rate = 100;
  EXPECT_FALSE(resample(in, 44100, out));
  in.rate = kKitMinSourceRate;
  // The source is well within kKitMaxFrames, but the result is not once the rates differ by more
  // than 40 times: from 1000 Hz it grows 44.1 times, to about 1.1 times the limit.
  in.samples.assign(static_cast<size_t>(kKitMaxFrames / 40) * 2, 0);
  EXPECT_FALSE(resample(in, 44100, out));
  EXPECT_FALSE(out.error.empty());
  EXPECT_TRUE(out.samples.empty());
}

// What libsoxr makes of the whole clip in one call, at the kit's settings.
std::vector<int16_t> inOnePiece(const KitPcm& in, int32_t outRate) {
  soxr_io_spec_t io = soxr_io_spec(SOXR_INT16_I, SOXR_INT16_I);
  // libsoxr dithers 16-bit output by default, and that noise would spoil an exact comparison.
  io.flags |= SOXR_NO_DITHER;
  const soxr_quality_spec_t quality = soxr_quality_spec(SOXR_HQ, 0);
  std::vector<int16_t> out(static_cast<size_t>(resampledFrames(pcmFrames(in), in.rate, outRate)) *
                           2);
  size_t done = 0;
  // Lengths are passed in frames per channel, hence the halved sizes; a null result means no
  // error.
  EXPECT_EQ(soxr_oneshot(in.rate, outRate, 2, in.samples.data(), in.samples.size() / 2, nullptr,
                         out.data(), out.size() / 2, &done, &io, &quality, nullptr),
            nullptr);
  return out;
}

struct PieceCase {
  int32_t inRate;
  int64_t frames;
};

class ResamplePieces : public testing::TestWithParam<PieceCase> {};

// Converted a block at a time, a clip comes out as it does in one piece: no frame lost, doubled
// or moved where the blocks meet, and the converter's tail flushed at the end.
TEST_P(ResamplePieces, ComeOutAsOnePiece) {
  const PieceCase& c = GetParam();
  KitPcm in = tone(c.inRate, c.inRate / 7.0, c.frames, 0.7);
  // The sine repeats every 7 frames, so a slip of 7 would go unseen without these marks. The odd
  // step reaches both channels in turn, and the values wrap in 16 bits: index 1057 gives 32767,
  // index 1064 gives -32552.
  for (size_t i = 0; i < in.samples.size(); i += 7) in.samples[i] = static_cast<int16_t>(i * 31);
  KitPcm out;
  ASSERT_TRUE(resample(in, 44100, out)) << out.error;
  const std::vector<int16_t> whole = inOnePiece(in, 44100);
  ASSERT_EQ(out.samples.size(), whole.size());
  for (size_t i = 0; i < whole.size(); ++i) ASSERT_EQ(out.samples[i], whole[i]) << "at " << i;
}

// Lengths on both sides of the block of input the converter takes at a time (4096 frames).
INSTANTIATE_TEST_SUITE_P(Lengths, ResamplePieces,
                         testing::Values(PieceCase{1000, 4095}, PieceCase{1000, 4097},
                                         PieceCase{8000, 3 * 4096}, PieceCase{11025, 5 * 4096 + 17},
                                         PieceCase{22050, 40000}, PieceCase{48000, 4096 * 4 + 1},
                                         PieceCase{96000, 30011}, PieceCase{384000, 100003}));

}  // namespace
