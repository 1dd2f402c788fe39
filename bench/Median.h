// The median the benchmarks report: a slow moment of the shared machine moves one run, not the figure.
#pragma once

#include <algorithm>
#include <cstddef>
#include <vector>

namespace benchfigures
{

/** The middle value, or the mean of the two middle ones; 0 for no values. */
inline double median(std::vector<double> values)
{
	std::sort(values.begin(), values.end());
	const size_t n = values.size();
	return n == 0 ? 0.0 : n % 2 ? values[n / 2] : (values[n / 2 - 1] + values[n / 2]) / 2.0;
}

} // benchfigures
