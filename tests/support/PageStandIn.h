// What the tests that play a page's process themselves and their stand-in for the page's program agree on.
#pragma once

namespace testsupport
{

namespace pagestandin
{

/** The environment variable that names the test's socket (abstract, so a long scratch path does not matter). */
const char* const SOCKET_VARIABLE = "ENGINE_TEST_PAGE_STAND_IN_SOCKET";

/** The stand-in's exit status once the test lets it go: the game says it in its line. */
const int EXIT_RELEASED = 7;

} // pagestandin

} // testsupport
