#!/usr/bin/env bash
# Sets everything up on a fresh Debian 12 machine and runs every test: the C++ format check, the front-end build,
# the native build, then CTest (native suites, front-end runs, the program under Xvfb),
# then the device library and the import under ASan/UBSan with the fuzz targets.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/setup.sh

JOBS="$(nproc)"
# The C++ layout first: it takes seconds and needs no build.
bash scripts/check_format.sh
# ESLint and Prettier: a lint finding fails the run as a warning does.
(cd src-frontend && npm run lint && npm run build)

# CI builds with warnings as errors: a warning fails the run.
cmake --preset debug -DPACEWISE_WARNINGS_AS_ERRORS=ON
cmake --build --preset debug -j "$JOBS"

cmake --preset sanitize -DPACEWISE_WARNINGS_AS_ERRORS=ON
cmake --build --preset sanitize -j "$JOBS"
ctest --preset sanitize

ctest --preset debug
