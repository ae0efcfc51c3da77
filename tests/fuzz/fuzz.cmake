# Initial cache of the fuzzing build: cmake -C tests/fuzz/fuzz.cmake -S . -B build/fuzz -G Ninja
# Every library is compiled with libFuzzer's coverage and ASan+UBSan; the targets link libFuzzer.
# -fno-sanitize=function: clang 14 cannot combine that check with coverage on coroutine code.
# Beyond UBSan's default set: float-to-integer conversions out of range, and implicit
# conversions that change a value (truncation, sign change; not undefined behaviour, but a
# narrowing the code did not ask for). The system's headers are left out of the latter
# (cmake/sanitizer_ignorelist.txt).
set(CMAKE_C_COMPILER clang CACHE STRING "")
set(CMAKE_CXX_COMPILER clang++ CACHE STRING "")
set(CMAKE_BUILD_TYPE RelWithDebInfo CACHE STRING "")
set(_fuzz_flags "-fsanitize=fuzzer-no-link,address,undefined,float-cast-overflow,implicit-conversion -fno-sanitize=function -fno-sanitize-recover=undefined,float-cast-overflow,implicit-conversion -fsanitize-ignorelist=${CMAKE_CURRENT_LIST_DIR}/../../cmake/sanitizer_ignorelist.txt -fno-omit-frame-pointer")
set(CMAKE_C_FLAGS "${_fuzz_flags}" CACHE STRING "")
set(CMAKE_CXX_FLAGS "${_fuzz_flags}" CACHE STRING "")
set(CMAKE_EXE_LINKER_FLAGS "-fsanitize=address,undefined" CACHE STRING "")
set(IRONSHIFT_FUZZ ON CACHE BOOL "")
set(IRONSHIFT_BENCH OFF CACHE BOOL "")
set(IRONSHIFT_TEST_AREAS "fuzz" CACHE STRING "")
