#!/usr/bin/env bash
# Prints, after a failed ctest run, one line per failed test with what it said when it failed: the
# assertion lines of GoogleTest and the sanitizers' summaries. ctest shows a failure's output where it
# happens, among a thousand others; a log that is read from its end should end with the reasons.
# Usage: failure-digest.sh BUILD_DIR
set -u
log="$1/Testing/Temporary/LastTest.log"
failed="$1/Testing/Temporary/LastTestsFailed.log"
[ -s "$failed" ] && [ -f "$log" ] || exit 0
echo "Why the tests failed:"
cut -d: -f2- "$failed" | while IFS= read -r name; do
  # From the test's output ("Output:" to "<end of output>"): its assertion and sanitizer lines, else its last lines.
  reasons=$(awk -v name="$name" '
    /^[0-9]+\/[0-9]+ Test: / { inside = (substr($0, index($0, ": ") + 2) == name); output = 0; next }
    inside && /^Output:/ { output = 1; next }
    inside && /^<end of output>/ { inside = 0; next }
    inside && output && !/^-*$/ {
      last[++count % 3] = $0
      if (/(Failure|Expected|Value of|Actual|Which is|ERROR:|SUMMARY:|error:)/ && shown < 8) { print; ++shown }
    }
    END { if (!shown) for (i = count - 2; i <= count; ++i) if (i > 0) print last[i % 3] }
  ' "$log" | tr -s ' \t' ' ' | paste -s -d '|')
  printf '  %s: %s\n' "$name" "${reasons:-(its output was not logged)}" | cut -c1-600
done
