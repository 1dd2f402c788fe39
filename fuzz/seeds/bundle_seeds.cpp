// Seeds of the bundle index target: records split by commas and line feeds.
#include "seeds/SeedMaker.h"

FUZZ_SEEDS(bundle_fuzz)
{
	sink.add("lines", std::string("data0.bin\na.png\n0\n1200\ndata0.bin\nb\n1200\n40\n"));
	sink.add("commas", std::string("data0.bin,a.png,0,1200,data1.bin,sub/../b,16,2147483647\n"));
	sink.add("short", std::string("data0.bin,a.png,0\n"));
	sink.add("negative", std::string("./x/data.bin,./a.png,-1,5\n"));
}
