// The messages between the game and a page's process: framed, read back field by field, broken streams refused,
// and those over the size limit refused by their writer.
#include "pf/WebViewHostChannel.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <sys/socket.h>
#include <unistd.h>

namespace
{

using pf::webviewhost::Channel;
using pf::webviewhost::MessageReader;
using pf::webviewhost::MessageWriter;

/** A socket pair: the test writes raw bytes into one end, a Channel reads the other. */
class WebViewHostProtocolTest : public ::testing::Test
{
protected:
	int ends[2] = {-1, -1};

	void SetUp() override { ASSERT_EQ(0, socketpair(AF_UNIX, SOCK_STREAM, 0, ends)); }

	void TearDown() override
	{
		for (int end : ends)
			if (end >= 0)
				close(end);
	}

	void write(const std::string& bytes) { ASSERT_EQ(ssize_t(bytes.size()), ::write(ends[0], bytes.data(), bytes.size())); }
};

TEST_F(WebViewHostProtocolTest, AMessageArrivesWholeEvenByteByByteAndReadsBackFieldByField)
{
	const std::string text("a\0b", 3);
	const std::string message = MessageWriter(7).add(int32_t(-5)).add(1.5f).add(text).add(std::string()).take();
	const std::string second = MessageWriter(8).take();
	Channel channel(ends[1]);
	MessageReader reader(nullptr, 0);
	for (size_t i = 0; i + 1 < message.size(); ++i)
	{
		write(message.substr(i, 1));
		ASSERT_TRUE(channel.receive());
		ASSERT_FALSE(channel.next(&reader)) << "a message of " << i + 1 << " of its " << message.size() << " bytes";
	}
	write(message.substr(message.size() - 1) + second);
	ASSERT_TRUE(channel.receive());
	ASSERT_TRUE(channel.next(&reader));
	EXPECT_EQ(7, reader.type());
	EXPECT_EQ(-5, reader.readInt());
	EXPECT_EQ(1.5f, reader.readFloat());
	EXPECT_EQ(text, reader.readText());
	EXPECT_EQ("", reader.readText());
	EXPECT_TRUE(reader.ok());
	// Past its end, a field fails and so does every later one.
	EXPECT_EQ(0, reader.readInt());
	EXPECT_FALSE(reader.ok());
	ASSERT_TRUE(channel.next(&reader));
	EXPECT_EQ(8, reader.type());
	EXPECT_FALSE(channel.next(&reader));
	EXPECT_FALSE(channel.failed());

	// The peer's end: what came before it is still read, and no more comes.
	write(MessageWriter(9).take());
	close(ends[0]);
	ends[0] = -1;
	EXPECT_FALSE(channel.receive());
	ASSERT_TRUE(channel.next(&reader));
	EXPECT_EQ(9, reader.type());
}

TEST_F(WebViewHostProtocolTest, ALengthOfNothingOrBeyondTheLimitBreaksTheStream)
{
	for (uint32_t length : {0u, pf::webviewhost::MAX_MESSAGE_BYTES + 1})
	{
		Channel channel(ends[1]);
		std::string bytes(sizeof(length), '\0');
		std::memcpy(&bytes[0], &length, sizeof(length));
		write(bytes + MessageWriter(1).take());
		channel.receive();
		MessageReader reader(nullptr, 0);
		EXPECT_FALSE(channel.next(&reader)) << length;
		EXPECT_TRUE(channel.failed()) << length;
		EXPECT_FALSE(channel.next(&reader)) << length << ": a message after the broken one";
	}
}

TEST_F(WebViewHostProtocolTest, TheWriterRefusesWhatTheReaderWouldAndNothingElse)
{
	const uint32_t limit = pf::webviewhost::MAX_MESSAGE_BYTES;
	// A message of one text: the type byte and the text's length field come before it.
	const size_t before = 1 + sizeof(uint32_t);
	const struct
	{
		const char* name;
		size_t text;
		bool fieldAfter;
		bool fits;
	} cases[] = {
		{"at the limit", limit - before, false, true},
		{"a byte over it", limit - before + 1, false, false},
		{"a field past it", limit - before, true, false},
	};
	for (const auto& c : cases)
	{
		MessageWriter writer(7);
		writer.add(std::string(c.text, 'x'));
		if (c.fieldAfter)
			writer.add(int32_t(1));
		EXPECT_EQ(c.fits, writer.fits()) << c.name;
		const std::string bytes = writer.take();
		size_t offset = 0;
		uint32_t length = 0;
		if (c.fits)
		{
			EXPECT_EQ(pf::webviewhost::Framing::COMPLETE, pf::webviewhost::nextMessage(bytes, 0, &offset, &length));
			EXPECT_EQ(limit, length);
		}
		else
			EXPECT_EQ(0u, bytes.size()) << c.name;
	}
}

TEST_F(WebViewHostProtocolTest, ATextLongerThanItsMessageFailsToRead)
{
	// A text field whose length runs past the message: the reader must not read beyond it.
	std::string body = MessageWriter(3).add(std::string("abcdef")).take().substr(sizeof(uint32_t));
	body.resize(body.size() - 2);
	MessageReader reader(body.data(), static_cast<uint32_t>(body.size()));
	EXPECT_EQ("", reader.readText());
	EXPECT_FALSE(reader.ok());
}

} // namespace
