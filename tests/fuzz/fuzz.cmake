# Initial cache of the fuzzing build: cmake -C tests/fuzz/fuzz.cmake -S . -B build/fuzz -G Ninja
# Every library is compiled with libFuzzer's coverage and ASan+UBSan; the targets link libFuzzer.
# -fno-sanitize=function: clang 14 cannot combine that check with coverage on coroutine code.
set(CMAKE_C_COMPILER clang CACHE STRING "")
set(CMAKE_CXX_COMPILER clang++ CACHE STRING "")
set(CMAKE_BUILD_TYPE RelWithDebInfo CACHE STRING "")
set(_fuzz_flags "-fsanitize=fuzzer-no-link,address,undefined -fno-sanitize=function -fno-sanitize-recover=undefined -fno-omit-frame-pointer")
set(CMAKE_C_FLAGS "${_fuzz_flags}" CACHE STRING "")
set(CMAKE_CXX_FLAGS "${_fuzz_flags}" CACHE STRING "")
set(CMAKE_EXE_LINKER_FLAGS "-fsanitize=address,undefined" CACHE STRING "")
set(IRONSHIFT_FUZZ ON CACHE BOOL "")
set(IRONSHIFT_BENCH OFF CACHE BOOL "")
set(IRONSHIFT_TEST_AREAS "fuzz" CACHE STRING "")
