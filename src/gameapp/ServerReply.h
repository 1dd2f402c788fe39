// The body of one reply of the content server, read whole and bounded.
#pragma once

#include "lang/Array.h"
#include "lang/String.h"
#include "net/InetTimeouts.h"

/**
 * GETs url (no user agent) within timeouts and returns its whole body.
 * Throws lang::Exception when the request fails or runs out of time, the
 * reply carries no Content-Length, announces more than maxBytes, or ends
 * early.
 */
lang::Array<char> fetchReplyBody(const lang::String& url, int maxBytes,
	const net::InetTimeouts& timeouts = net::InetTimeouts());

/** A reply body as text: its bytes up to the first zero byte. */
lang::String replyText(const lang::Array<char>& body);
