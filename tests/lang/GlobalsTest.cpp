// The engine-wide pointer record before any owner has set it.
#include "lang/Globals.h"

#include <gtest/gtest.h>

namespace
{

// Taken during static initialisation, before any test can make a temporary buffer.
const lang::Globals atStart = lang::globals;

} // namespace

TEST(GlobalsTest, EveryPointerIsNullBeforeItsOwnerSetsIt)
{
	EXPECT_EQ(nullptr, atStart.m_resourceManager);
	EXPECT_EQ(nullptr, atStart.m_tempBufferPool);
	EXPECT_EQ(nullptr, atStart.m_app);
}
