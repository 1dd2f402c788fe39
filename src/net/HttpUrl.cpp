// Splitting a URL into host, port and path, refusing texts that could forge request lines.
#include "net/HttpUrl.h"

#include "lang/Exception.h"
#include "lang/throwError.h"

#include <cstdio>

namespace net
{

namespace
{

const int HIGHEST_PORT = 65535;
/** Room for ':', five digits and the terminator. */
const int PORT_FIELD_SIZE = 8;

[[noreturn]] void refuse(const char* pattern, const lang::String& url)
{
	lang::throwError(lang::Exception(lang::Format(pattern, url)));
}

} // namespace

HttpUrl::HttpUrl(const lang::String& url) :
	m_port(DEFAULT_PORT),
	m_explicitPort(false),
	m_hasPath(false)
{
	const char* const text = url.c_str();
	const int length = url.length();
	for (int i = 0; i < length; ++i)
	{
		if (text[i] == ' ' || isControlByte(text[i]))
			refuse("Invalid character in url {0}", url);
	}

	const int scheme = url.indexOf("://");
	const int start = scheme < 0 ? 0 : scheme + 3;
	int hostEnd = start;
	while (hostEnd < length && text[hostEnd] != ':' && text[hostEnd] != '/')
		++hostEnd;
	m_host = url.substring(start, hostEnd);

	int pathStart = hostEnd;
	if (hostEnd < length && text[hostEnd] == ':')
	{
		// an empty port ("host:/x") means the default one, as in any URL
		int value = 0;
		int i = hostEnd + 1;
		for (; i < length && text[i] != '/'; ++i)
		{
			if (!lang::isDigit(text[i]))
				refuse("Invalid port in url {0}", url);
			value = value * 10 + (text[i] - '0');
			if (value > HIGHEST_PORT)
				refuse("Invalid port in url {0}", url);
		}
		if (i > hostEnd + 1)
		{
			if (value == 0)
				refuse("Invalid port in url {0}", url);
			m_port = static_cast<uint16_t>(value);
			m_explicitPort = true;
		}
		pathStart = i;
	}

	if (pathStart < length)
	{
		m_hasPath = true;
		m_path = url.substring(pathStart, length);
	}
}

lang::String HttpUrl::hostField() const
{
	if (!m_explicitPort)
		return m_host;
	char port[PORT_FIELD_SIZE];
	snprintf(port, sizeof(port), ":%d", static_cast<int>(m_port));
	return m_host + port;
}

} // net
