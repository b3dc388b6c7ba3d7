#pragma once
// The 2D physics in one include: the world system, bodies and every collider.

#include "platform/physics/composite_collider2d.h"
#include "platform/physics/physics2d.h"
#include "platform/physics/physics_types.h"
#include "platform/physics/rigidbody2d.h"
#include "platform/physics/shape_colliders2d.h"
