// Scoped bracket around a frame's drawing: beginScene on entry, endScene on exit.
#pragma once

#include "gr/Context.h"
#include "lang/Ptr.h"

namespace gr
{

class SceneGuard
{
public:
	/** Holds the context (not null) and calls beginScene. */
	explicit SceneGuard(Context* context);

	/** Calls endScene, then lets the context go. */
	~SceneGuard();

	SceneGuard(const SceneGuard&) = delete;
	SceneGuard& operator=(const SceneGuard&) = delete;

private:
	lang::Ptr<Context> m_context;
};

} // gr
