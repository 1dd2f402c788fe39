# The resource interface opens URLs through the platform services, which in turn build on game: the two
# static libraries refer to each other, which the linker resolves by repeating them.
if(EXISTS "${CMAKE_CURRENT_SOURCE_DIR}/pf/Launcher.cpp")
  target_link_libraries(engine_game PUBLIC engine_pf)
endif()
