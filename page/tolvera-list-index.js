// The clusters' index of the list map's sites (supercluster), built in a worker of its own so
// that building it for 100,000 sites never holds up the page: the page hands over the sites'
// positions once and then asks, for each view, which clusters and sites are in it. Loaded as the
// page's own script too, for a page where no worker can start.
"use strict";

const TolveraListIndex = {
  // positions: latitude, longitude for each row (NaN for a row without a position). Clustered up
  // to zoom 15, where a view is a few kilometres across: building the levels above it would take
  // as long again for 100,000 sites, and the few sites in such a view are drawn on their own.
  build(positions) {
    const points = [];
    for (let row = 0; 2 * row + 1 < positions.length; ++row) {
      const lat = positions[2 * row], lon = positions[2 * row + 1];
      if (isNaN(lat) || isNaN(lon)) continue;
      points.push({ type: "Feature", properties: { row }, geometry: { type: "Point", coordinates: [lon, lat] } });
    }
    return new Supercluster({ radius: 40, maxZoom: 15 }).load(points);
  },

  // What is in the box [west, south, east, north] at the zoom: for a cluster [lat, lon, -1, its
  // number of sites, the zoom at which it falls apart], for a site [lat, lon, its row].
  clusters(index, box, zoom) {
    return index.getClusters(box, zoom).map((item) => {
      const [lon, lat] = item.geometry.coordinates;
      if (!item.properties.cluster) return [lat, lon, item.properties.row];
      const id = item.properties.cluster_id;
      return [lat, lon, -1, item.properties.point_count, index.getClusterExpansionZoom(id)];
    });
  },
};

if (typeof WorkerGlobalScope !== "undefined" && self instanceof WorkerGlobalScope) {
  importScripts("supercluster.min.js");
  let index = null;
  let generation = -1;
  // {sites: generation, positions} builds; {ask: id, generation, box, zoom} is answered with
  // {answer: id, generation, items} for the index of that generation.
  self.onmessage = (event) => {
    const message = event.data;
    if (message.positions) {
      index = TolveraListIndex.build(message.positions);
      generation = message.sites;
      self.postMessage({ built: generation });
    } else if (index && message.generation === generation) {
      self.postMessage({ answer: message.ask, generation, items: TolveraListIndex.clusters(index, message.box, message.zoom) });
    }
  };
}
