# The shell tests reach EGL directly to play other GL users of the process.
find_library(ENGINE_EGL_LIBRARY EGL REQUIRED)
target_link_libraries(${name} PRIVATE ${ENGINE_EGL_LIBRARY})
# The display loss tests run the game on the built demo data set under an X server of their own; a run
# under the sanitizers takes long to start on a busy machine.
if(TARGET game AND TARGET demo_data)
  add_dependencies(${name} game demo_data)
  target_compile_definitions(${name} PRIVATE ENGINE_GAME_EXE="$<TARGET_FILE:game>" ENGINE_DEMO_DIR="${DEMO_DATA_DIR}")
  set(test_timeout 300)
endif()
