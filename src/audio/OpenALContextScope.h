// Makes one OpenAL context current for the calling thread only, for the life of a block.
#pragma once

#include <AL/alc.h>

namespace audio
{

/**
 * Every output works with its own context. A context made current for the
 * whole process would be taken away from a running output by another one
 * starting or stopping, so each thread that calls OpenAL for an output makes
 * that output's context current for itself (ALC_EXT_thread_local_context)
 * and puts back what it had before. Where the extension is missing the
 * process-wide context is switched instead. A null context does nothing.
 */
class OpenALContextScope
{
public:
	explicit OpenALContextScope(ALCcontext* context);
	~OpenALContextScope();

	OpenALContextScope(const OpenALContextScope&) = delete;
	OpenALContextScope& operator=(const OpenALContextScope&) = delete;

private:
	ALCcontext* m_context;
	ALCcontext* m_previous;
};

} // audio
