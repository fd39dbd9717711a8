#!/usr/bin/env bash
# Configures and builds the program, its tests and benchmarks into build/ (or $1).
set -euo pipefail
top=$(cd "$(dirname "$0")/.." && pwd)
build=${1:-$top/build}
cmake -S "$top" -B "$build" -DCMAKE_BUILD_TYPE=RelWithDebInfo \
      -DTESSIVAR_TESTS=ON -DTESSIVAR_BENCH=ON >/dev/null
cmake --build "$build" -j"$(nproc)"
