#include "workbook/model/wb_Workbook.h"
