# The demo run benchmark plays the built demo data set in process and opens the tests' headless GL window.
target_sources(${name} PRIVATE "${CMAKE_SOURCE_DIR}/tests/support/GLTestWindow.cpp")
target_include_directories(${name} PRIVATE "${CMAKE_SOURCE_DIR}/tests")
add_dependencies(${name} demo_data)
target_compile_definitions(${name} PRIVATE ENGINE_DEMO_DIR="${DEMO_DATA_DIR}"
  ENGINE_DEMO_INPUT="${CMAKE_SOURCE_DIR}/data/demo-input.txt")
