# The test build, shared by scripts/test, scripts/fuzz and bench/run --short: one clang build in
# build-test/ with AddressSanitizer and UndefinedBehaviorSanitizer, in which the libraries also carry the
# fuzzer's coverage counters, so that every test, the fuzz targets and the benchmarks' short mode come
# from a single compilation of the sources. -O1 with line tables: what the sanitizers want for speed and
# readable stacks, at a fraction of the compile time of full debug information. Precompiled headers
# (QUADRIVO_PCH) spare each source the parse of the Qt, GoogleTest and standard headers, and lld links
# the programs; the build needs no compiler cache to be quick on a fresh machine.
# Source this file (bash) from the repository's root.

TEST_BUILD=build-test

# The sanitizers' settings for the tests and every program they start (Qt keeps memory to the end on
# purpose, so leaks are not looked for there; the fuzz targets do look for them).
opcoes_sanitizadores_testes() {
  export ASAN_OPTIONS=${ASAN_OPTIONS:-detect_leaks=0}
  export UBSAN_OPTIONS=${UBSAN_OPTIONS:-print_stacktrace=1}
}

configurar_build_test() {
  CC=clang-14 CXX=clang++-14 cmake -S . -B "$TEST_BUILD" -G Ninja -DCMAKE_BUILD_TYPE=Debug \
    "-DCMAKE_C_FLAGS_DEBUG=-O1 -gline-tables-only" "-DCMAKE_CXX_FLAGS_DEBUG=-O1 -gline-tables-only" \
    -DQUADRIVO_SANITIZE=ON -DQUADRIVO_FUZZ=ON -DQUADRIVO_BENCH=ON -DQUADRIVO_PCH=ON >/dev/null
}
