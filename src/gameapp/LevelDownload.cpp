// The level load state shared by the host and its download worker, and the worker that fetches a level.
#include "gameapp/LevelDownload.h"

#include "audio/ScopedLock.h"
#include "gameapp/PackagedFile.h"
#include "gameapp/ServerReply.h"
#include "io/AppDataOutputStream.h"
#include "io/IOException.h"
#include "lang/Debug.h"
#include "lang/Double.h"
#include "lang/Exception.h"
#include "lang/Format.h"
#include "lang/FuncBase.h"
#include "lang/Ptr.h"
#include "lang/Thread.h"
#include "lang/throwError.h"

#include <cmath>

namespace
{

/** A server's number: a decimal text truncated toward zero; text without a number gives 0. */
int replyNumber(const lang::String& text)
{
	const double value = lang::Double::tryParse(text.c_str());
	if (!std::isfinite(value))
		return 0;
	if (value >= 2147483647.0)
		return 2147483647;
	if (value <= -2147483648.0)
		return -2147483647 - 1;
	return static_cast<int>(value);
}

/** Runs the worker with its own references, so neither the host nor the caller needs to outlive it. */
class DownloadJob : public lang::FuncBase
{
public:
	DownloadJob(LevelLoadState* state, int generation, const lang::String& url, const lang::String& savedName,
		const lang::Array<char>& key, const SandboxLimits& limits) :
		m_state(state), m_generation(generation), m_url(url), m_savedName(savedName), m_key(key), m_limits(limits)
	{
	}

	void operator()() override { downloadLevel(m_state, m_generation, m_url, m_savedName, m_key, m_limits); }
	lang::FuncBase* clone() const override { return new DownloadJob(*this); }

private:
	lang::Ptr<LevelLoadState> m_state;
	int m_generation;
	lang::String m_url;
	lang::String m_savedName;
	lang::Array<char> m_key;
	SandboxLimits m_limits;
};

} // namespace

void LevelLoadState::keepText(const void* text, int size, bool fromOutside)
{
	kept = fromOutside ? KEPT_OUTSIDE_TEXT : KEPT_TEXT;
	levelData.setData(text, size);
	levelRun.reset();
}

void LevelLoadState::keepRun(std::unique_ptr<lua::BareInterpreter> run)
{
	kept = run ? KEPT_RUN : KEPT_REFUSED;
	levelData.setData(nullptr, 0);
	levelRun = std::move(run);
}

int LevelLoadState::nextGeneration()
{
	audio::ScopedLock lock(mutex);
	return ++generation;
}

void LevelLoadState::close()
{
	audio::ScopedLock lock(mutex);
	++generation;
	closed = true;
}

lang::String savedLevelName(const lang::String& key)
{
	int start = 0;
	for (int i = 0; i < key.length(); ++i)
	{
		if (key.charAt(i) == '/' || key.charAt(i) == '\\')
			start = i + 1;
	}
	const lang::String last = key.substring(start, key.length());
	// A zero byte would cut the name short where the file system reads it.
	if (last.length() == 0 || last == "." || last == ".." || last.indexOf(lang::String("", 1)) >= 0)
		return lang::String();
	return last + ".lua";
}

lang::String percentEncode(const lang::String& text)
{
	static const char HEX[] = "0123456789ABCDEF";
	lang::String out;
	for (int i = 0; i < text.length(); ++i)
	{
		const char c = text.charAt(i);
		const unsigned char u = static_cast<unsigned char>(c);
		if ((u >= 'A' && u <= 'Z') || (u >= 'a' && u <= 'z') || (u >= '0' && u <= '9') || c == '-' || c == '.' ||
			c == '_' || c == '~')
		{
			out.append(&c, 1);
		}
		else
		{
			const char escaped[3] = {'%', HEX[u >> 4], HEX[u & 15]};
			out.append(escaped, 3);
		}
	}
	return out;
}

void startLevelDownload(LevelLoadState* state, int generation, const lang::String& indexUrl,
	const lang::String& savedName, const lang::Array<char>& contentKey, const SandboxLimits& limits)
{
	// Join off: the thread ends on its own; the job's references keep what it needs alive.
	const lang::Ptr<lang::Thread> thread =
		new lang::Thread(DownloadJob(state, generation, indexUrl, savedName, contentKey, limits), false);
}

void downloadLevel(LevelLoadState* state, int generation, const lang::String& indexUrl, const lang::String& savedName,
	const lang::Array<char>& contentKey, const SandboxLimits& limits)
{
	// Writes happen only while this download is the newest; the lock is never held across the network.
	auto write = [state, generation](auto change) {
		audio::ScopedLock lock(state->mutex);
		if (state->generation == generation)
			change();
	};
	try
	{
		write([state] {
			state->clearLevel();
			state->status = LEVEL_LOAD_PENDING;
			state->error = 0;
			state->timeToNext = -1;
		});

		const lang::Array<lang::String> tokens =
			replyText(fetchReplyBody(indexUrl, MAX_INDEX_REPLY_BYTES)).split(",");
		if (tokens.size() % 2 != 0)
			lang::throwError(lang::Exception(lang::Format("Malformed response")));
		lang::String levelUrl;
		int error = 0;
		for (int i = 0; i < tokens.size(); i += 2)
		{
			const lang::String& key = tokens[i];
			const lang::String& value = tokens[i + 1];
			if (key == "url")
				levelUrl = value;
			else if (key == "error")
				error = replyNumber(value);
			write([&] {
				if (key == "url")
					state->url = value;
				else if (key == "today")
					state->today = value;
				else if (key == "seconds-to-next")
					state->timeToNext = replyNumber(value);
				else if (key == "error")
					state->error = error;
				else if (key == "error-message")
					state->errorMsg = value;
				else if (key == "uid")
					state->uid = value;
				else if (key == "upgrade")
					state->upgrade = value;
			});
		}
		if (error != 0)
			lang::throwError(lang::Exception(lang::Format("Loading level failed")));
		if (levelUrl.length() == 0)
		{
			// A reply without "url" fetches the address an earlier reply gave.
			audio::ScopedLock lock(state->mutex);
			levelUrl = state->url;
		}

		const lang::Array<char> level = fetchReplyBody(levelUrl, MAX_LEVEL_REPLY_BYTES);
		const lang::Array<char> levelText = unpackPackagedFile(contentKey, level);
		// The level's one run, in an interpreter of the worker's own that "loadLevel" takes over: a level
		// that fails it is a download error with its reason, and is neither kept nor saved.
		std::unique_ptr<lua::BareInterpreter> run;
		try
		{
			run = runSandboxedLevel(levelText.m_a, levelText.size(), levelUrl, limits);
		}
		catch (const lang::Exception& e)
		{
			const lang::String reason = e.getMessage().format();
			write([&] {
				state->error = LEVEL_TEXT_REFUSED;
				state->errorMsg = reason;
			});
			throw;
		}
		write([&] { state->keepRun(std::move(run)); });

		// The saved copy is best effort: a full disk still leaves the level playable now. It is written
		// under the lock so that a host that has gone (and the documents folder it set) is never written to.
		if (savedName.length() > 0)
		{
			audio::ScopedLock lock(state->mutex);
			if (!state->closed)
			{
				try
				{
					io::AppDataOutputStream out(savedName);
					out.write(level.m_a, level.size());
					out.close();
				}
				catch (const io::IOException&)
				{
					lang::printDebug("Saving level locally failed\n");
				}
			}
		}
		write([state] { state->status = LEVEL_DOWNLOADED; });
	}
	catch (const ReplyStatusException& e)
	{
		// A server's error page is no level: its status is the reason the scripts get.
		const lang::String reason = e.getMessage().format();
		write([&] {
			state->errorMsg = reason;
			state->status = LEVEL_LOAD_FAILED;
		});
	}
	catch (...)
	{
		write([state] { state->status = LEVEL_LOAD_FAILED; });
	}
}
