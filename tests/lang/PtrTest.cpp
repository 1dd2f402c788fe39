// Reference counting of shared objects through Ptr.
#include "Tracked.h"
#include "lang/Object.h"
#include "lang/Ptr.h"

#include <gtest/gtest.h>

#include <thread>

using lang::Object;
using lang::Ptr;

namespace
{

using langtest::Tracked;

// Records, as it dies, the count another object has at that moment.
class Watcher : public Tracked
{
public:
	// Keeps raw pointers only, so watched must outlive this object because the destructor reads
	// its count.
	Watcher(int* deletions, const Object* watched, int* seen) :
		Tracked(deletions), m_watched(watched), m_seen(seen) {}
	// Reading the count here shows whether a reassigned Ptr had already counted its new object
	// when the old one was deleted.
	~Watcher() override { *m_seen = m_watched->references(); }

private:
	const Object* m_watched;
	int* m_seen;
};

class Derived : public Tracked
{
public:
	using Tracked::Tracked;
};

} // namespace

TEST(PtrTest, NullPointerChangesAndDeletesNothing)
{
	Ptr<Tracked> a;
	// Copies and assignments between null Ptrs must touch no count and delete nothing. Both
	// operator bool and ! report null.
	Ptr<Tracked> b(a);
	Ptr<Tracked> c(nullptr);
	c = a;
	a = b;
	EXPECT_EQ(nullptr, a.ptr());
	EXPECT_FALSE(b);
	EXPECT_TRUE(!c);
}

TEST(PtrTest, NewObjectStartsAtZeroAndFirstPtrRaisesItToOne)
{
	int deletions = 0;
	Tracked* o = new Tracked(&deletions);
	// A freshly allocated object starts at 0, so one Ptr raises the count to 1, and that Ptr's
	// destruction brings it back to 0 and deletes the object.
	EXPECT_EQ(0, o->references());
	{
		Ptr<Tracked> p(o);
		EXPECT_EQ(1, o->references());
		EXPECT_EQ(o, p.ptr());
		EXPECT_EQ(o, &*p);
	}
	EXPECT_EQ(1, deletions);
}

TEST(PtrTest, SelfAssignmentOfTheOnlyReferenceKeepsTheObject)
{
	int deletions = 0;
	Ptr<Tracked> p(new Tracked(&deletions));
	Ptr<Tracked>& alias = p;
	// Self-assignment, through an alias or from the raw pointer, must count before releasing.
	// Releasing first would drop the count from 1 to 0 and delete the object.
	p = alias;
	EXPECT_EQ(0, deletions);
	EXPECT_EQ(1, p->references());
	p = p.ptr();
	EXPECT_EQ(0, deletions);
	EXPECT_EQ(1, p->references());
}

TEST(PtrTest, AssigningASecondObjectCountsItBeforeDeletingTheFirst)
{
	int firstDeletions = 0;
	int secondDeletions = 0;
	int seen = -1;
	Tracked* second = new Tracked(&secondDeletions);
	Ptr<Tracked> p(new Watcher(&firstDeletions, second, &seen));

	// The test expects second to go from 0 to 1 before the Watcher dies, so seen is 1. A
	// release-first order would record 0.
	p = second;
	EXPECT_EQ(1, firstDeletions);
	EXPECT_EQ(1, seen);
	EXPECT_EQ(0, secondDeletions);
	EXPECT_EQ(1, second->references());
}

TEST(PtrTest, LastOfTwoPointersDeletes)
{
	int deletions = 0;
	Tracked* o = new Tracked(&deletions);
	Ptr<Tracked>* a = new Ptr<Tracked>(o);
	// The count goes from 2 to 1 on the first delete, and only reaching 0 deletes the object.
	Ptr<Tracked>* b = new Ptr<Tracked>(*a);
	EXPECT_EQ(2, o->references());
	delete a;
	EXPECT_EQ(0, deletions);
	EXPECT_EQ(1, o->references());
	delete b;
	EXPECT_EQ(1, deletions);
}

TEST(PtrTest, MovingHandsOverTheReference)
{
	int deletions = 0;
	Ptr<Tracked> a(new Tracked(&deletions));
	Tracked* o = a.ptr();
	// A move hands over the reference without changing the count: it stays 1 and the source
	// becomes null.
	Ptr<Tracked> b(std::move(a));
	EXPECT_EQ(nullptr, a.ptr());
	EXPECT_EQ(1, o->references());

	Ptr<Tracked> c;
	c = std::move(b);
	EXPECT_EQ(nullptr, b.ptr());
	EXPECT_EQ(1, o->references());

	c = nullptr;
	EXPECT_EQ(1, deletions);
}

TEST(PtrTest, DerivedPointerSharesTheCountWithItsBase)
{
	int deletions = 0;
	Ptr<Derived> d(new Derived(&deletions));
	// Converting to the base type shares the object's single count, hence 2. After d.release() the
	// object must survive, and only base's drop to 0 deletes it.
	Ptr<Tracked> base(d);
	EXPECT_EQ(2, d->references());
	d.release();
	EXPECT_EQ(0, deletions);
	base = Ptr<Derived>();
	EXPECT_EQ(1, deletions);
}

TEST(PtrTest, CopiedObjectStartsUnreferenced)
{
	int deletions = 0;
	Ptr<Tracked> p(new Tracked(&deletions));
	// The count belongs to the object's identity, not its contents. Copy-construction and
	// copy-assignment leave the copy at 0 and the source at 1.
	Tracked copy(*p);
	EXPECT_EQ(0, copy.references());
	copy = *p;
	EXPECT_EQ(0, copy.references());
	EXPECT_EQ(1, p->references());
}

TEST(PtrTest, CountsStayExactWhenThreadsShareAnObject)
{
	const int COPIES_PER_THREAD = 200000;
	int deletions = 0;
	Ptr<Tracked> shared(new Tracked(&deletions));
	Tracked* o = shared.ptr();

	// Each iteration raises the count by two and lowers it by two, from two threads at once. A
	// non-atomic update would show as a final count other than 1 or an early deletion.
	auto churn = [o]() {
		for (int i = 0; i < COPIES_PER_THREAD; ++i)
		{
			Ptr<Tracked> local(o);
			Ptr<Tracked> copy(local);
		}
	};
	std::thread t1(churn);
	std::thread t2(churn);
	t1.join();
	t2.join();

	EXPECT_EQ(0, deletions);
	EXPECT_EQ(1, o->references());
	shared = nullptr;
	EXPECT_EQ(1, deletions);
}
