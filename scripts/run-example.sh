#!/usr/bin/env bash
# The main job: build cagerun and the programs it starts (the sandbox
# stand-ins and trellgate), nothing else, and run it on the example request.
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/setup-debian.sh
scripts/build.sh build --target cagerun
exec build/runner/cagerun examples/hello.json
