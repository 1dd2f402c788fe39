# PNG images are decoded by libpng.
find_package(PNG REQUIRED)
target_link_libraries(engine_${ns} PUBLIC PNG::PNG)
