// Exception classes: catching by base class, messages, printing and throwing helpers.
#include "lang/Exception.h"
#include "lang/FormatException.h"
#include "lang/OutOfMemoryException.h"
#include "lang/ThreadInterruptedException.h"
#include "lang/rethrowWithContext.h"
#include "lang/throwError.h"
#include "io/DataCorruptedException.h"
#include "io/FileNotFoundException.h"
#include "io/IOException.h"
#include "gr/GraphicsException.h"
#include "lua/LuaException.h"

#include <gtest/gtest.h>

#include <string>
#include <type_traits>
#include <utility>

using lang::Format;
using lang::String;

namespace
{

// Formats the stored pattern with its arguments and copies exactly length() characters, so the
// result does not depend on a terminator inside the String.
std::string message(const lang::Throwable& e)
{
	// For example, Format("kind {0}", "marker") formats to "kind marker", the string that caughtAs
	// compares against.
	const String s = e.getMessage().format();
	return std::string(s.c_str(), s.length());
}

// Whether an E thrown through throwError reaches a handler for Base, with its message intact.
template <class E, class Base>
bool caughtAs()
{
	// The catch-all handler below keeps any exception that does not match Base inside this
	// function, so the test sees false rather than an escaping exception.
	try
	{
		lang::throwError(E(Format("kind {0}", "marker")));
	}
	catch (const Base& e)
	{
		// Checking the text as well as the handler also shows that the pattern's arguments
		// survived being thrown through throwError.
		return message(e) == "kind marker";
	}
	catch (...)
	{
	}
	// Reached when the catch-all handler ran, or if throwError returned without throwing.
	return false;
}

} // namespace

// Each row throws the first class and expects a handler for the second to catch it, with the
// message unchanged.
TEST(ThrowableTest, EveryClassIsCaughtByItsBases)
{
	EXPECT_TRUE((caughtAs<lang::Exception, lang::Exception>()));
	EXPECT_TRUE((caughtAs<lang::FormatException, lang::Exception>()));
	EXPECT_TRUE((caughtAs<lang::OutOfMemoryException, lang::Exception>()));
	EXPECT_TRUE((caughtAs<lang::ThreadInterruptedException, lang::Exception>()));
	EXPECT_TRUE((caughtAs<io::IOException, lang::Exception>()));
	EXPECT_TRUE((caughtAs<io::DataCorruptedException, io::IOException>()));
	EXPECT_TRUE((caughtAs<io::DataCorruptedException, lang::Exception>()));
	EXPECT_TRUE((caughtAs<io::FileNotFoundException, io::IOException>()));
	EXPECT_TRUE((caughtAs<gr::GraphicsException, lang::Exception>()));
	EXPECT_TRUE((caughtAs<lua::LuaException, lang::Exception>()));

	// Siblings do not catch each other, and a base is not caught as a derived class.
	EXPECT_FALSE((caughtAs<io::IOException, io::DataCorruptedException>()));
	// Cross-branch pairs: a graphics error must not reach an I/O handler, and a Lua error must not
	// reach a format handler.
	EXPECT_FALSE((caughtAs<gr::GraphicsException, io::IOException>()));
	EXPECT_FALSE((caughtAs<lua::LuaException, lang::FormatException>()));
	// A plain Exception must slip past a handler for the more derived OutOfMemoryException.
	EXPECT_FALSE((caughtAs<lang::Exception, lang::OutOfMemoryException>()));
}

TEST(ThrowableTest, FileNotFoundMessageExpands)
{
	try
	{
		// Uses a plain throw expression rather than throwError, so the base-class match does not
		// depend on the helper.
		throw io::FileNotFoundException(Format("Failed to open {0} for writing", "settings.lua"));
	}
	catch (const io::IOException& e)
	{
		EXPECT_EQ("Failed to open settings.lua for writing", message(e));
		// Returning here skips the ADD_FAILURE below, which runs only if the try block finished
		// without throwing.
		return;
	}
	ADD_FAILURE() << "not caught as IOException";
}

TEST(ThrowableTest, OutOfMemoryHasAnEmptyMessage)
{
	try
	{
		// The expected message is empty, which differs from the placeholder that print uses for a
		// default-constructed exception.
		lang::throwOutOfMemory();
	}
	catch (const lang::OutOfMemoryException& e)
	{
		EXPECT_EQ("", message(e));
		return;
	}
	ADD_FAILURE() << "throwOutOfMemory did not throw OutOfMemoryException";
}

TEST(ThrowableTest, PrintWritesTheWholeMessageToStandardOutput)
{
	const io::IOException e(Format("Unexpected end of file in {0}.", "data.bin"));
	testing::internal::CaptureStdout();
	// The expected output is "EXCEPTION: ", then the formatted message, then one newline.
	e.print();
	EXPECT_EQ("EXCEPTION: Unexpected end of file in data.bin.\n", testing::internal::GetCapturedStdout());

	// The debug expansion at construction is cut at 256 bytes; the kept message is not.
	const std::string name(700, 'n');
	// With a 700-character argument, the formatted message is 709 characters long.
	const lang::Exception longOne(Format("missing {0}!", name.c_str()));
	testing::internal::CaptureStdout();
	longOne.print();
	EXPECT_EQ("EXCEPTION: missing " + name + "!\n", testing::internal::GetCapturedStdout());

	// No report is ever a bare "EXCEPTION: ".
	testing::internal::CaptureStdout();
	// A default-constructed exception has no pattern, so print writes the placeholder text
	// instead.
	lang::Exception().print();
	EXPECT_EQ(std::string("EXCEPTION: ") + lang::Throwable::NO_MESSAGE_TEXT + "\n",
		testing::internal::GetCapturedStdout());
	// Checks that the placeholder is non-empty, because an empty one would let the previous
	// expectation pass with a bare prefix.
	EXPECT_NE("", std::string(lang::Throwable::NO_MESSAGE_TEXT));
}

TEST(ThrowableTest, PrintToStandardErrorWritesTheSameLineThere)
{
	const io::IOException e(Format("Unexpected end of file in {0}.", "data.bin"));
	// Standard output is captured too, so the test can prove that nothing was written there.
	testing::internal::CaptureStdout();
	testing::internal::CaptureStderr();
	e.printToStandardError();
	EXPECT_EQ("EXCEPTION: Unexpected end of file in data.bin.\n", testing::internal::GetCapturedStderr());
	EXPECT_EQ("", testing::internal::GetCapturedStdout());
}

/** The class and message of what rethrow raises when it runs inside a handler of thrown. */
template <class Thrown>
std::pair<std::string, std::string> rethrown(const Thrown& thrown, void (*rethrow)())
{
	// The inner catch-all handler is what makes the thrown object the current exception while
	// rethrow runs. The outer handlers list derived classes before their bases
	// (FileNotFoundException before IOException before Exception), so the reported name is the
	// most derived one that matches.
	try
	{
		try
		{
			throw thrown;
		}
		catch (...)
		{
			rethrow();
		}
	}
	catch (const lang::OutOfMemoryException& e)
	{
		return {"OutOfMemoryException", message(e)};
	}
	catch (const io::FileNotFoundException& e)
	{
		return {"FileNotFoundException", message(e)};
	}
	catch (const io::IOException& e)
	{
		return {"IOException", message(e)};
	}
	catch (const lang::Exception& e)
	{
		return {"Exception", message(e)};
	}
	catch (int)
	{
		return {"int", ""};
	}
	// Reached only if rethrow returns without throwing anything.
	return {"nothing", ""};
}

TEST(ThrowableTest, RethrowWithContextPutsTheContextBeforeTheWholeMessage)
{
	using Result = std::pair<std::string, std::string>;
	// Both lambdas capture nothing, so they convert to the plain function pointer that rethrown
	// takes.
	void (*plain)() = [] { lang::rethrowWithContext("Cannot read a.sheet"); };
	void (*keeping)() = [] {
		// The listed classes are the ones whose type is kept when the exception is rethrown with
		// the added context.
		lang::rethrowWithContextAs<io::FileNotFoundException, io::IOException>("Cannot read a.sheet");
	};
	const io::FileNotFoundException missing(Format("Failed to open {0}", "a.sheet"));
	const io::DataCorruptedException corrupt(Format("Unexpected end of file in {0}.", "ByteArrayInputStream"));
	const lang::Exception blank;

	// Without a list, the class is lost: the result is a plain Exception whose message is the
	// context, then ": ", then the original message.
	EXPECT_EQ(Result("Exception", "Cannot read a.sheet: Failed to open a.sheet"), rethrown(missing, plain));
	EXPECT_EQ(
		Result("FileNotFoundException", "Cannot read a.sheet: Failed to open a.sheet"), rethrown(missing, keeping));
	// The first listed class that matches is kept: a derived class not listed takes its listed base's.
	EXPECT_EQ(Result("IOException", "Cannot read a.sheet: Unexpected end of file in ByteArrayInputStream."),
		rethrown(corrupt, keeping));
	// Exception is not listed, so it stays an Exception. Its formatted message is empty, so
	// nothing follows the separator, and the print placeholder is not inserted.
	EXPECT_EQ(Result("Exception", "Cannot read a.sheet: "), rethrown(blank, keeping));
	// Running out of memory and foreign exceptions pass unchanged.
	EXPECT_EQ(Result("OutOfMemoryException", ""), rethrown(lang::OutOfMemoryException(), plain));
	EXPECT_EQ(Result("OutOfMemoryException", ""), rethrown(lang::OutOfMemoryException(), keeping));
	// An int is not a Throwable, so it is rethrown as the same int.
	EXPECT_EQ(Result("int", ""), rethrown(7, keeping));
}

TEST(ThrowableTest, MalformedPatternRaisesFormatExceptionInstead)
{
	try
	{
		// The '{' is at offset 15 and its digit at 16, and the pattern ends there. Formatting
		// therefore fails, and a FormatException escapes from the constructor.
		io::IOException e(Format("Failed to read {0", "x"));
		ADD_FAILURE() << "built an exception from a malformed pattern";
	}
	catch (const io::IOException&)
	{
		ADD_FAILURE() << "caught the exception being built";
	}
	catch (const lang::FormatException& e)
	{
		// The IOException handler comes first, so reaching this handler also shows that
		// FormatException is not derived from IOException.
		EXPECT_EQ("Failed to format \"Failed to read {0\", '}' not found after 16", message(e));
	}
}

TEST(ThrowableTest, CopiesKeepTheWholeMessage)
{
	// 300 characters is more than the 256-byte cut of the debug expansion.
	const std::string longText(300, 'q');
	lang::Exception copy;
	{
		const lua::LuaException original(Format("{0} at line {1}", longText.c_str(), 12));
		// A LuaException is assigned into a plain Exception. The original is then destroyed at the
		// closing brace, before the message is read.
		copy = original;
	}
	EXPECT_EQ(longText + " at line 12", message(copy));
}

TEST(ThrowableTest, ThrowErrorThrowsTheStaticType)
{
	// With no virtual functions, a throw expression copies only the static type of its operand.
	// That is why throwError(asBase) below throws a plain IOException.
	static_assert(!std::is_polymorphic<lang::Throwable>::value, "exceptions are handled by static type");
	const io::DataCorruptedException corrupt(Format("bad index"));
	const io::IOException& asBase = corrupt;
	// Thrown through a base reference, only the base part is thrown.
	EXPECT_THROW(
		{
			try
			{
				// EXPECT_THROW passes only if the sliced IOException escapes the inner handler for
				// the derived class.
				lang::throwError(asBase);
			}
			catch (const io::DataCorruptedException&)
			{
				FAIL() << "sliced exception caught as the derived class";
			}
		},
		io::IOException);
}
