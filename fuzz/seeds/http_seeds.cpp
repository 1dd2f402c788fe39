// Seeds of the HTTP target: replies with and without a length, extra fields and bodies.
#include "seeds/SeedMaker.h"

FUZZ_SEEDS(http_fuzz)
{
	sink.add("length", std::string("HTTP/1.1 200 OK\r\nContent-Type: text/plain\r\nContent-Length: 12\r\n\r\nlevel = 3;\r\n"));
	sink.add("nolength", std::string("HTTP/1.0 200 OK\r\nServer: test\r\n\r\nreturn { score = 10 }\n"));
	sink.add("notfound", std::string("HTTP/1.1 404 Not Found\r\nContent-Length: 0\r\nConnection: close\r\n\r\n"));
	sink.add("bare", std::string("HTTP/1.1 200 OK\n\nbody"));
	sink.add("spaces", std::string("HTTP/1.1 200 OK\r\nContent-Length:   2147483647  \r\n\r\nx"));
}
