# The shell tests reach EGL directly to play other GL users of the process.
find_library(ENGINE_EGL_LIBRARY EGL REQUIRED)
target_link_libraries(${name} PRIVATE ${ENGINE_EGL_LIBRARY})
