#!/usr/bin/env bash
# Runs a command with the environment headless runs need: SDL's offscreen video driver where there is
# no display, and OpenAL Soft's null backend unless a test picks its own.
if [ -z "${DISPLAY:-}" ] && [ -z "${WAYLAND_DISPLAY:-}" ]; then
  export SDL_VIDEODRIVER="${SDL_VIDEODRIVER:-offscreen}"
fi
export ALSOFT_DRIVERS="${ALSOFT_DRIVERS:-null}"
exec "$@"
