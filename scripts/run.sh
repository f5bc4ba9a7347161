#!/usr/bin/env bash
# Sets everything up, builds the desktop program and starts it. Only the program, the device
# library and the page are built, and each step is skipped when what it depends on is unchanged,
# so a second start with nothing changed begins the program at once: one stamp is compared, and
# neither the build nor the page's sources are asked.
#
#   PACEWISE_API_BASE_URL=https://host/telemetry   the remote service (a build setting of the page;
#                                                   kept in build/service-address for later starts)
#   --build-only                                    do everything but start the program
#   PACEWISE_RUN_PRESET=debug                       build with another CMake preset (default release)
set -euo pipefail
cd "$(dirname "$0")/.."
preset="${PACEWISE_RUN_PRESET:-release}"
start=1
[ "${1:-}" = "--build-only" ] && start=0

say() { echo "[run] $*" >&2; }

mkdir -p build

# The service address given last is remembered, so a later start without one keeps it.
if [ -n "${VITE_API_BASE_URL:-}${PACEWISE_API_BASE_URL:-}" ]; then
  printf '%s\n' "${VITE_API_BASE_URL:-$PACEWISE_API_BASE_URL}" > build/service-address
elif [ -s build/service-address ]; then
  IFS= read -r PACEWISE_API_BASE_URL < build/service-address || true
  export PACEWISE_API_BASE_URL
  say "service address $PACEWISE_API_BASE_URL (remembered in build/service-address)"
fi

# Nothing changed since the last whole run of the steps below: no file of the tree is newer than
# its stamp (a directory's time moves when an entry is added or removed), and the stamp names the
# same preset and service address. Then the program starts at once, without asking the build.
# The stamp is taken before the steps and put in place after them, so that a file changed while
# they run is newer than it.
run_stamp() {
  echo "preset: $preset"
  echo "service address: ${VITE_API_BASE_URL:-${PACEWISE_API_BASE_URL:-}}"
}
changed_since() {
  find . \( -path ./build -o -path ./.git -o -path ./Testing -o -path ./src-frontend/node_modules \
    -o -path ./src-frontend/dist -o -path ./src-frontend/e2e/.bundle -o -path ./bench/telemetry_chart/.bundle \) \
    -prune -o -newer "$1" -print -quit
}
if [ -f build/run.stamp ] && [ "$(run_stamp)" = "$(<build/run.stamp)" ] &&
  [ -x "build/$preset/src/pacewise" ] && [ -f "build/$preset/src/dlls/Kelvane-2022-64-ReleaseU.so" ] &&
  [ -f src-frontend/dist/index.html ] &&
  [ -f src-frontend/node_modules/.package-lock.json ] && [ -z "$(changed_since build/run.stamp)" ]; then
  say "nothing changed since the last build"
  if ((start)); then exec "build/$preset/src/pacewise"; fi
  exit 0
fi
run_stamp > build/run.stamp.next

# Set-up (system packages, npm ci): again only when the set-up script or the lock file changed,
# or when the page's packages are gone.
# The stamps are compared whole: a compare that stops early at a difference would end their writer
# on a broken pipe.
if [ -f build/setup.stamp ] && [ -f src-frontend/node_modules/.package-lock.json ] &&
  [ "$(bash scripts/setup_stamp.sh)" = "$(<build/setup.stamp)" ]; then
  say "set-up is current"
else
  say "setting up"
  bash scripts/setup.sh
fi

# The page: rebuilt when one of its sources or the service address changed.
page_stamp() {
  echo "service address: ${VITE_API_BASE_URL:-${PACEWISE_API_BASE_URL:-}}"
  (cd src-frontend && find . \( -path ./node_modules -o -path ./dist -o -path ./e2e \) -prune -o \
    -type f -print0 | LC_ALL=C sort -z | xargs -0 sha256sum)
}
if [ -f build/page.stamp ] && [ -f src-frontend/dist/index.html ] &&
  [ "$(page_stamp)" = "$(<build/page.stamp)" ]; then
  say "page is current"
else
  say "building the page"
  (cd src-frontend && npm run build)
  page_stamp > build/page.stamp
fi

# The program and the device library; Ninja itself finds out that nothing changed.
[ -f "build/$preset/build.ninja" ] || cmake --preset "$preset"
cmake --build --preset "$preset" -j "$(nproc)" --target pacewise Kelvane-2022-64-ReleaseU
mv build/run.stamp.next build/run.stamp

if ((start)); then
  exec "build/$preset/src/pacewise"
fi
