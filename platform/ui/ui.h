#pragma once
// The UI toolkit in one include: widgets, panels and the root, labels, sprites, buttons,
// scrolling and layouts, and the system that draws them and routes the pointer.

#include "platform/ui/button.h"
#include "platform/ui/label.h"
#include "platform/ui/layout.h"
#include "platform/ui/panel.h"
#include "platform/ui/scroll_view.h"
#include "platform/ui/ui_sprite.h"
#include "platform/ui/ui_system.h"
#include "platform/ui/widget.h"
