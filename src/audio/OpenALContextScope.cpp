// Thread-local OpenAL context switching, with the process-wide switch where the extension is missing.
#include "audio/OpenALContextScope.h"

namespace audio
{

namespace
{

typedef ALCboolean (*SetThreadContext)(ALCcontext* context);
typedef ALCcontext* (*GetThreadContext)();

struct ThreadContextFunctions
{
	SetThreadContext set;
	GetThreadContext get;

	// Both entry points must be found or neither is kept; scopes either save and restore through
	// the pair or fall back to the process-wide calls.
	ThreadContextFunctions() : set(nullptr), get(nullptr)
	{
		if (alcIsExtensionPresent(nullptr, "ALC_EXT_thread_local_context") != ALC_TRUE)
			return;
		set = reinterpret_cast<SetThreadContext>(alcGetProcAddress(nullptr, "alcSetThreadContext"));
		get = reinterpret_cast<GetThreadContext>(alcGetProcAddress(nullptr, "alcGetThreadContext"));
		if (!set || !get)
			set = nullptr, get = nullptr;
	}
};

// A function-local static, so the extension is looked up once, at the first scope with a context,
// and C++ makes that first initialization thread-safe.
const ThreadContextFunctions& threadContext()
{
	static const ThreadContextFunctions functions;
	return functions;
}

} // namespace

OpenALContextScope::OpenALContextScope(ALCcontext* context) :
	m_context(context),
	m_previous(nullptr)
{
	if (!m_context)
		return;
	const ThreadContextFunctions& functions = threadContext();
	if (functions.set)
	{
		// The context current before is saved so the destructor can put it back; nested scopes
		// thus restore in reverse order.
		m_previous = functions.get();
		functions.set(m_context);
	}
	else
	{
		m_previous = alcGetCurrentContext();
		alcMakeContextCurrent(m_context);
	}
}

OpenALContextScope::~OpenALContextScope()
{
	// A scope built with a null context saved and changed nothing, so it restores nothing.
	if (!m_context)
		return;
	const ThreadContextFunctions& functions = threadContext();
	if (functions.set)
		functions.set(m_previous);
	else
		alcMakeContextCurrent(m_previous);
}

} // audio
