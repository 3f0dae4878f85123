#!/usr/bin/env bash
# A short run of every fuzz target: fuzz/smoke.sh BINDIR [SECONDS [JOBS]]
# Each target starts from its seed corpus (fuzz/corpus/<target>, read only) and grows a working
# corpus in BINDIR/corpus/<target>; JOBS targets run at once. Crashes, broken properties, hangs
# (10 s for one input) and leaks are findings: each leaves its input in BINDIR/findings and makes
# this script fail.
set -uo pipefail
cd "$(dirname "$0")/.."
bindir=${1:?usage: fuzz/smoke.sh BINDIR [SECONDS [JOBS]]}
seconds=${2:-30}
jobs=${3:-2}

targets=()
for bin in "$bindir"/*_fuzz; do [[ -x $bin ]] && targets+=("$(basename "$bin")"); done
if ((${#targets[@]} == 0)); then
  echo "fuzz: no targets in $bindir" >&2
  exit 1
fi
mkdir -p "$bindir/findings" "$bindir/logs"

run_one() {
  local bindir=$1 seconds=$2 target=$3
  mkdir -p "$bindir/corpus/$target"
  "$bindir/$target" -max_total_time="$seconds" -timeout=10 -rss_limit_mb=2048 \
    -print_final_stats=1 -artifact_prefix="$bindir/findings/$target-" \
    "$bindir/corpus/$target" "fuzz/corpus/$target" >"$bindir/logs/$target.log" 2>&1
  echo $? >"$bindir/logs/$target.status"
}
export -f run_one
printf '%s\n' "${targets[@]}" | xargs -P "$jobs" -I{} bash -c 'run_one "$@"' _ "$bindir" "$seconds" {}

failed=0
printf '%-14s %12s  %s\n' target executions result
for target in "${targets[@]}"; do
  log=$bindir/logs/$target.log
  runs=$(sed -n 's/^stat::number_of_executed_units: *//p' "$log" | tail -1)
  status=$(cat "$bindir/logs/$target.status" 2>/dev/null || echo 1)
  if [[ $status == 0 ]]; then
    result=clean
  else
    result="FINDING (exit $status; see $log)"
    failed=1
  fi
  printf '%-14s %12s  %s\n' "$target" "${runs:-?}" "$result"
done
if ((failed)); then
  for target in "${targets[@]}"; do
    [[ $(cat "$bindir/logs/$target.status" 2>/dev/null) == 0 ]] && continue
    echo "---- $target"
    grep -E 'ERROR|property broken|SUMMARY|Test unit written|==[0-9]+==' "$bindir/logs/$target.log" | head -20
  done
fi
exit "$failed"
