# Platform services on Linux desktops go through SDL2 (the URL launcher's desktop opener, the alert box,
# the accelerometer's timer and joystick, the movie's window and input).
find_package(SDL2 REQUIRED)
target_link_libraries(engine_${ns} PUBLIC SDL2::SDL2)

# The device identifier's digest and random bytes come from OpenSSL's libcrypto.
find_package(OpenSSL REQUIRED)
target_link_libraries(engine_${ns} PUBLIC OpenSSL::Crypto)

# The video player decodes movies with FFmpeg's libraries, draws with OpenGL ES 1.1 and plays the sound through OpenAL.
find_package(PkgConfig REQUIRED)
pkg_check_modules(PF_FFMPEG REQUIRED IMPORTED_TARGET GLOBAL libavformat libavcodec libswscale libswresample libavutil)
pkg_check_modules(PF_GLESV1_CM REQUIRED IMPORTED_TARGET GLOBAL glesv1_cm)
pkg_check_modules(PF_OPENAL REQUIRED IMPORTED_TARGET GLOBAL openal)
target_link_libraries(engine_${ns} PUBLIC PkgConfig::PF_FFMPEG PkgConfig::PF_GLESV1_CM PkgConfig::PF_OPENAL)

# The web view's WebKitGTK backend is a library of its own, so only the programs that show pages link GTK.
pkg_check_modules(PF_WEBKITGTK REQUIRED IMPORTED_TARGET GLOBAL webkit2gtk-4.1)
get_target_property(pf_sources engine_${ns} SOURCES)
list(FILTER pf_sources EXCLUDE REGEX "WebKitGtk\\.cpp$")
set_property(TARGET engine_${ns} PROPERTY SOURCES ${pf_sources})
add_library(engine_pf_webkitgtk STATIC "${CMAKE_CURRENT_SOURCE_DIR}/pf/WebViewWebKitGtk.cpp")
# Inline functions stay hidden here, and so in the whole program: the toolkit's libraries then keep
# their own copies of the standard library's inline code instead of binding to the program's
# sanitizer-instrumented ones, whose type checks cannot see the libraries' hidden types.
target_compile_options(engine_pf_webkitgtk PRIVATE -Wall -Wextra -fvisibility-inlines-hidden)
target_link_libraries(engine_pf_webkitgtk PUBLIC engine_${ns} PkgConfig::PF_WEBKITGTK)
