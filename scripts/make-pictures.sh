#!/usr/bin/env bash
# Renders resources/activity, resources/summary and resources/calendar.png
# from the Symbola font (fonts-symbola).
set -euo pipefail
cd "$(dirname "$0")/.."
make build >/dev/null
cmake --build build --target r3lo-make-pictures >/dev/null
build/bin/r3lo-make-pictures resources
