#!/usr/bin/env bash
# Fuzzes one target for as long as asked (default an hour), under the sanitizer build:
#   bash scripts/fuzz.sh <target> [seconds]          e.g. bash scripts/fuzz.sh bridge_message_fuzz
# CI runs each target only briefly and always alike (see pacewise_fuzz_short_run). This run
# starts from the same seed folders, keeps what it finds in build/sanitize/fuzz/<target>/ for
# the next run, and writes an input that fails as build/sanitize/fuzz/<target>-crash-*: mend the
# fault, then commit that input to the target's seed folder so CI keeps trying it.
set -euo pipefail
cd "$(dirname "$0")/.."
if [ $# -lt 1 ]; then
  echo "usage: bash scripts/fuzz.sh <target> [seconds]" >&2
  exit 2
fi
target="$1"
seconds="${2:-3600}"

cmake --preset sanitize -DPACEWISE_WARNINGS_AS_ERRORS=ON >/dev/null
cmake --build --preset sanitize -j "$(nproc)" --target "$target"
# The short run first: it sets up what the target needs and shows the seeds still pass.
ctest --preset sanitize -R "^${target}_short_run\$" --no-tests=error

# The short run's own command names the target, its options and its seed folders.
# A short run that needs a fixture lists the fixture's set-up test too: pick the run by name.
mapfile -t command < <(ctest --preset sanitize -R "^${target}_short_run\$" --show-only=json-v1 | python3 -c '
import json, sys
test = next(t for t in json.load(sys.stdin)["tests"] if t["name"] == sys.argv[1] + "_short_run")
sh, driver, short_run_folder, program, *rest = test["command"]
print(program)
for word in rest:
    if not word.startswith("-runs="):
        print(word)
' "$target")
found="build/sanitize/fuzz/${target}"
mkdir -p "$found"
exec "${command[0]}" "$found" "${command[@]:1}" -max_total_time="$seconds" -print_final_stats=1 \
  -artifact_prefix="build/sanitize/fuzz/${target}-"
