// The host's flight trails (two groups of three slots that take turns) and the vertex list of polygons.
#include "gameapp/GameLua.h"

#include <cmath>

namespace
{

void append(lang::Array<GameLua::Point>& list, float x, float y)
{
	GameLua::Point p;
	p.x = x;
	p.y = y;
	list.add(p);
}

/** The slot of a member of the current group, or -1 when it lies outside the six slots. */
int slotOf(int groupStart, float member)
{
	// Truncated and checked as a float, so a member too large for an int (or NaN) is not converted.
	const float slot = static_cast<float>(groupStart - 1) + std::trunc(member);
	if (!(slot >= 0.f && slot < static_cast<float>(GameLua::Trajectories::SLOTS)))
		return -1;
	return static_cast<int>(slot);
}

} // namespace

void GameLua::registerTrajectoryFunctions()
{
	registerMethod("clearVertices", this, &GameLua::clearVertices);
	registerMethod("addVertex", this, &GameLua::addVertex);
	registerMethod("startNewTrajectory", this, &GameLua::startNewTrajectory);
	registerMethod("addToTrajectory", this, &GameLua::addToTrajectory);
	registerMethod("addPuffToTrajectory", this, &GameLua::addPuffToTrajectory);
}

void GameLua::clearVertices()
{
	m_vertices.resize(0);
}

void GameLua::addVertex(float x, float y)
{
	append(m_vertices, x, y);
}

void GameLua::startNewTrajectory()
{
	int g = m_trajectories.groupStart + 3;
	if (g > 3)
		g = 0;
	m_trajectories.groupStart = g;
	for (int slot = g; slot < g + 3; ++slot)
		m_trajectories.points[slot].resize(0);
	for (int slot = g; slot < g + 3; ++slot)
		m_trajectories.puffs[slot].resize(0);
}

void GameLua::addToTrajectory(float member, float x, float y)
{
	const int slot = slotOf(m_trajectories.groupStart, member);
	if (slot >= 0)
		append(m_trajectories.points[slot], x, y);
}

void GameLua::addPuffToTrajectory(float member, float x, float y)
{
	const int slot = slotOf(m_trajectories.groupStart, member);
	if (slot >= 0)
		append(m_trajectories.puffs[slot], x, y);
}
