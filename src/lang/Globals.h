// The one engine-wide record of process-wide pointers, all null until their owners set them.
#pragma once

namespace hgr
{
class ResourceManager;
}
namespace framework
{
class App;
}

namespace lang
{

template <class T>
class Ptr;
class TempBufferPool;

/**
 * Pointers that subsystems publish for the whole process. Zero-initialised
 * before any code runs; no lock guards them (the owners set and clear them on
 * the main thread, and the temporary-buffer pool is single-threaded).
 */
struct Globals
{
	/** Cell holding the default scene-graph resource manager; the scene graph allocates and frees it. */
	Ptr<hgr::ResourceManager>* m_resourceManager;

	/** Pool of temporary buffers, created on first use and never freed. */
	TempBufferPool* m_tempBufferPool;

	/** The current application, set and cleared by its constructor and destructor. */
	framework::App* m_app;
};

/** The single instance. */
extern Globals globals;

} // lang
