// The site panel's small hazard-curve plot, drawn as SVG: the probability that the ground motion
// reaches each level within the period, against the level, one line a period. The service's
// levels are the peak velocity on the engineering bedrock in cm/s (0.5, 1, 2 ... a few hundred),
// so both axes are logarithmic with a line at each decade. The design of the report's plot,
// made small: the velocity axis spans from the decade at or below the lowest level to the decade
// at or above the highest (one decade at least), labelled with plain numbers ("0.1", "1", "10");
// the probability axis runs from 1 down to the decade of the lowest probability; a position on
// either axis is a logarithmic interpolation between its ticks.
// Points that cannot stand on a log axis are left out: a level or probability not finite or not
// above 0, a probability above 1, a level outside the decades the axis may span. A probability
// below the lowest decade the axis reaches stands on its floor, as in the report.
// Every text is set as text.
"use strict";

const CURVE_SVG = "http://www.w3.org/2000/svg";
// The plot's box in the panel's pixels, and the axes inside it; under the box the velocity's
// labels and the axis's caption.
const CURVE_BOX = {width: 176, height: 77, left: 28, right: 164, top: 4, bottom: 56};
// The lowest decade the probability axis reaches, as in the report.
const CURVE_LOWEST_DECADE = -8;
// The decades the velocity axis may span: 0.001 cm/s is far below any level of a curve, and the
// reader refuses levels above 10,000 cm/s. A level outside is left out rather than stretching
// the axis over decades no real curve uses.
const CURVE_LEVEL_DECADES = {lowest: -3, highest: 4};
const CURVE_LEVEL_CAPTION = "工学的基盤の最大速度（cm/s）";
const CURVE_STYLES = [
  {colour: "#c0392b", dash: ""}, {colour: "#1f5fa8", dash: "4 2"},
  {colour: "#2e7d32", dash: "2 2"}, {colour: "#6a1b9a", dash: "6 2 2 2"}
];
// The least room between two labels of an axis, in pixels (a velocity label is up to five
// characters wide, centred on its tick).
const CURVE_LABEL_ROOM = {level: 22, decade: 9};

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

// The decade a positive value lies in: 10^d <= value < 10^(d+1), exact at the powers of ten
// where log10's rounding could put a value one decade off.
function decadeOf(value) {
  let decade = Math.floor(Math.log10(value));
  if (Math.pow(10, decade) > value) --decade;
  else if (Math.pow(10, decade + 1) <= value) ++decade;
  return decade;
}

// The points of a curve that the two log axes can hold, as [level, probability].
function drawableCurvePoints(points) {
  if (!Array.isArray(points)) return [];
  const lowest = Math.pow(10, CURVE_LEVEL_DECADES.lowest);
  const highest = Math.pow(10, CURVE_LEVEL_DECADES.highest);
  return points.filter(function (p) {
    return Array.isArray(p) && p.length === 2 && Number.isFinite(p[0]) &&
           Number.isFinite(p[1]) && p[0] >= lowest && p[0] <= highest && p[1] > 0 && p[1] <= 1;
  });
}

function curveAxes(pointLists) {
  let low = Infinity, high = 0, lowest = 1;
  pointLists.forEach(function (points) {
    points.forEach(function (p) {
      low = Math.min(low, p[0]);
      high = Math.max(high, p[0]);
      lowest = Math.min(lowest, p[1]);
    });
  });
  const fromDecade = decadeOf(low);
  let toDecade = decadeOf(high);
  if (Math.pow(10, toDecade) < high) ++toDecade;
  if (toDecade <= fromDecade) toDecade = fromDecade + 1;
  const lowDecade = Math.min(-1, Math.max(CURVE_LOWEST_DECADE, decadeOf(lowest)));
  const box = CURVE_BOX;
  return {
    fromDecade: fromDecade,
    toDecade: toDecade,
    lowDecade: lowDecade,
    x: function (level) {
      return box.left + (Math.log10(level) - fromDecade) / (toDecade - fromDecade) *
                        (box.right - box.left);
    },
    y: function (probability) {
      const floor = Math.pow(10, lowDecade);
      return box.top + Math.log10(Math.max(probability, floor)) / lowDecade *
                       (box.bottom - box.top);
    }
  };
}

// A velocity decade as a plain number: "0.01", "1", "1000".
function levelLabel(decade) {
  if (decade >= 0) return "1" + "0".repeat(decade);
  return "0." + "0".repeat(-decade - 1) + "1";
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
    const tick = curveElement("g", {class: "tick-probability", "data-decade": decade}, svg);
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
  for (let decade = axes.fromDecade; decade <= axes.toDecade; ++decade) {
    const x = axes.x(Math.pow(10, decade));
    const tick = curveElement("g", {class: "tick-level", "data-decade": decade}, svg);
    curveElement("line", {
      x1: x.toFixed(2), y1: box.top, x2: x.toFixed(2), y2: box.bottom, stroke: "#ddd",
      "stroke-width": 0.5
    }, tick);
    if (x - lastLabel >= CURVE_LABEL_ROOM.level) {
      curveText(levelLabel(decade), {x: x.toFixed(2), y: box.bottom + 9, "text-anchor": "middle"},
                tick);
      lastLabel = x;
    }
  }
  // What the axes are: the velocity under its labels, the probability in the top right corner
  // that falling curves leave free.
  curveText(CURVE_LEVEL_CAPTION, {x: (box.left + box.right) / 2, y: box.bottom + 19,
                                  "text-anchor": "middle", class: "axis-title"}, svg);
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
      curve.label + " " + p[0] + " cm/s: " + p[1];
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
