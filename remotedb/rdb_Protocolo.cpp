#include "remotedb/rdb_Protocolo.h"
