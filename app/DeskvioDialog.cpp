#include "DeskvioDialog.h"
