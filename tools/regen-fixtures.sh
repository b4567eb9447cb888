#!/usr/bin/env bash
# Regenerates every committed fixture and the generated fuzz seeds from the scripts beside them.
# The tools they need are in tools/deps-regen.txt (installed first when run as root); none of
# them is needed to build or test. A run on an unchanged tree leaves `git status` clean.
set -euo pipefail
top=$(cd "$(dirname "$0")/.." && pwd)
cd "$top"
tools/deps.sh regen
fx=test/fixtures
# ZIP times are local times: the same bytes everywhere.
export TZ=UTC

python3 $fx/audio/rate_reference.py
python3 $fx/audio/mt32/make_lcd_golden.py
sh $fx/audio/decoders/regen.sh
sh $fx/audio/quicktime/regen.sh
sh $fx/audio/midi/regen.sh
python3 $fx/audio/tfmx/make_tfmx.py
sh $fx/quarn/imuse/regen.sh
sh devtools/make-voice-fixtures.sh
sh $fx/quarn/he_sound/regen.sh
sh $fx/quarn/cd/regen.sh
sh $fx/quarn/remastered/regen.sh
python3 $fx/quarn/mac_loom_monkey/regen.py
python3 $fx/quarn/imuse_mac/regen.py
sh $fx/quarn/mac_indy3/regen.sh
python3 $fx/quarn/nes/make_notes_nsf.py
sh $fx/audio/opl/regen.sh
python3 devtools/make-adlib-banks.py >audio/adlib_banks.cpp
python3 devtools/make-midpak-ad.py audio/adlib_banks.cpp $fx/quarn/he_sound/MIDPAK.AD
python3 devtools/make-gui-strings.py >engines/quarn/dialogs/gui_string_tables.cpp
python3 tools/make-shaders-pack.py
python3 tools/make-flag-icons.py
python3 tools/make-gui-icons-pack.py
sh $fx/themes/regen.sh
sh $fx/gui/launcher/regen.sh
python3 devtools/theme/make-render.py
python3 devtools/theme/expand-small.py >devtools/theme/layouts-small.txt.new
mv devtools/theme/layouts-small.txt.new devtools/theme/layouts-small.txt
python3 devtools/theme/make-layouts.py >gui/theme-default-layouts.cpp
python3 $fx/common/normpath.py
python3 $fx/common/random_sequence.py
python3 $fx/common/codepages/python_codecs.py >$fx/common/codepages/python_codecs.txt
sh $fx/common/compression/regen.sh
sh $fx/common/formats/zip/regen.sh
sh $fx/engines/achievements/regen.sh
sh $fx/common/formats/quicktime/regen.sh
sh $fx/common/formats/winexe/regen.sh
sh $fx/graphics/cursors/regen.sh
sh $fx/graphics/macfont/regen.sh
python3 devtools/make-classicmacfonts.py
python3 $fx/graphics/macgui/regen.py
sh $fx/graphics/quantizer/regen.sh
sh $fx/graphics/scaler/regen.sh
python3 $fx/graphics/testcard/regen.py
sh $fx/graphics/yuv/regen.sh
sh $fx/gui/theme/widgets/regen.sh
sh $fx/winfont/regen.sh
python3 $fx/common/formats/installshield_cab/make_cabinets.py
python3 $fx/common/formats/macres/regen.py
sh $fx/image/codecs/regen.sh
sh $fx/image/still/regen.sh
sh $fx/image/pict/regen.sh
python3 $fx/image/cicn/make_icons.py
# The v5_play pictures (ImageMagick), then the goldens the reference renderer draws of the game.
sh test/quarn/games/v5_play/make_pictures.sh
# The written Macintosh games' own font.
cp $fx/graphics/fonts/5x8-ISO8859-1.bdf test/quarn/games/mac_font.bdf
sh $fx/quarn/v5_play/regen.sh
sh $fx/quarn/v5_banner/regen.sh
sh $fx/quarn/v5_amiga/regen.sh
sh $fx/quarn/pce_loom/regen.sh
sh $fx/quarn/pce_play/regen.sh
sh $fx/quarn/nes_maniac/regen.sh
sh $fx/quarn/loom_drafts/regen.sh
# The pictures and goldens of the version-1 and version-2 games (each regen draws both).
sh $fx/quarn/v1_pictures/regen.sh
sh $fx/quarn/v2_pictures/regen.sh
sh $fx/quarn/v1_play/regen.sh
sh $fx/quarn/v2_play/regen.sh
sh $fx/quarn/v0_play/regen.sh
sh $fx/quarn/v0_play_apple2/regen.sh
sh $fx/quarn/v4_minimal/regen.sh
# The playable version-4 game: its EGA pictures from v5_play's, then its goldens.
sh $fx/quarn/v4_play/regen.sh
sh $fx/quarn/v3_256colors/regen.sh
sh $fx/quarn/v3_play/regen.sh
sh $fx/quarn/v6_print/regen.sh
# The playable version-6, HE 60 and HE 70 games use the v5_play pictures.
sh $fx/quarn/v6_play/regen.sh
sh $fx/quarn/he60_play/regen.sh
sh $fx/quarn/he70_play/regen.sh
sh $fx/quarn/he60_rectangles/regen.sh
sh $fx/quarn/charset/regen.sh
sh $fx/quarn/old_text/regen.sh
sh $fx/quarn/cursors/regen.sh
# The costume-form games use the v5_play pictures.
sh $fx/quarn/costume_forms/regen.sh
# v5_play's walks from the walking model.
sh $fx/quarn/walk/regen.sh

python3 fuzz/corpus/make_quarn_room_image_seeds.py
python3 fuzz/corpus/make_quarn_cursor_seeds.py
python3 fuzz/corpus/make_quarn_mac_container_seeds.py
python3 fuzz/corpus/make_quarn_he_sound_seeds.py
python3 fuzz/corpus/make_quarn_imuse_towns_driver_seeds.py
python3 fuzz/corpus/make_quarn_imuse_midi_drivers_seeds.py
python3 fuzz/corpus/make_quarn_mac_sound_seeds.py
python3 fuzz/corpus/make_quarn_costume_seeds.py
python3 fuzz/corpus/make_quarn_nes_rom_seeds.py
python3 fuzz/corpus/make_tfmx_seeds.py
python3 fuzz/corpus/make_quarn_amiga_seeds.py
python3 bench/data/make-player-mod-xm.py
python3 fuzz/corpus/make_quarn_imuse_mac_seeds.py
python3 fuzz/corpus/make_quarn_player_sid_appleII_seeds.py
# The disk-image and old-index seeds are laid out by the test-game writer of a build.
writer=${QUARN_TESTGAME:-build/asan/devtools/quarn-testgame/quarn-testgame}
if [ -x "$writer" ]; then
	python3 fuzz/corpus/make_quarn_disk_image_seeds.py "$writer"
fi
python3 fuzz/corpus/make_zip_seeds.py
python3 fuzz/corpus/make_advanced_detector_seeds.py
python3 fuzz/corpus/make_theme_seeds.py
python3 fuzz/corpus/make_panorama_seeds.py
python3 fuzz/corpus/make_cursor_seeds.py
python3 fuzz/corpus/make_macfont_seeds.py
python3 fuzz/corpus/make_sjis_seeds.py
python3 fuzz/corpus/make_video_codec_seeds.py
python3 fuzz/corpus/make_cinepak_seeds.py
python3 fuzz/corpus/make_svg_seeds.py
python3 fuzz/corpus/make_miles_seeds.py
python3 fuzz/corpus/make_amigafont_seeds.py
python3 fuzz/corpus/make_quarn_verbs_seeds.py
python3 fuzz/corpus/make_quarn_v6_arrays_seeds.py
python3 fuzz/corpus/make_quarn_charset_seeds.py
python3 fuzz/corpus/make_quarn_message_seeds.py

# Seeds that are fixtures, some behind the selector byte that their target reads first.
# seed TARGET NAME SELECTOR FIXTURE (the selector in hex, or - for none)
seed() {
	local out=fuzz/corpus/$1/$2
	if [ "$3" = - ]; then
		cp "$fx/$4" "$out"
	else
		{ printf "\\x$3"; cat "$fx/$4"; } >"$out"
	fi
}
seed macresman_fuzz test 03 common/formats/macres/._test
seed macresman_fuzz testbin 02 common/formats/macres/test.bin
seed macresman_fuzz testdfont 00 common/formats/macres/test.dfont
seed po_parser_fuzz pt_BR.po - common/po/pt_BR.po
for f in bmp4 bmp8 rle8 bmp16 bmp24 bmp32; do
	seed bmp_fuzz $f.bmp - image/still/$f.bmp
done
seed bmp_fuzz rle4.bmp - image/codecs/rle4.bmp
for f in tga1 tga9 tga2 tga2top tga2right tga10 tga10top tga10a tga3 tga11 tga16 tga16rle; do
	seed tga_fuzz $f.tga - image/still/$f.tga
done
for f in ima.mov pcm-faststart.mov pcm-cmov.mov; do
	seed quicktime_fuzz $f - common/formats/quicktime/$f
done
for f in im_palette im_direct gm_mono qt_qtrle16 qt_smc qt_rpza qt_cvid; do
	seed pict_fuzz $f - image/pict/$f.pict
done
for f in icon8 icon4 icon1; do
	seed cicn_fuzz $f - image/cicn/$f.cicn
done
for f in twos16_stereo.mov raw_mono.mov alaw_stereo.mov ima4_mono.mov ima4_stereo.mov offset.mov aac.m4a \
	alaw_timescale.mov; do
	seed quicktime_audio_fuzz $f 0f audio/quicktime/$f
done
seed winexe_ne_fuzz smalle.fon - common/formats/winexe/smalle.fon
seed winexe_pe_fuzz winres.exe - common/formats/winexe/winres.exe
seed winexe_szdd_fuzz smalle.fo_ - common/formats/winexe/smalle.fo_
# Windows fonts behind the mode byte: 00 an FNT font, 01 an executable's first face, 03 its
# "MS Sans Serif" 10, 05 the first face scaled to 2.
mkdir -p fuzz/corpus/winfont_fuzz
for f in helv-12.fnt clean-12.fnt vgafix-80.fnt; do
	seed winfont_fuzz $f 00 winfont/$f
done
seed winfont_fuzz vgafix.fon 01 winfont/vgafix.fon
seed winfont_fuzz fonts.exe 05 winfont/fonts.exe
seed winfont_fuzz sserife.fon 03 winfont/sserife.fon
for f in case.zip comment.zip deflated.zip descriptor.zip; do
	seed zip_fuzz $f - common/formats/zip/$f
done
# The Standard MIDI Files behind the options byte: 00 plain, 31 smart jumps, a jump into the
# piece and automatic looping, 0x39 a loop section as well.
mkdir -p fuzz/corpus/midiparser_smf_fuzz
for f in format0 format1 running_status_meta; do
	seed midiparser_smf_fuzz $f 00 audio/midi/$f.mid
done
seed midiparser_smf_fuzz format1-jumps 31 audio/midi/format1.mid
seed midiparser_smf_fuzz format0-loop 39 audio/midi/format0.mid

# Audio decoder seeds: the tool-made fixtures behind the script bytes their targets read first.
ad=$fx/audio/decoders
for f in pcm8 pcm16_stereo alaw msadpcm_ffmpeg_stereo imaadpcm_sox_stereo; do
	{ printf '\x35\x01'; cat "$ad/$f.wav"; } >fuzz/corpus/audio_wave_fuzz/$f
done
for f in voc_sox voc_ffmpeg; do
	{ printf '\x01\x40\x00'; cat "$ad/$f.voc"; } >fuzz/corpus/audio_voc_fuzz/$f
done
# The OPL register logs as scripts of the OPL target, for each wrapper.
python3 $fx/audio/opl/make_seeds.py fuzz/corpus/opl_fuzz
# type, channels, block size (LE), call sizes (LE); then the data.
{ printf '\x00\x01\x00\x00\x33\x01'; cat "$ad/oki.vox"; } >fuzz/corpus/audio_adpcm_fuzz/oki
{ printf '\x03\x01\x00\x00\x33\x01'; cat "$ad/dvi.ima"; } >fuzz/corpus/audio_adpcm_fuzz/dvi
{ printf '\x04\x02\x22\x00\x33\x01'; cat "$ad/ima4_stereo.raw"; } >fuzz/corpus/audio_adpcm_fuzz/ima4
{ printf '\x02\x02\x00\x02\x33\x01'; tail -c +95 "$ad/msadpcm_ffmpeg_stereo.wav"; } >fuzz/corpus/audio_adpcm_fuzz/msadpcm
{ printf '\x01\x02\x00\x02\x33\x01'; tail -c +61 "$ad/imaadpcm_ffmpeg_stereo.wav"; } >fuzz/corpus/audio_adpcm_fuzz/imaadpcm
{ printf '\x05\x02\x00\x01\x33\x01'; head -c 600 "$ad/oki.vox"; cat "$ad/oki.vox"; } >fuzz/corpus/audio_adpcm_fuzz/dk3
{ printf '\x06\x02\x00\x00\x33\x01'; cat "$ad/dvi.ima"; } >fuzz/corpus/audio_adpcm_fuzz/xa
{ printf '\x07\x02\x00\x00\x33\x01\x00\x00\x00\x00\x10\x00\x20\x00'; cat "$ad/dvi.ima"; } >fuzz/corpus/audio_adpcm_fuzz/fourxm
