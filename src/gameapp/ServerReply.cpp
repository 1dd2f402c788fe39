// The body of one successful reply of a content or feature server, read whole and bounded.
#include "gameapp/ServerReply.h"

#include "lang/Exception.h"
#include "lang/Format.h"
#include "lang/throwError.h"
#include "net/HttpFileInputStream.h"

#include <cstring>

namespace
{

/** The 2xx statuses: the request was answered with its content. */
const int FIRST_SUCCESS_STATUS = 200;
const int LAST_SUCCESS_STATUS = 299;

} // namespace

lang::Array<char> fetchReplyBody(const lang::String& url, int maxBytes, const net::InetTimeouts& timeouts)
{
	net::HttpFileInputStream in(url, lang::String(), timeouts);
	// An error page is no content, however well formed its body.
	const int status = in.statusCode();
	if (status == net::HttpFileInputStream::NO_STATUS)
		lang::throwError(
			ReplyStatusException(lang::Format("Reply from {0} has no HTTP status line: {1}", url, in.statusLine())));
	if (status < FIRST_SUCCESS_STATUS || status > LAST_SUCCESS_STATUS)
	{
		const lang::String& line = in.statusLine();
		// The line starts "HTTP/1.x ": what follows is the code and its reason.
		lang::throwError(ReplyStatusException(lang::Format("Reply from {0} has status {1}", url,
			line.substring(line.indexOf(" ") + 1, line.length()))));
	}
	// Without an announced length a cut-off reply could not be told from a whole one.
	const int length = in.available();
	if (length < 0)
		lang::throwError(lang::Exception(lang::Format("Reply without a length from {0}", url)));
	if (length > maxBytes)
		lang::throwError(lang::Exception(lang::Format("Reply of {0} bytes from {1} is over {2}", length, url, maxBytes)));
	lang::Array<char> body;
	body.resize(length);
	int got = 0;
	while (got < length)
	{
		const int n = in.read(body.m_a + got, length - got);
		if (n <= 0)
			lang::throwError(lang::Exception(lang::Format("Reply from {0} ended after {1} of {2} bytes", url, got, length)));
		got += n;
	}
	return body;
}

lang::String replyText(const lang::Array<char>& body)
{
	if (body.size() == 0)
		return lang::String();
	return lang::String(body.m_a, static_cast<int>(strnlen(body.m_a, static_cast<size_t>(body.size()))));
}
