# The sprite benchmark opens its GL window with the graphics tests' headless window helper.
target_sources(${name} PRIVATE "${CMAKE_SOURCE_DIR}/tests/gr/GLTestWindow.cpp")
target_include_directories(${name} PRIVATE "${CMAKE_SOURCE_DIR}/tests/gr")
