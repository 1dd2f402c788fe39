# The soak's tests run the soak, and its checks, against a fake game that is at fault on purpose.
find_package(PkgConfig REQUIRED)
pkg_check_modules(SOAK_FAKE_GLIB REQUIRED IMPORTED_TARGET glib-2.0)
# The fake game leaves as the game does: its leak check, at either way out, is the game's own.
add_executable(soak_fake_game "${CMAKE_CURRENT_SOURCE_DIR}/support/SoakFakeGame.cpp"
  "${CMAKE_SOURCE_DIR}/src/framework/LeakCheck.cpp" "${CMAKE_SOURCE_DIR}/src/LeakCheckAtExit.cpp")
target_compile_options(soak_fake_game PRIVATE -Wall -Wextra)
target_include_directories(soak_fake_game PRIVATE "${CMAKE_SOURCE_DIR}/src")
# It starts itself as a program of the game's, as the game starts its own (pf/ChildProgram.h).
target_link_options(soak_fake_game PRIVATE "LINKER:--as-needed")
target_link_libraries(soak_fake_game PRIVATE engine_pf X11::X11 PkgConfig::SOAK_FAKE_GLIB)
add_dependencies(${name} soak soak_fake_game alertbox-dialog webview-host)
# The game's own programs, whose sanitizer reports the soak judges, and the name of their reports' folder.
target_include_directories(${name} PRIVATE "${CMAKE_SOURCE_DIR}/src")
target_compile_definitions(${name} PRIVATE ENGINE_SOAK="$<TARGET_FILE:soak>"
  ENGINE_SOAK_FAKE_GAME="$<TARGET_FILE:soak_fake_game>" ENGINE_ALERTBOX_DIALOG="$<TARGET_FILE:alertbox-dialog>"
  ENGINE_WEBVIEW_HOST="$<TARGET_FILE:webview-host>")
# A soak of a few seconds, under the sanitizers, on a busy machine: a stalled one runs to its bound and
# a frozen fake waits out the soak's own limit for a game's end before it reports.
set(test_timeout 200)
# The programs' report test opens a page in the web toolkit.
set(page_tests "ProgramReportsTest.*")
