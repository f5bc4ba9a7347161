#!/usr/bin/env bash
# Runs a command inside a private D-Bus session with an unlocked GNOME keyring (empty password: one empty line)
# in a temporary home, so credential tests never touch the user's own keyring.
set -euo pipefail
work="$(mktemp -d "${TMPDIR:-/tmp}/pacewise-keyring-XXXXXX")"
trap 'rm -rf "$work"' EXIT
export HOME="$work/home" XDG_RUNTIME_DIR="$work/run"
export XDG_DATA_HOME="$HOME/.local/share" XDG_CONFIG_HOME="$HOME/.config" XDG_CACHE_HOME="$HOME/.cache"
mkdir -p "$HOME" "$XDG_RUNTIME_DIR" "$XDG_DATA_HOME/keyrings"
# The login keyring that --unlock creates is the default collection (a desktop session sets this up).
printf login > "$XDG_DATA_HOME/keyrings/default"
chmod 700 "$XDG_RUNTIME_DIR"
unset DISPLAY WAYLAND_DISPLAY DBUS_SESSION_BUS_ADDRESS GNOME_KEYRING_CONTROL
dbus-run-session -- bash -c 'echo | gnome-keyring-daemon --unlock --components=secrets >/dev/null && "$@"' \
  with-keyring "$@"
