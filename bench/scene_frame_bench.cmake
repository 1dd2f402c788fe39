# The scene frame benchmark opens the tests' shared headless GL window and writes its art with the VX3D writer.
target_sources(${name} PRIVATE "${CMAKE_SOURCE_DIR}/tests/support/GLTestWindow.cpp")
target_include_directories(${name} PRIVATE "${CMAKE_SOURCE_DIR}/tests")
target_link_libraries(${name} PRIVATE vx3d_writer)
