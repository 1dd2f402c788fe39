# The shell runs on SDL2 (window, GL ES context, events) and writes its screenshots with libpng.
find_package(SDL2 REQUIRED)
find_package(PNG REQUIRED)
target_link_libraries(engine_${ns} PUBLIC SDL2::SDL2 PNG::PNG)
