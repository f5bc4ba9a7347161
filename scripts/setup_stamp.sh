#!/usr/bin/env bash
# Prints what a finished set-up depends on: this set-up script and the page's lock file. The
# installed packages themselves are not checked (scripts/setup.sh does that on every run).
set -euo pipefail
cd "$(dirname "$0")/.."
sha256sum scripts/setup.sh src-frontend/package-lock.json
