#pragma once

// Everything a window class needs from the GUI framework.
#include "framework/application.h"
#include "framework/canvas.h"
#include "framework/controls.h"
#include "framework/dialogs.h"
#include "framework/editfield.h"
#include "framework/listbox.h"
#include "framework/menu.h"
#include "framework/nilobject.h"
#include "framework/screen.h"
#include "framework/window.h"
