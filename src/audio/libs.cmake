# Audio plays through OpenAL and decodes MP3 with libmpg123, both found through pkg-config.
find_package(PkgConfig REQUIRED)
pkg_check_modules(AUDIO_OPENAL REQUIRED IMPORTED_TARGET GLOBAL openal)
pkg_check_modules(AUDIO_MPG123 REQUIRED IMPORTED_TARGET GLOBAL libmpg123)
target_link_libraries(engine_${ns} PUBLIC PkgConfig::AUDIO_OPENAL PkgConfig::AUDIO_MPG123)
