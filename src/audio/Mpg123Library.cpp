// The counted start and shutdown of the MP3 decoding library.
#include "audio/Mpg123Library.h"

#include <mpg123.h>

#include <mutex>

namespace audio
{

namespace
{

int s_users = 0;

std::mutex& countLock()
{
	static std::mutex lock;
	return lock;
}

} // namespace

int Mpg123Library::acquire()
{
	std::lock_guard<std::mutex> hold(countLock());
	if (s_users++ == 0)
		return mpg123_init();
	return MPG123_OK;
}

void Mpg123Library::release()
{
	std::lock_guard<std::mutex> hold(countLock());
	if (s_users > 0 && --s_users == 0)
		mpg123_exit();
}

int Mpg123Library::getUserCount()
{
	std::lock_guard<std::mutex> hold(countLock());
	return s_users;
}

} // audio
