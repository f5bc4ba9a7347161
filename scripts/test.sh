#!/usr/bin/env bash
# Sets everything up on a fresh Debian 12 machine and runs every test: the C++ format check, the front-end build,
# the native build, then CTest (native suites, front-end runs, the program under Xvfb),
# and the device library and the import under ASan/UBSan with the fuzz targets.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/setup.sh

JOBS="$(nproc)"
# The C++ layout first: it takes seconds and needs no build.
bash scripts/check_format.sh
# ESLint and Prettier: a lint finding fails the run as a warning does.
(cd src-frontend && npm run lint && npm run build)

# CI builds with warnings as errors: a warning fails the run.
cmake --preset sanitize -DPACEWISE_WARNINGS_AS_ERRORS=ON
cmake --preset debug -DPACEWISE_WARNINGS_AS_ERRORS=ON
cmake --build --preset sanitize -j "$JOBS"

# The sanitizer suite runs while the debug tree builds: much of either waits on something other
# than the processor (a link's tail, a test's timer or child). Its output comes whole at its end.
sanitize_log=build/sanitize/ctest-output.log
ctest --preset sanitize -j "$JOBS" >"$sanitize_log" 2>&1 &
sanitize_suite=$!
trap 'kill "$sanitize_suite" 2>/dev/null || true' EXIT
cmake --build --preset debug -j "$JOBS"
sanitize_status=0
wait "$sanitize_suite" || sanitize_status=$?
trap - EXIT
cat "$sanitize_log"
if [ "$sanitize_status" -ne 0 ]; then
  echo "the sanitizer suite failed (ctest exit code $sanitize_status)" >&2
  exit "$sanitize_status"
fi

ctest --preset debug -j "$JOBS"
