# Platform services on Linux desktops go through SDL2 (the alert box, the accelerometer's timer and
# joystick, the movie's window and input).
find_package(SDL2 REQUIRED)
target_link_libraries(engine_${ns} PUBLIC SDL2::SDL2)

# The device identifier's digest and random bytes come from OpenSSL's libcrypto.
find_package(OpenSSL REQUIRED)
target_link_libraries(engine_${ns} PUBLIC OpenSSL::Crypto)

# The video player draws with OpenGL ES 1.1 and plays the sound through OpenAL; its decoder is a module.
find_package(PkgConfig REQUIRED)
pkg_check_modules(PF_GLESV1_CM REQUIRED IMPORTED_TARGET GLOBAL glesv1_cm)
pkg_check_modules(PF_OPENAL REQUIRED IMPORTED_TARGET GLOBAL openal)
target_link_libraries(engine_${ns} PUBLIC PkgConfig::PF_GLESV1_CM PkgConfig::PF_OPENAL)

# Loadable modules (pf/LoadableModule.h) are opened with dlopen and call back into the engine through
# the symbols ModuleHost.list names, which every program linking the platform services exports.
target_link_libraries(engine_${ns} PUBLIC ${CMAKE_DL_LIBS})
target_link_options(engine_${ns} INTERFACE "LINKER:--dynamic-list=${CMAKE_CURRENT_SOURCE_DIR}/pf/ModuleHost.list")

# The alert box finds where the game window sits on an X display through Xlib.
find_package(X11 REQUIRED)
target_link_libraries(engine_${ns} PUBLIC X11::X11)
