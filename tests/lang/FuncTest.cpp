// Member-function delegates: calls, argument copies, clones and virtual members.
#include "lang/Func1.h"
#include "lang/Func2.h"
#include "lang/Func3.h"
#include "lang/String.h"

#include <gtest/gtest.h>

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

namespace
{

class Worker
{
public:
	virtual ~Worker() = default;

	// tick is virtual, so a delegate built from &Worker::tick but bound to a LoudWorker records
	// "loud tick", which is what the first test checks.
	virtual void tick() { m_calls.push_back("tick"); }

	// Takes its String by value and then changes only that local copy, so a delegate that hands
	// over its stored argument records the same text on every call.
	void one(lang::String a)
	{
		m_calls.push_back(a.c_str());
		a.append("!", 1);
	}

	// Both parameters arrive by value, so the assignment and the append change copies only, and
	// the test expects identical records for two calls.
	void two(lang::String a, lang::String b)
	{
		m_calls.push_back(std::string(a.c_str()) + "|" + b.c_str());
		a = "changed";
		b.append(" more", 5);
	}

	// Writes through both references; the Func3 test still expects "url|file" on each later call
	// and on the clone, so these writes must not reach the strings the delegate stores.
	void twoByReference(lang::String& a, lang::String& b)
	{
		m_calls.push_back(std::string(a.c_str()) + "|" + b.c_str());
		a = "changed";
		b = "changed";
	}

	std::vector<std::string> m_calls;
};

class LoudWorker : public Worker
{
public:
	void tick() override { m_calls.push_back("loud tick"); }
};

} // namespace

TEST(FuncTest, Func1CallsTheMemberThroughTheVtable)
{
	LoudWorker w;
	// The member pointer names Worker::tick while the object is a LoudWorker, so the call must go
	// through virtual dispatch.
	lang::Func1<void, void (Worker::*)(), Worker*> f(&Worker::tick, &w);
	f();
	// clone returns a new FuncBase owned by the unique_ptr, and it must call the same member on
	// the same object.
	std::unique_ptr<lang::FuncBase> copy(f.clone());
	(*copy)();
	EXPECT_EQ((std::vector<std::string>{"loud tick", "loud tick"}), w.m_calls);
}

TEST(FuncTest, Func2PassesAFreshCopyEachCall)
{
	Worker w;
	lang::Func2<void, void (Worker::*)(lang::String), Worker*, lang::String> f(&Worker::one, &w, "level");
	f();
	f();
	EXPECT_EQ((std::vector<std::string>{"level", "level"}), w.m_calls);
}

TEST(FuncTest, Func3StoredStringsSurviveCallsAndClones)
{
	Worker w;
	typedef lang::Func3<void, void (Worker::*)(lang::String, lang::String), Worker*, lang::String, lang::String> ByValue;
	typedef lang::Func3<void, void (Worker::*)(lang::String&, lang::String&), Worker*, lang::String, lang::String>
		ByReference;
	ByValue f(&Worker::two, &w, "http://host/level", "level.lua");
	f();
	f();
	ByReference g(&Worker::twoByReference, &w, "url", "file");
	g();
	g();
	std::unique_ptr<lang::FuncBase> clone(g.clone());
	(*clone)();
	EXPECT_EQ((std::vector<std::string>{"http://host/level|level.lua", "http://host/level|level.lua", "url|file",
	                                    "url|file", "url|file"}),
	          w.m_calls);
}

#if defined(__x86_64__)
// A pointer to a virtual member holds 1 plus its byte offset in the table of virtual operations.
TEST(FuncTest, CallAndCloneComeFirstInTheVirtualTable)
{
	// Mirrors the two-word layout of a member-function pointer on x86-64 under the Itanium C++
	// ABI: for a virtual member the first word is 1 plus the slot's byte offset, and the second is
	// the this adjustment.
	struct VirtualMember
	{
		uintptr_t slotOffsetPlusOne;
		ptrdiff_t adjustment;
	};
	void (lang::FuncBase::*call)() = &lang::FuncBase::operator();
	lang::FuncBase* (lang::FuncBase::*clone)() const = &lang::FuncBase::clone;
	static_assert(sizeof(call) == sizeof(VirtualMember), "two-word member pointers");
	VirtualMember callRep;
	VirtualMember cloneRep;
	// memcpy reads the pointer's bytes without punning through a cast.
	memcpy(&callRep, &call, sizeof callRep);
	memcpy(&cloneRep, &clone, sizeof cloneRep);
	// A value of 1 means byte offset 0, so operator() must sit in the first slot; clone at 1 plus
	// one pointer size must sit in the second.
	EXPECT_EQ(1u, callRep.slotOffsetPlusOne);
	EXPECT_EQ(1u + sizeof(void*), cloneRep.slotOffsetPlusOne);
}
#endif
