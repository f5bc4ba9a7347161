#!/usr/bin/env bash
# Sets everything up, builds the desktop program and starts it.
# PACEWISE_API_BASE_URL (build time) points the page at another remote service.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/setup.sh
(cd src-frontend && npm run build)
cmake --preset release
cmake --build --preset release -j "$(nproc)"
exec build/release/src/pacewise
