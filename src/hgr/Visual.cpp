// Drawable scene-graph node: class identifier and the all-covering bounding volume.
#include "hgr/Visual.h"

namespace hgr
{

Visual::Visual() :
	m_userValue(0),
	m_boundBoxMin(-UNBOUNDED, -UNBOUNDED, -UNBOUNDED),
	m_boundBoxMax(UNBOUNDED, UNBOUNDED, UNBOUNDED),
	m_boundRadius(UNBOUNDED)
{
	setClassId(CLASS_VISUAL);
	setEnabled(true);
}

Visual::Visual(const Visual& other) :
	Node(other),
	m_userValue(other.m_userValue),
	m_boundBoxMin(other.m_boundBoxMin),
	m_boundBoxMax(other.m_boundBoxMax),
	m_boundRadius(other.m_boundRadius)
{
}

Node* Visual::clone() const
{
	return nullptr;
}

} // hgr
