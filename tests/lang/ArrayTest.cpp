// Growable arrays: capacities from element sizes, copying, resetting of given-up slots and allocation failure.
#include "Tracked.h"
#include "lang/Array.h"
#include "lang/Object.h"
#include "lang/OutOfMemoryException.h"
#include "lang/Ptr.h"
#include "lang/String.h"

#include <gtest/gtest.h>

#include <cstddef>
#include <new>
#include <vector>

using lang::Array;

namespace
{

/**
 * Element that counts the values alive in any array slot or temporary. A
 * non-zero value stands for a held resource; the default holds none. Its block
 * allocation can be made to fail.
 */
struct Counted
{
	// Only non-zero values count, so default elements and slots reset to a default element leave
	// s_held unchanged; the count is shared by every test, so a check of its absolute value
	// assumes earlier tests released all their values.
	static int s_held;      // elements currently holding a resource
	static int s_peakHeld;  // highest s_held seen since the last reset
	// When set, the nothrow new[] below returns null instead of a block, which the tests expect
	// Array to report as lang::OutOfMemoryException with its contents untouched.
	static bool s_failAllocation;

	int value;

	Counted() : value(0) {}
	Counted(int v) : value(v) { take(); }
	Counted(const Counted& o) : value(o.value) { take(); }
	~Counted() { drop(); }

	// Drops the old value before taking the new one, so assigning Counted(0) over a slot holding 5
	// lowers s_held by one; the self-check keeps a self-assignment from counting down and up
	// again.
	Counted& operator=(const Counted& o)
	{
		if (this != &o)
		{
			drop();
			value = o.value;
			take();
		}
		return *this;
	}

	// Only the nothrow form of array new is replaced, so a forced failure shows up as a null
	// result rather than a thrown std::bad_alloc.
	static void* operator new[](std::size_t bytes, const std::nothrow_t& tag) noexcept
	{
		return s_failAllocation ? nullptr : ::operator new[](bytes, tag);
	}
	static void operator delete[](void* p) noexcept { ::operator delete[](p); }

	// Sets the peak to the current count instead of zero and leaves s_held alone, so a later peak
	// measures only how far an operation rises above the values already alive.
	static void resetCounts()
	{
		s_peakHeld = s_held;
	}

private:
	void take()
	{
		if (value != 0 && ++s_held > s_peakHeld)
			s_peakHeld = s_held;
	}
	void drop()
	{
		if (value != 0)
			--s_held;
	}
};

int Counted::s_held = 0;
int Counted::s_peakHeld = 0;
bool Counted::s_failAllocation = false;

/** Element whose s_failAt-th assignment fails, as copying a text without memory would. */
struct Brittle
{
	// Counts every assignment to any Brittle, including the resets Array makes; construction and
	// copy construction do not count.
	static int s_assignments;
	static int s_failAt;  // 0: never fails

	int value;

	Brittle() : value(0) {}
	Brittle(int v) : value(v) {}
	Brittle(const Brittle& o) = default;

	Brittle& operator=(const Brittle& o)
	{
		// The throw comes before value changes, so the failing target keeps its old value.
		if (++s_assignments == s_failAt)
			lang::throwOutOfMemory();
		value = o.value;
		return *this;
	}
};

int Brittle::s_assignments = 0;
int Brittle::s_failAt = 0;

// An element of exactly N bytes with byte alignment, used to drive the capacity rule by element
// size.
template <int N>
struct Blob
{
	char bytes[N];
};

/** Capacities an empty array of T passes through while gaining count elements one at a time. */
template <class T>
std::vector<int> capacitiesWhileAdding(int count)
{
	Array<T> a;
	std::vector<int> caps;
	for (int i = 0; i < count; ++i)
	{
		a.add(T());
		if (caps.empty() || caps.back() != a.m_cap)
			caps.push_back(a.m_cap);
	}
	return caps;
}

std::vector<int> values(const Array<Counted>& a)
{
	std::vector<int> v;
	for (int i = 0; i < a.size(); ++i)
		v.push_back(a[i].value);
	return v;
}

Array<Counted> make(std::initializer_list<int> items)
{
	Array<Counted> a;
	for (int v : items)
		a.add(Counted(v));
	return a;
}

using langtest::Tracked;

} // namespace

TEST(ArrayTest, NewArrayOwnsNothingAndEmptyResizeAllocatesNothing)
{
	Array<int> a;
	EXPECT_EQ(nullptr, a.m_a);
	EXPECT_EQ(0, a.m_size);
	EXPECT_EQ(0, a.m_cap);
	a.resize(0);
	EXPECT_EQ(nullptr, a.m_a);
	EXPECT_EQ(0, a.m_cap);
}

// The first capacity is the element count that covers 32 bytes, rounded up and at least one, and
// each later one doubles: Blob<12> gives (32 + 11) / 12 = 3, Blob<31> gives 2, Blob<40> gives 1,
// and 100 chars pass 32 and 64 to reach 128.
TEST(ArrayTest, FirstBlockHoldsAtLeast32BytesThenDoubles)
{
	EXPECT_EQ((std::vector<int>{32, 64, 128}), capacitiesWhileAdding<char>(100));
	EXPECT_EQ((std::vector<int>{8, 16, 32}), capacitiesWhileAdding<int>(20));
	EXPECT_EQ((std::vector<int>{4, 8, 16}), capacitiesWhileAdding<Blob<8>>(10));
	EXPECT_EQ((std::vector<int>{3, 6, 12}), capacitiesWhileAdding<Blob<12>>(7));
	EXPECT_EQ((std::vector<int>{2, 4, 8}), capacitiesWhileAdding<Blob<16>>(5));
	EXPECT_EQ((std::vector<int>{2, 4, 8}), capacitiesWhileAdding<Blob<31>>(5));
	EXPECT_EQ((std::vector<int>{1, 2, 4, 8}), capacitiesWhileAdding<Blob<32>>(5));
	EXPECT_EQ((std::vector<int>{1, 2, 4}), capacitiesWhileAdding<Blob<40>>(3));
}

TEST(ArrayTest, FirstCapacityFollowsTheRealSizeOfEngineTypes)
{
	// The same rounded-up division, so the check holds whatever size the platform gives String and
	// Ptr.
	const int stringCap = static_cast<int>((32 + sizeof(lang::String) - 1) / sizeof(lang::String));
	const int ptrCap = static_cast<int>((32 + sizeof(lang::Ptr<Tracked>) - 1) / sizeof(lang::Ptr<Tracked>));
	EXPECT_EQ(stringCap, capacitiesWhileAdding<lang::String>(1).front());
	EXPECT_EQ(ptrCap, capacitiesWhileAdding<lang::Ptr<Tracked>>(1).front());
}

TEST(ArrayTest, ResizeTakesTheLargerOfRequestAndDoubling)
{
	struct Case
	{
		int startCap;
		int request;
		int expectedCap;
	};
	// Traced for 12-byte elements, whose first block holds 3: from empty, a request of 2 is raised
	// to 3 and 6 exceeds it; from 12, doubling to 24 beats 18, while 30 beats 24.
	const Case cases[] = {{0, 6, 6}, {0, 2, 3}, {12, 18, 24}, {12, 30, 30}};
	for (const Case& c : cases)
	{
		Array<Blob<12>> a;
		if (c.startCap > 0)
			a.resize(c.startCap);
		ASSERT_EQ(c.startCap, a.m_cap);
		a.resize(c.request);
		EXPECT_EQ(c.expectedCap, a.m_cap) << "from " << c.startCap << " to " << c.request;
		EXPECT_EQ(c.request, a.size());
	}
}

TEST(ArrayTest, AssignmentToEmptyArrayGrowsByTheRule)
{
	// A copy into an empty array grows like a resize: five 16-byte elements exceed the first block
	// of 2, giving 5, while five ints fit in the first block of 8.
	Array<Blob<16>> big;
	big.resize(5);
	Array<Blob<16>> bigCopy;
	bigCopy = big;
	EXPECT_EQ(5, bigCopy.m_cap);

	Array<int> ints;
	ints.resize(5, 7);
	Array<int> intCopy;
	intCopy = ints;
	EXPECT_EQ(8, intCopy.m_cap);
	EXPECT_EQ(5, intCopy.size());
	EXPECT_EQ(7, intCopy[4]);
}

TEST(ArrayTest, AssigningShorterArrayResetsSurplusAndKeepsCapacity)
{
	Array<lang::String> target;
	for (const char* s : {"one", "two", "three", "four", "five"})
		target.add(lang::String(s));
	const int cap = target.m_cap;
	Array<lang::String> source;
	source.add(lang::String("x"));
	source.add(lang::String("y"));

	// The existing block is reused; slots 2 to 4, now past the size, must be reset to empty
	// strings, which the loop reads through the raw block.
	target = source;

	EXPECT_EQ(2, target.size());
	EXPECT_EQ(cap, target.m_cap);
	EXPECT_TRUE(target[0] == lang::String("x"));
	EXPECT_TRUE(target[1] == lang::String("y"));
	for (int i = 2; i < 5; ++i)
		EXPECT_EQ(0, target.m_a[i].length()) << i;
	EXPECT_EQ(2, source.size());
}

TEST(ArrayTest, CopiesAreIndependent)
{
	Array<Counted> a = make({1, 2, 3});
	Array<Counted> b(a);
	b[0] = Counted(9);
	b.add(Counted(4));
	EXPECT_EQ((std::vector<int>{1, 2, 3}), values(a));
	EXPECT_EQ((std::vector<int>{9, 2, 3, 4}), values(b));
}

TEST(ArrayTest, AddingOwnElementWhileFullCopiesItBeforeGrowth)
{
	Array<lang::String> a;
	a.add(lang::String("a text long enough to live on the heap"));
	a.add(lang::String("second"));
	ASSERT_EQ(a.m_size, a.m_cap);
	// The argument refers into the block that growth replaces, so it has to be copied before the
	// old block is freed; a text long enough for the heap makes a copy from freed memory visible.
	a.add(a[0]);
	ASSERT_EQ(3, a.size());
	EXPECT_STREQ("a text long enough to live on the heap", a[2].c_str());
	EXPECT_STREQ("a text long enough to live on the heap", a[0].c_str());

	Array<lang::String> b;
	b.add(lang::String("fill me in, from my own element please"));
	b.resize(b.m_cap + 3, b[0]);
	for (int i = 0; i < b.size(); ++i)
		EXPECT_STREQ("fill me in, from my own element please", b[i].c_str()) << i;
}

TEST(ArrayTest, RemoveShiftsLaterElementsDownAndResetsTheLastSlot)
{
	Array<Counted> a = make({1, 2, 3});
	const int cap = a.m_cap;
	a.remove(0);
	EXPECT_EQ((std::vector<int>{2, 3}), values(a));
	// The slot given up at the end is reset to a default element, releasing its held value while
	// the capacity stays.
	EXPECT_EQ(0, a.m_a[2].value);
	EXPECT_EQ(cap, a.m_cap);

	a.remove(1);
	EXPECT_EQ((std::vector<int>{2}), values(a));
	EXPECT_EQ(0, a.m_a[1].value);
	EXPECT_EQ(1, Counted::s_held);
}

TEST(ArrayTest, InsertMovesLaterElementsUp)
{
	Array<Counted> a = make({1, 2});
	a.add(1, Counted(5));
	EXPECT_EQ((std::vector<int>{1, 5, 2}), values(a));
	a.add(3, Counted(6));
	EXPECT_EQ((std::vector<int>{1, 5, 2, 6}), values(a));

	Array<Counted> full = make({1, 2, 3, 4, 5, 6, 7, 8});
	ASSERT_EQ(full.m_size, full.m_cap);
	// Inserting the last element at the front of a full array: the expected values show it is
	// copied before the block grows and the elements shift.
	full.add(0, full[7]);
	EXPECT_EQ((std::vector<int>{8, 1, 2, 3, 4, 5, 6, 7, 8}), values(full));
}

TEST(ArrayTest, ShrinkingReleasesObjectsAndKeepsCapacity)
{
	int deaths = 0;
	Array<lang::Ptr<Tracked>> a;
	Tracked* kept = new Tracked(&deaths);
	lang::Ptr<Tracked> outside(kept);
	a.add(lang::Ptr<Tracked>(new Tracked(&deaths)));
	a.add(outside);
	a.add(lang::Ptr<Tracked>(new Tracked(&deaths)));
	const int cap = a.m_cap;

	// The two Tracked objects owned only by the array die; the one also held by outside loses just
	// the array's reference, and the given-up slots read null.
	a.resize(0);

	EXPECT_EQ(2, deaths);
	EXPECT_EQ(1, kept->references());
	EXPECT_EQ(cap, a.m_cap);
	EXPECT_EQ(nullptr, a.m_a[1].ptr());
}

TEST(ArrayTest, GrowthResetsEachOldElementRightAfterCopyingIt)
{
	Array<Counted> a;
	for (int i = 1; i <= 8; ++i)
		a.add(Counted(i));
	ASSERT_EQ(8, a.m_cap);
	// The peak is set to the values now held, so only the growth below can raise it.
	Counted::resetCounts();

	a.add(Counted(9));

	EXPECT_EQ((std::vector<int>{1, 2, 3, 4, 5, 6, 7, 8, 9}), values(a));
	// Old and new blocks never hold all eight values at once: at most the
	// eight elements, the one being copied and the item being added.
	EXPECT_LE(Counted::s_peakHeld, 10);
	EXPECT_EQ(9, Counted::s_held);
}

TEST(ArrayTest, GrowingRecordsWithInnerArraysCopiesTheInnerElements)
{
	Array<Array<Counted>> layers;
	layers.add(make({1, 2}));
	layers.add(make({3}));
	const int before = Counted::s_held;
	for (int i = 0; i < 6; ++i)
		layers.add(make({10 + i}));
	// Growth copies the inner arrays; held rising by exactly 6 shows that each inner element ends
	// up alive once, with nothing left behind in the old block.
	EXPECT_EQ(before + 6, Counted::s_held);
	EXPECT_EQ((std::vector<int>{1, 2}), values(layers[0]));
	EXPECT_EQ((std::vector<int>{3}), values(layers[1]));
	EXPECT_EQ((std::vector<int>{15}), values(layers[7]));
}

TEST(ArrayTest, FailedAllocationLeavesTheArrayUnchanged)
{
	Array<Counted> a = make({1, 2, 3, 4, 5, 6, 7, 8});
	ASSERT_EQ(a.m_size, a.m_cap);
	Counted* block = a.m_a;
	const int held = Counted::s_held;

	Counted::s_failAllocation = true;
	// Both calls need a bigger block; afterwards the block pointer, size, capacity, values and
	// held count must all equal their values from before.
	EXPECT_THROW(a.add(Counted(9)), lang::OutOfMemoryException);
	EXPECT_THROW(a.resize(20, Counted(1)), lang::OutOfMemoryException);
	Counted::s_failAllocation = false;

	EXPECT_EQ(block, a.m_a);
	EXPECT_EQ(8, a.m_size);
	EXPECT_EQ(8, a.m_cap);
	EXPECT_EQ((std::vector<int>{1, 2, 3, 4, 5, 6, 7, 8}), values(a));
	EXPECT_EQ(held, Counted::s_held);
}

TEST(ArrayTest, ElementCopyFailingDuringGrowthLeavesTheArrayWhole)
{
	Array<Brittle> a;
	for (int i = 1; i <= 8; ++i)
		a.add(Brittle(i));
	ASSERT_EQ(8, a.m_cap);
	Brittle* block = a.m_a;

	// Growth copies element 0, resets it, copies element 1, ...: the fourth copy fails.
	Brittle::s_assignments = 0;
	// Copies and resets alternate as assignments 1, 2, 3, ..., so the fourth copy is assignment 7.
	Brittle::s_failAt = 7;
	EXPECT_THROW(a.add(Brittle(9)), lang::OutOfMemoryException);
	Brittle::s_failAt = 0;

	// The elements already copied are back; the new block is freed (the leak check sees it).
	EXPECT_EQ(block, a.m_a);
	EXPECT_EQ(8, a.m_size);
	EXPECT_EQ(8, a.m_cap);
	std::vector<int> kept;
	for (int i = 0; i < a.size(); ++i)
		kept.push_back(a[i].value);
	EXPECT_EQ((std::vector<int>{1, 2, 3, 4, 5, 6, 7, 8}), kept);

	a.add(Brittle(9));
	EXPECT_EQ(9, a[8].value);
	EXPECT_EQ(1, a[0].value);
}

TEST(ArrayTest, ByteArraysZeroNewAndDroppedBytes)
{
	Array<char> a;
	a.resize(10, 'x');
	a.resize(4);
	// Shrinking to 4 and growing back must show zeros in slots 4 to 9, not the old 'x' bytes; the
	// last slot of the 32-byte first block is never written and must read zero too.
	a.resize(10);
	for (int i = 4; i < 10; ++i)
		EXPECT_EQ(0, a[i]) << i;
	EXPECT_EQ(0, a.m_a[a.m_cap - 1]);
	EXPECT_EQ('x', a[3]);
}

TEST(ArrayTest, NegativeResizeEmpties)
{
	Array<Counted> a = make({1, 2});
	a.resize(-3);
	EXPECT_EQ(0, a.size());
	EXPECT_EQ(0, a.m_a[0].value);
}

TEST(ArrayTest, DestructionReleasesEveryElement)
{
	const int held = Counted::s_held;
	{
		Array<Counted> a = make({1, 2, 3, 4, 5});
		EXPECT_EQ(held + 5, Counted::s_held);
	}
	EXPECT_EQ(held, Counted::s_held);
}
