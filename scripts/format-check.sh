#!/usr/bin/env bash
# Checks the layout of every C++ file the repository tracks (or, with --changed
# [base], only those changed against base, default HEAD). Exit 1 when a file needs
# clang-format.
set -uo pipefail
cd "$(dirname "$0")/.."
if [ "${1:-}" = "--changed" ]; then
  base=${2:-HEAD}
  files=$( { git diff --name-only "$base" --diff-filter=ACMR; git ls-files --others --exclude-standard; } \
    | grep -E '\.(cpp|h)$' | sort -u)
else
  files=$(git ls-files '*.cpp' '*.h')
fi
[ -n "$files" ] || exit 0
bad=$(printf '%s\n' $files | while read -r f; do [ -f "$f" ] && echo "$f"; done |
  xargs -P "$(nproc)" -n 16 sh -c 'for f; do clang-format --dry-run --Werror "$f" >/dev/null 2>&1 || echo "$f"; done' sh)
if [ -n "$bad" ]; then
  printf 'needs clang-format: %s\n' $bad
  exit 1
fi
exit 0
