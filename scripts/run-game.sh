#!/usr/bin/env bash
# Runs the game from a build folder: a window where there is a display, with the player's documents
# folder and the machine's sound device; headless (no DISPLAY or WAYLAND_DISPLAY, or
# SDL_VIDEODRIVER=offscreen) it draws FRAMES frames (default 300) and writes the last one to a PNG in the
# build folder, whose path it prints, playing the scripted mouse of data/demo-input.txt, silent, with a
# documents folder of its own in the build folder (ENGINE_DOCUMENTS names another). Extra arguments go
# to the game.
set -euo pipefail
build="$1"
shift
game="$build/src/game"
if [ ! -x "$game" ]; then
  echo "No game executable at $game: build first (make run)." >&2
  exit 1
fi
# The bundle folder holds the game's data folder: the data set built into the build folder, else the
# source data folder.
bundle="$(dirname "$0")/../data"
if [ -d "$build/demo/data_iphone" ]; then
  bundle="$build/demo"
fi
args=()
if [ -d "$bundle" ]; then
  args+=("$bundle")
else
  echo "No data folder at $bundle yet: the shell runs its own demo without one." >&2
fi
if { [ -n "${DISPLAY:-}" ] || [ -n "${WAYLAND_DISPLAY:-}" ]; } && [ "${SDL_VIDEODRIVER:-}" != offscreen ]; then
  exec "$game" "$@" "${args[@]}"
fi
args+=(--frames "${FRAMES:-300}" --screenshot "$(cd "$build" && pwd)/last-frame.png")
# Nobody is there to play: the data set's scripted mouse launches a glider, and what it wins is no
# player's progress.
if [ -f "$(dirname "$0")/../data/demo-input.txt" ]; then
  args+=(--input "$(dirname "$0")/../data/demo-input.txt")
fi
export ENGINE_DOCUMENTS="${ENGINE_DOCUMENTS:-$(cd "$build" && pwd)/headless-documents}"
exec "$(dirname "$0")/test-env.sh" "$game" "$@" "${args[@]}"
