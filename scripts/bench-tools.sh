# Sourced by every bench step: the project root, the build folder (BRIX_BUILD_DIR or build/), and a
# check that the programs a step runs were built.
root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
build="${BRIX_BUILD_DIR:-$root/build}"
require_tools() {
  local tool
  for tool in "$@"; do
    [ -x "$tool" ] || { echo "missing $tool (build first)"; exit 1; }
  done
}
