// Time limits of one network connection: the connect, each send or receive, and the whole exchange.
#pragma once

namespace net
{

/**
 * How long a connection may wait. A stalled server must never hold a caller
 * (the main thread, for the feature switch) for longer than these allow.
 * Values below 1 ms are taken as 1 ms: a zero socket time-out would mean
 * "wait forever".
 */
struct InetTimeouts
{
	static const int DEFAULT_CONNECT_MILLIS = 10000;
	static const int DEFAULT_TRANSFER_MILLIS = 10000;
	static const int DEFAULT_REQUEST_MILLIS = 30000;

	/** Longest wait for one address to accept the connection. */
	int m_connectMillis;
	/** Longest wait of one send or receive without progress. */
	int m_transferMillis;
	/** Everything done on the connection, from the start of connect, must end within this. */
	int m_requestMillis;

	InetTimeouts() :
		m_connectMillis(DEFAULT_CONNECT_MILLIS),
		m_transferMillis(DEFAULT_TRANSFER_MILLIS),
		m_requestMillis(DEFAULT_REQUEST_MILLIS)
	{
	}
};

} // net
