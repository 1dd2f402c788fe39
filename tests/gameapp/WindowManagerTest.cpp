// The game under a window manager: resized, smallest, maximised and full screen, letterboxed and clickable.
#include "DemoRunSupport.h"
#include "support/ScratchDir.h"
#include "support/Tools.h"

#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <functional>
#include <sstream>
#include <string>
#include <vector>

// Last: Xlib's macros (None, Bool, ...) would break the templates of what comes before.
#include "WindowManagerSupport.h"
#include "WindowedGameSupport.h"
#include <X11/extensions/XTest.h>

#ifdef ENGINE_GAME_EXE

namespace
{

using windowmanager::PICTURE_HEIGHT;
using windowmanager::PICTURE_WIDTH;
using windowmanager::PictureFit;
using windowmanager::SCREEN_HEIGHT;
using windowmanager::SCREEN_WIDTH;
using windowmanager::waitUntil;

/** How long the game may take to start, to follow a request, and to end once closed. */
const int START_MS = 60000;
const int FOLLOW_MS = 10000;
const int END_MS = 60000;
/** Pixels on either side of an edge of the picture that are not judged: the scaling's rounding. */
const int EDGE_MARGIN = 3;
/** The title's PLAY button in the picture's points; the level list shows nothing there. */
const int PLAY_X = 240, PLAY_Y = 176;

/** The window's pixels as 0xRRGGBB, read from the screen. */
struct WindowPixels
{
	int width = 0, height = 0;
	std::vector<unsigned long> rgb;

	bool read(Display* display, Window window)
	{
		XWindowAttributes attributes;
		if (!XGetWindowAttributes(display, window, &attributes))
			return false;
		XImage* image = XGetImage(display, window, 0, 0, attributes.width, attributes.height, AllPlanes, ZPixmap);
		if (!image)
			return false;
		width = attributes.width;
		height = attributes.height;
		rgb.resize(static_cast<size_t>(width) * height);
		for (int y = 0; y < height; ++y)
			for (int x = 0; x < width; ++x)
				rgb[static_cast<size_t>(y) * width + x] = XGetPixel(image, x, y) & 0xFFFFFF;
		XDestroyImage(image);
		return true;
	}

	unsigned long at(int x, int y) const { return rgb[static_cast<size_t>(y) * width + x]; }
};

/**
 * Whether the pixels show the picture scaled to fit and centred, black beyond it: every pixel of the bars
 * is black and no row or column of the picture is black from end to end. What differs, when not.
 */
std::string letterboxFault(const WindowPixels& p)
{
	const PictureFit fit(p.width, p.height);
	const int pictureWidth = fit.width, pictureHeight = fit.height, left = fit.left, top = fit.top;
	const int right = left + pictureWidth, bottom = top + pictureHeight;
	std::ostringstream fault;
	for (int y = 0; y < p.height; ++y)
	{
		for (int x = 0; x < p.width; ++x)
		{
			const bool inBar = x < left - EDGE_MARGIN || x >= right + EDGE_MARGIN || y < top - EDGE_MARGIN ||
				y >= bottom + EDGE_MARGIN;
			if (inBar && p.at(x, y) != 0)
			{
				fault << "the bar at (" << x << ", " << y << ") is " << std::hex << p.at(x, y) << std::dec << "; ";
				y = p.height;
				break;
			}
		}
	}
	const auto drawn = [&](int x0, int y0, int dx, int dy, int n) {
		for (int i = 0; i < n; ++i)
			if (p.at(x0 + i * dx, y0 + i * dy) != 0)
				return true;
		return false;
	};
	const int across = pictureWidth - 2 * EDGE_MARGIN, down = pictureHeight - 2 * EDGE_MARGIN;
	for (int y : {top + EDGE_MARGIN, (top + bottom) / 2, bottom - 1 - EDGE_MARGIN})
		if (!drawn(left + EDGE_MARGIN, y, 1, 0, across))
			fault << "row " << y << " of the picture is black; ";
	for (int x : {left + EDGE_MARGIN, (left + right) / 2, right - 1 - EDGE_MARGIN})
		if (!drawn(x, top + EDGE_MARGIN, 0, 1, down))
			fault << "column " << x << " of the picture is black; ";
	if (!fault.str().empty())
		fault << "the picture should be " << pictureWidth << "x" << pictureHeight << " at (" << left << ", " << top
			  << ") in the " << p.width << "x" << p.height << " window";
	return fault.str();
}

/** One thing a player asks of the window manager, and the size the window must then have. */
struct Request
{
	const char* what;
	std::function<void(Display*, Window)> ask;
	std::function<bool(int width, int height)> sized;
};

TEST(WindowManagerTest, TheWindowGrowsShrinksToItsSmallestMaximisesAndFillsTheScreenLetterboxed)
{
	REQUIRE_TOOL("Xvfb");
	REQUIRE_TOOL("openbox");
	testsupport::PrivateXServer server;
	ASSERT_TRUE(server.ok()) << "Xvfb did not start";
	testsupport::ScratchDir scratch("window-manager");
	const testsupport::OwnedDisplay connection(server.connect());
	Display* display = connection.get();
	ASSERT_NE(nullptr, display);
	const testsupport::OwnedProcess manager = windowmanager::startOpenbox(server, scratch);
	ASSERT_GT(manager.pid(), 0);
	ASSERT_TRUE(waitUntil(windowmanager::START_MS, [&] { return windowmanager::managed(display); }))
		<< "openbox did not start: " << testsupport::readFile(scratch.file("openbox.txt"));

	const std::string documents = scratch.file("documents");
	ASSERT_EQ(0, mkdir(documents.c_str(), 0755));
	testsupport::writeFile(documents + "/settings.lua", demorun::encryptedSave(windowedgame::SEEN_INTRO));
	const std::string output = scratch.file("output.txt");
	testsupport::OwnedProcess game(windowedgame::start(server, documents, output));
	ASSERT_GT(game.pid(), 0);

	Window window = 0;
	waitUntil(START_MS, [&] {
		return (window = windowmanager::managedWindowNamed(display, windowedgame::GAME_TITLE)) != 0;
	});
	const std::vector<Request> requests = {
		{"a resize to 700x500", [](Display* d, Window w) { XResizeWindow(d, w, 700, 500); },
			[](int width, int height) { return width == 700 && height == 500; }},
		// The smallest the window manager lets it be: half the picture each way.
		{"a resize to 100x100", [](Display* d, Window w) { XResizeWindow(d, w, 100, 100); },
			[](int width, int height) { return width == PICTURE_WIDTH / 2 && height == PICTURE_HEIGHT / 2; }},
		{"maximising",
			[](Display* d, Window w) {
				windowmanager::changeStates(d, w, true, "_NET_WM_STATE_MAXIMIZED_VERT", "_NET_WM_STATE_MAXIMIZED_HORZ");
			},
			[](int width, int height) { return width > SCREEN_WIDTH * 9 / 10 && height > SCREEN_HEIGHT * 9 / 10; }},
		{"full screen", [](Display* d, Window w) { windowmanager::changeStates(d, w, true, "_NET_WM_STATE_FULLSCREEN"); },
			[](int width, int height) { return width == SCREEN_WIDTH && height == SCREEN_HEIGHT; }},
	};
	for (const Request& request : requests)
	{
		if (!window)
			break;
		request.ask(display, window);
		XSync(display, False);
		XWindowAttributes attributes = {};
		const bool sized = waitUntil(FOLLOW_MS, [&] {
			return XGetWindowAttributes(display, window, &attributes) &&
				request.sized(attributes.width, attributes.height);
		});
		EXPECT_TRUE(sized) << request.what << " left the window " << attributes.width << "x" << attributes.height;
		// The game draws the next frames at the new size.
		std::string fault = "no pixels";
		waitUntil(FOLLOW_MS, [&] {
			WindowPixels pixels;
			fault = pixels.read(display, window) ? letterboxFault(pixels) : "no pixels";
			return fault.empty();
		});
		EXPECT_EQ("", fault) << "after " << request.what;
	}

	// A click on PLAY where the full screen shows it, below the top bar, opens the level list.
	if (window)
	{
		const PictureFit fit(SCREEN_WIDTH, SCREEN_HEIGHT);
		const int x = fit.left + int(PLAY_X * fit.scale), y = fit.top + int(PLAY_Y * fit.scale);
		WindowPixels title;
		ASSERT_TRUE(title.read(display, window));
		XTestFakeMotionEvent(display, DefaultScreen(display), x, y, CurrentTime);
		XTestFakeButtonEvent(display, 1, True, CurrentTime);
		XTestFakeButtonEvent(display, 1, False, CurrentTime);
		XSync(display, False);
		EXPECT_TRUE(waitUntil(FOLLOW_MS, [&] {
			WindowPixels now;
			return now.read(display, window) && now.at(x, y) != title.at(x, y);
		})) << "the click at (" << x << ", " << y << ") did not reach PLAY";
		testsupport::askToClose(display, window);
	}
	const int status = game.waitForExit(END_MS);
	const std::string printed = testsupport::readFile(output);
	EXPECT_NE(0u, window) << "no game window came\n" << printed;
	EXPECT_EQ(0, status) << printed;
}

} // namespace

#endif
