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
# clang-format takes many files a call (its start costs far more than a file's check);
# a file that needs it is named in the errors it reports
bad=$(printf '%s\n' $files | while read -r f; do [ -f "$f" ] && echo "$f"; done |
  xargs -P "$(nproc)" -n 200 clang-format --dry-run --Werror 2>&1 >/dev/null |
  sed -n 's/^\(.*\):[0-9]*:[0-9]*: error: .*/\1/p' | sort -u)
status=$?
if [ $status -ne 0 ] && [ -z "$bad" ]; then
  echo "format check: clang-format failed (status $status)"
  exit 1
fi
if [ -n "$bad" ]; then
  printf 'needs clang-format: %s\n' $bad
  exit 1
fi
exit 0
