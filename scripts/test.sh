#!/usr/bin/env bash
# Installs what is missing, builds and runs every test. --asan uses a sanitizer build.
set -euo pipefail
cd "$(dirname "$0")/.."

"$(pwd)/scripts/install-deps.sh"

# Include and wording rules of CONTRIBUTING.md.
python3 scripts/check-rules.py

# Compiler cache entries shared between clones of the repository in different folders.
export CCACHE_BASEDIR="$(pwd)" CCACHE_NOHASHDIR=1

dir=build
opts=()
if [ "${1:-}" = "--asan" ]; then
    dir=build-asan
    opts=(-DZBT_SANITIZE=ON -DCMAKE_BUILD_TYPE=Debug -DZBT_BUILD_BENCH=OFF)
fi
cmake -S . -B "$dir" -G Ninja "${opts[@]}"
cmake --build "$dir" -j2
export QT_QPA_PLATFORM=offscreen
ctest --test-dir "$dir" --output-on-failure -j2
