#!/usr/bin/env bash
# The main job: build cagerun and run it on the example request.
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/setup-debian.sh
scripts/build.sh build
if [ -f examples/hello.json ]; then
  exec build/runner/cagerun examples/hello.json
fi
exec build/runner/cagerun --help
