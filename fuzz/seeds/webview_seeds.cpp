// Seeds of the web view call target: a namespace byte, a navigation byte (0 call, 1 command, 2 link), the URL's rest.
#include "seeds/SeedMaker.h"

namespace
{

/** The seed's two leading bytes followed by text. */
std::string navigation(int namespaceIndex, int kind, const std::string& text)
{
	return std::string(1, static_cast<char>(namespaceIndex)) + std::string(1, static_cast<char>(kind)) + text;
}

/** count(1,1,...) with n arguments. */
std::string countCall(int n)
{
	std::string text = "count(";
	for (int i = 0; i < n; ++i)
		text += i ? ",1" : "1";
	return text + ")";
}

} // namespace

FUZZ_SEEDS(webview_call_fuzz)
{
	sink.add("call", navigation(0, 0, "count(1, 'two', \"3\")"));
	sink.add("empty", navigation(0, 0, "count()"));
	sink.add("escaped", navigation(0, 0, "count(%27a%2Cb%27,%201.5e2,%C3%A9)"));
	sink.add("nested", navigation(1, 0, "count(1e300,-1e300,abc)"));
	sink.add("dotted", navigation(2, 0, "count( )"));
	sink.add("failing", navigation(0, 0, "fail()"));
	sink.add("hiding", navigation(0, 0, "hide()"));
	sink.add("metamethod", navigation(0, 0, "absent(1)"));
	sink.add("notable", navigation(5, 0, "count(1)"));
	sink.add("invalid", navigation(0, 0, "count(g(1))x"));
	sink.add("many", navigation(0, 0, countCall(300)));
	sink.add("blanks", navigation(0, 0, "count(" + std::string(200, ',') + ")"));
	sink.add("show", navigation(0, 1, "show"));
	sink.add("hide", navigation(0, 1, "hide"));
	sink.add("link", navigation(0, 2, "page.html?x=1"));
}
