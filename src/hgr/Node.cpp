// Scene-graph node: linking, deep copies and the indented dump.
#include "hgr/Node.h"

#include "lang/Debug.h"

namespace hgr
{

namespace
{

const char* const DUMP_SEPARATOR = "---------------------------------------------------------\n";
const char* const DUMP_INDENT = "    ";

} // namespace

// A new node starts enabled and detached, with id -1.
Node::Node() :
	m_transform(1.f), m_flags(FLAG_ENABLED), m_id(-1), m_parent(nullptr), m_previousSibling(nullptr)
{
}

// A copy starts detached, and its children are fresh copies made by each child's virtual clone, so
// children of subclasses keep their type.
Node::Node(const Node& other) :
	lang::Object(),
	m_transform(other.m_transform),
	m_flags(other.m_flags),
	m_id(other.m_id),
	m_parent(nullptr),
	m_previousSibling(nullptr),
	m_name(other.m_name)
{
	// Linking puts each clone at the head, so the children are copied from the last to the first.
	Node* child = other.m_firstChild;
	// Walks to the last child, so that the loop below can run back to the first one.
	while (child && child->m_nextSibling)
		child = child->m_nextSibling;
	for (; child; child = child->m_previousSibling)
	{
		lang::Ptr<Node> copy = child->clone();
		if (copy)
			copy->linkTo(this);
	}
}

Node::~Node()
{
	if (m_parent)
		detach();
	// Each unlink removes the head child, so the loop ends once the list is empty.
	while (m_firstChild)
		m_firstChild->unlink();
}

Node* Node::clone() const
{
	return new Node(*this);
}

void Node::linkTo(Node* parent)
{
	// detach overwrites the list link that may hold this node's only reference; the local Ptr
	// keeps the node alive until it is relinked.
	lang::Ptr<Node> hold(this);
	if (m_parent)
		detach();
	// The node goes to the head of the parent's list, so the children are listed newest first.
	m_nextSibling = parent->m_firstChild;
	if (m_nextSibling)
		m_nextSibling->m_previousSibling = this;
	m_parent = parent;
	parent->m_firstChild = this;
}

void Node::unlink()
{
	if (!m_parent)
		return;
	lang::Ptr<Node> hold(this);
	detach();
}

void Node::detach()
{
	if (m_parent->m_firstChild.ptr() == this)
	{
		m_parent->m_firstChild = m_nextSibling;
		if (m_nextSibling)
			m_nextSibling->m_previousSibling = nullptr;
	}
	else
	{
		// Only the head child has no previous sibling, so any other node has one here.
		m_previousSibling->m_nextSibling = m_nextSibling;
		if (m_nextSibling)
			m_nextSibling->m_previousSibling = m_previousSibling;
	}
	m_parent = nullptr;
	m_nextSibling = nullptr;
	m_previousSibling = nullptr;
}

void Node::setClassId(int shiftedId)
{
	// shiftedId must already lie inside CLASS_MASK; the old class bits are cleared first and the
	// other flags are kept.
	m_flags = uint16_t((m_flags & ~CLASS_MASK) + shiftedId);
}

void Node::setEnabled(bool enabled)
{
	if (enabled)
		m_flags = uint16_t(m_flags | FLAG_ENABLED);
	else
		m_flags = uint16_t(m_flags & ~FLAG_ENABLED);
}

lang::String Node::dumpText() const
{
	// The indent grows with the depth, so a tree of any depth is written whole.
	lang::String indent;
	for (const Node* p = m_parent; p; p = p->m_parent)
		indent += DUMP_INDENT;

	lang::String text(DUMP_SEPARATOR);
	const Node* node = this;
	for (;;)
	{
		text += indent;
		text += node->m_name;
		text += "\n";
		if (node->m_firstChild)
		{
			node = node->m_firstChild;
			indent += DUMP_INDENT;
			continue;
		}
		// Climbs while the node is the last of its siblings, dropping one indent per level;
		// reaching this node ends the walk.
		while (node != this && !node->m_nextSibling)
		{
			node = node->m_parent;
			// The 4 matches the length of DUMP_INDENT.
			indent = indent.substring(0, indent.length() - 4);
		}
		if (node == this)
			break;
		node = node->m_nextSibling;
	}
	return text;
}

void Node::dump() const
{
	lang::printDebug("%s", dumpText().c_str());
}

} // hgr
