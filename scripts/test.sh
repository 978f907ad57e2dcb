#!/usr/bin/env bash
# Installs what is missing, checks the rules and the layout, builds and runs every test.
#   --asan         the same in the sanitizer preset "asan" (asserts forced on, leaks checked with
#                  scripts/lsan.supp); scripts/test-asan.sh runs this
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

if [ "${1:-}" = "--asan" ]; then
    # The sanitizer preset of CMakePresets.json: its test preset sets the sanitizer and LSan options.
    target=all
    label=()
    if [ "${2:-}" = "--core" ]; then
        target=core_tests
        label=(-L core)
    fi
    cmake --preset asan
    cmake --build --preset asan --target "$target"
    ctest --preset asan "${label[@]}"
    exit 0
fi

cmake -S . -B build -G Ninja
cmake --build build -j2
export QT_QPA_PLATFORM=offscreen
ctest --test-dir build --output-on-failure -j2 --timeout 300 --no-tests=error
