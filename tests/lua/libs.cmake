# The web view tests also run the WebKitGTK backend, on the X display the test environment provides.
target_link_libraries(${name} PRIVATE engine_pf_webkitgtk)
