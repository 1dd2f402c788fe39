// A web view backend that records what the controller asks of it and plays the toolkit's events on demand.
#pragma once

#include "pf/LauncherImpl.h"
#include "pf/MainThreadQueue.h"
#include "pf/WebViewBackend.h"

#include <algorithm>
#include <map>
#include <memory>
#include <string>
#include <vector>

namespace testsupport
{

class FakeWebViewBackends;

/** One fake view: every request is recorded; evaluate answers from a table of scripts. */
class FakeWebViewBackend : public pf::WebViewBackend
{
public:
	pf::WebViewBackendListener* listener;
	pf::WebViewRect frame;
	pf::WebViewTransform transform;
	int transforms = 0;
	std::vector<std::string> urls;
	std::string html, baseUrl;
	std::vector<std::string> evaluated; // every script, in order
	std::map<std::string, std::string> results; // script -> its result text; others have none
	float alpha = -1, fadeSeconds = -1;
	int fronts = 0, reloads = 0;

	FakeWebViewBackend(FakeWebViewBackends* owner, const pf::WebViewRect& f, pf::WebViewBackendListener* l);
	~FakeWebViewBackend() override;

	void loadUrl(const lang::String& url) override { urls.push_back(url.c_str()); }
	void loadHtml(const lang::String& h, const lang::String& base) override
	{
		html = h.c_str();
		baseUrl = base.c_str();
	}
	void reload() override { ++reloads; }
	bool evaluate(const lang::String& script, lang::String* result) override
	{
		evaluated.push_back(script.c_str());
		auto found = results.find(script.c_str());
		if (!result || found == results.end())
			return false;
		*result = lang::String(found->second.c_str());
		return true;
	}
	void setAlpha(float a, float seconds) override
	{
		alpha = a;
		fadeSeconds = seconds;
	}
	void bringToFront() override { ++fronts; }
	void setFrame(const pf::WebViewRect& f) override { frame = f; }
	void setTransform(const pf::WebViewTransform& t) override
	{
		transform = t;
		++transforms;
	}

	/**
	 * Plays a navigation and runs the main-thread queue: 1 when the game let it
	 * load, 0 when it cancelled it, -1 when no answer came.
	 */
	int navigate(const std::string& url, bool linkClicked)
	{
		auto answer = std::make_shared<int>(-1);
		listener->shouldStartLoad(lang::String(url.c_str()), linkClicked, [answer](bool load) { *answer = load; });
		pf::MainThreadQueue::runPending();
		return *answer;
	}

private:
	FakeWebViewBackends* m_owner;
};

/**
 * Installs the fake factory while it lives, and knows the live fake views in
 * creation order; URLs sent to the external browser are recorded instead of opened.
 */
class FakeWebViewBackends
{
public:
	std::vector<FakeWebViewBackend*> live;
	/** When set, the factory makes nothing, as a toolkit without a display. */
	bool failCreation = false;

	/** The URLs the game asked the desktop to open, in order. */
	static std::vector<std::string>& opened()
	{
		static std::vector<std::string> s_opened;
		return s_opened;
	}

	FakeWebViewBackends()
	{
		opened().clear();
		pf::LauncherImpl::setOpener([](const char* url) {
			opened().push_back(url);
			return true;
		});
		pf::MainThreadQueue::clear();
		pf::setWebViewBackendFactory([this](const pf::WebViewRect& frame, pf::WebViewBackendListener* listener) {
			std::unique_ptr<pf::WebViewBackend> made;
			if (!failCreation)
				made.reset(new FakeWebViewBackend(this, frame, listener));
			return made;
		});
	}

	~FakeWebViewBackends()
	{
		pf::setWebViewBackendFactory(pf::WebViewBackendFactory());
		pf::MainThreadQueue::clear();
		pf::LauncherImpl::setOpener(nullptr);
	}

	FakeWebViewBackend& last() { return *live.back(); }
};

inline FakeWebViewBackend::FakeWebViewBackend(FakeWebViewBackends* owner, const pf::WebViewRect& f,
	pf::WebViewBackendListener* l) :
	listener(l), frame(f), m_owner(owner)
{
	m_owner->live.push_back(this);
}

inline FakeWebViewBackend::~FakeWebViewBackend()
{
	auto& live = m_owner->live;
	live.erase(std::remove(live.begin(), live.end(), this), live.end());
}

} // testsupport
