#pragma once
#include "app/MainController.h"
#include <wx/dialog.h>
