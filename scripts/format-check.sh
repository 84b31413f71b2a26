#!/usr/bin/env bash
# Checks the layout of the C++ files changed against a base (default: HEAD).
# Usage: ./scripts/format-check.sh [base]   (exit 1 when a file needs formatting)
set -uo pipefail
cd "$(dirname "$0")/.."
base=${1:-HEAD}
files=$( { git diff --name-only "$base" --diff-filter=ACMR; git ls-files --others --exclude-standard; } \
  | grep -E '\.(cpp|h)$' | sort -u)
bad=0
for f in $files; do
  [ -f "$f" ] || continue
  if ! clang-format --dry-run --Werror "$f" >/dev/null 2>&1; then
    echo "needs clang-format: $f"
    bad=1
  fi
done
exit $bad
