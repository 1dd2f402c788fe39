// The game service in use: the local backend unless the settings turn the service off, or one installed by tests.
#include "pf/GameService.h"

#include "pf/GameServiceLocal.h"
#include "pf/PlatformInfo.h"

#include <cstdio>

namespace pf
{

namespace
{
/** The setting that chooses the backend: "local" (the default) or "off". */
const char* const SERVICE_SETTING = "game.service";

lang::Ptr<GameService> s_service;
bool s_chosen = false;
} // namespace

const char* const GameService::ERROR_DOMAIN = "GameServiceErrorDomain";

GameService* GameService::get()
{
	if (!s_chosen)
	{
		s_chosen = true;
		const lang::String choice = PlatformInfo::get().setting(SERVICE_SETTING, "local");
		if (choice == "off")
			return nullptr;
		if (choice != "local")
			fprintf(stderr, "Unknown %s \"%s\": the local game service is used\n", SERVICE_SETTING, choice.c_str());
		s_service = GameServiceLocal::forDesktopUser();
	}
	return s_service.ptr();
}

void GameService::install(GameService* service)
{
	s_service = service;
	s_chosen = service != nullptr;
}

GameServiceError GameService::error(int code, const lang::String& description)
{
	GameServiceError e;
	e.domain = ERROR_DOMAIN;
	e.code = code;
	e.description = description;
	return e;
}

} // pf
