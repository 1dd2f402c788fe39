#!/usr/bin/env bash
# Runs a command with the environment the tests need, the same whatever the caller's session holds: SDL's
# offscreen video driver and no display of the caller's (a test never puts a window on the developer's
# screen, and never talks to the session's bus), the leak check's suppressions of system libraries' own
# leaks (tests/support/system-library-leaks.supp), OpenAL Soft's null backend unless a test picks its own, a
# documents folder that is not the player's (ENGINE_DOCUMENTS, a scratch folder of the command's own unless
# one is named), and an X display for the tests that need one in ENGINE_TEST_X_DISPLAY: a private Xvfb that
# lives as long as the command, never the desktop's. The web toolkit's settings are its own defaults (scale 1,
# its own theme, no modules or settings file of the caller's); a test that wants another sets it itself.
unset DISPLAY WAYLAND_DISPLAY XAUTHORITY
unset GDK_SCALE GDK_DPI_SCALE GTK_THEME GTK_MODULES GTK3_MODULES GTK_IM_MODULE
export SDL_VIDEODRIVER=offscreen
# A bus address that names no bus: without one, the system bus library would look for the session's bus
# in XDG_RUNTIME_DIR or start one for the X display (where dbus-launch is installed).
export DBUS_SESSION_BUS_ADDRESS="unix:path=/nonexistent/engine-tests-have-no-session-bus"
export ALSOFT_DRIVERS="${ALSOFT_DRIVERS:-null}"
# No shader cache of Mesa's: its writer thread runs at the lowest priority and a process's exit waits for
# it, which on a busy machine held sanitized test processes for a minute after their tests; and the tests
# neither read nor fill the developer's cache.
export MESA_SHADER_CACHE_DISABLE=true
# The system libraries' own leaks, suppressed without a word in what the tests read.
suppressions="$(cd "$(dirname "$0")/.." && pwd)/tests/support/system-library-leaks.supp"
export LSAN_OPTIONS="suppressions='$suppressions':print_suppressions=0${LSAN_OPTIONS:+:$LSAN_OPTIONS}"
documents=""
config=""
xvfb=""
ready=""
cleanUp() {
  [ -z "$xvfb" ] || kill "$xvfb" 2>/dev/null
  rm -rf "$documents" "$config" "$ready"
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
# An empty configuration folder: the toolkit's settings file (gtk-3.0/settings.ini) and the game's own
# settings.conf of the caller's are not read.
config="$(mktemp -d "${TMPDIR:-/tmp}/engine-config.XXXXXX")" || exit 1
export XDG_CONFIG_HOME="$config"
if [ -z "${ENGINE_TEST_X_DISPLAY:-}" ] && command -v Xvfb >/dev/null; then
  # Xvfb picks a free display itself and writes its number once it accepts clients. No reset when its
  # last client leaves: a reset drops every client still connecting, such as the next test's page program
  # starting as the last one's ends.
  ready="$(mktemp)"
  Xvfb -displayfd 3 -noreset -screen 0 1280x1024x24 -nolisten tcp 3>"$ready" >/dev/null 2>&1 &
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
