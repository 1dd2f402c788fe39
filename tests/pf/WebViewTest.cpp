// The web view controller through a fake toolkit: navigation decisions, the page bridge, loads, turning and lifetime.
#include "pf/MainThreadQueue.h"
#include "pf/Orientation.h"
#include "pf/PlatformInfo.h"
#include "pf/WebView.h"
#include "pf/WebViewController.h"
#include "pf/WebViewLocalPage.h"
#include "support/FakeWebViewBackend.h"
#include "support/ScratchDir.h"
#include "support/NonRegularFiles.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

namespace
{

using testsupport::FakeWebViewBackend;

/** Writes each event as one line of text. */
class RecordingObserver : public pf::WebViewObserver
{
public:
	// Each event as one line of text, such as "loaded Help", "failed " (empty title, trailing
	// space kept), "link <url>" or "call <text>".
	std::vector<std::string> events;
	// What onLinkClicked answers; NavigationDecisions sets it for each case.
	int decision = pf::WEBVIEW_LOAD_PAGE_INTO_WEBVIEW;
	// Runs after the event is recorded, so a test can act from inside the callback, for example by
	// dropping the view.
	std::function<void()> whenLoaded;
	// Set by both the load and the link callbacks, so it holds the view of whichever came last.
	pf::WebView* reportedView = nullptr;

	void onPageLoaded(bool ok, const lang::String& title, pf::WebView* view) override
	{
		events.push_back(std::string(ok ? "loaded " : "failed ") + title.c_str());
		reportedView = view;
		if (whenLoaded)
			whenLoaded();
	}

	int onLinkClicked(const lang::String& url, pf::WebView* view) override
	{
		events.push_back(std::string("link ") + url.c_str());
		reportedView = view;
		return decision;
	}

	void onJavaScriptCall(const lang::String& text) override { events.push_back(std::string("call ") + text.c_str()); }
};

// Each test gets a fresh view at (10, 20, 300, 400) with the recording observer. Platform info is
// saved on construction and restored in TearDown, so screen sizes or bundle paths a test sets do
// not leak into later tests.
class WebViewTest : public ::testing::Test
{
protected:
	testsupport::FakeWebViewBackends backends;
	RecordingObserver observer;
	lang::Ptr<pf::WebView> view;
	const pf::PlatformInfo savedInfo = pf::PlatformInfo::get();

	void SetUp() override
	{
		view = new pf::WebView(10, 20, 300, 400);
		view->setObserver(&observer);
	}

	void TearDown() override { pf::PlatformInfo::set(savedInfo); }

	// The backend created last: once a test builds another WebView, such as bare, this returns
	// that view's backend, not the fixture's.
	FakeWebViewBackend& fake() { return backends.last(); }
};

// The third constructor argument becomes the frame's height and the fourth its width: (10, 20,
// 300, 400) gives width 400 and height 300.
TEST_F(WebViewTest, StartsInvisibleOverItsRectangleWithTheThirdArgumentAsHeight)
{
	EXPECT_EQ(10, fake().frame.x);
	EXPECT_EQ(20, fake().frame.y);
	EXPECT_EQ(400, fake().frame.width);
	EXPECT_EQ(300, fake().frame.height);
	EXPECT_EQ(0, fake().alpha);
	EXPECT_EQ(&observer, view->getObserver());
	// setObserver also hands the view to the observer's base.
	EXPECT_EQ(view.ptr(), observer.m_webView);
}

// js-call URLs are percent-decoded, reported as calls and refused (answer 0). wv-call URLs are
// refused silently. Navigation that is not a link loads (answer 1) without asking. Links ask the
// observer: 0 refuses, 2 refuses and opens the URL outside, and 1 or 7 load.
TEST_F(WebViewTest, NavigationDecisions)
{
	const struct
	{
		const char* url;
		bool linkClicked;
		int decision;
		int expectedAnswer;
		// An empty string here stands for an empty expected vector (see the check below).
		const char* expectedEvent; // "" for none
		const char* expectedOpened; // "" for none
	} cases[] = {
		{"js-call:f(1)", false, 1, 0, "call f(1)", ""},
		{"js-call:f(1,%20'a%2Cb')", false, 1, 0, "call f(1, 'a,b')", ""},
		{"js-call:f(%C3%A9)", true, 1, 0, "call f(\xC3\xA9)", ""},
		{"wv-call:hide", false, 1, 0, "", ""},
		{"http://example.org/form", false, 0, 1, "", ""},
		{"http://example.org/a", true, 0, 0, "link http://example.org/a", ""},
		{"http://example.org/b", true, 2, 0, "link http://example.org/b", "http://example.org/b"},
		{"http://example.org/c", true, 7, 1, "link http://example.org/c", ""},
		{"http://example.org/d", true, 1, 1, "link http://example.org/d", ""},
	};
	for (const auto& c : cases)
	{
		SCOPED_TRACE(c.url);
		observer.events.clear();
		backends.opened().clear();
		observer.decision = c.decision;
		// navigate returns the toolkit's answer: 1 to load, 0 to refuse.
		EXPECT_EQ(c.expectedAnswer, fake().navigate(c.url, c.linkClicked));
		EXPECT_EQ(*c.expectedEvent ? std::vector<std::string>{c.expectedEvent} : std::vector<std::string>{},
			observer.events);
		EXPECT_EQ(*c.expectedOpened ? std::vector<std::string>{c.expectedOpened} : std::vector<std::string>{},
			backends.opened());
	}
	// Links and loads report the fixture's view, not some other one.
	EXPECT_EQ(view.ptr(), observer.reportedView);
}

TEST_F(WebViewTest, LinksLoadWithoutAskingWhenThereIsNoObserver)
{
	// Created after the fixture's view and given no observer, so fake() now drives this view's
	// backend.
	pf::WebView bare(0, 0, 10, 10);
	EXPECT_EQ(1, fake().navigate("http://example.org/", true));
	EXPECT_EQ(0, fake().navigate("js-call:f(1)", false));
}

// Only "show" spelled exactly fades the view in (alpha 1 over SHOW_FADE_SECONDS) and brings it to
// the front once; "SHOW", a trailing escaped space or an empty command leave alpha 0.
TEST_F(WebViewTest, PageCommandsShowAndHideOnlyWhenSpelledExactly)
{
	const struct
	{
		const char* url;
		float alpha;
		float fadeSeconds;
		int fronts;
	} cases[] = {
		{"wv-call:show", 1, pf::WebViewController::SHOW_FADE_SECONDS, 1},
		{"wv-call:hide", 0, 0, 0},
		{"wv-call:SHOW", 0, 0, 0},
		{"wv-call:show%20", 0, 0, 0},
		{"wv-call:", 0, 0, 0},
	};
	for (const auto& c : cases)
	{
		SCOPED_TRACE(c.url);
		// Resets alpha and fade to zero for each case, so an earlier "show" cannot make a later
		// case pass.
		fake().setAlpha(0, 0);
		fake().fronts = 0;
		EXPECT_EQ(0, fake().navigate(c.url, false));
		EXPECT_EQ(c.alpha, fake().alpha);
		EXPECT_EQ(c.fadeSeconds, fake().fadeSeconds);
		EXPECT_EQ(c.fronts, fake().fronts);
	}
}

// On a finished load the two scripts are evaluated before document.title. The observer hears only
// after the main-thread queue runs.
TEST_F(WebViewTest, FinishedLoadInjectsTheBridgeThenReportsTheTitle)
{
	fake().results["document.title"] = "Help";
	fake().listener->didFinishLoad();
	EXPECT_TRUE(observer.events.empty()) << "events wait for the main-thread queue";
	pf::MainThreadQueue::runPending();
	EXPECT_EQ((std::vector<std::string>{"loaded Help"}), observer.events);
	EXPECT_EQ((std::vector<std::string>{pf::WebViewController::BRIDGE_SCRIPT, pf::WebViewController::WEBVIEW_SCRIPT,
				  "document.title"}),
		fake().evaluated);

	// The bridge goes in also without an observer; a page without a title reports an empty one.
	pf::WebView bare(0, 0, 10, 10);
	fake().listener->didFinishLoad();
	pf::MainThreadQueue::runPending();
	// bare's backend evaluated just the two scripts: without an observer the title is never asked
	// for.
	EXPECT_EQ(2u, fake().evaluated.size());
}

TEST_F(WebViewTest, FailedLoadsReportFalseAndCancelledOnesCountAsLoaded)
{
	fake().results["document.title"] = "Old";
	// A plain failure reports "failed " with no title. The cancelled one (true) reports as loaded,
	// with the page's title "Old".
	fake().listener->didFailLoad(false);
	fake().listener->didFailLoad(true);
	pf::MainThreadQueue::runPending();
	EXPECT_EQ((std::vector<std::string>{"failed ", "loaded Old"}), observer.events);
}

// Events queued before the view is dropped are discarded. The shouldStartLoad reply is never
// called, so the answer keeps its -1.
TEST_F(WebViewTest, EventsOfAClosedViewAreDropped)
{
	FakeWebViewBackend* backend = &fake();
	backend->listener->didFinishLoad();
	// Shared so the callback's write outlives the lambda; -1 means it was never answered.
	auto answer = std::make_shared<int>(-1);
	backend->listener->shouldStartLoad("js-call:f(1)", false, [answer](bool load) { *answer = load; });
	view = nullptr;
	EXPECT_TRUE(backends.live.empty()) << "the toolkit's view goes with the web view";
	pf::MainThreadQueue::runPending();
	EXPECT_TRUE(observer.events.empty());
	EXPECT_EQ(-1, *answer);
}

TEST_F(WebViewTest, AClosedControllerThatATaskStillHoldsDropsItsEvents)
{
	// Built directly rather than through WebView; loadView creates the backend that fake()
	// returns.
	auto controller = std::make_shared<pf::WebViewController>(pf::WebViewRect{0, 0, 10, 10});
	controller->loadView();
	controller->setWebViewObserver(&observer);
	pf::WebViewBackendListener* listener = fake().listener;
	auto callAnswer = std::make_shared<int>(-1);
	auto linkAnswer = std::make_shared<int>(-1);
	listener->didFinishLoad();
	listener->shouldStartLoad("js-call:f(1)", false, [callAnswer](bool load) { *callAnswer = load; });
	listener->shouldStartLoad("http://example.org/", true, [linkAnswer](bool load) { *linkAnswer = load; });
	// Queued behind the events, this task keeps the controller alive while they run.
	pf::MainThreadQueue::post([controller] {});
	// The posted task still holds a reference, so the controller is alive when the queued events
	// run, but it is closed and must ignore them.
	controller->close();
	controller.reset();
	pf::MainThreadQueue::runPending();
	EXPECT_EQ(-1, *callAnswer) << "a closed controller answers nothing";
	EXPECT_EQ(-1, *linkAnswer);
	EXPECT_TRUE(observer.events.empty());
}

TEST_F(WebViewTest, AnObserverMayCloseTheViewWhileBeingTold)
{
	// The first load event drops the view. The second, already queued, must then be dropped rather
	// than reach a destroyed view, which leaves one event.
	observer.whenLoaded = [this] { view = nullptr; };
	fake().listener->didFinishLoad();
	fake().listener->didFinishLoad();
	pf::MainThreadQueue::runPending();
	EXPECT_EQ(1u, observer.events.size());
	EXPECT_TRUE(backends.live.empty());
}

TEST_F(WebViewTest, ScriptsRunNowWithResultOrLaterWithout)
{
	fake().results["6*7"] = "42";
	// Returns a new string that the caller owns and deletes, or null when the fake has no result
	// for the script.
	lang::String* result = view->executeJavaScript("6*7");
	ASSERT_NE(nullptr, result);
	EXPECT_EQ(lang::String("42"), *result);
	delete result;
	EXPECT_EQ(nullptr, view->executeJavaScript("undefined"));

	view->asyncExecuteJavaScript("a=1");
	// The async form wraps the script in a function run by setTimeout with delay 0, and no result
	// comes back.
	EXPECT_EQ("function asyncExec() {a=1}setTimeout(asyncExec, 0);", fake().evaluated.back());
}

TEST_F(WebViewTest, ReloadAndRemoteLoadReachTheToolkit)
{
	view->loadUrl("http://example.org/x");
	view->reload();
	EXPECT_EQ((std::vector<std::string>{"http://example.org/x"}), fake().urls);
	EXPECT_EQ(1, fake().reloads);
}

// With no backend, each of the two loads reports one failure. show and executeJavaScript report
// nothing, and the failures arrive only after two passes of the queue.
TEST_F(WebViewTest, WithoutAToolkitViewEachLoadFailsOnceOnTheNextPass)
{
	backends.failCreation = true;
	RecordingObserver headless;
	pf::WebView failing(0, 0, 10, 10);
	failing.setObserver(&headless);
	failing.loadUrl("http://example.org/");
	failing.loadLocalUrl("pages/help.html");
	failing.show();
	EXPECT_EQ(nullptr, failing.executeJavaScript("1"));
	EXPECT_TRUE(headless.events.empty());
	pf::MainThreadQueue::runPending();
	pf::MainThreadQueue::runPending();
	EXPECT_EQ((std::vector<std::string>{"failed ", "failed "}), headless.events);
}

TEST_F(WebViewTest, OrientationTurnsEveryLiveViewUntilItIsGone)
{
	pf::PlatformInfo info = pf::PlatformInfo::get();
	info.screenWidth = 320;
	info.screenHeight = 480;
	pf::PlatformInfo::set(info);
	// Third argument is the height, so this frame is 480 wide and 320 high, which the expected
	// offsets below use.
	lang::Ptr<pf::WebView> second = new pf::WebView(0, 0, 320, 480);
	FakeWebViewBackend* first = backends.live[0];
	FakeWebViewBackend* other = backends.live[1];
	EXPECT_EQ(1, other->transforms) << "a new view starts turned to the current orientation";

	// Each live backend gets a new transform: the count goes from 1 to 2 for both views.
	pf::orientationObserver->orientationChanged(3);
	EXPECT_EQ(2, first->transforms);
	EXPECT_EQ(2, other->transforms);
	// Orientation 3 over the whole landscape screen: a quarter turn back that covers the portrait screen.
	const pf::WebViewTransform t = other->transform;
	EXPECT_NEAR(0, t.a, 1e-6);
	EXPECT_NEAR(-1, t.b, 1e-6);
	EXPECT_NEAR(1, t.c, 1e-6);
	EXPECT_NEAR(0, t.d, 1e-6);
	// -80 and 80 are 160 - 240 and 240 - 160, the differences of the half height and half width.
	EXPECT_NEAR(-80, t.tx, 1e-4);
	EXPECT_NEAR(80, t.ty, 1e-4);

	pf::orientationObserver->orientationChanged(0);
	pf::orientationObserver->orientationChanged(2);
	// Still 2: orientations 0 and 2 set no transform.
	EXPECT_EQ(2, other->transforms) << "the portrait orientations leave the transform";

	pf::orientationObserver->orientationChanged(1);
	EXPECT_NEAR(1, other->transform.b, 1e-6);
	EXPECT_NEAR(-1, other->transform.c, 1e-6);
	// (-my + W - h/2) + (-mx - w/2) and (mx + w/2) + (-my - h/2) for the rectangle {0, 0, 480, 320}, W = 320.
	EXPECT_NEAR(0 + 320 - 160 - 240, other->transform.tx, 1e-4);
	EXPECT_NEAR(240 - 160, other->transform.ty, 1e-4);

	// Dropping the fixture's view takes its backend out of the live list, so only the second view
	// turns from here on.
	view = nullptr;
	pf::orientationObserver->orientationChanged(3);
	// Orientation 1 made the third transform; this is the fourth.
	EXPECT_EQ(4, other->transforms);
	ASSERT_EQ(1u, backends.live.size());
}

// Escapes take two hex digits of either case. A trailing, short or non-hex escape stays as
// written. Decoding is one pass, so "%2541" gives "%41", not "A".
TEST(WebViewPercentEscapes, AreDecodedToBytes)
{
	const struct
	{
		const char* text;
		const char* decoded;
	} cases[] = {
		{"f(1)", "f(1)"},
		{"a%20b", "a b"},
		{"%27x%27", "'x'"},
		{"%C3%a9", "\xC3\xA9"},
		{"100%", "100%"},
		{"%4", "%4"},
		{"%zz%41", "%zzA"},
		{"%2541", "%41"},
	};
	for (const auto& c : cases)
		EXPECT_EQ(lang::String(c.decoded), pf::decodePercentEscapes(c.text)) << c.text;
}

// The directory is everything before the last slash and is empty without one. The name ends at the
// file name's first dot, and the type runs only to the next dot, so "help.tar.gz" gives "tar".
// With no dot the type is empty.
TEST(WebViewLocalPath, SplitsDirectoryNameAndType)
{
	const struct
	{
		const char* path;
		const char* directory;
		const char* name;
		const char* type;
	} cases[] = {
		{"pages/help.html", "pages", "help", "html"},
		{"help.html", "", "help", "html"},
		{"data/pages/help.html", "data/pages", "help", "html"},
		{"pages/help", "pages", "help", ""},
		{"help.tar.gz", "", "help", "tar"},
	};
	for (const auto& c : cases)
	{
		SCOPED_TRACE(c.path);
		const pf::LocalPagePath parts = pf::splitLocalPagePath(c.path);
		EXPECT_EQ(lang::String(c.directory), parts.directory);
		EXPECT_EQ(lang::String(c.name), parts.name);
		EXPECT_EQ(lang::String(c.type), parts.type);
	}
}

// Builds a bundle folder holding pages, plus a file outside it and a symlink pointing to that
// file, and points bundlePath at the folder.
class WebViewLocalPageTest : public WebViewTest
{
protected:
	testsupport::ScratchDir scratch{"wv"};
	std::string root;

	void SetUp() override
	{
		WebViewTest::SetUp();
		root = scratch.file("bundle");
		mkdir(root.c_str(), 0700);
		mkdir((root + "/pages").c_str(), 0700);
		testsupport::writeFile(root + "/pages/help page.html", "<title>H\xC3\xA9</title>");
		testsupport::writeFile(root + "/top.html", "top");
		// A lone 0xE9 byte is not valid UTF-8, so this page must be refused.
		testsupport::writeFile(root + "/pages/latin1.html", "caf\xE9");
		testsupport::writeFile(scratch.file("secret.html"), "secret");
		EXPECT_EQ(0, symlink(scratch.file("secret.html").c_str(), (root + "/pages/link.html").c_str()));
		pf::PlatformInfo info = pf::PlatformInfo::get();
		info.bundlePath = root.c_str();
		pf::PlatformInfo::set(info);
	}
};

TEST_F(WebViewLocalPageTest, LoadsUtf8PagesFromInsideTheDataFolderOnlyAndReportsEveryOtherAsFailed)
{
	view->loadLocalUrl("pages/help page.html");
	EXPECT_EQ("<title>H\xC3\xA9</title>", fake().html);
	// The base URL escapes the file name's space as %20.
	EXPECT_EQ("file://" + root + "/pages/help%20page.html", fake().baseUrl);

	view->loadLocalUrl("top.html");
	EXPECT_EQ("top", fake().html);

	pf::MainThreadQueue::runPending();
	EXPECT_TRUE(observer.events.empty()) << "a page that loads is reported by the toolkit, not here";

	// Refused, missing or unreadable: nothing loads, and the scripts hear of it once, as of a broken remote page.
	const std::string refused[] = {"../secret.html", "pages/../../secret.html", scratch.file("secret.html"),
		"pages/link.html", "pages/latin1.html", "pages/missing.html", "pages"};
	for (const std::string& path : refused)
	{
		SCOPED_TRACE(path);
		fake().html.clear();
		observer.events.clear();
		view->loadLocalUrl(path.c_str());
		EXPECT_TRUE(observer.events.empty()) << "events wait for the main-thread queue";
		pf::MainThreadQueue::runPending();
		pf::MainThreadQueue::runPending();
		EXPECT_EQ("", fake().html);
		EXPECT_EQ((std::vector<std::string>{"failed "}), observer.events);
	}
}

// The FIFO must be refused with a message on stdout, and it must not be opened for reading in a
// way that blocks.
TEST_F(WebViewLocalPageTest, AFifoInPlaceOfAPageIsRefusedWithoutWaiting)
{
	const std::string fifo = root + "/pages/fifo.html";
	ASSERT_TRUE(testsupport::makeNonRegularFile(testsupport::NonRegularFile::FIFO, fifo));
	testing::internal::CaptureStdout();
	// Nobody writes to it: a read that waited for a writer would stall here.
	view->loadLocalUrl("pages/fifo.html");
	const std::string printed = testing::internal::GetCapturedStdout();
	EXPECT_EQ("", fake().html);
	EXPECT_NE(std::string::npos, printed.find("fifo.html is a FIFO, not a regular file")) << printed;
	// No reader is left attached: the FIFO was never kept open.
	EXPECT_FALSE(testsupport::fifoHasReader(fifo));
}

} // namespace
