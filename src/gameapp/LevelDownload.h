// The level load state shared by the host and its download worker, and the worker that fetches a level.
#pragma once

#include "gameapp/LuaSandbox.h"
#include "io/ByteArrayInputStream.h"
#include "lang/Array.h"
#include "lang/Mutex.h"
#include "lang/Object.h"
#include "lang/String.h"
#include "lua/BareInterpreter.h"

#include <memory>

/**
 * The content server speaks plain HTTP/1.1 GET and answers in two steps:
 *
 * 1. The index request, levelURLbase + "date=" + key + "&version=2.0.0"
 *    [+ "&uid=" + uid], key and uid percent-encoded, answers a body of
 *    comma-separated key,value tokens with no escaping and no white space
 *    (at most MAX_INDEX_REPLY_BYTES), e.g.
 *      url,http://host/levels/7.lua,today,2026-12-14,seconds-to-next,3600,error,0
 *    Keys: "url" (the level file's address), "today", "seconds-to-next",
 *    "error" (a number; not 0 stops the download), "error-message", "uid",
 *    "upgrade"; others are ignored. An odd number of tokens is malformed.
 * 2. The level request GETs "url" and answers the packaged level (at most
 *    MAX_LEVEL_REPLY_BYTES): the same encrypted 7z form as the levels of the
 *    data set.
 * Both replies must carry a 2xx status and a Content-Length.
 */

/** Status values the scripts see. */
enum LevelLoadStatus
{
	LEVEL_LOAD_PENDING = 0,
	LEVEL_FROM_DATA = 1,
	LEVEL_FROM_SAVED_COPY = 2,
	LEVEL_DOWNLOADED = 3,
	LEVEL_LOAD_FAILED = -1,
};

/**
 * The load status record and the kept level text. The host and any worker
 * it started hold it by reference count, so a host destroyed during a
 * download leaves the worker a live record to write into (and nobody to
 * read it). Each "loadLevelFile" starts a new generation; a worker writes
 * only while its generation is the current one, so a stale download never
 * overwrites the result of a newer request. Every field is read and written
 * under mutex.
 */
class LevelLoadState : public lang::Object
{
public:
	lang::Mutex mutex;
	lang::String url, today, errorMsg, uid, upgrade;
	int status = LEVEL_LOAD_PENDING;
	int error = 0;
	int timeToNext = -1;
	/** What "loadLevel" finds kept. */
	enum Kept
	{
		/** Text of the data set in levelData, run in the game's interpreter; an empty text keeps nothing. */
		KEPT_TEXT,
		/** Text from outside that has not run yet (an editor file) in levelData: it runs sandboxed. */
		KEPT_OUTSIDE_TEXT,
		/** A level from outside after its one run (a saved copy, a download): levelRun holds its data. */
		KEPT_RUN,
		/** A level from outside that failed its run: "loadLevel" fails as running it again would. */
		KEPT_REFUSED,
	};
	Kept kept = KEPT_TEXT;
	io::ByteArrayInputStream levelData;
	/**
	 * The interpreter a level from outside ran in, holding the level's data
	 * until "loadLevel" copies it, so that the text runs once only. It may
	 * have run on a worker: it passes between threads under mutex, one
	 * thread using it at a time.
	 */
	std::unique_ptr<lua::BareInterpreter> levelRun;
	int generation = 0;
	/** The host is gone: workers write nothing more, not even the saved copy. */
	bool closed = false;

	/** Keeps text for "loadLevel" to run, sandboxed when it comes from outside. Call with mutex held, as below. */
	void keepText(const void* text, int size, bool fromOutside);

	/** Keeps a level from outside after its run; a null run keeps it as refused. */
	void keepRun(std::unique_ptr<lua::BareInterpreter> run);

	/** Keeps nothing: "loadLevel" then publishes an empty level. */
	void clearLevel() { keepText(nullptr, 0, false); }

	/** Starts a new generation and returns it. */
	int nextGeneration();

	/** Called by the host as it goes: every running worker's results are dropped. */
	void close();
};

/**
 * The "error" a download reports when the level it fetched fails its run;
 * "error-message" then says why. The level is neither kept nor saved.
 */
const int LEVEL_TEXT_REFUSED = 1;

/** Caps on what the content server may send. */
const int MAX_INDEX_REPLY_BYTES = 64 * 1024;
const int MAX_LEVEL_REPLY_BYTES = 8 * 1024 * 1024;

/**
 * The name of a level's saved copy in the documents folder: the last path
 * component of key, plus ".lua". Empty for a key whose last component is
 * "", "." or "..", which names no file.
 */
lang::String savedLevelName(const lang::String& key);

/** Text with every byte outside A-Z a-z 0-9 - . _ ~ written as %XX. */
lang::String percentEncode(const lang::String& text);

/**
 * Starts a detached worker that downloads the level behind the index
 * address, runs its text once within limits (the caller reads them from
 * the settings) and keeps that run in state, for the given generation,
 * saving the served bytes in the documents folder as savedName unless that
 * is empty. Throws lang::Exception "Creating thread failed" when no thread
 * can be made.
 */
void startLevelDownload(LevelLoadState* state, int generation, const lang::String& indexUrl,
	const lang::String& savedName, const lang::Array<char>& contentKey, const SandboxLimits& limits);

/** The worker's body, run on the calling thread (the thread runs exactly this). */
void downloadLevel(LevelLoadState* state, int generation, const lang::String& indexUrl, const lang::String& savedName,
	const lang::Array<char>& contentKey, const SandboxLimits& limits);
