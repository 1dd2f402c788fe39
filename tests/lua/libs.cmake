# The web view tests also run the WebKitGTK backend, on the X display the test environment provides; the
# backend is a module, opened from the folder the game keeps its modules in.
add_dependencies(${name} webview_webkitgtk)
target_compile_definitions(${name} PRIVATE ENGINE_MODULE_DIR="$<TARGET_FILE_DIR:webview_webkitgtk>")
