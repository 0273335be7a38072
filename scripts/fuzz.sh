#!/usr/bin/env bash
# Fuzzing: builds the fuzz targets with clang-14 and libFuzzer (with
# AddressSanitizer and UndefinedBehaviorSanitizer) in build-fuzz/ and runs
# them.
#
#   scripts/fuzz.sh TARGET SECONDS   one target, with libFuzzer's own output
#   scripts/fuzz.sh all SECONDS      every target, one process each, as many
#                                    at once as the jobs setting allows, then
#                                    a summary line per target
#   scripts/fuzz.sh list             the targets
#   scripts/fuzz.sh coverage [TARGET]
#                                    the lines of engine, screens, text,
#                                    sound and console (and of the authors'
#                                    tools, authoring) that the target's
#                                    corpus runs (default: the whole show):
#                                    its seeds, fuzz/corpus/TARGET/ and what
#                                    fuzzing kept in build-fuzz/fuzz/work/,
#                                    replayed through a build with clang's
#                                    source coverage in build-coverage/; the
#                                    report of every file goes to
#                                    build-coverage/coverage-TARGET.txt
#
# -j N (or TEXTSHOW_FUZZ_JOBS=N) before the command sets how many compilers
# the build runs at once and how many targets `all` fuzzes at once; the
# default is half the processors, at most 4, so that a shared machine keeps
# room for others.
#
# A run starts from the target's seeds (written at build time) and the
# inputs kept in fuzz/corpus/TARGET/, and keeps what it adds in
# build-fuzz/fuzz/work/TARGET/. A crash, leak, undefined behaviour, a run
# over 10 s or over 2 GB fails it: the input is left in
# build-fuzz/fuzz/findings/TARGET/, to go into fuzz/corpus/TARGET/ with its
# fix, where the replay tests keep playing it. Each target's summary gives
# its executions a second and its coverage: the edges reached of the
# edges instrumented in the program.
set -euo pipefail
cd "$(dirname "$0")/.."

usage() {
  echo "usage: scripts/fuzz.sh [-j JOBS] TARGET|all SECONDS | list | coverage [TARGET]" >&2
  exit 2
}

processors=$(nproc 2>/dev/null || echo 2)
jobs=${TEXTSHOW_FUZZ_JOBS:-$(( processors / 2 < 1 ? 1 : (processors / 2 > 4 ? 4 : processors / 2) ))}
if [ "${1:-}" = -j ]; then
  [ $# -ge 2 ] || usage
  jobs=$2
  shift 2
fi
case "$jobs" in '' | *[!0-9]* | 0) usage ;; esac

targets() {
  for f in fuzz/targets/*.cpp; do basename "$f" .cpp; done
}

[ $# -ge 1 ] || usage
if [ "$1" = list ]; then
  targets
  exit 0
fi

# Line coverage of the layers from one target's corpus.
coverage() {
  local name=$1 cdir=build-coverage
  CC=clang-14 CXX=clang++-14 cmake -S . -B "$cdir" -DCMAKE_BUILD_TYPE=RelWithDebInfo -DTEXTSHOW_COVERAGE=ON \
    -DTEXTSHOW_TESTS=OFF ${TEXTSHOW_CMAKE_ARGS:-} > /dev/null
  cmake --build "$cdir" -j"$jobs" --target "fuzz_$name" > /dev/null
  local inputs=("$cdir/fuzz/seeds/$name")
  [ -d "fuzz/corpus/$name" ] && inputs+=("fuzz/corpus/$name")
  [ -d "build-fuzz/fuzz/work/$name" ] && inputs+=("build-fuzz/fuzz/work/$name")
  local profiles=$cdir/profiles/$name
  rm -rf "$profiles"
  mkdir -p "$profiles"
  LLVM_PROFILE_FILE="$profiles/replay-%p.profraw" "$cdir/fuzz/fuzz_$name" "${inputs[@]}"
  llvm-profdata-14 merge -sparse "$profiles"/*.profraw -o "$profiles.profdata"
  llvm-cov-14 report "$cdir/fuzz/fuzz_$name" -instr-profile="$profiles.profdata" > "$cdir/coverage-$name.txt"
  # A file's row: its name (src/LAYER/..., relative to where llvm-cov puts
  # the root of the files it reports), then
  # regions, missed, cover; functions, missed, executed; lines, missed,
  # cover; branches, missed, cover.
  awk '
    { for (i = 1; i <= 6; ++i) if ($1 ~ ("^(.*/)?src/" names[i] "/")) { lines[i] += $8; missed[i] += $9 } }
    BEGIN { split("engine screens text sound console authoring", names, " ") }
    END {
      for (i = 1; i <= 6; ++i) {
        if (i <= 5) { all += lines[i]; allMissed += missed[i] }
        printf "%-9s lines %6d of %6d run (%.1f %%)\n", names[i], lines[i] - missed[i], lines[i], lines[i] ? 100 * (lines[i] - missed[i]) / lines[i] : 0
        if (i == 5) printf "%-9s lines %6d of %6d run (%.1f %%)\n", "together", all - allMissed, all, all ? 100 * (all - allMissed) / all : 0
      }
    }' "$cdir/coverage-$name.txt"
  echo "every file: $cdir/coverage-$name.txt"
}

if [ "$1" = coverage ]; then
  [ $# -le 2 ] || usage
  name=${2:-show}
  if ! targets | grep -x "$name" > /dev/null; then
    echo "scripts/fuzz.sh: no target $name (scripts/fuzz.sh list)" >&2
    exit 2
  fi
  coverage "$name"
  exit 0
fi
[ $# -eq 2 ] || usage
what=$1
seconds=$2
case "$seconds" in '' | *[!0-9]*) usage ;; esac
if [ "$what" != all ] && ! targets | grep -x "$what" > /dev/null; then
  echo "scripts/fuzz.sh: no target $what (scripts/fuzz.sh list)" >&2
  exit 2
fi

dir=build-fuzz
CC=clang-14 CXX=clang++-14 cmake -S . -B "$dir" -DCMAKE_BUILD_TYPE=RelWithDebInfo -DTEXTSHOW_FUZZ=ON \
  -DTEXTSHOW_TESTS=OFF ${TEXTSHOW_CMAKE_ARGS:-} > /dev/null
if [ "$what" = all ]; then
  cmake --build "$dir" -j"$jobs" > /dev/null
else
  cmake --build "$dir" -j"$jobs" --target "fuzz_$what" > /dev/null
fi

# Runs one target for the given time; libFuzzer's output goes to standard
# error (or where the caller sends it).
run_target() {
  local name=$1
  local work=$dir/fuzz/work/$name findings=$dir/fuzz/findings/$name
  mkdir -p "$work" "$findings"
  local args=(-max_total_time="$seconds" -timeout=10 -rss_limit_mb=2048 -print_final_stats=1
              -artifact_prefix="$findings/")
  # The linter reads scripts: the show's words serve it too.
  local dict=fuzz/dict/$name.dict
  [ "$name" = lint ] && dict=fuzz/dict/show.dict
  [ -f "$dict" ] && args+=(-dict="$dict")
  # Scripts, screens and strings do not need more than 4 KB to reach every
  # path, and longer inputs mostly repeat; sounds keep their seeds' size.
  # The linter's rules look at a line, or at the few lines of a menu or a
  # loop (at most 21): half a kilobyte of script holds every case, and the
  # lint's cost grows with the lines.
  case "$name" in
    voc | file_kinds) ;;
    lint) args+=(-max_len=512) ;;
    *) args+=(-max_len=4096) ;;
  esac
  local corpora=("$work" "$dir/fuzz/seeds/$name")
  [ -d "fuzz/corpus/$name" ] && corpora+=("fuzz/corpus/$name")
  ASAN_OPTIONS=detect_leaks=1:allocator_may_return_null=1 \
  UBSAN_OPTIONS=halt_on_error=1:print_stacktrace=1 \
    /usr/bin/time -f "cpu seconds: %U %S" -o "$dir/fuzz/logs/$name.cpu" \
    "$dir/fuzz/fuzz_$name" "${args[@]}" "${corpora[@]}"
}

# The summary line of a finished run from its log.
summary() {
  local name=$1 log=$2 status=$3
  local edges done
  edges=$(grep -o 'Loaded 1 modules *([0-9]* inline 8-bit counters' "$log" | grep -o '[0-9]* inline' | grep -o '[0-9]*' | head -1 || true)
  done=$(grep -E '^#[0-9]+[[:space:]]+DONE' "$log" | tail -1 || true)
  local runs cov rate
  runs=$(sed -n 's/^#\([0-9]*\).*/\1/p' <<< "$done")
  cov=$(sed -n 's/.* cov: \([0-9]*\).*/\1/p' <<< "$done")
  rate=$(sed -n 's/.* exec\/s: \([0-9]*\).*/\1/p' <<< "$done")
  # Executions per second of processor time: what one core gives, however
  # busy the machine is.
  local cpu perCore=""
  cpu=$(sed -n 's/^cpu seconds: \([0-9.]*\) \([0-9.]*\)/\1 \2/p' "$dir/fuzz/logs/$name.cpu" 2>/dev/null || true)
  [ -n "$cpu" ] && [ -n "$runs" ] && perCore=$(awk -v r="$runs" -v c="$cpu" 'BEGIN { split(c, t, " "); s = t[1] + t[2]; if (s > 0) printf "%d", r / s }')
  local verdict=ok
  [ "$status" -eq 0 ] || verdict="FAILED (status $status, see $log; input in $dir/fuzz/findings/$name/)"
  if [ -n "$cov" ] && [ -n "$edges" ]; then
    printf '%-12s %9s runs %7s exec/s (%7s a CPU second)  cov %5s of %5s edges (%s %%)  %s\n' "$name" "$runs" \
      "$rate" "${perCore:-?}" "$cov" "$edges" "$(awk -v a="$cov" -v b="$edges" 'BEGIN { printf "%.1f", 100 * a / b }')" \
      "$verdict"
  else
    printf '%-12s %s\n' "$name" "$verdict"
  fi
}

mkdir -p "$dir/fuzz/logs"
if [ "$what" != all ]; then
  log=$dir/fuzz/logs/$what.log
  status=0
  run_target "$what" 2>&1 | tee "$log" || status=$?
  summary "$what" "$log" "$status"
  exit "$status"
fi

# Every target, in rounds of as many as the jobs setting allows; the
# summaries in the order of the targets.
names=($(targets))
failed=0
for ((first = 0; first < ${#names[@]}; first += jobs)); do
  pids=()
  for name in "${names[@]:first:jobs}"; do
    run_target "$name" > "$dir/fuzz/logs/$name.log" 2>&1 &
    pids+=($!)
  done
  for i in "${!pids[@]}"; do
    name=${names[$((first + i))]}
    status=0
    wait "${pids[$i]}" || status=$?
    summary "$name" "$dir/fuzz/logs/$name.log" "$status"
    [ "$status" -eq 0 ] || failed=1
  done
done
exit "$failed"
