#pragma once
// The places that are not WGS 84 positions: survey coordinates converted by PROJ, and addresses
// answered from the address search's cache.

#include <QString>

namespace Bench {

// One million zone IX coordinates through PROJ in one call, beside the same converted one call
// per coordinate: the summary line.
QString PlaneConversionFigure();

// 1,000 distinct addresses geocoded from a cache of their answers (the cache read from its file
// included), beside reading the same addresses alone: the summary line.
QString CachedGeocodingFigure();

} // namespace Bench
