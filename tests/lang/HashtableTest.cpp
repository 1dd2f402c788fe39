// Hash tables: the bucket ladder, growth, chain order, free-entry reuse, copying and the read-only lookup.
#include "Tracked.h"
#include "lang/Hashtable.h"
#include "lang/Object.h"
#include "lang/Ptr.h"
#include "lang/String.h"

#include <gtest/gtest.h>

#include <atomic>
#include <new>
#include <cstdio>
#include <thread>
#include <vector>

using lang::Hashtable;
using lang::String;

namespace
{

// The capacity that the first insertion gives an empty table, per the expectations below.
constexpr int FIRST_CAP = 37;

/** Opens the table's buckets to the tests. */
template <class K, class V>
class OpenTable : public Hashtable<K, V>
{
public:
	using Entry = typename Hashtable<K, V>::Entry;

	// Reads protected members of Hashtable, which works because OpenTable derives from it.
	int threshold() const { return this->m_threshold; }
	// Buckets hold their head entry inline, so the head is the array element itself and can exist
	// while free.
	const Entry* head(int bucket) const { return &this->m_table[bucket]; }

	/** The keys of one bucket's chain from its head, free entries shown as -1. */
	std::vector<long> chain(int bucket) const
	{
		// Walks the next links from the inline head; a free entry shows as -1 so tests can see
		// where an unused entry stays in the chain.
		std::vector<long> keys;
		for (const Entry* e = head(bucket); e; e = e->next)
			keys.push_back(e->used ? static_cast<long>(e->key) : -1L);
		return keys;
	}
};

using IntTable = OpenTable<unsigned int, int>;

template <class Table>
std::vector<unsigned int> iterationOrder(Table& t)
{
	std::vector<unsigned int> keys;
	// This is the order of the table's own Iterator, which the chain tests compare with the chain
	// order.
	for (typename Table::Iterator it(t); it.hasMore(); it.next())
		keys.push_back(it.key());
	return keys;
}

// Three keys of bucket 3 of 37, and a fourth of the same bucket.
constexpr unsigned int A = 3;
// B, C and D each differ from A by a multiple of 37, so with integer keys as their own hash all
// four fall in bucket 3 at the first capacity.
constexpr unsigned int B = 3 + FIRST_CAP;
constexpr unsigned int C = 3 + 2 * FIRST_CAP;
constexpr unsigned int D = 3 + 3 * FIRST_CAP;

String key(int i)
{
	char text[32];
	// "key " plus any int fits the 32-byte buffer.
	snprintf(text, sizeof(text), "key %d", i);
	return String(text);
}

using langtest::Tracked;

/** A value whose default construction fails once a countdown runs out, as an allocation would. */
struct Fragile
{
	// With n > 0, the nth following default construction throws, and the countdown is then left at
	// 0.
	static int s_countdown;  // 0: never fails

	int v;

	Fragile() : v(0)
	{
		if (s_countdown > 0 && --s_countdown == 0)
			throw std::bad_alloc();
	}
	// Construction from an int never counts down, so only values the table default-constructs can
	// reach the throw.
	Fragile(int x) : v(x) {}
};

int Fragile::s_countdown = 0;

} // namespace

TEST(HashtableTest, CapacityLadder)
{
	struct Case
	{
		int n;
		int cap;
	};
	// Each case pairs a requested size with the expected capacity; sizes of 0 or below get 37, and
	// past 129403 the expected capacity is worked out from the size and made odd with | 1.
	const Case cases[] = {
		{0, 37}, {36, 37}, {-5, 37}, {37, 67}, {67, 131}, {129402, 129403}, {129403, (129403 + 129403) | 1},
		{200000, (200000 + 129403) | 1},
	};
	for (const Case& c : cases)
		EXPECT_EQ(c.cap, lang::getHashtableCapacity(c.n)) << c.n;
}

TEST(HashtableTest, NewTableHoldsNothingAndAllocatesNothing)
{
	IntTable t;
	// A table that has never allocated answers get with the default value and still allocates
	// nothing, as the capacity check below shows; remove on it changes nothing.
	EXPECT_EQ(0, t.get(5));
	EXPECT_FALSE(t.containsKey(5));
	EXPECT_EQ(nullptr, t.find(5));
	t.remove(5);
	EXPECT_TRUE(iterationOrder(t).empty());
	EXPECT_EQ(0, t.capacity());
	EXPECT_EQ(0, t.size());
}

TEST(HashtableTest, GrowsBeforeLookingAtTheKey)
{
	IntTable t;
	t.put(1, 10);
	EXPECT_EQ(37, t.capacity());
	// The expected thresholds match three quarters of the capacity rounded down: 37 gives 27, and
	// 67 gives 50.
	EXPECT_EQ(27, t.threshold());
	for (unsigned int k = 2; k <= 26; ++k)
		t.put(k, static_cast<int>(k * 10));
	EXPECT_EQ(37, t.capacity());

	// With 26 entries held, this put grows the table even though key 1 is already present, so
	// growth is decided before the key is searched.
	t.put(1, 11);  // a held key still triggers the growth
	EXPECT_EQ(67, t.capacity());
	EXPECT_EQ(50, t.threshold());
	EXPECT_EQ(26, t.size());
	for (unsigned int k = 1; k <= 26; ++k)
		EXPECT_EQ(k == 1 ? 11 : static_cast<int>(k * 10), t.get(k)) << k;

	IntTable u;
	// operator[] on a missing key inserts a default value, so it allocates and counts one entry.
	u[7];
	EXPECT_EQ(37, u.capacity());
	EXPECT_EQ(1, u.size());
}

TEST(HashtableTest, ChainListsNewestAfterTheHead)
{
	IntTable t;
	t.put(A, 1);
	t.put(B, 2);
	t.put(C, 3);
	// A stays at the inline head and each new key goes right after it, so C, inserted last, comes
	// before B.
	EXPECT_EQ((std::vector<long>{A, C, B}), t.chain(3));
	EXPECT_EQ((std::vector<unsigned int>{A, C, B}), iterationOrder(t));
}

TEST(HashtableTest, RemovedHeadStaysFreeAndTakesTheNextKey)
{
	IntTable t;
	t.put(A, 1);
	t.put(B, 2);
	t.put(C, 3);
	t.remove(A);
	// Removing the head marks it free instead of pulling C up; lookups of C and B still pass
	// through it, and iteration skips it.
	EXPECT_EQ((std::vector<long>{-1, C, B}), t.chain(3));
	EXPECT_EQ(3, t.get(C));
	EXPECT_EQ(2, t.get(B));
	EXPECT_EQ((std::vector<unsigned int>{C, B}), iterationOrder(t));
	// The free head is claimed by the next key of the bucket.
	t.put(D, 4);
	EXPECT_EQ((std::vector<long>{D, C, B}), t.chain(3));
}

TEST(HashtableTest, MissedGetLeavesOneFreeEntryThatTheNextInsertClaims)
{
	IntTable t;
	t.put(A, 1);
	t.put(B, 2);
	// A get that misses leaves a free entry after the head, and the second miss, for D, reuses it
	// instead of adding another.
	EXPECT_EQ(0, t.get(C));
	EXPECT_EQ((std::vector<long>{A, -1, B}), t.chain(3));
	EXPECT_EQ(0, t.get(D));
	EXPECT_EQ((std::vector<long>{A, -1, B}), t.chain(3));
	EXPECT_EQ(2, t.size());
	EXPECT_EQ((std::vector<unsigned int>{A, B}), iterationOrder(t));

	t.remove(A);
	// The chain now holds two free entries: the head and the one left by the missed get.
	EXPECT_EQ((std::vector<long>{-1, -1, B}), t.chain(3));
	t.put(C, 3);  // the last free entry met is claimed, not the head
	EXPECT_EQ((std::vector<long>{-1, C, B}), t.chain(3));
}

TEST(HashtableTest, FindNeverClaimsAnEntry)
{
	IntTable t;
	t.put(A, 1);
	t.put(B, 2);
	// find and containsKey leave the chain at two entries, unlike the missed get above.
	EXPECT_EQ(nullptr, t.find(C));
	EXPECT_FALSE(t.containsKey(C));
	EXPECT_EQ((std::vector<long>{A, B}), t.chain(3));
	ASSERT_NE(nullptr, t.find(B));
	EXPECT_EQ(2, *t.find(B));
}

TEST(HashtableTest, FindServesSeveralThreadsAtOnce)
{
	Hashtable<String, int> t;
	const int keys = 2000;
	for (int i = 0; i < keys; ++i)
		t.put(key(i), i);
	// Recorded so the test can check that concurrent finds never resized the table.
	const int cap = t.capacity();

	std::atomic<int> wrong(0);
	std::vector<std::thread> readers;
	for (int r = 0; r < 4; ++r)
	{
		// Each reader looks up every stored key and also a range of absent keys, 2000 + r*2000 +
		// i, that no other reader uses; a claimed or resized entry would show as a wrong result or
		// a changed capacity.
		readers.emplace_back([&t, &wrong, r] {
			for (int i = 0; i < keys; ++i)
			{
				const int* v = t.find(key(i));
				if (!v || *v != i)
					++wrong;
				if (t.find(key(keys + r * keys + i)) != nullptr)
					++wrong;
			}
		});
	}
	for (std::thread& reader : readers)
		reader.join();
	EXPECT_EQ(0, wrong.load());
	EXPECT_EQ(cap, t.capacity());
	EXPECT_EQ(keys, t.size());
}

TEST(HashtableTest, MissingKeysGiveTheDefaultValue)
{
	Hashtable<String, String> texts;
	texts.put(String("a"), String("x"));
	// A missing String key yields an empty String, and the miss does not count as an entry.
	EXPECT_EQ(0, texts.get(String("b")).length());
	EXPECT_EQ(1, texts.size());

	Hashtable<String, int*> pointers;
	// A stored null pointer and a missing key both read as nullptr.
	pointers.put(String("a"), nullptr);
	EXPECT_EQ(nullptr, pointers.get(String("missing")));
}

TEST(HashtableTest, EmptyStringKeyIsAKeyLikeAnyOther)
{
	Hashtable<String, int> t;
	// The empty String is stored and removed like any other key, leaving "x" untouched.
	t.put(String(), 4);
	t.put(String("x"), 5);
	EXPECT_TRUE(t.containsKey(String()));
	EXPECT_EQ(4, t.get(String()));
	t.remove(String());
	EXPECT_FALSE(t.containsKey(String()));
	EXPECT_EQ(5, t.get(String("x")));
}

TEST(HashtableTest, ClearKeepsCapacityAndThreshold)
{
	IntTable t;
	for (unsigned int k = 0; k < 20; ++k)
		t.put(k, 1);
	// clear empties the entries but keeps the buckets, so 26 new keys still fit in 37 buckets and
	// the 27th put grows the table to 67.
	t.clear();
	EXPECT_EQ(0, t.size());
	EXPECT_EQ(37, t.capacity());
	EXPECT_EQ(27, t.threshold());
	EXPECT_FALSE(t.containsKey(3));
	EXPECT_TRUE(iterationOrder(t).empty());

	for (unsigned int k = 100; k < 126; ++k)
		t.put(k, 2);
	EXPECT_EQ(37, t.capacity());
	t.put(200, 3);
	EXPECT_EQ(67, t.capacity());
	EXPECT_EQ(27, t.size());
}

TEST(HashtableTest, RemoveOfMissingKeyChangesNothing)
{
	IntTable t;
	t.put(A, 1);
	t.put(B, 2);
	// Removing an absent key adds no free entry to the chain.
	t.remove(C);
	EXPECT_EQ(2, t.size());
	EXPECT_EQ((std::vector<long>{A, B}), t.chain(3));
}

TEST(HashtableTest, ReleasesObjectValuesAtOnce)
{
	// Each Tracked is given this counter, and the expectations read it as the number of values
	// released so far.
	int deaths = 0;
	Hashtable<String, lang::Ptr<Tracked>> t;
	t.put(String("removed"), new Tracked(&deaths));
	t.put(String("cleared"), new Tracked(&deaths));
	// remove and clear release the value at once, not only when the table is destroyed.
	t.remove(String("removed"));
	EXPECT_EQ(1, deaths);
	t.clear();
	EXPECT_EQ(2, deaths);

	{
		Hashtable<String, lang::Ptr<Tracked>> owner;
		owner.put(String("destroyed"), new Tracked(&deaths));
	}
	EXPECT_EQ(3, deaths);
}

TEST(HashtableTest, GrowthKeepsKeysValuesAndCounts)
{
	int deaths = 0;
	lang::Ptr<Tracked> shared(new Tracked(&deaths));
	Hashtable<String, lang::Ptr<Tracked>> t;
	const int keys = 1000;
	for (int i = 0; i < keys; ++i)
		t.put(key(i), shared);
	EXPECT_EQ(2053, t.capacity());
	EXPECT_EQ(keys, t.size());
	// Every entry holds its own reference, plus the local shared, so 1000 entries give 1001; the
	// growth to 2053 buckets must not lose or duplicate any.
	EXPECT_EQ(keys + 1, shared->references());
	for (int i = 0; i < keys; ++i)
		EXPECT_TRUE(t.get(key(i)) == shared) << i;
	EXPECT_EQ(0, deaths);
}

TEST(HashtableTest, PutOfAValueHeldByTheTableSurvivesGrowth)
{
	Hashtable<String, String> t;
	t.put(String("source"), String("a value long enough to need the heap"));
	for (int i = 0; i < 25; ++i)
		t.put(key(i), String("filler"));
	ASSERT_EQ(37, t.capacity());
	// The value passed in is read from the table itself, and this put is the one that grows the
	// table from 37 to 67 buckets, yet the text must still come out intact.
	t.put(String("copy"), t.get(String("source")));
	EXPECT_EQ(67, t.capacity());
	EXPECT_STREQ("a value long enough to need the heap", t.get(String("copy")).c_str());
}

TEST(HashtableTest, AssignmentCopiesBucketsKeysAndValues)
{
	IntTable source;
	source.put(A, 1);
	source.put(B, 2);
	source.put(C, 3);
	source.put(9, 9);
	// The missed get leaves a free entry in bucket 3 of source.
	source.get(D);  // a free chain entry the copy does not take

	IntTable copy;
	copy.put(500, 7);
	// Assignment drops the 500 entry and copies only used entries: the copy's chain is A, B, C
	// while the source keeps A, free, C, B.
	copy = source;

	EXPECT_EQ(37, copy.capacity());
	EXPECT_EQ(4, copy.size());
	EXPECT_EQ(source.threshold(), copy.threshold());
	EXPECT_EQ((std::vector<long>{A, B, C}), copy.chain(3));
	EXPECT_FALSE(copy.containsKey(500));
	EXPECT_EQ(9, copy.get(9));
	EXPECT_EQ((std::vector<long>{A, -1, C, B}), source.chain(3));
	EXPECT_EQ(4, source.size());

	// The copy owns its entries, so changing it leaves the source's value for A at 1.
	copy.put(A, 100);
	EXPECT_EQ(1, source.get(A));
}

TEST(HashtableTest, AssigningAnEmptyTableGivesTheInitialState)
{
	IntTable target;
	for (unsigned int k = 0; k < 40; ++k)
		target.put(k, 1);
	IntTable grownButEmpty;
	grownButEmpty.put(1, 1);
	grownButEmpty.remove(1);

	// grownButEmpty has allocated but holds nothing; assigning it drops target's buckets and
	// returns it to capacity 0 and threshold 0.
	target = grownButEmpty;
	EXPECT_EQ(0, target.capacity());
	EXPECT_EQ(0, target.size());
	EXPECT_EQ(0, target.threshold());
	EXPECT_TRUE(iterationOrder(target).empty());

	IntTable self;
	self.put(A, 1);
	self.put(B, 2);
	// Self-assignment must leave the chain as it was.
	self = *&self;
	EXPECT_EQ((std::vector<long>{A, B}), self.chain(3));
}

TEST(HashtableTest, ConstIteratorWalksAConstantTable)
{
	Hashtable<String, String> t;
	t.put(String("k1"), String("v1"));
	t.put(String("k2"), String("v2"));
	const Hashtable<String, String>& view = t;
	int seen = 0;
	for (Hashtable<String, String>::ConstIterator it(view); it.hasMore(); it.next())
	{
		// The keys k1 and k2 share their second character with v1 and v2, so this checks that each
		// key is paired with its own value.
		EXPECT_EQ(it.key().charAt(1), it.value().charAt(1));
		++seen;
	}
	EXPECT_EQ(2, seen);

	Hashtable<String, String>::Iterator it(t);
	// Iterator::value gives a writable reference into the table.
	it.value() = String("changed");
	EXPECT_TRUE(t.get(it.key()) == String("changed"));
}

TEST(HashtableTest, FailedGrowthKeepsEveryKey)
{
	// Fragile values let a default construction inside the table fail partway through a growth.
	OpenTable<unsigned int, Fragile> t;
	// Pairs that share a bucket of 67, so the growth to 67 needs chain entries.
	for (unsigned int k = 0; k < 13; ++k)
	{
		t.put(k, Fragile(static_cast<int>(k) + 1));
		// k and k + 67 differ by 67, so they share a bucket once the table has 67 buckets.
		t.put(k + 67, Fragile(static_cast<int>(k) + 100));
	}
	ASSERT_EQ(37, t.capacity());

	Fragile::s_countdown = 67 + 3;  // the new bucket array, then the third chain entry
	EXPECT_THROW(t.put(500, Fragile(5)), std::bad_alloc);
	Fragile::s_countdown = 0;

	// After the failed growth the table still has 37 buckets and all 26 entries with their values,
	// and the later put does the growth.
	EXPECT_EQ(37, t.capacity());
	EXPECT_EQ(26, t.size());
	for (unsigned int k = 0; k < 13; ++k)
	{
		EXPECT_EQ(static_cast<int>(k) + 1, t.get(k).v) << k;
		EXPECT_EQ(static_cast<int>(k) + 100, t.get(k + 67).v) << k;
	}
	t.put(500, Fragile(5));
	EXPECT_EQ(67, t.capacity());
	EXPECT_EQ(27, t.size());
	EXPECT_EQ(5, t.get(500).v);
}
