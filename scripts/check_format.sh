#!/usr/bin/env bash
# Fails when a tracked C or C++ source is not laid out as .clang-format says (the .inc tables
# are generated data and keep their own layout). Fix with: clang-format -i <file>
set -euo pipefail
cd "$(dirname "$0")/.."
git ls-files -z -- '*.cpp' '*.h' '*.c' | xargs -0 -r -n 64 -P "$(nproc)" clang-format --dry-run -Werror
