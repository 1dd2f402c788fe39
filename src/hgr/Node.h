// Element of the scene graph: a named local transform linked into a tree of parent, children and siblings.
#pragma once

#include "lang/Matrix3x4.h"
#include "lang/Object.h"
#include "lang/Ptr.h"
#include "lang/String.h"

#include <cstdint>

namespace hgr
{

/**
 * A parent owns its children through its first-child reference and each child
 * owns its next sibling, so a child with no other owner lives exactly as long
 * as it stays linked. Parent and previous-sibling links are plain pointers:
 * they point back up the chain of ownership and would otherwise form cycles.
 * New children are linked at the head of the list.
 */
class Node : public lang::Object
{
public:
	/** Class identifiers, already shifted into bits 4 to 8 of the flags. */
	static const int CLASS_NODE = 0 << 4;
	static const int CLASS_VISUAL = 8 << 4;
	static const int CLASS_PARTICLE_SYSTEM = 9 << 4;

	static const int FLAG_ENABLED = 1;
	static const int CLASS_MASK = 0x1F0;

	/** Unlinked, enabled, identity transform, id -1, empty name. */
	Node();

	/**
	 * Copies transform, flags, id and name, and links a clone of every child of
	 * other under the new node in the same order. The new node itself starts
	 * unlinked. A child whose clone is null is left out.
	 */
	Node(const Node& other);

	Node& operator=(const Node&) = delete;

	/** Unlinks the node and detaches every child; children without another owner go with it. */
	~Node() override;

	/** A new copy of this node and its subtree (reference count 0). */
	virtual Node* clone() const;

	/** Writes the subtree to the debug output, one line per node indented by its depth in the whole tree. */
	virtual void dump() const;

	/** The text dump() writes: a separator line, then "indent name" lines in depth-first pre-order. */
	lang::String dumpText() const;

	/** Moves this node to the head of parent's child list (parent must not be null). */
	void linkTo(Node* parent);

	/** Takes the node out of its parent's child list; the last owner's release deletes it. */
	void unlink();

	/** Replaces bits 4 to 8 of the flags by shiftedId (the identifier shifted left by 4). */
	void setClassId(int shiftedId);
	int getClassId() const { return m_flags & CLASS_MASK; }

	void setEnabled(bool enabled);
	bool isEnabled() const { return (m_flags & FLAG_ENABLED) != 0; }
	int getFlags() const { return m_flags; }

	void setId(int id) { m_id = int16_t(id); }
	int getId() const { return m_id; }

	void setName(const lang::String& name) { m_name = name; }
	const lang::String& getName() const { return m_name; }

	void setTransform(const lang::Matrix3x4& transform) { m_transform = transform; }
	const lang::Matrix3x4& getTransform() const { return m_transform; }

	Node* getParent() const { return m_parent; }
	Node* getFirstChild() const { return m_firstChild; }
	Node* getNextSibling() const { return m_nextSibling; }
	Node* getPreviousSibling() const { return m_previousSibling; }

private:
	lang::Matrix3x4 m_transform;
	uint16_t m_flags;
	int16_t m_id;
	Node* m_parent;
	lang::Ptr<Node> m_firstChild;
	lang::Ptr<Node> m_nextSibling;
	Node* m_previousSibling;
	lang::String m_name;

	/** The list surgery of unlink, without holding the node; the caller keeps it alive. */
	void detach();
};

} // hgr
