# The PNG seeds are written by libpng.
find_package(PNG REQUIRED)
target_link_libraries(fuzz_seeds PRIVATE PNG::PNG)
