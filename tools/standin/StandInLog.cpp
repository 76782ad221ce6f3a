#include "standin/StandInLog.h"

Q_LOGGING_CATEGORY(lcStandIn, "orzola.standin")
