// Real pages whose own dialogs the test answers as the player would, on an X server of its own.
#pragma once

#include "WebViewHeldPageFixture.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

// Last: Xlib's macros (None, Bool, ...) would break the templates of what comes before.
#include "PageWindowsX11.h"
#include "support/PrivateXServer.h"

#include <X11/extensions/XTest.h>
#include <X11/keysym.h>

namespace webkitgtktest
{

/** A page that asks whether to leave it, and puts what a dialog of its own answered in its title. */
inline const char* const ASKING_PAGE =
	"<html><head><title>Asking</title></head><body style='height: 100%'><p>asking</p>\n"
	"<script>window.onbeforeunload = function(event) { event.preventDefault(); return 'Leave?'; };</script>\n"
	"</body></html>\n";

/** A page that asks in its head, so that it loads only once the player has answered, with the answer in its title. */
inline const char* const ASKING_IN_HEAD_PAGE =
	"<html><head><title>Head</title><script>document.title = 'answered ' + confirm('Keep reading?');</script>"
	"</head><body><p>read on</p></body></html>\n";

/**
 * Real pages whose dialogs the test answers as the player would, on an X
 * server of its own: the keyboard goes to whichever window holds it, and a
 * dialog takes it as it shows, so a test beside it on the same server would
 * take its keys, or it theirs.
 */
class WebViewPageDialogFixture : public WebViewHeldPageFixture
{
protected:
	std::unique_ptr<testsupport::PrivateXServer> server;
	Display* display = nullptr;
	/** The size of the test's X screen; a test may set a smaller one before SetUp. */
	int screenWidth = windowmanager::SCREEN_WIDTH, screenHeight = windowmanager::SCREEN_HEIGHT;

	void SetUp() override
	{
		WebViewHeldPageFixture::SetUp();
		if (IsSkipped())
			return;
		server.reset(new testsupport::PrivateXServer(screenWidth, screenHeight));
		ASSERT_TRUE(server->ok()) << "Xvfb did not start";
		// The pages' processes, started from now on, show on it.
		setenv("DISPLAY", server->display().c_str(), 1);
		// A window may be gone by the time the test asks about it: the answers tell, not Xlib's handler.
		display = server->connect();
		ASSERT_NE(nullptr, display);
	}

	void TearDown() override
	{
		if (display)
			XCloseDisplay(display);
		WebViewHeldPageFixture::TearDown();
	}

	/** Opens the view v on ASKING_PAGE, shown, and waits until it has loaded and its window (page) shows. */
	void openAskingPage(Window* page)
	{
		testsupport::writeFile(scratch.file("pages/asking.html"), ASKING_PAGE);
		run(*state, "v = WebView.new(0, 0, 240, 320) v:setOnPageLoadedCallback(recordLoad) "
					"v:loadLocalPage('pages/asking.html') v:show()");
		ASSERT_TRUE(pumpUntil("#loads >= 1"));
		*page = pageWindow();
		ASSERT_NE(0u, *page) << "the page never showed";
	}

	/** The page's window once it shows; 0 when it did not within the limit. */
	Window pageWindow()
	{
		std::vector<Window> shown;
		pumpUntilTrue([&] { return (shown = shownTopLevels(display)).size() == 1; });
		return shown.size() == 1 ? shown[0] : 0;
	}

	/**
	 * A window of this process's pages shown beside page (its dialog), one
	 * holding the keyboard where withKeyboard says so; 0 while there is none.
	 */
	Window shownBeside(Window page, bool withKeyboard)
	{
		for (Window shown : shownTopLevels(display))
			if (shown != page && (!withKeyboard || holdsKeyboard(shown)))
				return shown;
		return 0;
	}

	/** The window of this process's pages that holds the keyboard, other than page; 0 while there is none. */
	Window focusedOtherThan(Window page) { return shownBeside(page, true); }

	/** A page's dialog (a window of its own beside the page's) once it shows holding the keyboard; 0 if not in time. */
	Window focusedDialog(Window page = 0)
	{
		Window found = 0;
		pumpUntilTrue([&] { return (found = focusedOtherThan(page)) != 0; });
		return found;
	}

	/** Presses key as the player would, into the window that holds the keyboard. */
	void press(KeySym key)
	{
		const KeyCode code = XKeysymToKeycode(display, key);
		XTestFakeKeyEvent(display, code, True, CurrentTime);
		XTestFakeKeyEvent(display, code, False, CurrentTime);
		XSync(display, False);
	}

	/** Clicks into the middle of window as the player would. */
	void click(Window window)
	{
		const testsupport::ScreenRect shown = testsupport::screenRectOf(display, window);
		clickAt(shown.x + shown.width / 2, shown.y + shown.height / 2);
	}

	/** Clicks at that place of the screen as the player would. */
	void clickAt(int x, int y)
	{
		XTestFakeMotionEvent(display, DefaultScreen(display), x, y, CurrentTime);
		XTestFakeButtonEvent(display, 1, True, CurrentTime);
		XTestFakeButtonEvent(display, 1, False, CurrentTime);
		XSync(display, False);
	}

	/** The window that holds the keyboard. */
	Window keyboard()
	{
		Window focus = 0;
		int revert = 0;
		XGetInputFocus(display, &focus, &revert);
		return focus;
	}

	/** Whether the keyboard is on window or a window inside it (the toolkit gives it to one of its own there). */
	bool holdsKeyboard(Window window)
	{
		for (Window at = keyboard(); at > PointerRoot; at = parentWindowOf(display, at))
			if (at == window)
				return true;
		return false;
	}

	/** Whether window is over other in the screen's stacking order (both top-level). */
	bool isOver(Window window, Window other)
	{
		const std::vector<Window> stack = childrenOf(display, DefaultRootWindow(display));
		const auto at = std::find(stack.begin(), stack.end(), window);
		const auto otherAt = std::find(stack.begin(), stack.end(), other);
		return at != stack.end() && otherAt != stack.end() && at > otherAt;
	}
};

} // webkitgtktest
