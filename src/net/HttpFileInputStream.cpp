// HTTP GET: the request, the reply header read byte by byte, and the body as a stream.
#include "net/HttpFileInputStream.h"

#include "lang/Array.h"
#include "lang/Exception.h"
#include "lang/Format.h"
#include "lang/throwError.h"
#include "net/ContentLength.h"
#include "net/HttpUrl.h"

#include <cstring>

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

/** The status code of a first line "HTTP/1.0 ddd" or "HTTP/1.1 ddd", then a space or the line's end. */
int parseStatusCode(const char* header, int size)
{
	static const char VERSION[] = "HTTP/1.";
	const int versionLength = static_cast<int>(sizeof(VERSION)) - 1;
	// "HTTP/1.x " and three digits
	const int codeAt = versionLength + 2;
	const int codeEnd = codeAt + 3;
	if (size < codeEnd || memcmp(header, VERSION, versionLength) != 0 ||
		(header[versionLength] != '0' && header[versionLength] != '1') || header[versionLength + 1] != ' ')
		return HttpFileInputStream::NO_STATUS;
	int code = 0;
	for (int i = codeAt; i < codeEnd; ++i)
	{
		if (!lang::isDigit(header[i]))
			return HttpFileInputStream::NO_STATUS;
		code = code * 10 + (header[i] - '0');
	}
	if (size > codeEnd && header[codeEnd] != ' ' && header[codeEnd] != '\r' && header[codeEnd] != '\n')
		return HttpFileInputStream::NO_STATUS;
	return code;
}

/** The first line up to its CR or LF, its printable ASCII bytes only, cut at MAX_STATUS_LINE_CHARS. */
lang::String printableStatusLine(const char* header, int size)
{
	lang::String line;
	for (int i = 0; i < size && header[i] != '\r' && header[i] != '\n'; ++i)
	{
		if (line.length() == HttpFileInputStream::MAX_STATUS_LINE_CHARS)
			break;
		if (header[i] >= ' ' && header[i] <= '~')
			line.append(header + i, 1);
	}
	return line;
}

} // namespace

HttpFileInputStream::HttpFileInputStream(const lang::String& url, const lang::String& userAgent,
	const InetTimeouts& timeouts) :
	m_contentLength(-1),
	m_statusCode(NO_STATUS)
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
	m_statusCode = parseStatusCode(header.m_a, header.m_size);
	m_statusLine = printableStatusLine(header.m_a, header.m_size);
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
