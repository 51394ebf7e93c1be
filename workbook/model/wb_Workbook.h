#pragma once
// Workbook model: sheets, cells, styles and names, with no XML. Include this for the whole model.
#include "workbook/model/wb_Pasta.h"
