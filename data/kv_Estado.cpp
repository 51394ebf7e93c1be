#include "data/kv_Estado.h"
