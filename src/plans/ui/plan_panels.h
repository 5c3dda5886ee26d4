#pragma once

// The plan windows: the list of plans, the editor and their dialogs.
#include "plans/ui/plan_dialogs.h"
#include "plans/ui/plan_edit_panel.h"
#include "plans/ui/plan_list_panel.h"
