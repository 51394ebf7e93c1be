#pragma once
// Workbook model: sheets, cells, styles and names, with no XML.
namespace wb {}
