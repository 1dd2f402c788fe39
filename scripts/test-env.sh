#!/usr/bin/env bash
# Runs a command with the environment headless runs need: SDL's offscreen video driver where there is
# no display, OpenAL Soft's null backend unless a test picks its own, a documents folder that is not the
# player's (ENGINE_DOCUMENTS, a scratch folder of the command's own unless one is named), and an X display
# for the web view tests in ENGINE_TEST_X_DISPLAY: the desktop's, else a private Xvfb that lives as long as
# the command.
if [ -z "${DISPLAY:-}" ] && [ -z "${WAYLAND_DISPLAY:-}" ]; then
  export SDL_VIDEODRIVER="${SDL_VIDEODRIVER:-offscreen}"
fi
export ALSOFT_DRIVERS="${ALSOFT_DRIVERS:-null}"
documents=""
xvfb=""
ready=""
cleanUp() {
  [ -z "$xvfb" ] || kill "$xvfb" 2>/dev/null
  rm -rf "$documents" "$ready"
}
trap cleanUp EXIT
# An interrupted command ends the shell through exit, which cleans up too.
trap 'exit 129' HUP
trap 'exit 130' INT
trap 'exit 143' TERM
if [ -z "${ENGINE_DOCUMENTS:-}" ]; then
  documents="$(mktemp -d "${TMPDIR:-/tmp}/engine-documents.XXXXXX")" || exit 1
  export ENGINE_DOCUMENTS="$documents"
fi
if [ -z "${ENGINE_TEST_X_DISPLAY:-}" ] && [ -n "${DISPLAY:-}" ]; then
  export ENGINE_TEST_X_DISPLAY="$DISPLAY"
elif [ -z "${ENGINE_TEST_X_DISPLAY:-}" ] && command -v Xvfb >/dev/null; then
  # Xvfb picks a free display itself and writes its number once it accepts clients.
  ready="$(mktemp)"
  Xvfb -displayfd 3 -screen 0 1280x1024x24 -nolisten tcp 3>"$ready" >/dev/null 2>&1 &
  xvfb=$!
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
fi
"$@"
