# The sprite benchmark opens its GL window with the tests' shared headless window helper.
target_sources(${name} PRIVATE "${CMAKE_SOURCE_DIR}/tests/support/GLTestWindow.cpp")
target_include_directories(${name} PRIVATE "${CMAKE_SOURCE_DIR}/tests")
