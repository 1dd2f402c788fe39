# The video player and module loader tests open the engine's modules from the folder the game keeps them in.
add_dependencies(${name} ${ENGINE_MODULE_TARGETS})
target_compile_definitions(${name} PRIVATE ENGINE_MODULE_DIR="$<TARGET_FILE_DIR:movie_ffmpeg>")
# The alert box tests run the game's dialog program from the folder the game keeps it in.
add_dependencies(${name} ${ENGINE_PROGRAM_TARGETS})
target_compile_definitions(${name} PRIVATE ENGINE_PROGRAM_DIR="$<TARGET_FILE_DIR:alertbox-dialog>")

# A module of the loader tests' own, beside the test program as the game's modules are beside the game: it
# counts how often the system loads it.
add_library(load_counting_module MODULE "${dir}/modules/LoadCountingModule.c")
set_target_properties(load_counting_module PROPERTIES PREFIX "" LIBRARY_OUTPUT_DIRECTORY "$<TARGET_FILE_DIR:${name}>"
  C_VISIBILITY_PRESET hidden)
add_dependencies(${name} load_counting_module)
target_compile_definitions(${name} PRIVATE LOAD_COUNTING_MODULE="$<TARGET_FILE:load_counting_module>")
# The alert box tests press keys as a person would, through the XTEST extension.
find_package(X11 REQUIRED)
target_link_libraries(${name} PRIVATE X11::Xtst)
# A program of the child program tests, started as the game starts its own: it reports its signals' state.
add_executable(signal_state_reporter "${dir}/modules/SignalStateReporter.c")
set_target_properties(signal_state_reporter PROPERTIES RUNTIME_OUTPUT_DIRECTORY "$<TARGET_FILE_DIR:${name}>")
add_dependencies(${name} signal_state_reporter)
target_compile_definitions(${name} PRIVATE SIGNAL_STATE_REPORTER="$<TARGET_FILE:signal_state_reporter>")
