# Platform services on Linux desktops go through SDL2 (the URL launcher's desktop opener).
find_package(SDL2 REQUIRED)
target_link_libraries(engine_${ns} PUBLIC SDL2::SDL2)
