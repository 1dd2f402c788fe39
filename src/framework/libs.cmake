# The shell runs on SDL2 (window, GL ES context, events) and writes its screenshots with libpng.
find_package(SDL2 REQUIRED)
find_package(PNG REQUIRED)
target_link_libraries(engine_${ns} PUBLIC SDL2::SDL2 PNG::PNG)
# The shell ends the game in order when its window or X display goes away, through Xlib's handlers.
find_package(X11 REQUIRED)
target_link_libraries(engine_${ns} PUBLIC X11::X11)
