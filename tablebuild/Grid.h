#pragma once
// The two grids the table joins: the 250 m cells of the open data (JIS X 0410 quarter squares,
// WGS 84), here, and the 500 m half squares of the table (the same grid read in the Tokyo Datum),
// whose arithmetic lives with the window's (mesh/HalfSquareGrid.h).
//
// A cell is named by its primary square and its row and column inside it: 320 rows of 7.5"
// and 320 columns of 11.25" per primary square of 40' x 1 degree.

#include "mesh/HalfSquareGrid.h"
#include "mesh/TokyoToWgs.h"

#include <cstdint>
#include <string_view>

namespace TableBuild {

inline constexpr int CellsPerSide = 320;
inline constexpr int CellsPerPrimary = CellsPerSide * CellsPerSide;

struct TCell {
    int PrimaryLat = 0; // 0..99: whole 40' steps of latitude
    int PrimaryLon = 0; // 0..99: whole degrees above 100 E
    int Row = 0;        // 0..319, south to north
    int Col = 0;        // 0..319, west to east

    int Primary() const { return PrimaryLat * 100 + PrimaryLon; }
    int Index() const { return Row * CellsPerSide + Col; }
};

// Reads a 10-digit 250 m grid-square code: primary (4 digits), secondary (two digits 0-7),
// tertiary (two digits 0-9), half (1-4) and quarter (1-4), each numbered 1 SW, 2 SE, 3 NW, 4 NE.
bool ParseCellCode(std::string_view text, TCell& cell);

// The cell that contains a WGS 84 position (edges belong to the cell north or east of them).
// False outside the grid's 100 x 100 primary squares.
bool CellAt(long double lat, long double lon, TCell& cell);

// The cell at a row and column counted over the whole grid (0..31999 each, south to north and
// west to east). False outside the grid.
bool CellAtIndex(long long row, long long col, TCell& cell);

// The half squares of the table: their digits, edges and centres are the grid's own (mesh/).
using Mesh::HalfSquareCentre;
using Mesh::HalfSquareEdges;
using Mesh::THalfSquare;
using Mesh::THalfSquareEdges;

// The window's formula and its inverse live with the window's conversion (mesh/); the table
// builder takes its half squares' centres back to WGS 84 with them.
using Mesh::TokyoToWgs;
using Mesh::WgsToTokyoExtended;

} // namespace TableBuild
