// The body of one reply of the content server, read whole and bounded.
#include "gameapp/ServerReply.h"

#include "lang/Exception.h"
#include "lang/Format.h"
#include "lang/throwError.h"
#include "net/HttpFileInputStream.h"

#include <cstring>

lang::Array<char> fetchReplyBody(const lang::String& url, int maxBytes, const net::InetTimeouts& timeouts)
{
	net::HttpFileInputStream in(url, lang::String(), timeouts);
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
