#!/usr/bin/env bash
# Builds everything in the sanitizer preset "asan" (address and undefined-behaviour sanitizers, leaks checked,
# asserts on) and runs every ctest test under it, widget tests offscreen. The suppression file
# scripts/lsan.supp lists only the known one-time allocations of fontconfig, GLib and Qt's singletons.
# No strict_string_checks: the X keyboard library's strndup of a length-bounded, unterminated name is valid C
# that the option reports as an overflow in every test on a real X server.
#   --core   only the GUI-free core tests (label core)
set -euo pipefail
cd "$(dirname "$0")/.."
exec scripts/test.sh --asan "$@"
