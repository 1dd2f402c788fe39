// The body of one HTTP GET reply as an input stream.
#pragma once

#include "io/InputStream.h"
#include "lang/Ptr.h"
#include "lang/String.h"
#include "net/InetStream.h"
#include "net/InetTimeouts.h"

namespace net
{

/**
 * One GET over a plain TCP connection. The constructor connects, sends the
 * request and reads the reply header; the stream then stands at the first
 * byte of the body, which runs until the server closes the connection.
 * available() is the announced length ("Content-Length: "), or -1; reading
 * does not lower it. No redirects, no chunked decoding, no status check:
 * the status is there for the caller to judge.
 */
class HttpFileInputStream : public io::InputStream
{
public:
	/** The most header bytes accepted; a server that never ends its header cannot fill our memory. */
	static const int MAX_HEADER_BYTES = 64 * 1024;
	/** The most characters of the status line kept for messages. */
	static const int MAX_STATUS_LINE_CHARS = 80;
	/** The status of a reply whose first line is no HTTP/1.0 or HTTP/1.1 status line. */
	static const int NO_STATUS = -1;

	/**
	 * Fetches url, sending a "User-Agent: " field only when userAgent is not
	 * empty. Throws lang::Exception when the URL or user agent is refused, the
	 * connection fails, a wait runs out or the header is too long.
	 */
	HttpFileInputStream(const lang::String& url, const lang::String& userAgent,
		const InetTimeouts& timeouts = InetTimeouts());
	~HttpFileInputStream() override;

	/** Blocks until n body bytes have arrived or the server has closed; 0 at the end. */
	int read(void* dst, int n) override;
	bool seek(int offset, int whence) override;
	int available() override;
	lang::String toString() const override;

	/**
	 * The three digits after "HTTP/1.0 " or "HTTP/1.1 " at the start of the
	 * reply, where a space or the line's end follows them; NO_STATUS for any
	 * other first line.
	 */
	int statusCode() const { return m_statusCode; }

	/**
	 * The reply's first line without its line end, safe to show: printable
	 * ASCII only (other bytes dropped), at most MAX_STATUS_LINE_CHARS.
	 */
	const lang::String& statusLine() const { return m_statusLine; }

private:
	lang::Ptr<InetStream> m_connection;
	int m_contentLength;
	int m_statusCode;
	lang::String m_statusLine;

	void readHeader();
};

} // net
