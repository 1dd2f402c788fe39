// Scene-graph trees: linking order, moves, ownership of children, deep copies, flags and the dump.
#include "hgr/Node.h"
#include "hgr/Visual.h"

#include "gtest/gtest.h"

#include <string>
#include <vector>

using hgr::Node;

namespace
{

/** A node that counts its destruction. */
class CountedNode : public Node
{
public:
	CountedNode(const char* name, int* deaths) : m_deaths(deaths) { setName(name); }
	// Counts into the caller's int, so a test can read the count after the node is gone.
	~CountedNode() override { ++*m_deaths; }

private:
	int* m_deaths;
};

/** A drawable that cannot be copied: its clone is the plain visual's null. */
class PlainVisual : public hgr::Visual
{
public:
	void render(gr::Context*, hgr::Camera*, int) override {}
	void getShaders(lang::Array<gr::Shader*>&) override {}
	void reserved6() override {}
};

lang::Ptr<Node> named(const char* name)
{
	// The returned pointer holds the only reference until the node is linked.
	lang::Ptr<Node> node = new Node;
	node->setName(name);
	return node;
}

/** Children's names in list order, checking the back links on the way. */
std::vector<std::string> childNames(Node* parent)
{
	std::vector<std::string> names;
	Node* previous = nullptr;
	for (Node* child = parent->getFirstChild(); child; child = child->getNextSibling())
	{
		EXPECT_EQ(child->getParent(), parent);
		// Checking each back link while walking the forward links finds lists whose two directions
		// disagree.
		EXPECT_EQ(child->getPreviousSibling(), previous);
		names.push_back(child->getName().c_str());
		previous = child;
	}
	return names;
}

typedef std::vector<std::string> Names;

} // namespace

TEST(NodeTest, ChildrenListInReverseOrderOfLinkingAndCopiesKeepThatOrder)
{
	lang::Ptr<Node> p = named("P");
	lang::Ptr<Node> a = named("A"), b = named("B"), c = named("C");
	a->linkTo(p);
	b->linkTo(p);
	c->linkTo(p);
	// linkTo puts the new child at the head of the list, so the children come out in reverse order
	// of linking. The clone is a deep copy in the same order, without a parent, and it leaves the
	// original's list alone.
	EXPECT_EQ(childNames(p), (Names{"C", "B", "A"}));

	lang::Ptr<Node> copy = p->clone();
	EXPECT_EQ(copy->getParent(), nullptr);
	EXPECT_EQ(childNames(copy), (Names{"C", "B", "A"}));
	EXPECT_NE(copy->getFirstChild(), c.ptr());
	EXPECT_EQ(childNames(p), (Names{"C", "B", "A"}));
}

TEST(NodeTest, UnlinkingJoinsTheNeighboursAndLinkingElsewhereMoves)
{
	lang::Ptr<Node> p = named("P"), q = named("Q");
	lang::Ptr<Node> a = named("A"), b = named("B"), c = named("C"), d = named("D");
	// Linking in the order a, b, c, d gives the list D, C, B, A.
	for (Node* n : {a.ptr(), b.ptr(), c.ptr(), d.ptr()})
		n->linkTo(p);

	d->unlink();  // first child
	EXPECT_EQ(childNames(p), (Names{"C", "B", "A"}));
	EXPECT_EQ(d->getParent(), nullptr);
	EXPECT_EQ(d->getNextSibling(), nullptr);

	b->unlink();  // middle child
	EXPECT_EQ(childNames(p), (Names{"C", "A"}));

	b->unlink();  // no parent: nothing happens
	EXPECT_EQ(childNames(p), (Names{"C", "A"}));

	// The temporary pointer is released after this statement. E stays alive because q holds it, as
	// the list below shows.
	named("E")->linkTo(q);
	// The child moves from p to the head of q's list, and p's list closes over the gap.
	a->linkTo(q);  // last child moves to the head of another list
	EXPECT_EQ(childNames(p), (Names{"C"}));
	EXPECT_EQ(childNames(q), (Names{"A", "E"}));
}

// A parent holds a reference to each child. onlyLinked and grandChild are held only through their
// links, while held also has the test's pointer.
TEST(NodeTest, AChildHeldOnlyByItsParentGoesWithTheLinkOrTheParent)
{
	int deaths = 0;
	lang::Ptr<Node> parent = new CountedNode("P", &deaths);
	Node* onlyLinked = new CountedNode("only", &deaths);
	onlyLinked->linkTo(parent);
	lang::Ptr<Node> held = new CountedNode("held", &deaths);
	held->linkTo(parent);
	Node* grandChild = new CountedNode("grand", &deaths);
	grandChild->linkTo(onlyLinked);

	held->unlink();
	EXPECT_EQ(deaths, 0);
	held->linkTo(parent);

	// Unlinking drops the parent's reference, so onlyLinked dies, and with it grandChild, which
	// only it held: 2 deaths.
	onlyLinked->unlink();  // takes its own child with it
	EXPECT_EQ(deaths, 2);

	parent = nullptr;
	// Only P dies. held survives because of the test's pointer, and its parent and sibling links
	// are cleared.
	EXPECT_EQ(deaths, 3);
	EXPECT_EQ(held->getParent(), nullptr);
	EXPECT_EQ(held->getPreviousSibling(), nullptr);
}

TEST(NodeTest, ClassIdAndEnabledBitShareTheFlags)
{
	Node node;
	// A new node has flags 1, the enabled bit, and id -1.
	EXPECT_EQ(node.getFlags(), 1);
	EXPECT_EQ(node.getId(), -1);
	node.setClassId(Node::CLASS_PARTICLE_SYSTEM);
	// 145 = 144 | 1: the class id sits above the enabled bit and setClassId keeps that bit.
	// Disabling clears bit 0, giving 144. Setting the visual class replaces the class bits, giving
	// 128.
	EXPECT_EQ(node.getFlags(), 145);
	node.setEnabled(false);
	EXPECT_EQ(node.getFlags(), 144);
	node.setClassId(Node::CLASS_VISUAL);
	EXPECT_EQ(node.getFlags(), 128);

	PlainVisual visual;
	// A visual starts as its class with the enabled bit set, 128 | 1. Its bounds are ±1e10 until
	// set.
	EXPECT_EQ(visual.getFlags(), 129);
	EXPECT_EQ(visual.getBoundBoxMin().x, -1e10f);
	EXPECT_EQ(visual.getBoundBoxMax().z, 1e10f);
	EXPECT_EQ(visual.getBoundRadius(), 1e10f);
}

TEST(NodeTest, CopyingATreeLeavesOutChildrenThatCannotBeCloned)
{
	lang::Ptr<Node> root = named("root");
	named("first")->linkTo(root);
	lang::Ptr<Node> visual = new PlainVisual;
	visual->linkTo(root);
	named("last")->linkTo(root);

	lang::Ptr<Node> copy = root->clone();
	// The visual's clone is null, so that child is left out and the others keep their
	// reverse-of-linking order.
	EXPECT_EQ(childNames(copy), (Names{"last", "first"}));
}

TEST(NodeTest, CopyingTakesTransformFlagsIdAndNameOfTheWholeSubtree)
{
	lang::Ptr<Node> root = named("root");
	lang::Ptr<Node> child = named("child");
	child->linkTo(root);
	lang::Matrix3x4 moved;
	moved(0, 3) = 5.f;
	child->setTransform(moved);
	child->setId(7);
	child->setEnabled(false);
	named("grand")->linkTo(child);

	lang::Ptr<Node> copy = root->clone();
	Node* childCopy = copy->getFirstChild();
	EXPECT_EQ(childCopy->getTransform(), moved);
	EXPECT_EQ(childCopy->getId(), 7);
	// Flags 0 means the cleared enabled bit was copied along with the plain node class.
	EXPECT_EQ(childCopy->getFlags(), 0);
	EXPECT_EQ(childNames(childCopy), (Names{"grand"}));
}

TEST(NodeTest, DumpIndentsEachNodeByItsDepthInTheWholeTree)
{
	const std::string separator = std::string(57, '-') + "\n";
	lang::Ptr<Node> top = named("top");
	lang::Ptr<Node> root = named("root");
	root->linkTo(top);
	named("b")->linkTo(root);
	lang::Ptr<Node> a = named("a");
	a->linkTo(root);
	named("a1")->linkTo(a);
	named("sibling of root")->linkTo(top);

	// The dump starts with a line of 57 dashes. It then gives one line per node, indented four
	// spaces per depth counted from the top of the whole tree. root is at depth 1 even though the
	// dump starts there. Children appear in list order, so a comes before b. Nodes outside the
	// dumped subtree are left out.
	EXPECT_EQ(std::string(root->dumpText().c_str()),
		separator + "    root\n        a\n            a1\n        b\n");
	EXPECT_EQ(std::string(a->getFirstChild()->dumpText().c_str()), separator + "            a1\n");
}

TEST(NodeTest, DumpOfATreeDeeperThanAnyFixedIndentIsWhole)
{
	const int depth = 100;
	lang::Ptr<Node> root = named("n0");
	// The raw pointer stays valid after n goes out of scope because each new node is held by its
	// parent.
	Node* parent = root;
	for (int i = 1; i < depth; ++i)
	{
		lang::Ptr<Node> n = named(("n" + std::to_string(i)).c_str());
		n->linkTo(parent);
		parent = n;
	}
	const std::string text = root->dumpText().c_str();
	// The node at depth 99 is indented by 4 * 99 = 396 spaces.
	const std::string lastLine = std::string(4 * (depth - 1), ' ') + "n" + std::to_string(depth - 1) + "\n";
	ASSERT_GE(text.size(), lastLine.size());
	EXPECT_EQ(text.substr(text.size() - lastLine.size()), lastLine);
	// The printing form runs on the same deep tree. Its output is not checked.
	root->dump();
}
