# The tests make their VX3D fixtures with the writer's library.
target_link_libraries(${name} PRIVATE vx3d_writer)
# The drawing test opens the shared hidden window with a real GL context through SDL.
find_package(SDL2 REQUIRED)
target_link_libraries(${name} PRIVATE SDL2::SDL2)
target_sources(${name} PRIVATE "${CMAKE_CURRENT_SOURCE_DIR}/support/GLTestWindow.cpp")
# One test runs the command-line writer itself.
target_compile_definitions(${name} PRIVATE VX3D_WRITER_TOOL="$<TARGET_FILE:vx3d-writer>")
add_dependencies(${name} vx3d-writer)
