// The parts of a web address that one GET needs: host, port, the Host field and the path.
#pragma once

#include "lang/String.h"

#include <cstdint>

namespace net
{

/**
 * Splits a URL. Everything up to the first "://" is ignored; the host runs
 * to the first ':' or '/' after that; a ':' is followed by a decimal port
 * up to the '/'; the path is everything from that '/' on, query included.
 *
 * The URL goes into a request line as it is, so one holding a space or a
 * control character is refused outright: it could end the request line
 * early and add header fields of its own.
 */
class HttpUrl
{
public:
	static const uint16_t DEFAULT_PORT = 80;

	/** Splits url; throws lang::Exception for a forbidden character or a port that is not 1..65535. */
	explicit HttpUrl(const lang::String& url);

	const lang::String& host() const { return m_host; }
	uint16_t port() const { return m_port; }

	/** The text of the "Host: " field: the host, with ":" and the port when the URL names one. */
	lang::String hostField() const;

	/** False when no '/' follows the host: there is nothing to request. */
	bool hasPath() const { return m_hasPath; }
	const lang::String& path() const { return m_path; }

private:
	lang::String m_host;
	uint16_t m_port;
	bool m_explicitPort;
	bool m_hasPath;
	lang::String m_path;
};

/** True for bytes that must not stand in a request line or header field value: controls and DEL. */
inline bool isControlByte(char c)
{
	const unsigned char byte = static_cast<unsigned char>(c);
	return byte < 0x20 || byte == 0x7F;
}

} // net
