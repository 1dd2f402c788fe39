// HTTP GET: the request, the reply header read byte by byte, and the body as a stream.
#include "net/HttpFileInputStream.h"

#include "lang/Array.h"
#include "lang/Exception.h"
#include "lang/throwError.h"
#include "net/ContentLength.h"
#include "net/HttpUrl.h"

namespace net
{

namespace
{

/** The header ends with an empty line: CR LF CR LF. */
bool endsWithBlankLine(const lang::Array<char>& header)
{
	const int n = header.m_size;
	const char* const a = header.m_a;
	return n >= 4 && a[n - 4] == '\r' && a[n - 3] == '\n' && a[n - 2] == '\r' && a[n - 1] == '\n';
}

lang::String buildRequest(const HttpUrl& url, const lang::String& userAgent)
{
	lang::String request("GET ");
	request += url.path();
	request += " HTTP/1.1\r\nHost: ";
	request += url.hostField();
	request += "\r\nAccept: */*\r\n";
	if (userAgent.length() > 0)
	{
		request += "User-Agent: ";
		request += userAgent;
		request += "\r\n";
	}
	request += "Connection: close\r\n\r\n";
	return request;
}

} // namespace

HttpFileInputStream::HttpFileInputStream(const lang::String& url, const lang::String& userAgent,
	const InetTimeouts& timeouts) :
	m_contentLength(-1)
{
	const HttpUrl parts(url);
	// the user agent becomes a header line too, so it may not break one
	for (int i = 0; i < userAgent.length(); ++i)
	{
		if (isControlByte(userAgent.charAt(i)))
			lang::throwError(lang::Exception(lang::Format("Invalid character in user agent {0}", userAgent)));
	}

	m_connection = new InetStream(parts.host(), parts.port(), timeouts);
	if (!parts.hasPath())
		lang::throwError(lang::Exception(lang::Format("Missing filename in url {0}", url)));

	const lang::String request = buildRequest(parts, userAgent);
	m_connection->write(request.c_str(), request.length());
	readHeader();
}

HttpFileInputStream::~HttpFileInputStream() {}

void HttpFileInputStream::readHeader()
{
	// One byte per read, so the body's first byte stays in the socket for the caller.
	lang::Array<char> header;
	char byte;
	while (!endsWithBlankLine(header))
	{
		if (header.m_size >= MAX_HEADER_BYTES)
			lang::throwError(lang::Exception(lang::Format("Reply header longer than {0} bytes", MAX_HEADER_BYTES)));
		if (m_connection->read(&byte, 1) < 1)
			break;
		header.add(byte);
	}
	m_contentLength = parseContentLength(header.m_a, header.m_size);
}

int HttpFileInputStream::read(void* dst, int n)
{
	return m_connection->read(dst, n);
}

bool HttpFileInputStream::seek(int, int)
{
	return false;
}

int HttpFileInputStream::available()
{
	return m_contentLength;
}

lang::String HttpFileInputStream::toString() const
{
	return lang::String();
}

} // net
