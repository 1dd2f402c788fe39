// Reads a movie file and decodes its picture and sound, one packet at a time; the decoder lives in a module.
#include "pf/MovieDecoder.h"

#include "pf/LoadableModule.h"

namespace pf
{

std::unique_ptr<MovieDecoder> MovieDecoder::create(lang::String* error)
{
	auto create = reinterpret_cast<CreateMovieDecoder>(LoadableModule::entry(MOVIE_MODULE, MOVIE_MODULE_ENTRY, error));
	return std::unique_ptr<MovieDecoder>(create ? create() : nullptr);
}

} // pf
