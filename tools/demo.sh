#!/usr/bin/env bash
# Builds the package (release preset) and runs the driver's main job on a fresh temporary root.
set -euo pipefail
cd "$(dirname "$0")/.."
bash tools/setup.sh
cmake --preset release >/dev/null
cmake --build --preset release -j "$(nproc)" --target tlmhost >/dev/null
exec build/release/bin/tlmhost demo "$@"
