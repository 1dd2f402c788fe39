# The tests make their VX3D fixtures with the writer's library.
target_link_libraries(${name} PRIVATE vx3d_writer)
