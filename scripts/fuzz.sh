#!/usr/bin/env bash
# Builds and runs the libFuzzer targets of fuzz/ with Debian's clang.
#   scripts/fuzz.sh --list             the target names, one a line
#   scripts/fuzz.sh [TARGET] [SECONDS]  every target (or TARGET) for SECONDS each (default 60)
# Exit 0 when nothing was found, 1 on a finding, 2 when the build failed. Works from a copy of the tree
# without its git folder and writes only below its build folder (ZBT_FUZZ_BUILD, default build-fuzz):
# new corpus entries in corpus/<target>, findings in crashes/<target>. A finding belongs, once mended, in
# tests/data/fuzz/<target>/, where tst_fuzzreplay replays it in the normal test run.
set -uo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
targets=(fuzz_datafile fuzz_netscape fuzz_ini fuzz_command fuzz_opera_url fuzz_legacy fuzz_lz4session)

if [ "${1:-}" = "--list" ]; then
    printf '%s\n' "${targets[@]}"
    exit 0
fi
run=("${targets[@]}")
secs=60
if [ $# -ge 1 ]; then
    if ! printf '%s\n' "${targets[@]}" | grep -qx -- "$1"; then
        echo "fuzz.sh: unknown target $1 (see --list)" >&2
        exit 2
    fi
    run=("$1")
fi
if [ $# -ge 2 ]; then
    secs=$2
fi

build="${ZBT_FUZZ_BUILD:-$root/build-fuzz}"
export CCACHE_BASEDIR="$root" CCACHE_NOHASHDIR=1
mkdir -p "$build"
CC=clang CXX=clang++ cmake -S "$root" -B "$build" -G Ninja -DZBT_FUZZ=ON -DZBT_BUILD_TESTS=OFF \
    -DZBT_BUILD_BENCH=OFF -DZBT_WERROR=OFF -DCMAKE_BUILD_TYPE=RelWithDebInfo >"$build/configure.log" 2>&1 \
    || { cat "$build/configure.log" >&2; exit 2; }
cmake --build "$build" -j2 --target "${run[@]}" || exit 2

# The targets' scratch files stay below the build folder too.
export TMPDIR="$build/tmp"
mkdir -p "$TMPDIR"
export ASAN_OPTIONS="detect_leaks=1:abort_on_error=1"
export UBSAN_OPTIONS="halt_on_error=1:print_stacktrace=1"
export QT_QPA_PLATFORM=offscreen
status=0
for t in "${run[@]}"; do
    corpus="$build/corpus/$t"
    crashes="$build/crashes/$t"
    mkdir -p "$corpus" "$crashes"
    dict=()
    if [ -f "$root/fuzz/dict/$t.dict" ]; then
        dict=(-dict="$root/fuzz/dict/$t.dict")
    fi
    echo "== $t for $secs s (findings in $crashes)"
    if ! "$build/bin/$t" "$corpus" "$root/fuzz/corpus/$t" -max_total_time="$secs" -artifact_prefix="$crashes/" \
        -print_final_stats=1 -rss_limit_mb=2048 -max_len=65536 -timeout=20 "${dict[@]}"; then
        status=1
    fi
done
exit $status
