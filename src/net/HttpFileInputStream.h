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
 * does not lower it. No redirects, no chunked decoding, no status check.
 */
class HttpFileInputStream : public io::InputStream
{
public:
	/** The most header bytes accepted; a server that never ends its header cannot fill our memory. */
	static const int MAX_HEADER_BYTES = 64 * 1024;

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

private:
	lang::Ptr<InetStream> m_connection;
	int m_contentLength;

	void readHeader();
};

} // net
