#!/usr/bin/env bash
# The code's format and static checks, as `make test` runs them: clang-format must leave every
# C++ file as it is, and clang-tidy (.clang-tidy's checks) must find nothing in the files the
# default build compiles. Takes the build folder whose compile_commands.json to use (default build).
set -euo pipefail
cd "$(dirname "$0")/.."
build=${1:-build}
mapfile -t sources < <(git ls-files '*.cpp' '*.h')
echo "lint: clang-format on ${#sources[@]} files"
clang-format --dry-run --Werror "${sources[@]}"
# Only what the build compiles has flags to check with; headers come in through them.
mapfile -t compiled < <(git ls-files '*.cpp' | grep -v -E '^(fuzz/Fuzz|platform/web/|app/web_main)')
echo "lint: clang-tidy on ${#compiled[@]} files"
jobs=$(nproc)
log=$(mktemp)
trap 'rm -f "$log"' EXIT
if ! printf '%s\n' "${compiled[@]}" |
    xargs -P "$jobs" -n 4 clang-tidy -p "$build" --quiet >"$log" 2>/dev/null; then
  grep -E '(warning|error):' "$log" | sort -u >&2 || cat "$log" >&2
  echo "lint: clang-tidy found the above" >&2
  exit 1
fi
echo "lint: clean"
