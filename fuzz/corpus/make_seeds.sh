#!/usr/bin/env bash
# Makes the binary seeds of the fuzz corpora (bmp, wav, mp3) from pictures and tones of our own:
# bash make_seeds.sh (needs ImageMagick, sox and lame). The text seeds (data, path, map) are
# written by hand. Seeds stay small: a fuzzer mutates a short file far faster than a long one.
set -euo pipefail
cd "$(dirname "$0")"
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

# A 32 x 16 sheet: magenta (transparent) ground, two boxes and one white pixel.
mkdir -p bmp wav mp3
base=$work/base.png
convert -size 32x16 xc:magenta -fill red -draw "rectangle 2,2 12,12" \
  -fill '#20c040' -draw "rectangle 18,3 29,13" -fill white -draw "point 0,0" "$base"
convert "$base" -colors 2 -type bilevel BMP3:bmp/pal1.bmp
convert "$base" -colors 16 -type palette BMP3:bmp/pal4.bmp
convert "$base" -colors 16 -compress RLE BMP3:bmp/rle8.bmp
convert "$base" BMP2:bmp/os2_pal4.bmp
convert "$base" -type truecolor BMP2:bmp/os2_rgb24.bmp
convert "$base" -type truecolor -define bmp:subtype=RGB555 BMP3:bmp/rgb555_fields.bmp
convert "$base" -type truecolor -define bmp:subtype=RGB565 BMP:bmp/rgb565_v5.bmp
convert "$base" -type truecolor BMP3:bmp/rgb24.bmp
convert "$base" -flip -type truecolor BMP3:bmp/rgb24_flipped.bmp
convert "$base" -alpha on BMP:bmp/argb32_v5.bmp

# Tones of a few hundredths of a second in every sample format the kit reads.
sox -n -r 8000 -c 1 -b 8 -e unsigned wav/u8_mono_8k.wav synth 0.02 sine 440
sox -n -r 44100 -c 2 -b 16 wav/s16_stereo_44k.wav synth 0.01 sine 880
sox -n -r 22050 -c 1 -b 24 wav/s24_mono_22k_extensible.wav synth 0.01 sine 300
sox -n -r 48000 -c 2 -b 32 -e signed wav/s32_stereo_48k_extensible.wav synth 0.005 sine 1000
sox -n -r 11025 -c 1 -b 32 -e float wav/f32_mono_11k.wav synth 0.01 sine 500
sox -n -r 44100 -c 2 -b 64 -e float wav/f64_stereo_44k.wav synth 0.003 sine 700
sox -n -r 22050 -c 1 -e ima-adpcm wav/ima_adpcm_mono_22k.wav synth 0.03 sine 440
sox -n -r 22050 -c 2 -e ms-adpcm wav/ms_adpcm_stereo_22k.wav synth 0.03 sine 440
sox -n -r 8000 -c 1 -e gsm-full-rate wav/gsm_mono_8k.wav synth 0.05 sine 440
sox -n -r 8000 -c 1 -e u-law wav/ulaw_mono_8k.wav synth 0.02 sine 440
sox -n -r 8000 -c 2 -e a-law wav/alaw_stereo_8k.wav synth 0.01 sine 440
sox -n -r 16000 -c 4 -b 16 wav/s16_four_channels_16k.wav synth 0.005 sine 440

sox -n -r 44100 -c 2 -b 16 "$work/t44.wav" synth 0.06 sine 440
sox -n -r 22050 -c 1 -b 16 "$work/t22.wav" synth 0.06 sine 440
sox -n -r 8000 -c 1 -b 16 "$work/t8.wav" synth 0.1 sine 440
sox -n -r 48000 -c 2 -b 16 "$work/t48.wav" synth 0.05 sine 440
lame=(lame --quiet --noreplaygain)
"${lame[@]}" -b 128 --cbr "$work/t44.wav" mp3/cbr128_44k_stereo.mp3
"${lame[@]}" -V 5 "$work/t44.wav" mp3/vbr_44k.mp3
"${lame[@]}" -b 64 -m m "$work/t22.wav" mp3/cbr64_22k_mono.mp3
"${lame[@]}" -b 8 "$work/t8.wav" mp3/mpeg25_8k.mp3
"${lame[@]}" -b 128 -p "$work/t48.wav" mp3/crc_48k.mp3
"${lame[@]}" -b 128 --id3v1-only --tt Seed "$work/t44.wav" mp3/id3v1.mp3
"${lame[@]}" -b 128 --add-id3v2 --tt Seed --ta Maruk "$work/t44.wav" mp3/id3v2.mp3
"${lame[@]}" -t -b 128 "$work/t44.wav" mp3/no_info_tag.mp3

# The sound fixtures of the unit tests.
cp ../../tests/fixtures/sound/sweep22_mono.wav wav/
cp ../../tests/fixtures/sound/sweep22_mono.mp3 ../../tests/fixtures/sound/sweep44_vbr.mp3 \
  ../../tests/fixtures/sound/sweep44_tagged.mp3 mp3/

# The game's own smaller assets.
assets=../../assets
cp "$assets"/Graphics/{ebullet_iter0,option_iter2,ground_iter3,bullet_iter0,player_iter0}.bmp bmp/
cp "$assets"/Sound/{laser1_iter1,laser2_iter1}.wav wav/
head -c 8000 "$assets"/Sound/track01_iter1.mp3 >mp3/track01_iter1_head.mp3
cp "$assets"/Data/*.txt data/
cp "$assets"/Path/{path25,path27,loop_l,warden,zigzag}.path path/
cp "$assets"/test_map_save_iter3_1.txt map/
