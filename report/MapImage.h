#pragma once
// The tiles of a map view composed into one image for print: drawn from the tile store at the
// view's zoom, resampled to the view's image size, written as JPEG (the PDF keeps a JPEG as it
// is, so a page's size is the images' size). A tile the store lacks is hatched grey.

#include "report/MapView.h"
#include "report/TileStore.h"

#include <QByteArray>
#include <QString>
#include <string>

namespace Report {

// A tile's address from the {z}/{x}/{y} template of the map setting.
std::string TileAddress(const QString& urlTemplate, const TTileKey& tile);

struct TComposedMap {
    QByteArray Jpeg;
    int Drawn = 0;   // tiles drawn from images
    int Lacking = 0; // tiles missing or failed
    QString Reason;  // why the first lacking tile is lacking
};

TComposedMap ComposeMap(const TMapView& view, const TTileStore& store, const QString& urlTemplate);

} // namespace Report
