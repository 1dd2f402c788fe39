// The demo's keys: made once per user in a file of the user's own, copied into every build folder that packs with them.
#include "Keys.h"

#include "gameapp/GameKeys.h"
#include "lang/Exception.h"

#include <openssl/rand.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <pwd.h>
#include <sstream>
#include <stdexcept>
#include <sys/stat.h>
#include <unistd.h>

namespace datamaker
{

const char* const USER_KEYS_VARIABLE = "ENGINE_DEMO_KEYS";

namespace
{

/** The game's folder below the user's configuration folder, where its settings file lives too. */
const char* const APP_FOLDER = "blockglider";
const char* const USER_KEYS_NAME = "demo-keys.conf";

/** The keys the file holds, each as twice GameKeys::KEY_BYTES hex digits. */
const char* const KEY_NAMES[] = {"content", "save", "analytics"};

/** Only the user may read the keys, and the folders made for them. */
const mode_t PRIVATE_FOLDER_MODE = 0700;

std::runtime_error systemError(const std::string& what)
{
	return std::runtime_error(what + ": " + strerror(errno));
}

std::string folderOf(const std::string& path)
{
	const size_t slash = path.rfind('/');
	return slash == std::string::npos ? "." : slash == 0 ? "/" : path.substr(0, slash);
}

/**
 * The keys of a keys file's text, read by the game's own reader, so that a file the build takes is one
 * the game takes; throws with the game's message, which names the file and the line but never a key.
 */
GameKeys gameKeys(const std::string& text, const std::string& path)
{
	std::istringstream in(text);
	try
	{
		return GameKeys::read(in, path.c_str());
	}
	catch (const lang::Exception& e)
	{
		throw std::runtime_error(e.getMessage().format().c_str());
	}
}

std::string readText(const std::string& path)
{
	const Bytes bytes = readWholeFile(path);
	return std::string(bytes.begin(), bytes.end());
}

/** Makes each missing folder of path, for the user alone. */
void makeFolders(const std::string& path)
{
	for (size_t i = 1; i <= path.size(); ++i)
	{
		if ((i == path.size() || path[i] == '/') &&
		    mkdir(path.substr(0, i).c_str(), PRIVATE_FOLDER_MODE) != 0 && errno != EEXIST)
			throw systemError("cannot make the folder " + path.substr(0, i));
	}
}

std::string randomKeysText()
{
	std::string text = "# The demo's keys of this user, made at random by data-maker: every build copies them.\n";
	for (const char* name : KEY_NAMES)
	{
		uint8_t key[GameKeys::KEY_BYTES];
		if (RAND_bytes(key, sizeof(key)) != 1)
			throw std::runtime_error("no random bytes for the demo's keys");
		text += std::string(name) + " = ";
		for (uint8_t b : key)
		{
			static const char digits[] = "0123456789abcdef";
			text += digits[b >> 4];
			text += digits[b & 15];
		}
		text += "\n";
	}
	return text;
}

/**
 * A new file of the user's alone (mode 0600) beside path, holding text and flushed to the disk; its name is
 * returned. Nobody sees it under path until it is complete.
 */
std::string writeTemporary(const std::string& path, const std::string& text)
{
	std::string temporary = path + ".XXXXXX";
	const int fd = mkstemp(&temporary[0]);
	if (fd < 0)
		throw systemError("cannot make a file beside " + path);
	size_t done = 0;
	int failure = 0;
	while (done < text.size() && !failure)
	{
		const ssize_t n = write(fd, text.data() + done, text.size() - done);
		if (n > 0)
			done += size_t(n);
		else if (n == 0 || errno != EINTR)
			failure = n == 0 ? EIO : errno;
	}
	if (!failure && fsync(fd) != 0)
		failure = errno;
	if (close(fd) != 0 && !failure)
		failure = errno;
	if (failure)
	{
		unlink(temporary.c_str());
		errno = failure;
		throw systemError("cannot write " + temporary);
	}
	return temporary;
}

/** The text of a keys file that the game reads; throws with the game's message otherwise. */
std::string completeKeysText(const std::string& path)
{
	const std::string text = readText(path);
	gameKeys(text, path);
	return text;
}

/**
 * The keys a user's first keys file holds: those of the build folder's keys file when it has all of
 * them (a build made before keys were kept per user: the player's saves were made with them), else new
 * random ones. Empty adopted means random.
 */
std::string firstKeysText(const std::string& buildKeysFile, std::string* adopted)
{
	if (access(buildKeysFile.c_str(), F_OK) == 0)
	{
		try
		{
			const std::string text = completeKeysText(buildKeysFile);
			*adopted = buildKeysFile;
			return text;
		}
		catch (const std::runtime_error&)
		{
			// Not a whole keys file: nothing anybody saved with.
		}
	}
	return randomKeysText();
}

/**
 * The user's keys, made when the user has none yet (see firstKeysText). The new file is linked into
 * place only once complete, and a link never replaces a file: of two builds that make keys at once, one
 * links its own and the other takes those.
 */
std::string userKeys(const std::string& path, const std::string& buildKeysFile)
{
	if (access(path.c_str(), F_OK) != 0 && errno == ENOENT)
	{
		makeFolders(folderOf(path));
		std::string adopted;
		const std::string temporary = writeTemporary(path, firstKeysText(buildKeysFile, &adopted));
		const int linked = link(temporary.c_str(), path.c_str());
		const int linkErrno = errno;
		unlink(temporary.c_str());
		errno = linkErrno;
		if (linked == 0 && adopted.empty())
			printf("data-maker: made the demo's keys of this user in %s\n", path.c_str());
		else if (linked == 0)
			printf("data-maker: the demo's keys of this user in %s are those of %s\n", path.c_str(), adopted.c_str());
		else if (linkErrno != EEXIST)
			throw systemError("cannot make " + path);
	}
	return completeKeysText(path);
}

} // namespace

std::string userKeysPath()
{
	const char* named = getenv(USER_KEYS_VARIABLE);
	if (named && *named)
		return named;
	const std::string tail = std::string("/") + APP_FOLDER + "/" + USER_KEYS_NAME;
	const char* config = getenv("XDG_CONFIG_HOME");
	if (config && *config == '/')
		return config + tail;
	const char* home = getenv("HOME");
	// A build started without HOME (by a service, say) still finds the user's folder.
	const passwd* user = home && *home ? nullptr : getpwuid(getuid());
	if (user && user->pw_dir && *user->pw_dir)
		home = user->pw_dir;
	if (home && *home)
		return std::string(home) + "/.config" + tail;
	throw std::runtime_error(std::string("no folder for the demo's keys: set HOME, XDG_CONFIG_HOME or ") +
	                         USER_KEYS_VARIABLE);
}

void installKeys(const std::string& keysFile)
{
	const std::string userFile = userKeysPath();
	const std::string keys = userKeys(userFile, keysFile);
	const bool present = access(keysFile.c_str(), F_OK) == 0;
	if (present && readText(keysFile) == keys)
		return;
	const std::string temporary = writeTemporary(keysFile, keys);
	if (rename(temporary.c_str(), keysFile.c_str()) != 0)
	{
		const int failure = errno;
		unlink(temporary.c_str());
		errno = failure;
		throw systemError("cannot replace " + keysFile);
	}
	if (present)
		fprintf(stderr, "data-maker: %s held other keys than %s: replaced (saves made with them no longer read)\n",
		        keysFile.c_str(), userFile.c_str());
}

Bytes contentKey(const std::string& keysFile)
{
	const lang::Array<char> key = gameKeys(readText(keysFile), keysFile).content;
	return Bytes(key.m_a, key.m_a + key.size());
}

} // datamaker
