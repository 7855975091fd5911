#!/usr/bin/env bash
# Builds the level loader fuzz target with clang (libFuzzer, AddressSanitizer,
# UndefinedBehaviorSanitizer) and runs it for a bounded time.
#
#   scripts/fuzz.sh          60 seconds (or FUZZ_SECONDS)
#   scripts/fuzz.sh 3600     an hour
#   FUZZ_JOBS=4 scripts/fuzz.sh 600    four fuzzing processes
#   THUMBTOWN_FUZZ_FRAMES=3 scripts/fuzz.sh 600    also play 3 frames of each level that loads
#
# Seeds: the levels, the level and runner test fixtures, every earlier
# finding, and fuzz/seeds/ (part files, templates placing templates). The
# target reads a level's parts from a private folder of copies of the level
# fixtures' and fuzz/seeds/ part files (tests/level/fuzz_level_folder.h),
# never from the folder it runs in. What the fuzzer learns is kept in
# build/fuzz/corpus between runs.
# An input that crashes, hangs or gets an error without a place is written
# to build/fuzz/findings/; keep each one as a regression fixture in
# tests/level/fixtures/fuzz/ (the level tests replay them) and mend the loader.
#
# Exit status: 0 no finding, 1 findings, 3 no clang with libFuzzer here.
set -euo pipefail
cd "$(dirname "$0")/.."

seconds="${1:-${FUZZ_SECONDS:-60}}"
jobs="${FUZZ_JOBS:-1}"
build="${FUZZ_BUILD_DIR:-build/fuzz}"

if ! command -v clang++ >/dev/null 2>&1; then
  echo "fuzz: clang++ is not installed (scripts/install-deps.sh installs clang)" >&2
  exit 3
fi
probe="$(mktemp -d)"
trap 'rm -rf "$probe"' EXIT
echo 'extern "C" int LLVMFuzzerTestOneInput(const unsigned char*, unsigned long) { return 0; }' \
  >"$probe/probe.cpp"
if ! clang++ -fsanitize=fuzzer,address,undefined "$probe/probe.cpp" -o "$probe/probe" 2>"$probe/log"; then
  echo "fuzz: clang++ cannot link libFuzzer (install libclang-rt-14-dev):" >&2
  cat "$probe/log" >&2
  exit 3
fi

cmake -S . -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
  -DCMAKE_C_COMPILER=clang -DCMAKE_CXX_COMPILER=clang++ \
  -DTHUMBTOWN_FUZZ=ON -DTHUMBTOWN_TESTS=OFF -DTHUMBTOWN_WINDOW=OFF >/dev/null
cmake --build "$build" --target level_loader_fuzz

corpus="$build/corpus"
findings="$build/findings"
seeds="$build/seeds"
rm -rf "$seeds" "$findings"
mkdir -p "$corpus" "$findings" "$seeds"
for f in levels/*.json tests/level/fixtures/*.json tests/level/fixtures/fuzz/* tests/app/fixtures/*.json \
         fuzz/seeds/*.json; do
  [ -f "$f" ] && cp "$f" "$seeds/$(echo "$f" | tr / _)"
done

echo "== fuzzing the level loader for ${seconds} s ($(ls "$seeds" | wc -l) seeds, ${jobs} job(s))"
args=(-max_total_time="$seconds" -timeout=10 -rss_limit_mb=2048 -dict=fuzz/level.dict
      -artifact_prefix="$findings/" -print_final_stats=1)
if [ "$jobs" -gt 1 ]; then args+=(-fork="$jobs" -ignore_crashes=1 -ignore_timeouts=1 -ignore_ooms=1); fi
set +e
"$build/fuzz/level_loader_fuzz" "${args[@]}" "$corpus" "$seeds" 2>"$build/fuzz.log"
status=$?
set -e
tail -n 25 "$build/fuzz.log"

found=("$findings"/*)
if [ -e "${found[0]}" ]; then
  echo "fuzz: ${#found[@]} finding(s) in $findings (full log: $build/fuzz.log):"
  for f in "${found[@]}"; do echo "  $f ($(wc -c <"$f") bytes)"; done
  echo "Reproduce one with: $build/fuzz/level_loader_fuzz <file>; minimise it with"
  echo "  $build/fuzz/level_loader_fuzz -minimize_crash=1 -runs=10000 <file>"
  echo "and keep it as tests/level/fixtures/fuzz/<what-it-does>.json."
  exit 1
fi
if [ "$status" -ne 0 ]; then
  echo "fuzz: the fuzzer stopped with status $status (see $build/fuzz.log)" >&2
  exit 1
fi
echo "fuzz: no finding"
