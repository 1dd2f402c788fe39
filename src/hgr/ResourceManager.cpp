// The engine-wide default resource manager, kept in a holder whose address is the globals' word.
#include "hgr/ResourceManager.h"

#include "hgr/DefaultResourceManager.h"
#include "lang/Globals.h"
#include "lang/Ptr.h"

namespace hgr
{

namespace
{
lang::Ptr<ResourceManager>& holder()
{
	if (!lang::globals.m_resourceManager)
		lang::globals.m_resourceManager = new lang::Ptr<ResourceManager>();
	return *lang::globals.m_resourceManager;
}
} // namespace

ResourceManager::~ResourceManager()
{
}

void ResourceManager::setDefault(ResourceManager* manager)
{
	holder() = manager;
}

ResourceManager* ResourceManager::getDefault(gr::Context* context)
{
	lang::Ptr<ResourceManager>& current = holder();
	if (!current)
		current = new DefaultResourceManager(context);
	return current;
}

void ResourceManager::releaseDefault()
{
	lang::Ptr<ResourceManager>* cell = lang::globals.m_resourceManager;
	// The word is cleared first, so a manager whose destruction asks for the default finds none.
	lang::globals.m_resourceManager = nullptr;
	delete cell;
}

} // hgr
