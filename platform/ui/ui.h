// The whole UI layer in one include: layout, widgets, on-screen controls, the UI subsystem and
// its draw list.
#pragma once
#include "platform/ui/draw_list.h"
#include "platform/ui/layout.h"
#include "platform/ui/register.h"
#include "platform/ui/ui_event.h"
#include "platform/ui/ui_system.h"
#include "platform/log/utf.h"
#include "platform/ui/virtual_controls.h"
#include "platform/ui/widgets.h"
