// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "board/cell.h"

#include <QString>

// A cell as a screen reader says it, counted from 1 as people count:
// "Kolumn 5, rad 12: din sten".
QString describeCell(Cell cell, CellValue value);
