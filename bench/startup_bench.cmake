# The start-up benchmark runs the game on the built demo data set beside the floor program, the least an
# SDL2 + OpenGL ES 1.1 program does to show a frame, built here from floor_window.cpp.
find_package(SDL2 REQUIRED)
find_package(PkgConfig REQUIRED)
pkg_check_modules(FLOOR_GLESV1_CM REQUIRED IMPORTED_TARGET glesv1_cm)
add_executable(floor_window "${CMAKE_CURRENT_SOURCE_DIR}/floor_window.cpp")
target_link_libraries(floor_window PRIVATE SDL2::SDL2 PkgConfig::FLOOR_GLESV1_CM)
add_dependencies(${name} game floor_window demo_data ${ENGINE_MODULE_TARGETS})
target_compile_definitions(${name} PRIVATE ENGINE_GAME_EXE="$<TARGET_FILE:game>"
  ENGINE_FLOOR_EXE="$<TARGET_FILE:floor_window>" ENGINE_DEMO_DIR="${DEMO_DATA_DIR}")
