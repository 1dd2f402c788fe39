# The video player and module loader tests open the engine's modules from the folder the game keeps them in.
add_dependencies(${name} ${ENGINE_MODULE_TARGETS})
target_compile_definitions(${name} PRIVATE ENGINE_MODULE_DIR="$<TARGET_FILE_DIR:movie_ffmpeg>")
