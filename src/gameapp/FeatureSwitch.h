// Server-switched features: one GET whose reply body says whether a feature is on.
#pragma once

#include "lang/String.h"

/** The path of the lantern feature's switch on the feature server. */
const char* const LANTERN_FEATURE_PATH = "/content/feature/lanternCheck/";

/** The most reply bytes read; the answer is one character. */
const int MAX_FEATURE_REPLY_BYTES = 1024;

/**
 * server followed by path, when server is a plain HTTP address of a host
 * with an optional port ("http://host" or "http://host:port", one trailing
 * '/' allowed); empty for any other text, which names no feature server.
 */
lang::String featureSwitchUrl(const lang::String& server, const char* path);

/**
 * Asks the feature server whether the feature at path is on: true only for a
 * reply with a Content-Length whose body, up to a zero byte, is exactly "1".
 * Every failure (no or a malformed server address, no connection, a time-out,
 * no length, a long body, any other text) is off. Blocks for the request.
 */
bool isFeatureOn(const lang::String& server, const char* path);
