// Scoped bracket around a frame's drawing: beginScene on entry, endScene on exit.
#include "gr/SceneGuard.h"

namespace gr
{

SceneGuard::SceneGuard(Context* context) : m_context(context)
{
	if (m_context)
		m_context->beginScene();
}

SceneGuard::~SceneGuard()
{
	if (m_context)
		m_context->endScene();
}

} // gr
