#!/usr/bin/env bash
# check-release.sh BUILD_DIR: tries what a release tree ships as its users
# would: cagerun on the example request, with its exact output, and each
# .node module loaded by plain node.
set -euo pipefail
build=$(realpath "$1")
cd "$(dirname "$0")/.."

expected=$'hello from the sandbox\n/'
actual=$("$build/runner/cagerun" examples/hello.json)
if [ "$actual" != "$expected" ]; then
  printf 'release cagerun on examples/hello.json printed:\n%s\n' "$actual" >&2
  exit 1
fi
echo "release cagerun: examples/hello.json ran as expected"

for module in desktop/node/deskpilot addons/typeover/typeover addons/shareline/shareline addons/globewatch/globewatch; do
  node -e 'const m = require(process.argv[1]); if (Object.keys(m).length === 0) throw new Error("exports nothing");' \
    "$build/$module.node"
  echo "release $(basename "$module").node: loads in node"
done
