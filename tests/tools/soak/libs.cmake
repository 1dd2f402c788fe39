# The soak's tests run the soak, and its checks, against a fake game that is at fault on purpose.
find_package(PkgConfig REQUIRED)
pkg_check_modules(SOAK_FAKE_GLIB REQUIRED IMPORTED_TARGET glib-2.0)
add_executable(soak_fake_game "${CMAKE_CURRENT_SOURCE_DIR}/support/SoakFakeGame.cpp")
target_link_libraries(soak_fake_game PRIVATE X11::X11 PkgConfig::SOAK_FAKE_GLIB)
add_dependencies(${name} soak soak_fake_game)
target_compile_definitions(${name} PRIVATE ENGINE_SOAK="$<TARGET_FILE:soak>"
  ENGINE_SOAK_FAKE_GAME="$<TARGET_FILE:soak_fake_game>")
