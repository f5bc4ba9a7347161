#!/bin/sh
# fuzz_short_run.sh <found-folder> <fuzz-target> <options and seed folders...>
# Empties the folder new inputs are written to, then runs the target: libFuzzer writes to the
# first corpus folder it is given (flags may come after it), which must not be a committed seed
# folder.
set -e
found="$1"
target="$2"
shift 2
rm -rf "$found"
mkdir -p "$found"
exec "$target" "$found" "$@"
