#!/usr/bin/env bash
# The main job: build cagerun and the programs it starts (the sandbox
# stand-ins and trellgate), nothing else, and run it on the example request.
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/setup-debian.sh
# The same configuration as the plain tree of `make test`, so the two share it.
scripts/build.sh build --target cagerun -DWERROR=ON
exec build/runner/cagerun examples/hello.json
