// Asset profiles: declarations read from script tables, counts per asset file, loads, releases and switches.
#include "gameapp/DynamicHandler.h"

#include "game/Resources.h"
#include "gameapp/ScriptFunctionNames.h"
#include "lang/Debug.h"
#include "lang/Exception.h"
#include "lang/Format.h"
#include "lang/throwError.h"
#include "lua/LuaStackGuard.h"
#include "lua/LuaState.h"
#include "lua/LuaTableVisitor.h"

namespace
{

/** Sorted by kind, then by path (bytes; a prefix first). */
bool listedBefore(const DynamicHandler::Sheet& a, const DynamicHandler::Sheet& b)
{
	// Kinds are compared first, so every sheet listing (kind 1) sorts before every composite
	// listing (kind 2) whatever the paths; only within one kind does the path decide.
	if (a.type != b.type)
		return a.type < b.type;
	return a.path < b.path;
}

/**
 * Reads one declaration table: outer keys are requirement ids, their
 * "sheets" and "compos" lists name sprite sheets and composite sets. Lives
 * for one "addreq" call.
 */
class ReqBuilder : public lua::LuaTableVisitor
{
public:
	// Depth 0 is outside every requirement, and the kind stays NONE until a "sheets" or "compos"
	// table is entered.
	explicit ReqBuilder(DynamicHandler* handler) : m_handler(handler), m_type(DynamicHandler::TYPE_NONE), m_depth(0)
	{
	}

	// Keyed scalar values carry nothing for a profile; only tables and the strings at list indices
	// count.
	void visitString(const char*, const char*) override {}
	void visitNumber(const char*, double) override {}
	void visitBoolean(const char*, bool) override {}
	void visitNil(const char*) override {}

	// A list string takes the kind of the last "sheets" or "compos" table entered within the
	// current requirement (NONE before any), since the kind is reset only when the requirement's
	// table closes.
	void visitString(int, const char* value) override { m_handler->addSheet(m_id, value, m_type); }
	void visitNumber(int, double) override {}
	void visitBoolean(int, bool) override {}
	void visitNil(int) override {}

	// Depth 1 tables are requirements keyed by their id and depth 2 tables are keyed by kind; a
	// null key at either depth throws, while deeper tables are not checked.
	void beginTable(const char* key) override
	{
		++m_depth;
		if (m_depth == 1)
		{
			if (!key)
				lang::throwError(lang::Exception(
					lang::Format("Invalid requirement id in dynamic asset profile, should be a string")));
			m_id = key;
		}
		else if (m_depth == 2)
		{
			if (!key)
				lang::throwError(lang::Exception(lang::Format(
					"Invalid sprite sheet type in dynamic asset profile {0}, should be 'sheets' or 'compos'", m_id)));
			const lang::String kind(key);
			if (kind == "sheets")
				m_type = DynamicHandler::TYPE_SHEET;
			else if (kind == "compos")
				m_type = DynamicHandler::TYPE_COMPO;
			else
				lang::throwError(lang::Exception(lang::Format(
					"Invalid sprite sheet type in dynamic asset profile: {0}.{1}\nShould be 'sheets' or 'compos'", m_id,
					kind)));
		}
	}

	// Back at depth 0 the next requirement starts again with kind NONE.
	void endTable() override
	{
		--m_depth;
		if (m_depth == 0)
			m_type = DynamicHandler::TYPE_NONE;
	}

	void begin() override {}
	void end() override {}

private:
	DynamicHandler* m_handler;
	lang::String m_id;
	int m_type;
	int m_depth;
};

} // namespace

// The raw methods take the interpreter and read their own arguments from its stack; the others get
// theirs converted by registerMethod.
DynamicHandler::DynamicHandler(lua::LuaTable& host, game::Resources* resources, const lang::String& imagePath) :
	lua::LuaObject(host.getState()), m_imagePath(imagePath), m_resources(resources)
{
	lang::printDebug("Initializing dynamic asset handler...\n");
	// The game's logic stores the profile function in this table.
	setScriptName(GAME_LOGIC_SCRIPT);
	registerRawMethod("load", this, &DynamicHandler::load);
	registerRawMethod("release", this, &DynamicHandler::release);
	registerRawMethod("clear", this, &DynamicHandler::clear);
	registerRawMethod("addreq", this, &DynamicHandler::addreq);
	registerMethod("transition", this, &DynamicHandler::transition);
	registerMethod("reload", this, &DynamicHandler::reload);
	registerMethod("loaded", this, &DynamicHandler::loaded);
	host.setObject("assets", this);
}

DynamicHandler::~DynamicHandler()
{
}

// With imagePath "img", a profile of "hd" for the name "menu" gives "img/hd/menu.dat". The stack
// guard drops whatever the script call left on the stack, on the throwing path too.
void DynamicHandler::addSheet(const lang::String& id, const lang::String& name, int type)
{
	lua::LuaState* state = getState();
	lua::LuaStackGuard guard(state);
	pushFunction(scriptfunction::SELECT_PROFILE, "assets.selectprofile");
	state->pushString(name);
	state->call(1, 1);
	if (!state->isString(-1))
		lang::throwError(lang::Exception(lang::Format("assets.selectprofile didn't return a profile string")));
	const lang::String profile(state->toString(-1));

	Sheet sheet;
	sheet.path = m_imagePath + "/" + profile + "/" + name + ".dat";
	sheet.type = type;
	// Kept sorted as it grows: the new listing goes after every listing that does not come after it.
	lang::Array<Sheet>& sheets = m_requirements[id];
	// The walk back stops at the first listing that does not sort after the new one, so equal
	// listings keep their declaration order; a name declared twice is listed, and later counted,
	// twice.
	int at = sheets.size();
	while (at > 0 && listedBefore(sheet, sheets[at - 1]))
		--at;
	sheets.add(at, sheet);
}

bool DynamicHandler::isDeclared(const lang::String& id) const
{
	if (m_requirements.size() > 0 && m_requirements.containsKey(id))
		return true;
	lang::printDebug("Asset requirements missing for %s\n", id.c_str());
	return false;
}

// Marking the id loaded before counting means a second acquire adds nothing. Each listing adds
// one, and a path's kind is that of the last listing counted for it.
void DynamicHandler::acquire(const lang::String& id)
{
	if (!isDeclared(id) || m_loaded.containsKey(id))
		return;
	m_loaded.put(id, empty());
	const lang::Array<Sheet>& sheets = *m_requirements.find(id);
	for (int i = 0; i < sheets.size(); ++i)
	{
		Asset& asset = m_assets[sheets[i].path];
		asset.type = sheets[i].type;
		++asset.count;
	}
}

// Counts only drop here; an asset whose count reaches 0 keeps its record and stays loaded until
// purge.
void DynamicHandler::releaseRequirement(const lang::String& id)
{
	if (!isDeclared(id) || !m_loaded.containsKey(id))
		return;
	m_loaded.remove(id);
	const lang::Array<Sheet>& sheets = *m_requirements.find(id);
	for (int i = 0; i < sheets.size(); ++i)
	{
		if (m_assets.containsKey(sheets[i].path))
			--m_assets[sheets[i].path].count;
	}
}

// Released records stay in m_assets with count 0, so reload and later loads still find them.
void DynamicHandler::purge()
{
	for (decltype(m_assets)::Iterator it(m_assets); it.hasMore(); it.next())
	{
		if (it.value().count == 0)
			releaseAsset(it.key(), it.value().type);
	}
}

void DynamicHandler::loadRequirements(const lang::Array<lang::String>& ids)
{
	// Acquiring before the purge keeps every asset a requirement being loaded needs.
	for (int i = 0; i < ids.size(); ++i)
		acquire(ids[i]);
	// Between the acquires and the creates: in a switch from a requirement listing A and B to one
	// listing B and C, A is released here while B, counted again, stays.
	purge();
	for (int i = 0; i < ids.size(); ++i)
	{
		const lang::Array<Sheet>& sheets = m_requirements[ids[i]];
		for (int k = 0; k < sheets.size(); ++k)
			createAsset(sheets[k].path, sheets[k].type);
	}
}

void DynamicHandler::createAsset(const lang::String& path, int type)
{
	if (type == TYPE_COMPO)
		m_resources->createCompoSpriteSet(path, false);
	else
		m_resources->createSpriteSheet(path, false);
}

void DynamicHandler::releaseAsset(const lang::String& path, int type)
{
	if (type == TYPE_COMPO)
		m_resources->releaseCompoSpriteSet(path);
	else
		m_resources->releaseSpriteSheet(path);
}

// A table gives its entries 1 to its size as strings; any other argument is taken as one id.
lang::Array<lang::String> DynamicHandler::readIds(lua::LuaState* state)
{
	lang::Array<lang::String> ids;
	if (state->getType(1) == LUA_TTABLE)
	{
		const lua::LuaTable list(state, 1);
		const int count = list.size();
		for (int i = 1; i <= count; ++i)
			ids.add(list.getString(i));
	}
	else
	{
		ids.add(lang::String(state->toString(1)));
	}
	return ids;
}

int DynamicHandler::addreq(lua::LuaState* state)
{
	const lua::LuaTable declarations(state, 1);
	ReqBuilder builder(this);
	declarations.visit(&builder);
	return 0;
}

int DynamicHandler::load(lua::LuaState* state)
{
	loadRequirements(readIds(state));
	return 0;
}

int DynamicHandler::release(lua::LuaState* state)
{
	const lang::Array<lang::String> ids = readIds(state);
	// Only a second argument that is true keeps the unneeded files loaded; their counts drop all
	// the same.
	const bool keep = state->getTop() == 2 && state->toBoolean(2);
	for (int i = 0; i < ids.size(); ++i)
		releaseRequirement(ids[i]);
	if (!keep)
		purge();
	return 0;
}

// An undeclared target leaves everything as it was, the old requirement included. Releasing from
// before loading to lets loadRequirements count the shared assets again before it purges.
void DynamicHandler::transition(const lang::String& from, const lang::String& to)
{
	if (!isDeclared(to))
		return;
	lang::printDebug("Transition from %s to %s\n", from.c_str(), to.c_str());
	releaseRequirement(from);
	lang::Array<lang::String> ids;
	ids.add(to);
	loadRequirements(ids);
}

int DynamicHandler::clear(lua::LuaState* state)
{
	// With a true first argument every count is zeroed and no requirement stays loaded, but the
	// files remain until a purge.
	const bool keep = state->getTop() >= 1 && state->isBoolean(1) && state->toBoolean(1);
	for (decltype(m_assets)::Iterator it(m_assets); it.hasMore(); it.next())
	{
		it.value().count = 0;
		if (!keep)
			releaseAsset(it.key(), it.value().type);
	}
	m_loaded.clear();
	return 0;
}

// Every recorded asset is released and created again, those with count 0 included.
void DynamicHandler::reload()
{
	for (decltype(m_assets)::Iterator it(m_assets); it.hasMore(); it.next())
		releaseAsset(it.key(), it.value().type);
	for (decltype(m_assets)::Iterator it(m_assets); it.hasMore(); it.next())
		createAsset(it.key(), it.value().type);
}

void DynamicHandler::loaded()
{
	lang::printDebug("Currently loaded:\n");
	for (decltype(m_loaded)::Iterator it(m_loaded); it.hasMore(); it.next())
		lang::printDebug("  %s\n", it.key().c_str());
}

// A copy, so changing it leaves the handler's counts alone.
DynamicHandler::Asset DynamicHandler::getAsset(const lang::String& path) const
{
	const Asset* asset = m_assets.find(path);
	return asset ? *asset : Asset();
}

const lang::Array<DynamicHandler::Sheet>* DynamicHandler::getRequirement(const lang::String& id) const
{
	return m_requirements.find(id);
}
