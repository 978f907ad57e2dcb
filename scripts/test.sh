#!/usr/bin/env bash
# Installs what is missing, checks the rules and the layout, builds and runs every test.
#   --asan         the same in a sanitizer build with asserts forced on
#   --asan --core  the sanitizer build of the GUI-free core tests only
set -euo pipefail
cd "$(dirname "$0")/.."

"$(pwd)/scripts/install-deps.sh"

# Include and wording rules of CONTRIBUTING.md.
python3 scripts/check-rules.py

# Layout of every C++ source.
git ls-files -z -- '*.cpp' '*.h' | xargs -0 clang-format --dry-run -Werror

# Compiler cache entries shared between clones of the repository in different folders.
export CCACHE_BASEDIR="$(pwd)" CCACHE_NOHASHDIR=1

dir=build
opts=()
target=all
label=()
if [ "${1:-}" = "--asan" ]; then
    dir=build-asan
    opts=(-DZBT_SANITIZE=ON -DCMAKE_BUILD_TYPE=Debug -DZBT_BUILD_BENCH=OFF)
    if [ "${2:-}" = "--core" ]; then
        target=core_tests
        label=(-L core)
    fi
fi
cmake -S . -B "$dir" -G Ninja "${opts[@]}"
cmake --build "$dir" -j2 --target "$target"
export QT_QPA_PLATFORM=offscreen
ctest --test-dir "$dir" --output-on-failure -j2 --timeout 300 --no-tests=error "${label[@]}"
