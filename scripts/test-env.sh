#!/usr/bin/env bash
# Runs a command with the environment headless runs need: SDL's offscreen video driver where there is
# no display, OpenAL Soft's null backend unless a test picks its own, and an X display for the web view
# tests in ENGINE_TEST_X_DISPLAY: the desktop's, else a private Xvfb that lives as long as the command.
if [ -z "${DISPLAY:-}" ] && [ -z "${WAYLAND_DISPLAY:-}" ]; then
  export SDL_VIDEODRIVER="${SDL_VIDEODRIVER:-offscreen}"
fi
export ALSOFT_DRIVERS="${ALSOFT_DRIVERS:-null}"
if [ -n "${ENGINE_TEST_X_DISPLAY:-}" ] || ! { [ -n "${DISPLAY:-}" ] || command -v Xvfb >/dev/null; }; then
  exec "$@"
fi
if [ -n "${DISPLAY:-}" ]; then
  export ENGINE_TEST_X_DISPLAY="$DISPLAY"
  exec "$@"
fi
# Xvfb picks a free display itself and writes its number once it accepts clients.
ready="$(mktemp)"
Xvfb -displayfd 3 -screen 0 1280x1024x24 -nolisten tcp 3>"$ready" >/dev/null 2>&1 &
xvfb=$!
trap 'kill "$xvfb" 2>/dev/null; rm -f "$ready"' EXIT
for _ in $(seq 200); do
  [ -s "$ready" ] && break
  kill -0 "$xvfb" 2>/dev/null || break
  sleep 0.05
done
if [ -s "$ready" ]; then
  export ENGINE_TEST_X_DISPLAY=":$(head -n 1 "$ready")"
else
  echo "test-env: Xvfb did not start; the tests that need an X display are skipped" >&2
fi
"$@"
