// The site panel's small hazard-curve plot, drawn as SVG: the probability of reaching each JMA
// seismic intensity against the intensity (the service's instrumental intensity; 4.5 is where
// 震度5弱 begins), the probability on a log axis with a line at each decade, one line a period.
// The design of the report's plot, made small: the intensity axis spans the points' range to
// whole or half intensities and is ticked where the JMA classes begin, labelled with the class;
// the probability axis runs from 1 down to the decade of the lowest probability; a position on
// either axis is a straight (for the probability: logarithmic) interpolation between its ticks.
// Points that cannot stand on a log axis (not finite, zero, outside 0..1) are left out; one below
// the lowest decade the axis reaches stands on its floor, as in the report.
// Every text is set as text.
"use strict";

const CURVE_SVG = "http://www.w3.org/2000/svg";
// The plot's box in the panel's pixels, and the axes inside it.
const CURVE_BOX = {width: 176, height: 68, left: 28, right: 170, top: 4, bottom: 56};
// The lowest decade the axis reaches, as in the report.
const CURVE_LOWEST_DECADE = -8;
// Where each JMA class begins on the instrumental scale.
const JMA_CLASSES = [
  [0.5, "1"], [1.5, "2"], [2.5, "3"], [3.5, "4"], [4.5, "5弱"], [5.0, "5強"], [5.5, "6弱"],
  [6.0, "6強"], [6.5, "7"]
];
const CURVE_STYLES = [
  {colour: "#c0392b", dash: ""}, {colour: "#1f5fa8", dash: "4 2"},
  {colour: "#2e7d32", dash: "2 2"}, {colour: "#6a1b9a", dash: "6 2 2 2"}
];
// The least room between two labels of an axis, in pixels.
const CURVE_LABEL_ROOM = {intensity: 17, decade: 9};

function curveStyle(index) {
  return CURVE_STYLES[index % CURVE_STYLES.length];
}

function curveElement(name, attributes, parent) {
  const element = document.createElementNS(CURVE_SVG, name);
  Object.keys(attributes).forEach(function (key) {
    element.setAttribute(key, String(attributes[key]));
  });
  if (parent) parent.appendChild(element);
  return element;
}

function curveText(text, attributes, parent) {
  const element = curveElement("text", attributes, parent);
  element.textContent = text;
  return element;
}

// The points of a curve that a log axis can hold, as [intensity, probability].
function drawableCurvePoints(points) {
  if (!Array.isArray(points)) return [];
  return points.filter(function (p) {
    return Array.isArray(p) && p.length === 2 && Number.isFinite(p[0]) &&
           Number.isFinite(p[1]) && p[0] >= 0 && p[0] <= 7 && p[1] > 0 && p[1] <= 1;
  });
}

function curveAxes(pointLists) {
  let low = 7, high = 0, lowest = 1;
  pointLists.forEach(function (points) {
    points.forEach(function (p) {
      low = Math.min(low, p[0]);
      high = Math.max(high, p[0]);
      lowest = Math.min(lowest, p[1]);
    });
  });
  const from = Math.floor(low * 2) / 2;
  let to = Math.ceil(high * 2) / 2;
  if (to <= from) to = from + 0.5;
  const lowDecade =
    Math.min(-1, Math.max(CURVE_LOWEST_DECADE, Math.floor(Math.log10(lowest))));
  const box = CURVE_BOX;
  return {
    from: from,
    to: to,
    lowDecade: lowDecade,
    x: function (intensity) {
      return box.left + (intensity - from) / (to - from) * (box.right - box.left);
    },
    y: function (probability) {
      const floor = Math.pow(10, lowDecade);
      return box.top + Math.log10(Math.max(probability, floor)) / lowDecade *
                       (box.bottom - box.top);
    }
  };
}

function decadeLabel(decade) {
  if (decade === 0) return "1";
  const superscript = {"-": "⁻", "0": "⁰", "1": "¹", "2": "²", "3": "³", "4": "⁴", "5": "⁵",
                       "6": "⁶", "7": "⁷", "8": "⁸", "9": "⁹"};
  return "10" + String(decade).split("").map(function (c) { return superscript[c]; }).join("");
}

function drawCurveAxes(svg, axes) {
  const box = CURVE_BOX;
  curveElement("rect", {
    x: box.left, y: box.top, width: box.right - box.left, height: box.bottom - box.top,
    fill: "none", stroke: "#777", "stroke-width": 0.6
  }, svg);
  let lastLabel = -Infinity;
  for (let decade = 0; decade >= axes.lowDecade; --decade) {
    const y = axes.y(Math.pow(10, decade));
    const tick = curveElement("g", {class: "tick-decade", "data-decade": decade}, svg);
    curveElement("line", {
      x1: box.left, y1: y.toFixed(2), x2: box.right, y2: y.toFixed(2), stroke: "#ddd",
      "stroke-width": 0.5
    }, tick);
    if (y - lastLabel >= CURVE_LABEL_ROOM.decade) {
      curveText(decadeLabel(decade), {x: box.left - 2, y: (y + 3).toFixed(2),
                                      "text-anchor": "end"}, tick);
      lastLabel = y;
    }
  }
  lastLabel = -Infinity;
  JMA_CLASSES.forEach(function (jma) {
    if (jma[0] < axes.from - 1e-9 || jma[0] > axes.to + 1e-9) return;
    const x = axes.x(jma[0]);
    const tick = curveElement("g", {class: "tick-intensity", "data-intensity": jma[0]}, svg);
    curveElement("line", {
      x1: x.toFixed(2), y1: box.top, x2: x.toFixed(2), y2: box.bottom, stroke: "#ddd",
      "stroke-width": 0.5
    }, tick);
    if (x - lastLabel >= CURVE_LABEL_ROOM.intensity) {
      curveText(jma[1], {x: x.toFixed(2), y: box.bottom + 9, "text-anchor": "middle"}, tick);
      lastLabel = x;
    }
  });
  // What the axes are, in the two corners that falling curves leave free: the intensity over its
  // labels, the probability under the top.
  curveText("震度", {x: box.left + 2, y: box.bottom - 2, class: "axis-title"}, svg);
  curveText("超過確率", {x: box.right - 2, y: box.top + 8, "text-anchor": "end",
                     class: "axis-title"}, svg);
}

function drawOneCurve(svg, axes, points, curve, index) {
  const style = curveStyle(index);
  const group = curveElement("g", {class: "curve", "data-period": curve.period}, svg);
  const xy = points.map(function (p) {
    return axes.x(p[0]).toFixed(2) + "," + axes.y(p[1]).toFixed(2);
  });
  curveElement("polyline", {
    points: xy.join(" "), fill: "none", stroke: style.colour, "stroke-width": 1.2,
    "stroke-dasharray": style.dash
  }, group);
  points.forEach(function (p, i) {
    const at = xy[i].split(",");
    const mark = curveElement("circle", {
      class: "point", cx: at[0], cy: at[1], r: 1.5, fill: style.colour
    }, group);
    // The point's own numbers when the pointer rests on it.
    curveElement("title", {}, mark).textContent =
      curve.label + " 計測震度 " + p[0] + ": " + p[1];
  });
}

// Draws the curves that have points into `svg` (emptied first). `curves` are the program's
// [{period, label, points}] in order, a curve's index choosing its line; gives for each curve
// whether it was drawn.
function drawCurvePlot(svg, curves) {
  while (svg.firstChild) svg.removeChild(svg.firstChild);
  const pointLists = curves.map(function (curve) { return drawableCurvePoints(curve.points); });
  const drawn = pointLists.map(function (points) { return points.length > 0; });
  const any = drawn.some(function (d) { return d; });
  svg.setAttribute("width", CURVE_BOX.width);
  svg.setAttribute("height", CURVE_BOX.height);
  svg.setAttribute("viewBox", "0 0 " + CURVE_BOX.width + " " + CURVE_BOX.height);
  if (!any) return drawn;
  const axes = curveAxes(pointLists.filter(function (points) { return points.length > 0; }));
  drawCurveAxes(svg, axes);
  curves.forEach(function (curve, i) {
    if (drawn[i]) drawOneCurve(svg, axes, pointLists[i], curve, i);
  });
  return drawn;
}
