# The archive readers: minizip (found through pkg-config) for zip, the LZMA SDK's decoder for 7z.
find_package(PkgConfig REQUIRED)
pkg_check_modules(MINIZIP REQUIRED IMPORTED_TARGET GLOBAL minizip)
target_link_libraries(engine_${ns} PUBLIC PkgConfig::MINIZIP third_lzma)
