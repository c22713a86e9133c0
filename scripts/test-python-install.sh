#!/usr/bin/env bash
# Installs the Python module the way users install it (pip into a venv on Debian's own Python,
# offline) and runs its tests against the installed copy. Run after scripts/test.sh.
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
"$root/scripts/install-deps.sh"

venv="$(mktemp -d)"
trap 'rm -rf "$venv"' EXIT
/usr/bin/python3 -m venv --system-site-packages "$venv"
(cd "$root" && "$venv/bin/python" -m pip install --no-build-isolation --no-index -q ./python)
(cd "$root/python/tests" && TESSMARK_SOURCE_DIR="$root" "$venv/bin/python" -m unittest -q test_module)
