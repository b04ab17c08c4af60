#!/usr/bin/env bash
# The bounded fuzz run of `make test`: each target for a fixed time on its seeds and saved
# findings, in the fuzz preset's build (build-fuzz, which the Makefile builds first). Scripts
# are encoded into a fresh work corpus under build-fuzz/corpus/ each time, so the run's length
# does not grow with what earlier runs added; a finding is written to build-fuzz/artifacts/
# and fails the run.
set -euo pipefail
cd "$(dirname "$0")/.."
bin=build-fuzz/bin
seconds=30
for target in desktop shell; do
  corpus=build-fuzz/corpus/$target
  artifacts=build-fuzz/artifacts/$target
  rm -rf "$corpus"
  mkdir -p "$corpus" "$artifacts"
  flag=""
  [ "$target" = shell ] && flag=--shell
  for f in fuzz/seeds/$target/* fuzz/regressions/$target/*; do
    [ -f "$f" ] || continue
    case "$f" in
      *.kesta | *.kshell) "$bin/kesta-fuzz-replay" $flag --encode "$f" "$corpus/saved-$(basename "${f%.*}")" ;;
      *) cp "$f" "$corpus/saved-$(basename "$f")" ;;
    esac
  done
  echo "fuzz-smoke: kesta-fuzz-$target for ${seconds}s"
  log=$artifacts/last-run.log
  if ! "$bin/kesta-fuzz-$target" -max_total_time=$seconds -max_len=1024 -timeout=60 -use_value_profile=1 -print_final_stats=1 \
      -artifact_prefix="$artifacts/" "$corpus" >"$log" 2>&1; then
    tail -n 40 "$log" >&2
    echo "fuzz-smoke: kesta-fuzz-$target found a fault; the input is in $artifacts" >&2
    exit 1
  fi
  grep -E '^(#[0-9]+[[:space:]]+DONE|stat::number_of_executed_units|stat::new_units_added)' "$log"
done
