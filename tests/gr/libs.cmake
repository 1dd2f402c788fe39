# The graphics tests read and write their expected pictures with libpng and find them in the source tree.
find_package(PNG REQUIRED)
target_link_libraries(${name} PRIVATE PNG::PNG)
target_compile_definitions(${name} PRIVATE ENGINE_GR_EXPECTED_DIR="${dir}/expected")
# The pixel tests draw in the shared hidden window with a real GL context.
target_sources(${name} PRIVATE "${CMAKE_CURRENT_SOURCE_DIR}/support/GLTestWindow.cpp")
