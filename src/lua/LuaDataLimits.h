// The most Lua data text may hold: what the table writer writes is what the bare interpreter loads back.
#pragma once

namespace lua
{

/**
 * Tables nested below the top level (a table in a global, or in an entry
 * of a saved table, is depth 1). The writer and the loader walk the data
 * one C call per level; the game's files nest a few levels.
 */
const int MAX_DATA_DEPTH = 64;

/**
 * Entries in the data, nested ones included, each counted where it is
 * reached (a table shared twice counts twice, as it is written twice).
 * Bounds the copy into the game's interpreter, and the memory below.
 */
const int MAX_DATA_VALUES = 100000;

/**
 * Bytes of Lua text the table writer writes: room for MAX_DATA_VALUES
 * entries of short strings (1.8 MB of text) with as much again to spare.
 * The memory below was measured for texts up to this length; a longer text
 * from elsewhere (a level padded with comments) is bounded by that memory.
 */
const int MAX_DATA_TEXT_BYTES = 4 * 1024 * 1024;

/**
 * Bytes the bare interpreter may hold while a text compiles and runs. Every
 * text the writer makes within the limits above loads within it. Measured
 * on 64-bit Linux as the least cap each text loads under (bytes Lua asks of
 * its allocator, garbage not yet collected included; most of it is the
 * compiler's table of constants and the interned strings):
 *   99,998 short distinct string keys and values, and one string
 *     that fills the text to 4 MiB                                    33.8 MB
 *   99,999 distinct 25-byte strings                                   32.7 MB
 *   100,000 short distinct string keys and values                     31.4 MB
 *   99,999 numbers under number keys in one table                     21.0 MB
 *   50,000 distinct 67-byte strings                                   18.6 MB
 *   24,999 records of three string fields                             14.7 MB
 *   one string of 4 MiB (the lexer's buffer and the string)            8.4 MB
 *   one string just over 2 MiB (the lexer's buffer doubled to 4 MiB)   6.3 MB
 *   64 nested tables                                                   0.02 MB
 * Nearly twice the worst, for shapes not measured and the collector's timing.
 */
const long long MAX_DATA_MEMORY_BYTES = 64 * 1024 * 1024;

} // lua
