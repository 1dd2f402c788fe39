# The web view tests also run the WebKitGTK pages, on the X display the test environment provides; each
# page is a process of the page's program, started from the folder the game keeps its programs in.
add_dependencies(${name} webview-host)
# A page's dialog is tested under the game's own message box, which its program shows.
add_dependencies(${name} alertbox-dialog)
target_compile_definitions(${name} PRIVATE ENGINE_MODULE_DIR="$<TARGET_FILE_DIR:webview-host>")
# The tests that play a page's process themselves have the game start a stand-in for the page's program,
# which hands them its socket to the game.
add_executable(page_stand_in "${CMAKE_CURRENT_SOURCE_DIR}/support/PageStandIn.cpp")
target_include_directories(page_stand_in PRIVATE "${CMAKE_SOURCE_DIR}/src" "${CMAKE_CURRENT_SOURCE_DIR}")
add_dependencies(${name} page_stand_in)
target_compile_definitions(${name} PRIVATE ENGINE_PAGE_STAND_IN="$<TARGET_FILE:page_stand_in>")
# A page test waits on each step of a page up to a limit that only a stuck page reaches; on a busy machine
# its steps take seconds each, so tests get longer.
set(test_timeout 300)
# The pages' messages of tens of MiB go through sanitizer-built processes for seconds, and take the
# machine's memory and processors from every page starting beside them: these run alone.
set(alone_tests "WebViewWebKitGtkTest.ARequestOverTheSizeLimitFailsAloneAndThePageGoesOn:WebViewSlowResultTest.*")
# The tests of the toolkit's own pages (the played page's tests run a stand-in).
set(page_tests "WebViewWebKitGtkTest.*:Windows/WebViewWindowsDestroyedTest.*:Processes/WebViewProcessFaultTest.*:Pages/WebViewHeldPageTest.*:WebViewHeldPageFixture.*")
# The page dialog tests, each on an X server of its own, some with a window manager.
string(APPEND page_tests ":Dialogs/WebViewPageDialogTest.*:WebViewPageDialogFixture.*:Places/WebViewDialogPlacementTest.*")
string(APPEND page_tests ":Desktops/WebViewLongDialogTest.*:WebViewDialogOverGameFixture.*")
string(APPEND page_tests ":WebViewDialogUnderMessageBoxTest.*:Holders/WebViewDialogKeyboardBackTest.*")
# The tests of the page's program slowed or leaking on purpose open real pages too.
string(APPEND page_tests ":WebViewPageProgramTest.*")
# The page dialog tests answer a page's dialog as the player would, through the XTEST extension.
find_package(X11 REQUIRED)
target_link_libraries(${name} PRIVATE X11::Xtst)
