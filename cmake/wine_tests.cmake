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
    tests/wine/window_test.cpp
    tests/wine/dialog_test.cpp
)
target_compile_options(plugin_tests PRIVATE ${POMERY_CHARSET})
target_compile_definitions(plugin_tests PRIVATE WIN32_LEAN_AND_MEAN)
target_link_libraries(plugin_tests PRIVATE plugin_host gtest)
target_link_options(plugin_tests PRIVATE ${POMERY_STATIC_LINK})
add_dependencies(plugin_tests pomery_lyrics)
gtest_discover_tests(plugin_tests DISCOVERY_TIMEOUT 60 DISCOVERY_MODE PRE_TEST
                     PROPERTIES TIMEOUT 120 RESOURCE_LOCK wine_desktop)

add_test(NAME dll_exports_and_imports
         COMMAND ${CMAKE_COMMAND} -DDLL=$<TARGET_FILE:pomery_lyrics>
                 -P ${CMAKE_SOURCE_DIR}/tests/check_dll_interface.cmake)
