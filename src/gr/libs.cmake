# The OpenGL ES backend: SDL2 makes the GL context and looks up the GL entry points; GLESv1_CM is the GL itself.
find_package(SDL2 REQUIRED)
find_package(PkgConfig REQUIRED)
pkg_check_modules(GLESV1_CM REQUIRED IMPORTED_TARGET glesv1_cm)
target_link_libraries(engine_gr PUBLIC SDL2::SDL2 PkgConfig::GLESV1_CM)

# Loading textures and images reads image files through img, which itself builds on gr; the two static
# libraries then refer to each other, which the linker resolves by repeating them.
file(GLOB engine_gr_img_sources "${CMAKE_CURRENT_SOURCE_DIR}/img/*.cpp")
if(engine_gr_img_sources)
  target_link_libraries(engine_gr PUBLIC engine_img)
endif()
