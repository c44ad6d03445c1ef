# Native build (clang): the plugin's pure rules with GoogleTest, sanitizers,
# libFuzzer and Google Benchmark. The Wine tests of the cross build join this
# ctest run when POMERY_WIN32_BUILD_DIR names that build.

# The benchmarks measure optimised code; the tests run on the same build.
if(NOT CMAKE_BUILD_TYPE AND NOT CMAKE_CONFIGURATION_TYPES)
    set(CMAKE_BUILD_TYPE RelWithDebInfo CACHE STRING "Build type" FORCE)
endif()

find_package(Threads REQUIRED)
find_package(benchmark REQUIRED)
include(GoogleTest)

set(POMERY_NATIVE_TESTS
    ${CMAKE_SOURCE_DIR}/tests/native/timed_line_test.cpp
    ${CMAKE_SOURCE_DIR}/tests/native/lyrics_text_test.cpp
    ${CMAKE_SOURCE_DIR}/tests/native/wide_tags_test.cpp
    ${CMAKE_SOURCE_DIR}/tests/native/lyrics_path_test.cpp
    ${CMAKE_SOURCE_DIR}/tests/native/path_components_test.cpp
    ${CMAKE_SOURCE_DIR}/tests/native/text_kind_test.cpp
    ${CMAKE_SOURCE_DIR}/tests/native/legacy_encoding_test.cpp
    ${CMAKE_SOURCE_DIR}/tests/native/code_page_table_test.cpp
    ${CMAKE_SOURCE_DIR}/tests/native/line_tracker_test.cpp
    ${CMAKE_SOURCE_DIR}/tests/native/settings_rules_test.cpp
    ${CMAKE_SOURCE_DIR}/tests/native/window_placement_test.cpp
    ${CMAKE_SOURCE_DIR}/tests/native/guard_test.cpp
    ${CMAKE_SOURCE_DIR}/tests/native/lyrics_report_test.cpp
    ${CMAKE_SOURCE_DIR}/tests/native/search_rules_test.cpp
    ${CMAKE_SOURCE_DIR}/tests/native/search_slots_test.cpp
    ${CMAKE_SOURCE_DIR}/tests/native/tag_lyrics_test.cpp
    ${CMAKE_SOURCE_DIR}/tests/native/tag_presence_test.cpp
    ${CMAKE_SOURCE_DIR}/tests/native/web_lyrics_rules_test.cpp
    ${CMAKE_SOURCE_DIR}/tests/native/settings_text_test.cpp
    ${CMAKE_SOURCE_DIR}/tests/native/ui_texts_test.cpp
    ${CMAKE_SOURCE_DIR}/tests/native/text_bytes_test.cpp
    ${CMAKE_SOURCE_DIR}/tests/native/list_generation_test.cpp
    ${CMAKE_SOURCE_DIR}/tests/native/word_times_test.cpp
)
set(POMERY_SANITIZE -fsanitize=address,undefined -fno-sanitize-recover=all)
set(POMERY_GOOGLETEST_DIR /usr/src/googletest)

# RapidJSON 1.1.0's internal stack adds to its null pointer before its first allocation
# (a comparison whose outcome is right); only that check is off, and only for the file
# that reads the server's replies through it.
set_source_files_properties(${CMAKE_SOURCE_DIR}/search/web_lyrics_rules.cpp PROPERTIES
    COMPILE_OPTIONS -fno-sanitize=pointer-overflow)

# The rules as a static library; extra arguments are compile options of this copy.
function(pomery_add_rules target)
    add_library(${target} STATIC ${POMERY_RULE_SOURCES} ${CMAKE_SOURCE_DIR}/lyrics/lyrics_report.cpp)
    target_include_directories(${target} PUBLIC ${CMAKE_SOURCE_DIR})
    target_compile_options(${target} PRIVATE ${ARGN})
endfunction()

function(pomery_sanitize target)
    target_compile_options(${target} PRIVATE ${POMERY_SANITIZE})
    target_link_options(${target} PRIVATE ${POMERY_SANITIZE})
endfunction()

# Unit tests.
set(BUILD_GMOCK OFF CACHE BOOL "" FORCE)
set(INSTALL_GTEST OFF CACHE BOOL "" FORCE)
add_subdirectory(${POMERY_GOOGLETEST_DIR} ${CMAKE_BINARY_DIR}/googletest EXCLUDE_FROM_ALL)

pomery_add_rules(pomery_rules)
add_executable(rules_tests ${POMERY_NATIVE_TESTS})
target_link_libraries(rules_tests PRIVATE pomery_rules GTest::gtest_main)
gtest_discover_tests(rules_tests PROPERTIES LABELS unit)

# The same tests with AddressSanitizer and UBSan over everything they run, GoogleTest
# included, so that no uninstrumented code hides a fault.
set(POMERY_GTEST_SOURCES ${POMERY_GOOGLETEST_DIR}/googletest)
add_library(gtest_sanitized STATIC
    ${POMERY_GTEST_SOURCES}/src/gtest-all.cc ${POMERY_GTEST_SOURCES}/src/gtest_main.cc)
target_include_directories(gtest_sanitized SYSTEM PUBLIC ${POMERY_GTEST_SOURCES}/include)
target_include_directories(gtest_sanitized PRIVATE ${POMERY_GTEST_SOURCES})
target_link_libraries(gtest_sanitized PUBLIC Threads::Threads)
pomery_sanitize(gtest_sanitized)

pomery_add_rules(pomery_rules_sanitized ${POMERY_SANITIZE})
add_executable(rules_tests_sanitized ${POMERY_NATIVE_TESTS})
target_link_libraries(rules_tests_sanitized PRIVATE pomery_rules_sanitized gtest_sanitized)
pomery_sanitize(rules_tests_sanitized)
gtest_discover_tests(rules_tests_sanitized TEST_PREFIX "sanitized:" PROPERTIES LABELS sanitized)

# libFuzzer targets (clang only), each with a short ctest run over its seed corpus.
# New inputs and crash artefacts go to the build tree, never into the seed folders.
if(CMAKE_CXX_COMPILER_ID STREQUAL "Clang")
    set(POMERY_FUZZ -fsanitize=fuzzer,address,undefined -fno-sanitize-recover=all)
    pomery_add_rules(pomery_rules_fuzz
        -fsanitize=fuzzer-no-link,address,undefined -fno-sanitize-recover=all)

    function(pomery_add_fuzzer name)
        add_executable(${name} ${CMAKE_SOURCE_DIR}/tests/fuzz/${name}.cpp)
        target_compile_options(${name} PRIVATE ${POMERY_FUZZ})
        target_link_options(${name} PRIVATE ${POMERY_FUZZ})
        target_link_libraries(${name} PRIVATE pomery_rules_fuzz)
        set(work ${CMAKE_BINARY_DIR}/fuzz/${name})
        file(MAKE_DIRECTORY ${work}/corpus)
        set(seeds ${CMAKE_SOURCE_DIR}/tests/fuzz/corpus/${name})
        add_test(NAME fuzz:${name}
                 COMMAND ${name} -max_total_time=5 -rss_limit_mb=2048 -artifact_prefix=${work}/
                         ${work}/corpus ${seeds}
                 WORKING_DIRECTORY ${work})
        # Every seed once, as a regression test: -runs=0 runs the corpus and stops.
        add_test(NAME fuzz-replay:${name}
                 COMMAND ${name} -runs=0 -rss_limit_mb=2048 -artifact_prefix=${work}/ ${seeds}
                 WORKING_DIRECTORY ${work})
        set_tests_properties(fuzz:${name} fuzz-replay:${name} PROPERTIES LABELS fuzz)
    endfunction()

    pomery_add_fuzzer(fuzz_timed_lines)
    pomery_add_fuzzer(fuzz_settings)
    pomery_add_fuzzer(fuzz_word_stamps)
    pomery_add_fuzzer(fuzz_lyrics_text)
    pomery_add_fuzzer(fuzz_lyrics_path)
    pomery_add_fuzzer(fuzz_path_components)
    pomery_add_fuzzer(fuzz_line_tracker)
    pomery_add_fuzzer(fuzz_search_command)
    pomery_add_fuzzer(fuzz_track_reply)
    pomery_add_fuzzer(fuzz_tag_lyrics)
    pomery_add_fuzzer(fuzz_legacy_encoding)
    pomery_add_fuzzer(fuzz_tag_presence)
    pomery_add_fuzzer(fuzz_web_lyrics_reply)
else()
    message(STATUS "Fuzz targets need clang; skipped for ${CMAKE_CXX_COMPILER_ID}")
endif()

# lyrics-check for Linux: iconv in place of the Windows conversions, Debian's TagLib
# (the version the DLL is built from) for the tracks' tags.
find_package(PkgConfig REQUIRED)
pkg_check_modules(TAGLIB REQUIRED IMPORTED_TARGET taglib=1.13)
add_executable(lyrics-check ${CMAKE_SOURCE_DIR}/tools/lyrics_check/main.cpp
               ${CMAKE_SOURCE_DIR}/tools/lyrics_check/platform_posix.cpp ${CMAKE_SOURCE_DIR}/lyrics/track_tags.cpp)
target_link_libraries(lyrics-check PRIVATE pomery_rules PkgConfig::TAGLIB)

# lyrics-check run as a user runs it, every line printed and the exit status compared.
add_executable(lyrics_check_cli_tests ${CMAKE_SOURCE_DIR}/tests/native/lyrics_check_cli_test.cpp)
target_compile_definitions(lyrics_check_cli_tests PRIVATE POMERY_LYRICS_CHECK="$<TARGET_FILE:lyrics-check>")
target_link_libraries(lyrics_check_cli_tests PRIVATE GTest::gtest_main)
add_dependencies(lyrics_check_cli_tests lyrics-check)
gtest_discover_tests(lyrics_check_cli_tests PROPERTIES LABELS unit)

# Benchmarks: built with everything, run by hand (docs/benchmarks.md), not by ctest.
add_executable(native_benchmarks
    ${CMAKE_SOURCE_DIR}/benchmarks/native/timed_lines_benchmark.cpp
    ${CMAKE_SOURCE_DIR}/benchmarks/native/tracker_benchmark.cpp
    ${CMAKE_SOURCE_DIR}/benchmarks/native/lookup_benchmark.cpp
    ${CMAKE_SOURCE_DIR}/benchmarks/native/counting_new.cpp
)
target_include_directories(native_benchmarks PRIVATE ${CMAKE_SOURCE_DIR})
target_link_libraries(native_benchmarks PRIVATE pomery_rules benchmark::benchmark_main)

# The value builder on one file, beside the peer LRC parsers (benchmarks/native/compare-peers.sh).
add_executable(parse_file ${CMAKE_SOURCE_DIR}/benchmarks/native/parse_file.cpp)
target_link_libraries(parse_file PRIVATE pomery_rules)

# The release zip, built twice from scratch and checked as a user gets it.
add_test(NAME include_direction COMMAND ${CMAKE_COMMAND} -DROOT=${CMAKE_SOURCE_DIR}
         -P ${CMAKE_SOURCE_DIR}/tests/check_include_direction.cmake)
add_test(NAME release_zip COMMAND bash ${CMAKE_SOURCE_DIR}/tests/check-release.sh)
# The longest test: ctest starts it first (the highest cost), beside the lanes. Its
# builds and test pack's shards keep about half the cores busy, which it holds of
# ctest's, so that the tests beside it keep the times they were written for.
include(ProcessorCount)
ProcessorCount(POMERY_CORES)
math(EXPR POMERY_RELEASE_CORES "${POMERY_CORES} / 2")
if(POMERY_RELEASE_CORES LESS 1)
    set(POMERY_RELEASE_CORES 1)
endif()
set_tests_properties(release_zip PROPERTIES TIMEOUT 1200 LABELS release COST 1000
                     PROCESSORS ${POMERY_RELEASE_CORES})

if(POMERY_WIN32_BUILD_DIR)
    file(WRITE ${CMAKE_BINARY_DIR}/win32_tests.cmake "subdirs(\"${POMERY_WIN32_BUILD_DIR}\")\n")
    set_property(DIRECTORY APPEND PROPERTY TEST_INCLUDE_FILES ${CMAKE_BINARY_DIR}/win32_tests.cmake)
endif()
