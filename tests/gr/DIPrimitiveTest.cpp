// Tests of the in-memory primitive: storage layout, vertex and index exchange, bone remapping and depth sorts.
#include "gr/DIPrimitive.h"
#include "gr/GraphicsException.h"
#include "lang/Ptr.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <vector>

using gr::DIPrimitive;
using gr::VertexFormat;

namespace
{

// The primitive's pure methods are filled with no-ops so that storage, exchange and sorting can be
// tested on their own; the constructor goes straight to init.
class TestPrimitive : public DIPrimitive
{
public:
	TestPrimitive(const VertexFormat& format, int vertices, int indices) { init(format, vertices, indices); }
	void setShader(gr::Shader*) override {}
	void render() override {}
	int getType() const override { return 3; }
	gr::Shader* getShader() const override { return nullptr; }
};

// Three floats of position (12 bytes) and two of texture coordinates (8 bytes) make 20 bytes a
// vertex.
VertexFormat positionsAndTexCoords()
{
	VertexFormat f;
	f.setPosition(VertexFormat::DF_V3_32);
	f.addTextureCoordinates(VertexFormat::DF_V2_32);
	return f;
}

std::vector<int> indicesOf(DIPrimitive& p)
{
	std::vector<int> out(size_t(p.getIndexCount()));
	p.getIndices(0, out.data(), p.getIndexCount());
	return out;
}

// Three triangles along z: triangle t has its three vertices at z = depths[t].
TestPrimitive* makeLayers(const float depths[3])
{
	VertexFormat f;
	f.setPosition(VertexFormat::DF_V3_32);
	TestPrimitive* p = new TestPrimitive(f, 9, 9);
	for (int t = 0; t < 3; ++t)
	{
		// The exchange arrays take four floats a vertex even for a three-value position, so each
		// corner's fourth value is padding.
		const float corners[12] = {0, 0, depths[t], 0, 1, 0, depths[t], 0, 0, 1, depths[t], 0};
		p->setVertexPositions(3 * t, corners, 3);
	}
	const int indices[9] = {0, 1, 2, 3, 4, 5, 6, 7, 8};
	p->setIndices(0, indices, 9);
	return p;
}

TEST(DIPrimitiveTest, StorageLayout)
{
	TestPrimitive p(positionsAndTexCoords(), 4, 6);
	// For 4 vertices and 6 indices: 64 bytes besides, 4 * 20 bytes of vertices, and 6 two-byte
	// indices.
	EXPECT_EQ(64 + 4 * 20 + 12, p.getStorageSize());
	void* positions;
	void* texCoords;
	int stride;
	p.getVertexPointer(VertexFormat::COMPONENT_POSITION, &positions, &stride);
	EXPECT_EQ(12, stride);
	p.getVertexPointer(VertexFormat::COMPONENT_TEXCOORD0, &texCoords, &stride);
	EXPECT_EQ(8, stride);
	// Each component has its own array: the texture coordinates follow the 4 positions of 12 bytes
	// (48), and the indices follow those at 48 + 4 * 8 = 80.
	EXPECT_EQ(48, static_cast<char*>(texCoords) - static_cast<char*>(positions));
	void* normals;
	// An absent component gives a null pointer and a stride of 0.
	p.getVertexPointer(VertexFormat::COMPONENT_NORMAL, &normals, &stride);
	EXPECT_EQ(nullptr, normals);
	EXPECT_EQ(0, stride);
	uint16_t* indices;
	int indexSize;
	p.getIndexPointer(&indices, &indexSize);
	EXPECT_EQ(2, indexSize);
	EXPECT_EQ(80, reinterpret_cast<char*>(indices) - static_cast<char*>(positions));
	EXPECT_EQ(0, p.getVertexRangeBegin());
	EXPECT_EQ(4, p.getVertexRangeEnd());
	EXPECT_EQ(6, p.getIndexRangeEnd());

	TestPrimitive noIndices(positionsAndTexCoords(), 4, 0);
	noIndices.getIndexPointer(&indices, &indexSize);
	EXPECT_EQ(nullptr, indices);
}

TEST(DIPrimitiveTest, VertexValuesConvertThroughTheComponentTypes)
{
	VertexFormat f = positionsAndTexCoords();
	f.setDiffuse(VertexFormat::DF_V4_8);
	TestPrimitive p(f, 2, 0);
	const float colours[8] = {255.f, 128.5f, 0.f, 300.f, 1.f, 2.f, 3.f, 4.f};
	p.setVertexDiffuse(0, colours, 2);
	float out[8];
	p.getVertexDiffuse(0, out, 2);
	// Stored as signed bytes and read back without scaling.
	EXPECT_EQ(-1.f, out[0]);
	EXPECT_EQ(-128.f, out[1]);
	// 300 keeps only its low byte, 300 - 256 = 44, and 128.5 becomes 128, which reads back as
	// -128.
	EXPECT_EQ(44.f, out[3]);
	EXPECT_EQ(4.f, out[7]);

	const float uv[4] = {0.25f, 0.75f, 9.f, 9.f};
	p.setVertexTextureCoordinates(1, 0, uv, 1);
	p.getVertexTextureCoordinates(1, 0, out, 1);
	EXPECT_EQ(0.25f, out[0]);
	EXPECT_EQ(0.75f, out[1]);
	EXPECT_EQ(0.f, out[2]); // beyond the type's two values
	EXPECT_EQ(0.f, out[3]);

	// An absent component reads as zeros, and writing it changes nothing.
	const float normal[4] = {1, 2, 3, 4};
	p.setVertexNormals(0, normal, 1);
	std::memset(out, 0xFF, sizeof(out));
	p.getVertexNormals(0, out, 2);
	for (float v : out)
		EXPECT_EQ(0.f, v);
}

TEST(DIPrimitiveTest, TextureTransformUserDataAndBoundingBox)
{
	TestPrimitive p(positionsAndTexCoords(), 1, 0);
	// Only {1, 0, 0, 0} counts as identity, so a 0.5 in the fourth value makes the transform
	// non-identity.
	EXPECT_TRUE(p.hasIdentityTextureTransform());
	const float scaled[4] = {1.f, 0.f, 0.f, 0.5f};
	p.setTextureTransform(scaled);
	EXPECT_FALSE(p.hasIdentityTextureTransform());
	const float identity[4] = {1.f, 0.f, 0.f, 0.f};
	p.setTextureTransform(identity);
	EXPECT_TRUE(p.hasIdentityTextureTransform());

	// The particle renderers' fixed-point scale goes into the translation record, which starts at (1, 0, 0, 0).
	EXPECT_EQ(1.f, p.getTranslation()[0]);
	const float fixedPoint[4] = {1.f / 4096.f, 0.f, 0.f, 0.f};
	p.setRotation(fixedPoint);
	// The value given to setRotation must read back byte for byte through getTranslation.
	EXPECT_EQ(0, std::memcmp(fixedPoint, p.getTranslation(), sizeof(fixedPoint)));

	std::vector<uint8_t> bytes(300);
	for (size_t i = 0; i < bytes.size(); ++i)
		bytes[i] = uint8_t(i * 7);
	p.setUserData(bytes.data(), 300);
	// All 300 bytes are kept, but the length reads back as 300 - 256 = 44.
	EXPECT_EQ(44, p.getUserDataLength());
	EXPECT_EQ(0, std::memcmp(bytes.data(), p.getUserData(), 300));
	p.setUserData(nullptr, 0);
	EXPECT_EQ(nullptr, p.getUserData());

	// A second init replaces storage and user data but keeps the texture transform and bounding box.
	const float lo[3] = {-1, -2, -3}, hi[3] = {1, 2, 3};
	p.setBoundingBox(lo, hi, 7);
	p.setTextureTransform(scaled);
	p.setUserData(bytes.data(), 10);
	// A new init must reset the count and the user data while the transform and the box survive.
	p.init(positionsAndTexCoords(), 3, 3);
	EXPECT_EQ(3, p.getVertexCount());
	EXPECT_EQ(0, p.getUserDataLength());
	EXPECT_FALSE(p.hasIdentityTextureTransform());
	EXPECT_EQ(7, p.getBoundingBoxFlag());
	EXPECT_EQ(-2.f, p.getBoundingBoxMin()[1]);
}

TEST(DIPrimitiveTest, IndicesFromEverySourceWidth)
{
	TestPrimitive p(positionsAndTexCoords(), 4, 6);
	const uint32_t wide[2] = {70000, 5};
	// The third argument is the source's index width in bytes: 70000 in four bytes keeps 70000 -
	// 65536 = 4464, a one-byte 200 and a two-byte 65535 arrive unchanged.
	p.setIndices(0, wide, 4, 2);
	const uint8_t narrow[2] = {200, 3};
	p.setIndices(2, narrow, 1, 2);
	const uint16_t shorts[2] = {65535, 9};
	p.setIndices(4, shorts, 2, 2);
	EXPECT_EQ((std::vector<int>{4464, 5, 200, 3, 65535, 9}), indicesOf(p));

	p.setIndices(0, narrow, 3, 2); // an unknown size copies nothing
	EXPECT_EQ(4464, indicesOf(p)[0]);

	// Only the low 16 bits are kept: 0x10002 becomes 2.
	p.setIndexRangeBegin(0x10002);
	EXPECT_EQ(2, p.getIndexRangeBegin());
}

TEST(DIPrimitiveTest, RangesOutsideThePrimitiveAreRefused)
{
	TestPrimitive p(positionsAndTexCoords(), 4, 6);
	float values[8] = {0};
	// Start 3 with 2 vertices would reach vertex 4 of 4, and a negative start is refused as well.
	EXPECT_THROW(p.setVertexPositions(3, values, 2), gr::GraphicsException);
	EXPECT_THROW(p.setVertexPositions(-1, values, 1), gr::GraphicsException);
	EXPECT_THROW(p.getVertexPositions(4, values, 1), gr::GraphicsException);
	const int indices[2] = {1, 2};
	EXPECT_THROW(p.setIndices(5, indices, 2), gr::GraphicsException);
	int out[2];
	EXPECT_THROW(p.getIndices(-1, out, 1), gr::GraphicsException);
	p.setVertexPositions(3, values, 1); // the last vertex is fine

	// Counts beyond 16-bit indices, or negative, are refused before anything changes.
	EXPECT_THROW(p.init(positionsAndTexCoords(), 4, 70000), gr::GraphicsException);
	EXPECT_THROW(p.init(positionsAndTexCoords(), -1, 0), gr::GraphicsException);
	// After the refused inits the counts are still those of the first.
	EXPECT_EQ(6, p.getIndexCount());
	EXPECT_EQ(4, p.getVertexCount());
}

// The second extra component holds four float weights, and the third four byte-sized bone indices.
VertexFormat skinnedFormat()
{
	VertexFormat f;
	f.setPosition(VertexFormat::DF_V3_32);
	f.setDataType(VertexFormat::COMPONENT_2, VertexFormat::DF_V4_32);
	f.setDataType(VertexFormat::COMPONENT_3, VertexFormat::DF_V4_8);
	return f;
}

TEST(DIPrimitiveTest, RemapBoneIndices)
{
	TestPrimitive plain(positionsAndTexCoords(), 1, 0);
	plain.remapBoneIndices(); // no bone component: nothing happens
	EXPECT_EQ(0, plain.getUserDataLength());

	TestPrimitive p(skinnedFormat(), 2, 0);
	const float weights[8] = {0.5f, 0.5f, 0, 0, 1.f, 0, 0, 0};
	const float bones[8] = {7, 3, 9, 0, 3, 100, 0, 0}; // 9, 100 and 0 carry no weight
	p.setVertexComponent2(0, weights, 2);
	p.setVertexComponent3(0, bones, 2);
	// The bones that carry weight, 7 and 3, go into the user data in ascending order, and each
	// vertex's indices are rewritten to places in that table: 7 becomes 1 and 3 becomes 0.
	// Weightless entries become 0, so the second vertex's bone 3 reads 0 as well.
	p.remapBoneIndices();
	ASSERT_EQ(2, p.getUserDataLength());
	EXPECT_EQ(3, p.getUserData()[0]);
	EXPECT_EQ(7, p.getUserData()[1]);
	float out[8];
	p.getVertexComponent3(0, out, 2);
	EXPECT_EQ(1.f, out[0]);
	EXPECT_EQ(0.f, out[1]);
	EXPECT_EQ(0.f, out[4]);
}

TEST(DIPrimitiveTest, WeightedBoneIndicesOutsideTheTableAreRefused)
{
	VertexFormat f = skinnedFormat();
	f.setDataType(VertexFormat::COMPONENT_3, VertexFormat::DF_V4_32);
	TestPrimitive p(f, 1, 0);
	const float weights[4] = {1.f, 0, 0, 0};
	const float bones[4] = {300.f, 0, 0, 0};
	p.setVertexComponent2(0, weights, 1);
	p.setVertexComponent3(0, bones, 1);
	// A weighted index of 300 makes the remap throw before anything is written.
	EXPECT_THROW(p.remapBoneIndices(), gr::GraphicsException);
	float out[4];
	p.getVertexComponent3(0, out, 1);
	EXPECT_EQ(300.f, out[0]); // left as it was
	EXPECT_EQ(0, p.getUserDataLength());
}

TEST(DIPrimitiveTest, BoundingBoxCentre)
{
	float centre[3];
	TestPrimitive empty(positionsAndTexCoords(), 0, 0);
	// With no vertices the centre is zero.
	empty.getBoundingBoxCentre(centre);
	EXPECT_EQ(0.f, centre[0]);

	TestPrimitive p(positionsAndTexCoords(), 2, 0);
	const float positions[8] = {-2, 0, 4, 0, 6, 10, 8, 0};
	p.setVertexPositions(0, positions, 2);
	// The box runs from (-2, 0, 4) to (6, 10, 8), so its centre is (2, 5, 6).
	p.getBoundingBoxCentre(centre);
	EXPECT_EQ(2.f, centre[0]);
	EXPECT_EQ(5.f, centre[1]);
	EXPECT_EQ(6.f, centre[2]);
}

TEST(DIPrimitiveTest, DepthSortsByDistanceFromTheReferencePoint)
{
	const float depths[3] = {1.f, 5.f, 3.f};
	lang::Ptr<TestPrimitive> p = makeLayers(depths);
	const float origin[3] = {0, 0, 0};
	gr::SortBuffer buffer;
	// From the origin the distances are 1, 5 and 3, so back to front takes triangle 1, then 2,
	// then 0.
	p->sortBackToFront(origin, lang::Matrix4x4(1.f), nullptr, 0, buffer);
	EXPECT_EQ((std::vector<int>{3, 4, 5, 6, 7, 8, 0, 1, 2}), indicesOf(*p));
	// Sorting works from the rewritten order.
	p->sortFrontToBack(origin, lang::Matrix4x4(1.f), nullptr, 0, buffer);
	// Front to back gives 1, 3, 5, which is triangles 0, 2, 1 of the original order, read from the
	// list as rewritten above.
	EXPECT_EQ((std::vector<int>{0, 1, 2, 6, 7, 8, 3, 4, 5}), indicesOf(*p));

	// A transform moves the centroids before the distances are taken: z -> -z + 10.
	lang::Matrix4x4 flip(1.f);
	flip(2, 2) = -1.f;
	flip(2, 3) = 10.f;
	// After z becomes 10 - z the depths are 9, 5 and 7, so back to front gives triangles 0, 2, 1.
	p->sortBackToFront(origin, flip, nullptr, 0, buffer);
	EXPECT_EQ((std::vector<int>{0, 1, 2, 6, 7, 8, 3, 4, 5}), indicesOf(*p));
}

TEST(DIPrimitiveTest, OutsideInSortsAboutTheBoxCentre)
{
	const float depths[3] = {0.f, 9.f, 4.f}; // centre z 4.5: the middle layer is nearest
	lang::Ptr<TestPrimitive> p = makeLayers(depths);
	gr::SortBuffer buffer;
	// The middle layer lies 0.5 from the box centre against 4.5 for the others, so inside out
	// sorts it to the front and outside in to the back.
	p->sortInsideOut(buffer);
	EXPECT_EQ(6, indicesOf(*p)[0]);
	p->sortOutsideIn(buffer);
	EXPECT_EQ(6, indicesOf(*p)[6]);
}

TEST(DIPrimitiveTest, SkinnedKeysMoveVerticesByTheirBones)
{
	VertexFormat f = skinnedFormat();
	TestPrimitive p(f, 6, 6);
	const float positions[24] = {0, 0, 1, 0, 1, 0, 1, 0, 0, 1, 1, 0, 0, 0, 2, 0, 1, 0, 2, 0, 0, 1, 2, 0};
	p.setVertexPositions(0, positions, 6);
	const float weights[4] = {1, 0, 0, 0};
	for (int v = 0; v < 6; ++v)
		p.setVertexComponent2(v, weights, 1);
	// The first triangle (z = 1) rides bone 1, which moves it to z = 21; the second stays on bone 0.
	const float onBone1[4] = {1, 1, 0, 0};
	for (int v = 0; v < 3; ++v)
		p.setVertexComponent3(v, onBone1, 1);
	const int indices[6] = {0, 1, 2, 3, 4, 5};
	p.setIndices(0, indices, 6);

	lang::Matrix4x4 bones[2] = {lang::Matrix4x4(1.f), lang::Matrix4x4(1.f)};
	bones[1].data()[14] = 20.f; // the bone translation sits in elements 12 to 14
	const float origin[3] = {0, 0, 0};
	gr::SortBuffer buffer;
	// With the bone's 20 the first triangle sits at distance 21 against 2 for the second, so front
	// to back puts the second (indices 3 to 5) first.
	p.sortFrontToBack(origin, lang::Matrix4x4(1.f), bones, 2, buffer);
	EXPECT_EQ((std::vector<int>{3, 4, 5, 0, 1, 2}), indicesOf(p));

	// A bone index beyond the matrices given is refused.
	const float onBone5[4] = {5, 0, 0, 0};
	p.setVertexComponent3(4, onBone5, 1);
	// Bone 5 has no matrix among the 2 given, so the sort throws.
	EXPECT_THROW(p.sortFrontToBack(origin, lang::Matrix4x4(1.f), bones, 2, buffer), gr::GraphicsException);
}

TEST(DIPrimitiveTest, SortsLeavePrimitivesWithoutIndicesAndRefuseIndicesPastTheVertices)
{
	TestPrimitive none(positionsAndTexCoords(), 3, 0);
	gr::SortBuffer buffer;
	none.sortOutsideIn(buffer);
	// A primitive with no indices leaves the buffer at size 0.
	EXPECT_EQ(0, buffer.size());

	TestPrimitive bad(positionsAndTexCoords(), 3, 3);
	const int indices[3] = {0, 1, 3};
	bad.setIndices(0, indices, 3);
	const float origin[3] = {0, 0, 0};
	// Index 3 names a fourth vertex of three, so the sort throws.
	EXPECT_THROW(bad.sortBackToFront(origin, lang::Matrix4x4(1.f), nullptr, 0, buffer), gr::GraphicsException);
}

TEST(DIPrimitiveTest, SortBufferGrowsAndZeroes)
{
	gr::SortBuffer buffer;
	buffer.reserve(4, 1); // 2 * 4 + 4 * 1 = 12 bytes
	EXPECT_EQ(12, buffer.size());
	// The first reserve asks for 12 bytes and must give a capacity of 32.
	EXPECT_EQ(32, buffer.capacity());
	buffer.scratch()[2] = 0xFFFF;
	buffer.reserve(40, 10); // 120 bytes: the larger of the need and twice the capacity
	EXPECT_EQ(120, buffer.size());
	EXPECT_EQ(120, buffer.capacity());
	buffer.reserve(4, 1);
	EXPECT_EQ(120, buffer.capacity()); // never shrinks
	// The bytes past the first reserve must read as zero after the buffer grows.
	for (int i = 12; i < 120; ++i)
		EXPECT_EQ(0, buffer.data()[i]) << i;
	// order() must start 4 bytes into the buffer's data.
	EXPECT_EQ(reinterpret_cast<const uint8_t*>(buffer.order()), buffer.data() + 4);
}

} // namespace
