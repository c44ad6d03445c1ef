# Tests that drive the real DLL under Wine, and the check of the DLL's imports.
set(BUILD_GMOCK OFF CACHE BOOL "" FORCE)
set(INSTALL_GTEST OFF CACHE BOOL "" FORCE)
add_subdirectory(/usr/src/googletest ${CMAKE_BINARY_DIR}/googletest EXCLUDE_FROM_ALL)
include(GoogleTest)

add_executable(plugin_tests
    tests/wine/test_main.cpp
    tests/wine/host_folder.cpp
    tests/wine/spine_test.cpp
    tests/wine/lyrics_test.cpp
    tests/wine/wide_tags_test.cpp
    tests/wine/highlight_test.cpp
    tests/wine/window_test.cpp
    tests/wine/settings_dialog.cpp
    tests/wine/dialog_test.cpp
    tests/wine/hostile_test.cpp
    tests/wine/reload_test.cpp
    tests/wine/lyrics_check_test.cpp
    tests/wine/search_test.cpp
    tests/wine/clipboard_test.cpp
    tests/wine/save_dialog.cpp
    tests/wine/real_name_test.cpp
    tests/wine/safe_write_test.cpp
    tests/wine/list_bounds_test.cpp
    tests/wine/tag_lyrics_test.cpp
    tests/wine/hostile_tags_test.cpp
    tests/wine/hostile_tag_bytes.cpp
    tests/wine/web_lyrics_test.cpp
    tests/wine/windows_rules.cpp
    tests/wine/shown_state_test.cpp
    tests/wine/painted_list_test.cpp
    tests/wine/lrclib_stand_in.cpp
    tests/wine/language_test.cpp
    plugin/line_tracker.cpp
    lyrics/line_groups.cpp
)
# Tracks tagged by real taggers, beside the test program (tests/wine/make-tag-fixtures.sh).
set(POMERY_TAG_FIXTURES ${CMAKE_BINARY_DIR}/tag-fixtures)
add_custom_command(OUTPUT ${POMERY_TAG_FIXTURES}/.made
    COMMAND bash ${CMAKE_SOURCE_DIR}/tests/wine/make-tag-fixtures.sh ${POMERY_TAG_FIXTURES}
    COMMAND ${CMAKE_COMMAND} -E touch ${POMERY_TAG_FIXTURES}/.made
    DEPENDS ${CMAKE_SOURCE_DIR}/tests/wine/make-tag-fixtures.sh
    COMMENT "Tagging the tag lyrics fixtures")
add_custom_target(tag_fixtures DEPENDS ${POMERY_TAG_FIXTURES}/.made)
add_dependencies(plugin_tests tag_fixtures)
# lyrics-check.exe is compared with the DLL on the samples, which lie beside it.
file(GLOB POMERY_SAMPLE_FILES ${CMAKE_SOURCE_DIR}/samples/album/*)
file(COPY ${POMERY_SAMPLE_FILES} DESTINATION ${CMAKE_BINARY_DIR}/samples)
add_dependencies(plugin_tests lyrics-check)
# What the window draws, read back: it needs a driver that keeps pixels.
add_executable(paint_tests
    tests/wine/test_main.cpp
    tests/wine/host_folder.cpp
    tests/wine/windows_rules.cpp
    tests/wine/settings_dialog.cpp
    tests/wine/paint_test.cpp
)
foreach(program plugin_tests paint_tests)
    target_compile_options(${program} PRIVATE ${POMERY_CHARSET})
    target_compile_definitions(${program} PRIVATE WIN32_LEAN_AND_MEAN)
    target_link_libraries(${program} PRIVATE plugin_host gtest version ws2_32)
    # Release: the test pack's copies, the same bytes from the same sources.
    target_link_options(${program} PRIVATE ${POMERY_STATIC_LINK} ${POMERY_RELEASE_LINK})
    add_dependencies(${program} pomery_lyrics dde_client)
endforeach()
# The hostile tags' zlib stream is made by zlib itself.
target_link_libraries(plugin_tests PRIVATE z)
gtest_discover_tests(plugin_tests DISCOVERY_TIMEOUT 60 DISCOVERY_MODE PRE_TEST
                     PROPERTIES TIMEOUT 120 RESOURCE_GROUPS wine:1)

# Under Wine's x11 driver on a private Xvfb display, with a prefix of its own next to
# the main one; only where Xvfb is installed (tools/setup.sh installs it).
find_program(POMERY_XVFB Xvfb)
if(POMERY_XVFB)
    get_filename_component(POMERY_BUILD_ROOT ${CMAKE_BINARY_DIR} DIRECTORY)
    add_test(NAME painting_under_xvfb
             COMMAND bash ${CMAKE_SOURCE_DIR}/tools/run-under-xvfb.sh
                     ${POMERY_BUILD_ROOT}/wineprefix-x11 $<TARGET_FILE:paint_tests>)
    set_tests_properties(painting_under_xvfb PROPERTIES TIMEOUT 300 LABELS x11)
endif()

add_test(NAME dll_exports_and_imports
         COMMAND ${CMAKE_COMMAND} -DDLL=$<TARGET_FILE:pomery_lyrics>
                 -P ${CMAKE_SOURCE_DIR}/tests/check_dll_interface.cmake)

# A short stress run: four host threads and a user for 10 s, then 200 starts and stops
# and 50 loads of the module (the long run is in docs/stress.md).
add_test(NAME stress_short COMMAND stress_host --seconds 10)
set_tests_properties(stress_short PROPERTIES TIMEOUT 240 RESOURCE_GROUPS wine:1 LABELS stress)

add_test(NAME dll_without_demangler
         COMMAND ${CMAKE_COMMAND} -DDLL=$<TARGET_FILE:pomery_lyrics>
                 -P ${CMAKE_SOURCE_DIR}/tests/check_dll_runtime.cmake)

# The interface's language and what stays ANSI, again on a system that is not Japanese:
# English and code page 1252, in a prefix of its own with its own wineserver.
add_test(NAME language_under_1252
         COMMAND bash ${CMAKE_SOURCE_DIR}/tools/run-in-1252.sh $<TARGET_FILE:plugin_tests>
                 --gtest_filter=Settings/Interface.*:PlayersSide.*:SettingsFileText.*:Files/BomlessLyrics.*)
set_tests_properties(language_under_1252 PROPERTIES TIMEOUT 300)
