#!/usr/bin/env bash
# Sets up, builds and runs the whole test suite. Tests that open windows get
# their own virtual display each.
set -euo pipefail
top=$(cd "$(dirname "$0")/.." && pwd)
"$top/scripts/setup.sh" --tests
"$top/scripts/build.sh"
cd "$top/build"
ctest --output-on-failure -j2 --timeout 600
