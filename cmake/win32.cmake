# Cross build (mingw-w64, i686): the plugin DLL, the reference host and the tests
# that drive the real DLL under Wine.

# Everything links statically, so the binaries import only system DLLs.
add_compile_options(-Wall -Wextra)
# A failed test names its source as the repository does (tests/wine/dialog_test.cpp),
# wherever the test pack was built.
add_compile_options(-ffile-prefix-map=${CMAKE_SOURCE_DIR}/=)
set(POMERY_STATIC_LINK -static -static-libgcc -static-libstdc++)
# What users get carries no symbols (the static runtime's debugging data would double
# the DLL) and no link time stamp, so that the same sources give the same bytes.
set(POMERY_RELEASE_LINK $<$<CONFIG:Release>:-s -Wl,--no-insert-timestamp>)
# Sources are UTF-8; the plugin's texts are code page 932 bytes.
set(POMERY_CHARSET -finput-charset=UTF-8 -fexec-charset=CP932)
# RapidJSON is header-only: its folder alone joins the cross compiler's search path,
# never the rest of the host's /usr/include.
set(POMERY_JSON_INCLUDE ${CMAKE_BINARY_DIR}/json-include)
file(MAKE_DIRECTORY ${POMERY_JSON_INCLUDE})
file(CREATE_LINK /usr/include/rapidjson ${POMERY_JSON_INCLUDE}/rapidjson SYMBOLIC)
include_directories(SYSTEM ${POMERY_JSON_INCLUDE})

# TagLib, cross-built as a static library by tools/setup.sh, reads the tracks' tags.
set(POMERY_TAGLIB_DIR "" CACHE PATH "TagLib's i686 build (default: taglib-i686 in the build folder of tools/setup.sh)")
if(NOT POMERY_TAGLIB_DIR)
    if(DEFINED ENV{POMERY_BUILD})
        set(POMERY_TAGLIB_DIR $ENV{POMERY_BUILD}/taglib-i686)
    else()
        set(POMERY_TAGLIB_DIR ${CMAKE_SOURCE_DIR}/build/taglib-i686)
    endif()
endif()
if(NOT EXISTS ${POMERY_TAGLIB_DIR}/lib/libtag.a)
    message(FATAL_ERROR "no TagLib in ${POMERY_TAGLIB_DIR}: run tools/setup.sh")
endif()
add_library(taglib_static STATIC IMPORTED)
set_target_properties(taglib_static PROPERTIES IMPORTED_LOCATION ${POMERY_TAGLIB_DIR}/lib/libtag.a
    INTERFACE_INCLUDE_DIRECTORIES ${POMERY_TAGLIB_DIR}/include
    INTERFACE_COMPILE_DEFINITIONS TAGLIB_STATIC
    INTERFACE_LINK_LIBRARIES /usr/i686-w64-mingw32/lib/libz.a)

add_library(pomery_lyrics SHARED
    ${POMERY_RULE_SOURCES}
    plugin/entry.cpp
    plugin/settings_file.cpp
    lyrics/file_io.cpp
    plugin/track_callbacks.cpp
    plugin/line_times.cpp
    plugin/uncaught_exception_names.cpp
    plugin/track_road.cpp
    lyrics/real_track_path.cpp
    lyrics/ansi_conversion.cpp
    lyrics/track_tags.cpp
    lyrics/track_file_win32.cpp
    window/window_thread.cpp
    window/window_proc.cpp
    window/error_box.cpp
    window/ui_language.cpp
    window/lyrics_list.cpp
    window/fill_work.cpp
    window/window_fade.cpp
    window/lookup_paths.cpp
    window/list_model.cpp
    window/painted_list.cpp
    window/settings_dialog.cpp
    window/settings_store.cpp
    search/track_info_query.cpp
    search/lyrics_search.cpp
    search/clipboard_capture.cpp
    search/web_lyrics_fetch.cpp
    resources/pomery_lyrics.rc
    plugin/pomery_lyrics.def
)
set_target_properties(pomery_lyrics PROPERTIES PREFIX "" OUTPUT_NAME pomery_lyrics)
target_compile_options(pomery_lyrics PRIVATE ${POMERY_CHARSET})
target_compile_definitions(pomery_lyrics PRIVATE WIN32_LEAN_AND_MEAN _WIN32_WINNT=0x0601)
target_link_options(pomery_lyrics PRIVATE ${POMERY_STATIC_LINK} ${POMERY_RELEASE_LINK})
# Sections that start on page boundaries in the file too, so that the system can map the
# image from the file: with the default 512 bytes Wine copies the whole image into the
# process's memory (docs/benchmarks.md).
target_link_options(pomery_lyrics PRIVATE -Wl,--file-alignment,4096)
target_link_libraries(pomery_lyrics PRIVATE taglib_static user32 gdi32 comdlg32 shell32 advapi32 ole32 winhttp)

# lyrics-check.exe, with the plugin's own UTF-16 test and conversions.
add_executable(lyrics-check ${POMERY_RULE_SOURCES} lyrics/lyrics_report.cpp lyrics/ansi_conversion.cpp
    lyrics/real_track_path.cpp lyrics/track_tags.cpp lyrics/track_file_win32.cpp lyrics/file_io.cpp
    tools/lyrics_check/main.cpp tools/lyrics_check/platform_win32.cpp tools/lyrics_check/lyrics_check.rc)
target_include_directories(lyrics-check PRIVATE ${CMAKE_SOURCE_DIR} ${CMAKE_SOURCE_DIR}/resources)
target_link_libraries(lyrics-check PRIVATE taglib_static)
target_link_options(lyrics-check PRIVATE ${POMERY_STATIC_LINK} ${POMERY_RELEASE_LINK})
target_link_libraries(lyrics-check PRIVATE shell32)

# The reference host: loads the DLL as the player does.
add_library(plugin_host STATIC tools/plugin_host.cpp tools/handle_census.cpp tools/host_files.cpp)
target_include_directories(plugin_host PUBLIC tools)
add_executable(refhost tools/refhost.cpp)
# The player's DDE client, our stand-in (tools/dde_client.cpp), beside the host; and
# the stand-in search script, copied next to it.
add_executable(dde_client tools/dde_client.cpp)
set_target_properties(dde_client PROPERTIES OUTPUT_NAME DDEClientC)
target_compile_options(dde_client PRIVATE ${POMERY_CHARSET})
target_link_libraries(dde_client PRIVATE plugin_host)
target_link_options(dde_client PRIVATE ${POMERY_STATIC_LINK} ${POMERY_RELEASE_LINK})
configure_file(tools/search_script.js ${CMAKE_BINARY_DIR}/search_script.js COPYONLY)
add_dependencies(refhost dde_client)
target_link_libraries(refhost PRIVATE plugin_host)
target_link_options(refhost PRIVATE ${POMERY_STATIC_LINK})

# The stress host (README): load, faults and cycles under Wine, with a watchdog per step.
add_executable(stress_host tools/stress_host.cpp)
target_compile_options(stress_host PRIVATE ${POMERY_CHARSET})
target_link_libraries(stress_host PRIVATE plugin_host psapi)
target_link_options(stress_host PRIVATE ${POMERY_STATIC_LINK})
add_dependencies(stress_host pomery_lyrics dde_client)

# Timing of the callbacks against their floors under Wine (docs/benchmarks.md); not a test.
add_executable(wine_timing benchmarks/wine/wine_timing.cpp)
target_compile_options(wine_timing PRIVATE ${POMERY_CHARSET})
target_link_libraries(wine_timing PRIVATE plugin_host psapi)
target_link_options(wine_timing PRIVATE ${POMERY_STATIC_LINK})
add_dependencies(wine_timing pomery_lyrics)
# The memory that loading and starting the plugin adds (docs/benchmarks.md); not a test.
add_executable(load_memory benchmarks/wine/load_memory.cpp)
target_link_libraries(load_memory PRIVATE plugin_host psapi)
target_link_options(load_memory PRIVATE ${POMERY_STATIC_LINK})
# lyrics-check's floor: reading the file and writing the same report (docs/benchmarks.md).
add_executable(report_floor benchmarks/wine/report_floor.cpp)
target_link_options(report_floor PRIVATE ${POMERY_STATIC_LINK})
# Timing of the fetch from the web against its floors, with the tests' stand-in server.
add_executable(web_timing benchmarks/wine/web_timing.cpp tests/wine/lrclib_stand_in.cpp)
target_include_directories(web_timing PRIVATE tests/wine)
target_link_libraries(web_timing PRIVATE plugin_host winhttp ws2_32)
target_link_options(web_timing PRIVATE ${POMERY_STATIC_LINK})
add_dependencies(web_timing pomery_lyrics)

# Shows the plugin for the pictures in docs/ (tools/screenshots.sh).
add_executable(screenshot_host tools/screenshot_host.cpp)
target_compile_options(screenshot_host PRIVATE ${POMERY_CHARSET})
target_link_libraries(screenshot_host PRIVATE plugin_host)
target_link_options(screenshot_host PRIVATE ${POMERY_STATIC_LINK})
add_dependencies(screenshot_host pomery_lyrics)

include(cmake/wine_tests.cmake)
