#!/usr/bin/env bash
# Builds the demo game's data set from data/: pictures, font and texts through our tools, sounds and
# music, the intro movie, and the scripts and levels packed (7z, encrypted) behind the bundle index.
#   build-data.sh DATA_MAKER VX3D_WRITER SOURCE_DIR OUT_DIR
# OUT_DIR receives keys.conf, a copy of the user's demo keys (made once per user, see `data-maker keys`),
# and the data folder data_iphone/.
set -euo pipefail
maker="$1"; writer="$2"; src="$3"; out="$4"
data="$out/data_iphone"
step() { echo "  data: $*"; }

rm -rf "$data"
mkdir -p "$data"/{images,fonts,audio,localization,movies,help}

step "keys"
"$maker" keys "$out/keys.conf"

step "pictures and font"
"$maker" art "$data"
for desc in "$data"/images/*.desc; do
  "$writer" "$desc" "${desc%.desc}.sheet"
done
"$writer" "$data/fonts/font.desc" "$data/fonts/font.fnt"
"$writer" "$src/localization/TEXTS_BASIC.desc" "$data/localization/TEXTS_BASIC.lang"
rm -f "$data"/images/*.desc "$data"/fonts/*.desc

step "sounds and music"
"$maker" sounds "$data/audio"
lame --quiet -m m -b 64 "$data/audio/tune.wav" "$data/audio/music.mp3"
rm -f "$data/audio/tune.wav"

step "intro movie"
# Two seconds: the game's title picture slides in over the sky, with the tune's opening.
ffmpeg -loglevel error -y -f lavfi -i "color=c=0x8cc3eb:s=320x240:r=15:d=2" \
  -loop 1 -t 2 -i "$data/images/theme.png" \
  -i "$data/audio/music.mp3" \
  -filter_complex "[1:v]crop=256:160:0:0[hills];[0:v][hills]overlay=x='32':y='240-t*60'[v]" \
  -map "[v]" -map 2:a -t 2 -c:v mpeg4 -q:v 5 -c:a aac -b:a 64k -shortest "$data/movies/intro.mp4"

step "help page"
cp "$src/help/help.html" "$data/help/"

step "scripts and levels (packed and encrypted)"
packed=()
for file in $(cd "$src" && find scripts levels -name '*.lua' | sort); do
  mkdir -p "$data/$(dirname "$file")"
  "$maker" pack "$out/keys.conf" "$src/$file" "$data/$file"
  packed+=("$file")
done
"$maker" bundle "$data" bundleIndex.idx bundle.dat "${packed[@]}"
# Packed files are read through the bundle only.
(cd "$data" && rm -f "${packed[@]}" && find scripts levels -type d -empty -delete)
step "done: $data"
