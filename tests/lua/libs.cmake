# The web view tests also run the WebKitGTK pages, on the X display the test environment provides; each
# page is a process of the page's program, started from the folder the game keeps its programs in.
add_dependencies(${name} webview-host)
target_compile_definitions(${name} PRIVATE ENGINE_MODULE_DIR="$<TARGET_FILE_DIR:webview-host>")
