// The demo's pictures: sprite sheets with their descriptions, theme layers, surface textures and the font.
#include "Art.h"

#include "Canvas.h"
#include "PixelFont.h"

#include <cmath>
#include <fstream>
#include <functional>
#include <stdexcept>
#include <vector>

namespace datamaker
{

namespace
{
// A painter draws one sprite into the rectangle x, y, w, h that writeSheet or writeTexture hands
// it, so one painter serves every size a sprite list asks for.
typedef std::function<void(Canvas&, int x, int y, int w, int h)> Painter;

// One entry of a sheet: its name and size go into the description as they are, and the painter
// fills the place writeSheet finds for it.
struct SpritePainting
{
	std::string name;
	int width, height;
	Painter paint;
	bool centrePivot = true; // else the pivot is the bottom-left corner (ground layers)
};

const Colour WOOD_LIGHT{196, 140, 82, 255}, WOOD_DARK{120, 74, 38, 255};
const Colour ROCK_LIGHT{160, 160, 168, 255}, ROCK_DARK{88, 88, 98, 255};
const Colour LIGHT_FILL{170, 225, 245, 210}, LIGHT_EDGE{90, 160, 200, 255};
const Colour SNOW_FILL{246, 250, 255, 255}, SNOW_SHADE{190, 210, 235, 255};

// The grain is a sine across the rows (or columns), so stripes run along the longer side. In an
// 80x16 block, along is the row j, which gives horizontal stripes; in the 16x80 block, along is
// the column, which gives vertical ones.
void paintWood(Canvas& c, int x, int y, int w, int h)
{
	for (int j = 0; j < h; ++j)
		for (int i = 0; i < w; ++i)
		{
			// Grain: stripes along the long side, bent a little by noise.
			const bool alongX = w >= h;
			const float along = alongX ? float(j) : float(i), across = alongX ? float(i) : float(j);
			// Grain lies in 0..1. Squaring it keeps the dark lines narrow, and the mix weight then
			// runs only from 0.15 to 0.6, so no pixel reaches the full dark colour. The noise is
			// taken on 3x3 cells, so the bends are coarse.
			const float grain = 0.5f + 0.5f * sinf(along * 1.3f + 2.5f * sinf(across * 0.08f) + hashNoise(i / 3, j / 3, 7));
			c.set(x + i, y + j, mix(WOOD_LIGHT, WOOD_DARK, 0.15f + 0.45f * grain * grain));
		}
	c.frameRect(x, y, w, h, WOOD_DARK);
}

void paintRock(Canvas& c, int x, int y, int w, int h)
{
	for (int j = 0; j < h; ++j)
		for (int i = 0; i < w; ++i)
		{
			const float n = 0.6f * hashNoise(i / 2, j / 2, 11) + 0.4f * hashNoise(i, j, 12);
			// A border two pixels deep adds 0.6 to the weight. Inside, the weight is 0.2..0.7; on
			// the border it is 0.8..1.3, which mix clamps to 1, so the border is close to or fully
			// ROCK_DARK.
			const float edge = std::min(std::min(i, j), std::min(w - 1 - i, h - 1 - j)) < 2 ? 0.6f : 0.f;
			c.set(x + i, y + j, mix(ROCK_LIGHT, ROCK_DARK, 0.2f + 0.5f * n + edge));
		}
}

void paintLight(Canvas& c, int x, int y, int w, int h)
{
	c.fillRect(x, y, w, h, LIGHT_FILL);
	// The glint is a third of the width, but never less than one pixel; a 16-wide block gets 5.
	c.fillRect(x + 2, y + 2, std::max(1, w / 3), 2, {255, 255, 255, 200}); // a glint
	c.frameRect(x, y, w, h, LIGHT_EDGE);
}

void paintSnowBlock(Canvas& c, int x, int y, int w, int h)
{
	c.verticalGradient(x, y, w, h, SNOW_FILL, SNOW_SHADE);
	// About one speck for every 40 pixels; an 80x16 block gets 32. The positions come from fixed
	// noise seeds, so they are the same in every build.
	for (int k = 0; k < w * h / 40; ++k)
		c.set(x + int(hashNoise(k, 1, 21) * w), y + int(hashNoise(k, 2, 21) * h), {220, 235, 255, 255});
	c.frameRect(x, y, w, h, {160, 185, 220, 255});
}

Painter circle(Colour fill, Colour shade)
{
	return [=](Canvas& c, int x, int y, int w, int h) {
		// Half a pixel less than half the smaller side keeps the soft edge inside the rectangle;
		// 32x32 gives r = 15.5. The lighter disc is 0.8 r and shifted up and left, so the shade
		// shows as a crescent down and to the right.
		const float r = std::min(w, h) / 2.f - 0.5f;
		c.fillCircle(x + w / 2.f, y + h / 2.f, r, shade);
		c.fillCircle(x + w / 2.f - r * 0.15f, y + h / 2.f - r * 0.15f, r * 0.8f, fill);
	};
}

void paintGlider(Canvas& c, int x, int y, int w, int h)
{
	// A round-nosed dart pointing right, with a stripe and an eye.
	const float cx = x + w / 2.f, cy = y + h / 2.f, r = std::min(w, h) / 2.f - 0.5f;
	// The layers go from back to front: a dark rim, the body, a pale stripe, then the white of the
	// eye and its pupil, each drawn over the last.
	c.fillCircle(cx, cy, r, {200, 70, 30, 255});
	c.fillCircle(cx, cy, r * 0.85f, {245, 120, 40, 255});
	c.fillRect(int(cx - r * 0.8f), int(cy - 1), int(r * 1.6f), 2, {255, 230, 170, 255});
	c.fillCircle(cx + r * 0.4f, cy - r * 0.35f, r * 0.22f, {255, 255, 255, 255});
	c.fillCircle(cx + r * 0.45f, cy - r * 0.35f, r * 0.1f, {20, 20, 30, 255});
}

Painter softDot(Colour colour)
{
	return [=](Canvas& c, int x, int y, int w, int h) {
		const float r = std::min(w, h) / 2.f;
		for (int j = 0; j < h; ++j)
			for (int i = 0; i < w; ++i)
			{
				// The distance from the pixel centre is divided by the radius. Alpha falls as 1 -
				// d², so the centre is at full alpha and d = 0.5 gives 75%. Pixels outside the
				// disc are left untouched.
				const float dx = i + 0.5f - w / 2.f, dy = j + 0.5f - h / 2.f;
				const float d = sqrtf(dx * dx + dy * dy) / r;
				if (d < 1)
					c.set(x + i, y + j, {colour.r, colour.g, colour.b, uint8_t(colour.a * (1 - d * d))});
			}
	};
}

void paintStar(Canvas& c, int x, int y, int w, int h)
{
	std::vector<float> points;
	for (int k = 0; k < 10; ++k)
	{
		// There are ten points, starting at the top (-π/2) and 36° apart. They alternate between
		// the full radius and 0.42 of it, which gives a five-pointed star in canvas coordinates.
		const float a = -1.5708f + k * 0.6283f, r = (k % 2 ? 0.42f : 1.f) * std::min(w, h) / 2.f - 0.5f;
		points.push_back(x + w / 2.f + r * cosf(a));
		points.push_back(y + h / 2.f + r * sinf(a));
	}
	c.fillPolygon(points, {255, 205, 40, 255});
}

void paintButton(Canvas& c, int x, int y, int w, int h)
{
	// The gradient is inset by one pixel on every side, so the frame drawn next covers only the
	// border.
	c.verticalGradient(x + 1, y + 1, w - 2, h - 2, {110, 190, 90, 255}, {50, 120, 50, 255});
	c.frameRect(x, y, w, h, {30, 70, 30, 255});
}

void paintPanel(Canvas& c, int x, int y, int w, int h)
{
	c.fillRect(x, y, w, h, {20, 30, 60, 200});
	c.frameRect(x, y, w, h, {200, 220, 255, 255});
}

void paintHills(Canvas& c, int x, int y, int w, int h, Colour top, Colour bottom, float height, int seed)
{
	// A skyline that repeats every w pixels: the sum of whole-period sines.
	for (int i = 0; i < w; ++i)
	{
		// t makes exactly one turn over the width, and every sine has a whole number of periods,
		// so column w would equal column 0 and the layer tiles without a seam.
		const float t = float(i) / w * 6.2831853f;
		// The bracket spans 0..2. For HILLS_FAR (h = 160, height 0.7) the ridge therefore lies
		// between 48 and 115.2 pixels from the top. Below the ridge the colour goes from top to
		// bottom; the rows above are left transparent.
		const float ridge = h * (1 - height) + h * height * 0.3f *
		                    (1 + 0.6f * sinf(t + seed) + 0.3f * sinf(3 * t + 2 * seed) + 0.1f * sinf(7 * t));
		for (int j = int(ridge); j < h; ++j)
			c.set(x + i, y + j, mix(top, bottom, float(j - ridge) / std::max(1.f, h - ridge)));
	}
}

void paintCloud(Canvas& c, int x, int y, int w, int h)
{
	const Colour white{255, 255, 255, 230};
	// Three overlapping discs make the puffs, and the rectangle fills in a flat base between them.
	c.fillCircle(x + w * 0.3f, y + h * 0.6f, h * 0.35f, white);
	c.fillCircle(x + w * 0.55f, y + h * 0.45f, h * 0.45f, white);
	c.fillCircle(x + w * 0.75f, y + h * 0.62f, h * 0.3f, white);
	c.fillRect(x + int(w * 0.25f), y + int(h * 0.6f), int(w * 0.55f), int(h * 0.32f), white);
}

/** Places sprites on shelves, writes the sheet's picture and its description. */
void writeSheet(const std::string& dir, const std::string& name, int sheetWidth, const std::vector<SpritePainting>& sprites)
{
	struct Placed
	{
		const SpritePainting* art;
		int x, y;
	};
	std::vector<Placed> placed;
	// Shelf packing: sprites start one pixel in, are set two pixels apart, and a new shelf starts
	// below the tallest sprite of the last one. With a width of 512 and 160-wide buttons, x goes
	// 1, 163, 325, and the next at 487 would need 648 > 512, so it wraps.
	int x = 1, y = 1, shelf = 0;
	for (const SpritePainting& s : sprites)
	{
		if (x + s.width + 1 > sheetWidth)
		{
			x = 1;
			y += shelf + 2;
			shelf = 0;
		}
		placed.push_back({&s, x, y});
		x += s.width + 2;
		shelf = std::max(shelf, s.height);
	}
	// The height is the smallest power of two that holds the last shelf plus a one-pixel margin;
	// shelves ending at row 300 give 512.
	int height = 1;
	while (height < y + shelf + 1)
		height *= 2;
	Canvas canvas(sheetWidth, height);
	std::ofstream desc(dir + "/" + name + ".desc");
	desc << "# Drawn by data-maker; the sheet " << name << ".png\nsheet " << name << ".png\n";
	for (const Placed& p : placed)
	{
		p.art->paint(canvas, p.x, p.y, p.art->width, p.art->height);
		// A centred pivot of an 80x16 block is 40 8. A ground layer's pivot, such as HILLS_FAR
		// 256x160, is 0 160: its bottom-left corner.
		const int px = p.art->centrePivot ? p.art->width / 2 : 0;
		const int py = p.art->centrePivot ? p.art->height / 2 : p.art->height;
		desc << "sprite " << p.art->name << " " << p.x << " " << p.y << " " << p.art->width << " "
		     << p.art->height << " " << px << " " << py << "\n";
	}
	canvas.writePng(dir + "/" + name + ".png");
	// The stream is checked only after every line is written and the picture saved, so a failed
	// description still leaves a PNG behind.
	if (!desc)
		throw std::runtime_error("cannot write " + dir + "/" + name + ".desc");
}

void writeFont(const std::string& dir)
{
	// Cells are two pixels apart, so a filtered edge never picks up a neighbour's shadow.
	const int scale = 2, cellW = GLYPH_COLUMNS * scale + 2, cellH = GLYPH_ROWS * scale + 2, gap = 2;
	const auto& glyphs = pixelGlyphs();
	const int perRow = 16;
	Canvas canvas(256, 128);
	std::ofstream desc(dir + "/font.desc");
	desc << "# Drawn by data-maker from its own 5x7 alphabet\nfont font.png leading 4 tracking 1\n";
	for (size_t g = 0; g < glyphs.size(); ++g)
	{
		// Glyph g sits in column g % 16 and row g / 16 of the cell grid, so the order of glyphs
		// fixes their places.
		const int x0 = int(g % perRow) * (cellW + gap), y0 = int(g / perRow) * (cellH + gap);
		for (int r = 0; r < GLYPH_ROWS; ++r)
			for (int col = 0; col < GLYPH_COLUMNS; ++col)
				if (glyphs[g].rows[r][col] == '#')
				{
					// A dark shadow one pixel down-right keeps the white text readable on any sky.
					canvas.fillRect(x0 + 2 + col * scale, y0 + 2 + r * scale, scale, scale, {20, 20, 40, 255});
					// The white drawn after the shadow and one pixel up-left covers most of it, so
					// the shadow shows only as a one-pixel rim below and to the right.
					canvas.fillRect(x0 + 1 + col * scale, y0 + 1 + r * scale, scale, scale, {255, 255, 255, 255});
				}
		auto glyphLine = [&](int code) {
			// Each line gives the character code, the cell's corner and size, and cellH - 2, which
			// equals GLYPH_ROWS * scale.
			desc << "glyph " << code << " " << x0 << " " << y0 << " " << cellW << " " << cellH << " " << cellH - 2 << "\n";
		};
		// Casting through unsigned char keeps a code above 127 from being written as a negative
		// number.
		glyphLine(static_cast<unsigned char>(glyphs[g].code));
		if (glyphs[g].code >= 'A' && glyphs[g].code <= 'Z')
			glyphLine(glyphs[g].code - 'A' + 'a'); // lower case shares the capitals
	}
	canvas.writePng(dir + "/font.png");
}

/**
 * A surface texture is a sheet whose one sprite covers the whole picture, so objects can take it by
 * sheet name: the masked drawing repeats the sheet's picture, so it must hold no empty border.
 */
void writeTexture(const std::string& dir, const std::string& name, const std::string& spriteName, const Painter& paint)
{
	// The whole 64x64 picture is the one sprite, with its pivot at the centre, 32 32. Unlike
	// writeSheet, the PNG is written before the description is opened.
	const int size = 64;
	Canvas canvas(size, size);
	paint(canvas, 0, 0, size, size);
	canvas.writePng(dir + "/" + name + ".png");
	std::ofstream desc(dir + "/" + name + ".desc");
	desc << "# Drawn by data-maker: a surface texture\nsheet " << name << ".png\nsprite " << spriteName << " 0 0 "
	     << size << " " << size << " " << size / 2 << " " << size / 2 << "\n";
	if (!desc)
		throw std::runtime_error("cannot write " + dir + "/" + name + ".desc");
}
} // namespace

void drawArt(const std::string& outDir)
{
	const std::string images = outDir + "/images", fonts = outDir + "/fonts";

	// Blocks come in the sizes the levels use, in drawing units (world units x 20).
	std::vector<SpritePainting> game;
	// Five sizes in four materials make 20 block sprites, named like WOOD_80x16.
	for (auto size : std::vector<std::pair<int, int>>{{80, 16}, {16, 80}, {120, 16}, {40, 40}, {16, 48}})
	{
		const std::string suffix = "_" + std::to_string(size.first) + "x" + std::to_string(size.second);
		game.push_back({"WOOD" + suffix, size.first, size.second, paintWood});
		game.push_back({"ROCK" + suffix, size.first, size.second, paintRock});
		game.push_back({"LIGHT" + suffix, size.first, size.second, paintLight});
		game.push_back({"SNOW" + suffix, size.first, size.second, paintSnowBlock});
	}
	game.push_back({"SNOWBALL", 32, 32, circle(SNOW_FILL, SNOW_SHADE)});
	game.push_back({"ROCKBALL", 32, 32, circle(ROCK_LIGHT, ROCK_DARK)});
	game.push_back({"GLIDER", 28, 28, paintGlider});
	// The launcher reuses the wood painter. Since it is taller than wide, its grain runs
	// vertically.
	game.push_back({"LAUNCHER", 24, 60, paintWood});
	for (int k = 1; k <= 3; ++k)
		game.push_back({"TRAIL_WHITE_" + std::to_string(k), 10 - 2 * k, 10 - 2 * k, softDot({255, 255, 255, 230})});
	game.push_back({"PUFF", 24, 24, softDot({255, 255, 255, 200})});
	game.push_back({"SPARK", 12, 12, softDot({255, 220, 90, 255})});
	game.push_back({"CHIP_WOOD", 8, 8, paintWood});
	game.push_back({"CHIP_ROCK", 8, 8, paintRock});
	game.push_back({"CHIP_SNOW", 8, 8, softDot({255, 255, 255, 255})});
	writeSheet(images, "game", 512, game);

	std::vector<SpritePainting> ui = {
		{"BUTTON", 160, 40, paintButton},
		{"BUTTON_SMALL", 40, 40, paintButton},
		{"PANEL", 280, 180, paintPanel},
		{"STAR", 40, 40, paintStar},
		{"STAR_SMALL", 16, 16, paintStar},
	};
	writeSheet(images, "ui", 512, ui);

	// The hills and the grass are ground layers, so they pass false and get a bottom-left pivot;
	// the cloud keeps the centred default.
	std::vector<SpritePainting> theme = {
		{"HILLS_FAR", 256, 160,
		 [](Canvas& c, int x, int y, int w, int h) { paintHills(c, x, y, w, h, {120, 160, 200, 255}, {150, 190, 220, 255}, 0.7f, 1); }, false},
		{"HILLS_NEAR", 256, 120,
		 [](Canvas& c, int x, int y, int w, int h) { paintHills(c, x, y, w, h, {70, 140, 70, 255}, {50, 110, 50, 255}, 0.6f, 4); }, false},
		{"GRASS", 128, 24,
		 [](Canvas& c, int x, int y, int w, int h) {
			 // The band starts six pixels down. Blades two pixels wide, every three pixels, start
			 // 0..6 pixels down, so they poke above the band by different amounts.
			 c.verticalGradient(x, y + 6, w, h - 6, {90, 170, 60, 255}, {60, 120, 40, 255});
			 for (int i = 0; i < w; i += 3)
				 c.fillRect(x + i, y + int(hashNoise(i, 0, 31) * 6), 2, 8, {110, 190, 70, 255});
		 }, false},
		{"CLOUD", 96, 48, paintCloud},
	};
	writeSheet(images, "theme", 512, theme);

	// The textures reuse the block painters, filling the full 64x64 square.
	writeTexture(images, "texture_wood", "TEX_WOOD", paintWood);
	writeTexture(images, "texture_rock", "TEX_ROCK", paintRock);
	writeFont(fonts);
}

} // datamaker
