#pragma once
// The list's sites with all their values for other programs: GeoJSON for QGIS and the like, KML
// for Google Earth. Every value goes as text, named as the saved CSV names its column (the list's
// own header, mesh_code, factor, the service's columns, status, error), so that the three files
// agree.

#include "listwindow/ListDocument.h"

#include <QByteArray>

namespace ListWindow {

// A FeatureCollection of one Point feature per row, in WGS 84 longitude, latitude as the list
// gives them (narrowed to float32, as the row was looked up); a row without a position has a
// null geometry, so that no row is lost.
QByteArray GeoJsonText(const ListDocument& document);

// A KML document of one Placemark per row that has a position, its values as ExtendedData; the
// rows without one are left out (KML has no place for them). `skipped` counts them.
QByteArray KmlText(const ListDocument& document, std::size_t& skipped);

} // namespace ListWindow
