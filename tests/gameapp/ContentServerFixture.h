// A content server of the test's own on 127.0.0.1: canned replies by path, held replies, and the requests it saw.
#pragma once

#include "net/LoopbackServer.h"

#include <chrono>
#include <condition_variable>
#include <map>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace hosttest
{

/** A whole HTTP reply with the status line, a Content-Length and body. */
inline std::string replyWithStatus(const std::string& statusLine, const std::string& body)
{
	return statusLine + "\r\nContent-Length: " + std::to_string(body.size()) + "\r\n\r\n" + body;
}

/** A whole HTTP reply with status 200, a Content-Length and body. */
inline std::string okReply(const std::string& body)
{
	return replyWithStatus("HTTP/1.1 200 OK", body);
}

/** A status line of bytes that no HTTP server sends. */
const std::string GARBAGE_STATUS_LINE = std::string("\0\xff", 2) + "GARBAGE 999";

/** The longest a held reply waits for release(): far beyond any test, short of the test time-out. */
const int HOLD_LIMIT_SECONDS = 20;

/**
 * Serves connections one after another until it is destroyed. Each request's
 * path (without its query) picks a reply; an unknown path gets a 404. A reply
 * marked held waits until release() before it is sent, so a test can look at
 * a download in flight.
 */
class ContentServer
{
public:
	ContentServer() : m_thread([this] { serve(); }) {}

	~ContentServer()
	{
		{
			std::lock_guard<std::mutex> lock(m_mutex);
			m_stop = true;
			m_released = true;
		}
		m_changed.notify_all();
		m_thread.join();
	}

	ContentServer(const ContentServer&) = delete;
	ContentServer& operator=(const ContentServer&) = delete;

	/** "http://127.0.0.1:<port>" followed by path. */
	std::string url(const std::string& path) const { return m_listener.url(path); }

	/** Answers requests for path with the raw reply bytes. */
	void route(const std::string& path, const std::string& reply, bool held = false)
	{
		std::lock_guard<std::mutex> lock(m_mutex);
		m_routes[path] = Route{reply, held};
	}

	/** Lets the held replies go. */
	void release()
	{
		{
			std::lock_guard<std::mutex> lock(m_mutex);
			m_released = true;
		}
		m_changed.notify_all();
	}

	/** Waits until a held request has arrived, so the client is known to be blocked on it. */
	bool waitForHeldRequest()
	{
		std::unique_lock<std::mutex> lock(m_mutex);
		return m_changed.wait_for(lock, std::chrono::seconds(HOLD_LIMIT_SECONDS), [this] { return m_holding; });
	}

	/** The request targets (path and query) in arrival order. */
	std::vector<std::string> requests()
	{
		std::lock_guard<std::mutex> lock(m_mutex);
		return m_requests;
	}

private:
	struct Route
	{
		std::string reply;
		bool held;
	};

	nettest::LoopbackListener m_listener;
	std::mutex m_mutex;
	std::condition_variable m_changed;
	std::map<std::string, Route> m_routes;
	std::vector<std::string> m_requests;
	bool m_stop = false;
	bool m_released = false;
	bool m_holding = false;
	std::thread m_thread;

	bool stopping()
	{
		std::lock_guard<std::mutex> lock(m_mutex);
		return m_stop;
	}

	void serve()
	{
		while (!stopping())
		{
			pollfd waiting = {m_listener.fd(), POLLIN, 0};
			if (poll(&waiting, 1, nettest::ACCEPT_POLL_MILLIS) <= 0)
				continue;
			const int connection = accept4(m_listener.fd(), nullptr, nullptr, SOCK_CLOEXEC);
			if (connection == -1)
				continue;
			timeval limit = {nettest::SERVER_WAIT_SECONDS, 0};
			setsockopt(connection, SOL_SOCKET, SO_RCVTIMEO, &limit, sizeof(limit));
			setsockopt(connection, SOL_SOCKET, SO_SNDTIMEO, &limit, sizeof(limit));
			answer(connection);
			close(connection);
		}
	}

	void answer(int connection)
	{
		const std::string request = nettest::readRequest(connection);
		// "GET <target> HTTP/1.1"
		const size_t start = request.find(' ') + 1;
		const std::string target = request.substr(start, request.find(' ', start) - start);
		const std::string path = target.substr(0, target.find('?'));
		std::string reply = "HTTP/1.1 404 Not Found\r\nContent-Length: 9\r\n\r\nNot Found";
		{
			std::unique_lock<std::mutex> lock(m_mutex);
			m_requests.push_back(target);
			const auto route = m_routes.find(path);
			if (route != m_routes.end())
			{
				reply = route->second.reply;
				if (route->second.held)
				{
					m_holding = true;
					m_changed.notify_all();
					m_changed.wait_for(lock, std::chrono::seconds(HOLD_LIMIT_SECONDS), [this] { return m_released; });
				}
			}
		}
		nettest::sendAll(connection, reply);
	}
};

/** An address on 127.0.0.1 where nothing listens: connecting is refused at once. */
inline std::string deadServerUrl(const std::string& path)
{
	std::string url;
	{
		nettest::LoopbackListener listener;
		url = listener.url(path);
	}
	return url;
}

} // hosttest
