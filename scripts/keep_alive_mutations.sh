#!/usr/bin/env bash
# Checks that the keep-alive command test notices a long loop that loses its call: for each
# KeepAlive() / KeepAliveNow() call in src (but the keep-alive code itself), the call alone is taken
# out, shell_tests is rebuilt and the test run, which must fail; the file is then put back. A call
# the command test misses is tried against the foundation keep-alive tests too. Prints a table of
# call sites.
#
#     scripts/keep_alive_mutations.sh [build folder] [gtest filter]
#
# build folder: a configured build (default: build); gtest filter: the command tests to run
# (default: KeepAliveCommands.*). The unmutated sources must pass the tests first.
set -u -o pipefail

cd "$(git rev-parse --show-toplevel)" || exit 2
build=${1:-build}
filter=${2:-KeepAliveCommands.*}
foundationFilter='KeepAlive*'
log=$(mktemp -d)
backup=""
mutated=""

# Put back with a new time, so that the build compiles the file again.
restore() {
    if [[ -n $mutated ]]; then
        cp "$backup" "$mutated"
        touch "$mutated"
        mutated=""
    fi
}
trap 'restore; exit 130' INT TERM
trap restore EXIT

build_target() { cmake --build "$build" -j 3 --target "$1" >"$log/build.txt" 2>&1; }
run_shell() { timeout 900 "$build/tests/shell_tests" --gtest_filter="$filter" >"$log/test.txt" 2>&1; }
# Passes only when both foundation programs pass their keep-alive tests.
run_foundation() {
    timeout 900 "$build/tests/foundation_tests" --gtest_filter="$foundationFilter" >"$log/test.txt" 2>&1 &&
        timeout 900 "$build/tests/foundation_threads_tests" --gtest_filter="$foundationFilter" >>"$log/test.txt" 2>&1
}
build_foundation() { build_target foundation_tests && build_target foundation_threads_tests; }

if ! build_target shell_tests || ! build_foundation; then
    echo "the unmutated sources do not build (see $log/build.txt)" >&2
    exit 2
fi
if ! run_shell; then
    echo "the unmutated sources fail $filter (see $log/test.txt)" >&2
    exit 2
fi

# file:line of every call, in a stable order.
mapfile -t sites < <(grep -rnE '\bKeepAlive(Now)?\(\);' src --include='*.cpp' --include='*.h' |
                     grep -v '^src/foundation/keep_alive\.' | cut -d: -f1,2 | sort -t: -k1,1 -k2,2n)

printf '%-44s %-44s %s\n' "call site" "function" "result"
missed=0
for site in "${sites[@]}"; do
    file=${site%%:*}
    line=${site##*:}
    # The last definition that begins above the call: a return type (none for a constructor), a
    # name and its parenthesis.
    function=$(awk -v L="$line" 'NR <= L && (/^[ \t]*[A-Za-z_][A-Za-z0-9_:<>,&*]*[ \t]+[A-Za-z_~][A-Za-z0-9_:~]*\(/ ||
                                             /^[A-Za-z_][A-Za-z0-9_]*::~?[A-Za-z_][A-Za-z0-9_]*\(/) &&
                                 !/^[ \t]*(return|else|if|for|while|switch|catch|do|new|delete|throw)[ \t(]/ &&
                                 !/=[^(]*\(/ && !/;[ \t]*$/ { last = $0 } END { print last }' "$file" |
               sed -E 's/\(.*//; s/.*[ \t]//')
    backup="$log/backup"
    cp "$file" "$backup"
    mutated=$file
    # The call alone goes; `{}` keeps an `if (...) KeepAlive();` a statement.
    sed -i -E "${line}s/\bKeepAlive(Now)?\(\);/{}/" "$file"
    if cmp -s "$file" "$backup"; then
        result="NOT MUTATED"
    elif ! build_target shell_tests; then
        result="build failed"
    elif ! run_shell; then
        result="caught"
    elif build_foundation && ! run_foundation; then
        result="caught by foundation tests only"
    else
        result="NOT CAUGHT"
    fi
    restore
    [[ $result == caught* ]] || missed=$((missed + 1))
    printf '%-44s %-44s %s\n' "$site" "$function" "$result"
done

# The build matches the sources again.
build_target shell_tests && build_foundation
if ! git diff --quiet -- src; then
    echo "warning: src differs from the last commit (it did before the run, or a file was not restored)" >&2
fi
echo "$missed of ${#sites[@]} calls not caught by the command test"
rm -rf "$log"
