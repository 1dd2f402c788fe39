#!/usr/bin/env bash
# Runs the game on its demo data; until the game host exists there is nothing to run.
set -euo pipefail
build="$1"
if [ -x "$build/src/gameapp/game" ]; then
  exec "$(dirname "$0")/test-env.sh" "$build/src/gameapp/game" "$(dirname "$0")/../data"
fi
echo "Nothing to run yet: the engine's libraries are built, the game host does not exist yet."
