#!/usr/bin/env bash
# Runs one fuzz target over a fresh copy of its seeds:
#   run_fuzz.sh FUZZ_BUILD TARGET SECONDS|short DATA_FOLDER JET_FIXTURES [libFuzzer options...]
# "short" is the run of the test command (10 seconds). The committed seeds of
# corpus/TARGET are copied into a working folder, with the sample content database and the
# public Access-made files for the Jet loader, so that nothing is written into the source
# tree. A crash, an input that takes over 10 s, a leak or a sanitizer report ends the run
# non-zero and keeps the input in FUZZ_BUILD/artifacts/TARGET/.
set -euo pipefail
build=$1 target=$2 seconds=$3 data=$4 fixtures=$5
shift 5
here=$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)
[[ $seconds == short ]] && seconds=10

# Every input is written to a file before it is read: in memory (/dev/shm) when the
# machine has it, so that the disk does not set the pace.
scratch=${TMPDIR:-/tmp}
if [[ -z ${TMPDIR:-} && -d /dev/shm && -w /dev/shm ]]; then scratch=/dev/shm; fi
work=$(mktemp -d "$scratch/zumirel-fuzz-XXXXXX")
trap 'rm -rf "$work"' EXIT
mkdir -p "$work/corpus" "$build/artifacts/$target"
cp "$here/corpus/$target/"* "$work/corpus/"
if [[ $target == fuzz_jet ]]; then
  if [[ -f $data/txt/dbqrn.mdb ]]; then cp "$data/txt/dbqrn.mdb" "$work/corpus/sample_dbqrn.mdb"; fi
  for f in "$fixtures"/*.mdb; do
    if [[ -f $f ]]; then cp "$f" "$work/corpus/"; fi
  done
fi

# The targets' own scratch folders go into the working folder as well.
export TMPDIR=$work
export QT_QPA_PLATFORM=offscreen
status=0
"$build/$target" -max_total_time="$seconds" -timeout=10 -rss_limit_mb=2048 -print_final_stats=1 \
  -artifact_prefix="$build/artifacts/$target/" "$@" "$work/corpus" 2>&1 | grep -v '^#[0-9]' || status=${PIPESTATUS[0]}
if ((status != 0)); then
  echo "$target: the run failed (status $status); the input is in $build/artifacts/$target/"
fi
exit "$status"
