// The scripts' asset profiles: sprite sheets and composite sets loaded and released by named requirement.
#pragma once

#include "lang/Array.h"
#include "lang/Hash.h"
#include "lang/Hashtable.h"
#include "lang/String.h"
#include "lua/LuaObject.h"

namespace game
{
class Resources;
}

/**
 * Published as "assets" in the host's table (its functions are called with a
 * dot). The scripts declare requirements, each a list of sprite sheets and
 * composite sprite sets; the handler counts for every asset file how many
 * listings of the loaded requirements need it, and has game::Resources load
 * or release the file accordingly, so an asset two successive requirements
 * share stays loaded across a switch. The script function
 * assets.selectprofile(name) chooses the variant folder of each declared name.
 */
class DynamicHandler : public lua::LuaObject
{
public:
	/** Asset kinds; names declared outside "sheets" and "compos" have kind NONE. */
	enum Type
	{
		TYPE_NONE = 0,
		TYPE_SHEET = 1,
		TYPE_COMPO = 2
	};

	/** One asset file ever recorded: its kind and how many loaded listings need it. */
	struct Asset
	{
		int type = TYPE_NONE;
		int count = 0;
	};

	/** One listing of a requirement. */
	struct Sheet
	{
		lang::String path;
		int type = TYPE_NONE;
	};

	/** The value of the set of loaded requirement ids; only the keys count. */
	struct empty
	{
	};

	/**
	 * Builds the object on the host's interpreter, registers its seven
	 * functions and stores its table as "assets" in host. imagePath is the
	 * first folder of every asset path; the handler keeps its own copy.
	 */
	DynamicHandler(lua::LuaTable& host, game::Resources* resources, const lang::String& imagePath);
	~DynamicHandler() override;

	DynamicHandler(const DynamicHandler&) = delete;
	DynamicHandler& operator=(const DynamicHandler&) = delete;

	/** Records name under requirement id at the path assets.selectprofile chooses for it. */
	void addSheet(const lang::String& id, const lang::String& name, int type);

	/** Counts the listings of a declared requirement once, however often it is acquired. */
	void acquire(const lang::String& id);
	/** Uncounts the listings of a loaded requirement. */
	void releaseRequirement(const lang::String& id);
	/** Acquires every id, purges, then has every listed asset created. */
	void loadRequirements(const lang::Array<lang::String>& ids);
	/** Releases every asset whose count is 0. */
	void purge();

	// The Lua functions.
	int addreq(lua::LuaState* state);
	int load(lua::LuaState* state);
	int release(lua::LuaState* state);
	int clear(lua::LuaState* state);
	void transition(const lang::String& from, const lang::String& to);
	void reload();
	void loaded();

	/** The record of an asset path (kind NONE, count 0 when never recorded). */
	Asset getAsset(const lang::String& path) const;
	/** The listings of a requirement in their sorted order, or null when it is not declared. */
	const lang::Array<Sheet>* getRequirement(const lang::String& id) const;
	bool isLoaded(const lang::String& id) const { return m_loaded.containsKey(id); }

private:
	lang::String m_imagePath;
	game::Resources* m_resources;
	lang::Hashtable<lang::String, Asset, lang::Hash<lang::String>> m_assets;
	lang::Hashtable<lang::String, lang::Array<Sheet>, lang::Hash<lang::String>> m_requirements;
	lang::Hashtable<lang::String, empty, lang::Hash<lang::String>> m_loaded;

	/** Whether id names a declared requirement; writes the debug line when it does not. */
	bool isDeclared(const lang::String& id) const;
	void createAsset(const lang::String& path, int type);
	void releaseAsset(const lang::String& path, int type);
	/** One id (a string) or the entries 1..n of a table, from Lua argument 1. */
	static lang::Array<lang::String> readIds(lua::LuaState* state);
};
