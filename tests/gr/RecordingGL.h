// A GL for unit tests: every call through the dispatch table is written down as text instead of drawn.
#pragma once

#include "gr/GLFunctions.h"

#include <cstdint>
#include <string>
#include <vector>

namespace grtest
{

/**
 * Installs recording functions into gr::gl. Calls are kept as text such as
 * "glViewport(0, 0, 320, 480)" or "glEnable(GL_DEPTH_TEST)"; enums the table
 * knows are written by name, others in hex; client-memory pointers as "mem",
 * buffer offsets (small values) as numbers and null as "null".
 */
class RecordingGL
{
public:
	/** Installs the recording table and clears the log; GL answers with the values below. */
	RecordingGL();
	/** Clears the table again, so nothing calls into a recorder that is gone. */
	~RecordingGL();
	RecordingGL(const RecordingGL&) = delete;
	RecordingGL& operator=(const RecordingGL&) = delete;

	/** What glGetIntegerv(GL_MAX_TEXTURE_SIZE) answers. */
	static int maxTextureSize;
	/** What glGetString(GL_EXTENSIONS) answers. */
	static std::string extensions;

	/** The calls since the last clear, in order. */
	const std::vector<std::string>& calls() const;
	void clear();
	/** Calls whose text starts with prefix (a function name, or a name with its opening parenthesis). */
	std::vector<std::string> callsOf(const std::string& prefix) const;
	int count(const std::string& prefix) const { return int(callsOf(prefix).size()); }
	bool has(const std::string& call) const;
	/** All calls joined by "; ", for readable failure output. */
	std::string text() const;

	/** The 16-bit indices the last glDrawElements read from client memory (empty when none did). */
	static const std::vector<uint16_t>& lastIndices();

	/** The text of an enum as the recorder writes it. */
	static std::string enumName(unsigned value);
};

} // grtest
