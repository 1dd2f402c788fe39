# The scene drawing tests draw in the shared hidden GL window, write their art with the VX3D writer and
# compare frames with the pictures in tests/gameapp/expected through the graphics tests' image helpers.
find_package(PNG REQUIRED)
find_package(SDL2 REQUIRED)
target_sources(${name} PRIVATE "${CMAKE_CURRENT_SOURCE_DIR}/support/GLTestWindow.cpp"
	"${CMAKE_CURRENT_SOURCE_DIR}/gr/ImageFiles.cpp")
# They draw through the GL drivers as the game does, under the game's sanitizer options.
target_sources(${name} PRIVATE "${CMAKE_SOURCE_DIR}/src/SanitizerOptions.cpp")
target_link_libraries(${name} PRIVATE PNG::PNG SDL2::SDL2 vx3d_writer)
target_compile_definitions(${name} PRIVATE ENGINE_GR_EXPECTED_DIR="${dir}/expected"
  ENGINE_README="${CMAKE_SOURCE_DIR}/README.md")
# The demo run tests start the game on the built data set, also through scripts/run-game.sh and
# scripts/test-env.sh, and under X
# servers of their own (the display loss tests); the packer and keys tests run the data set's maker.
# A run of the game under the sanitizers takes up to half a minute on a busy machine, so tests get longer.
set(test_timeout 120)
if(TARGET game AND TARGET demo_data AND TARGET data-maker)
  add_dependencies(${name} game demo_data data-maker)
  target_compile_definitions(${name} PRIVATE ENGINE_GAME_EXE="$<TARGET_FILE:game>"
    ENGINE_DEMO_DIR="${DEMO_DATA_DIR}" ENGINE_DEMO_INPUT="${CMAKE_SOURCE_DIR}/data/demo-input.txt"
    ENGINE_DATA_MAKER="$<TARGET_FILE:data-maker>" ENGINE_RUN_GAME="${CMAKE_SOURCE_DIR}/scripts/run-game.sh"
    ENGINE_TEST_ENV="${CMAKE_SOURCE_DIR}/scripts/test-env.sh")
endif()
# The scores dialog tests click in the game and its dialog as a person would, through the XTEST extension;
# the window manager tests read a window's own pixels apart from the screen's through Composite.
find_package(X11 REQUIRED)
target_link_libraries(${name} PRIVATE X11::Xtst X11::Xcomposite)
# The soak's short run plays the game under an Xvfb of the soak's own.
if(TARGET soak AND TARGET game AND TARGET demo_data)
  add_dependencies(${name} soak)
  target_compile_definitions(${name} PRIVATE ENGINE_SOAK="$<TARGET_FILE:soak>")
endif()
# The display loss tests judge the game's leaks as the soak does: the game's own code, or the system's.
if(TARGET soak_checks)
  target_link_libraries(${name} PRIVATE soak_checks)
  target_compile_definitions(${name} PRIVATE ENGINE_SOURCE_DIR="${CMAKE_SOURCE_DIR}"
    ENGINE_BINARY_DIR="${CMAKE_BINARY_DIR}")
endif()
# Longer still: the soak, whose own limits let it take some minutes on a busy machine before it says
# what it found (the test ends it after SOAK_LIMIT_SECONDS, WindowSoakTest.cpp), and the saves at the
# data limits, some seconds of work under the sanitizers, ten times that on a busy machine, and the help
# page held in its own script, which the game ends only at its stuck limit, half a minute of its own.
set(long_tests "WindowSoakTest.*:SaveLimitsTest.*:HelpPageHeldTest.*")
set(long_test_timeout 360)
# The help page's tests open the demo's page in the web toolkit.
set(page_tests "WindowSizes/HelpPageFitTest.*:Faults/HelpPageFaultsTest.*:Scales/HelpPagePlacementTest.*:OverFullScreenGameTest.HelpShows*")
