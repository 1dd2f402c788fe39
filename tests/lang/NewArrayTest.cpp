// Allocation failures surface as OutOfMemoryException, never as std::bad_alloc.
#include "lang/newArray.h"

#include "lang/OutOfMemoryException.h"

#include <gtest/gtest.h>

#include <cstdlib>

namespace
{

// A type whose allocations fail while s_fail is set, as the heap does when it is exhausted.
struct Scarce
{
	Scarce() : m_value(7) {}
	explicit Scarce(int value) : m_value(value) {}

	// For s_fail to matter, the library allocation has to reach these nothrow forms, and the test
	// expects a null return to become OutOfMemoryException.
	static void* operator new(size_t size, const std::nothrow_t&) noexcept { return s_fail ? nullptr : malloc(size); }
	static void* operator new[](size_t size, const std::nothrow_t&) noexcept { return s_fail ? nullptr : malloc(size); }
	// The deletes use free to match the malloc in the new forms. The runtime calls the nothrow
	// deletes if a constructor throws after a nothrow new.
	static void operator delete(void* p) noexcept { free(p); }
	static void operator delete[](void* p) noexcept { free(p); }
	static void operator delete(void* p, const std::nothrow_t&) noexcept { free(p); }
	static void operator delete[](void* p, const std::nothrow_t&) noexcept { free(p); }

	int m_value;
	static bool s_fail;
};

bool Scarce::s_fail = false;

} // namespace

TEST(NewArrayTest, FailedAllocationThrowsOutOfMemory)
{
	// EXPECT_THROW does not abort the test, so execution reaches the reset and later tests get
	// working allocations.
	Scarce::s_fail = true;
	EXPECT_THROW(lang::newArray<Scarce>(4), lang::OutOfMemoryException);
	EXPECT_THROW(lang::newObject<Scarce>(3), lang::OutOfMemoryException);
	Scarce::s_fail = false;
}

TEST(NewArrayTest, SuccessfulAllocationConstructs)
{
	Scarce* block = lang::newArray<Scarce>(3);
	// The count form default-constructs every element, so each holds 7. The value 42 shows that
	// newObject forwards its argument to the explicit constructor.
	EXPECT_EQ(7, block[2].m_value);
	// delete[] and delete use the class's free-based operators, which pair with the malloc in the
	// nothrow new.
	delete[] block;
	Scarce* one = lang::newObject<Scarce>(42);
	EXPECT_EQ(42, one->m_value);
	delete one;
}
