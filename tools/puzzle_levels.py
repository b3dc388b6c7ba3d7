#!/usr/bin/env python3
"""Writes the Puzzle levels: assets/resources/Levels/Puzzle/Level<N>.json and the solution beside
each, Level<N>.solution.jsonl.

Each level below is a function that lays out ground and pieces with the helpers of `Level` and
says its solution: the taps, at named objects, in order. Run it from the repository root after
changing a level, then check every level with `build/inkpaw --verify-levels`:

    python3 tools/puzzle_levels.py            # every level
    python3 tools/puzzle_levels.py 3 4        # only these
"""

import math
import sys

sys.dont_write_bytecode = True  # no cache folder beside the tools
from levelgen import (EDGE, GRASS, GRASS_LIGHT, GROUND, OUT, Numbered, mirror_track_shapes,
                      on_field, r4, write_json, write_solution)

FOLDER = 'Levels/Puzzle'
SHELF, SHELF_LIGHT = '#9FD8CB', '#C6EBE2'
BOTTOM = -4.6  # the ground's blocks reach below the screen


class Level:
    def __init__(self, number):
        self.number = number
        self.name = 'Level%d' % number
        self.children = []
        self.taps = []
        self.drags = []
        self.order = False
        self.kinds = {}  # piece name -> 'pin' or 'lift'

    # ---- ground ---------------------------------------------------------------------------
    def block(self, name, x0, x1, top, bottom=BOTTOM, grass=True):
        """A block of ground from x0 to x1 whose top is at `top`."""
        x0, x1 = max(x0, -EDGE), min(x1, EDGE)
        w, h = x1 - x0, top - bottom
        shapes = [{'kind': 'box', 'size': [w, h], 'radius': 0.1, 'fill': GROUND,
                   'outline': OUT, 'outlineWidth': 0.035}]
        if grass:
            # The grass overhangs the block a little, but not past the screen's edge.
            g0, g1 = max(x0 - 0.02, -EDGE), min(x1 + 0.02, EDGE)
            shapes += [{'kind': 'box', 'size': r4([g1 - g0, 0.26]), 'radius': 0.12, 'fill': GRASS,
                        'outline': OUT, 'outlineWidth': 0.035,
                        'offset': r4([(g0 + g1) / 2 - (x0 + x1) / 2, h / 2 - 0.13])},
                       {'kind': 'box', 'size': [max(w - 0.2, 0.05), 0.07], 'radius': 0.035,
                        'fill': GRASS_LIGHT, 'offset': [0, h / 2 - 0.07], 'castShadow': False}]
        self.children.append({'name': name, 'position': r4([(x0 + x1) / 2, (top + bottom) / 2, 0]),
                              'components': [{'type': 'BoxCollider2D', 'size': r4([w, h])},
                                             {'type': 'ShapeRenderer', 'shapes': shapes}]})

    def shelf(self, name, x0, x1, y, h=0.3):
        """A floating shelf whose top is at y."""
        x0, x1 = max(x0, -EDGE), min(x1, EDGE)
        w = x1 - x0
        self.children.append({'name': name, 'position': r4([(x0 + x1) / 2, y - h / 2, 0]),
                              'components': [
                                  {'type': 'BoxCollider2D', 'size': r4([w, h])},
                                  {'type': 'ShapeRenderer', 'shapes': [
                                      {'kind': 'box', 'size': r4([w, h]), 'radius': min(0.1, h / 2),
                                       'fill': SHELF, 'outline': OUT, 'outlineWidth': 0.035},
                                      {'kind': 'box', 'size': r4([max(w - 0.12, 0.05), min(0.105, h / 3)]),
                                       'radius': min(0.05, h / 6), 'fill': SHELF_LIGHT,
                                       'offset': [0, round(h / 2 - 0.06, 4)], 'castShadow': False}]}]})

    def wall(self, name, x, y0, y1, w=0.2):
        """A vertical shelf from y0 to y1."""
        h = y1 - y0
        self.children.append({'name': name, 'position': r4([x, (y0 + y1) / 2, 0]),
                              'components': [
                                  {'type': 'BoxCollider2D', 'size': r4([w, h])},
                                  {'type': 'ShapeRenderer', 'shapes': [
                                      {'kind': 'box', 'size': r4([w, h]), 'radius': min(0.1, w / 2),
                                       'fill': SHELF, 'outline': OUT, 'outlineWidth': 0.035}]}]})

    def slope(self, name, points):
        """A solid polygon of ground (a ramp), points counter-clockwise."""
        self.children.append({'name': name, 'components': [
            {'type': 'PolygonCollider2D', 'points': [r4(p) for p in points]},
            {'type': 'ShapeRenderer', 'shapes': [
                {'kind': 'polygon', 'points': [r4(p) for p in points], 'fill': SHELF,
                 'outline': OUT, 'outlineWidth': 0.035}]}]})

    # ---- pieces ---------------------------------------------------------------------------
    def piece(self, template, name, x, y, rotation=0, overrides=None, **extra):
        node = {'template': template, 'name': name, 'position': r4([x, y, 0])}
        if rotation:
            node['rotation'] = [0, 0, rotation]
        if overrides:
            node['overrides'] = overrides
        node.update(extra)
        self.children.append(node)
        return node

    def hero(self, x, y, direction='Right'):
        return self.piece('Characters/Player', 'Hero', x, y,
                          overrides={':QW_Mover.state': 'Move' + direction})

    def dog(self, name, x, y, direction='Left', speed=None):
        """A dog walking to the `direction` ('Left' or 'Right'), or standing ('Stay')."""
        o = {':QW_Mover.state': direction if direction == 'Stay' else 'Move' + direction}
        if speed is not None:
            o[':QW_Mover.moveSpeed'] = speed
        return self.piece('Characters/Dog', name, x, y, overrides=o)

    def home(self, x, y):
        return self.piece('Levels/Pieces/Home', 'Home', x, y)

    def pin(self, name, x, y, length=1.2, angle=0, travel=None, speed=None, hint=False,
            dependences=(), holds=()):
        """A pin whose bar is centred at (x, y) and that is pulled out along `angle` (degrees; 0
        is to the right) by `travel`. Its handle is at the pulling end."""
        travel = travel if travel is not None else length + 0.15
        o = {'Bar:QW_Lift.LENGTH': length,
             'Bar/Body:BoxCollider2D.size': [length, 0.17],
             'Bar/Model:ShapeRenderer.shapes': pin_bar_shapes(length),
             'Bar/Handle:position': [round(length / 2 + 0.26, 4), 0, 0],
             'End:position': [round(travel, 4), 0, 0]}
        if speed is not None:
            o['Bar:QW_Lift.moveSpeed'] = speed
        if dependences:
            o['Bar:QW_Lift.dependences'] = [self.moving_part(d) for d in dependences]
        self.kinds[name] = 'pin'
        extra = {}
        if hint:
            o['Bar:QW_Lift.tutorialObj'] = name + '/Hint'
            o['Bar:QW_Lift.tutorialPrefsKey'] = 'QW_Lift_tutorial_Puzzle%d_%s' % (self.number, name)
            # The hand points at the handle from below it, whatever the pin's angle.
            hx = length / 2 + 0.26
            a = math.radians(angle)
            extra['children+'] = [{'template': 'Pieces/Hints/Hand', 'name': 'Hint',
                                   'position': r4([hx + 0.05, -0.42, -0.05]),
                                   'rotation': [0, 0, -angle]}]
        a = math.radians(angle)
        reach = length / 2 + 0.26
        check_target(self, name, x + math.cos(a) * reach, y + math.sin(a) * reach)
        self.piece('Pieces/Mechanisms/Pin', name, x, y, rotation=angle, overrides=o, **extra)
        return name + '/Bar/Handle'

    def lift(self, name, x, y, width=1.3, travel=1.6, angle=0, speed=None, dependences=(),
             hint=False):
        """A lift whose platform starts at (x, y) (its top is 0.1 above) and travels `travel`
        along the direction `angle` degrees from straight up."""
        a = math.radians(angle)
        ex, ey = -math.sin(a) * travel, math.cos(a) * travel
        o = {'Platform:QW_Lift.LENGTH': width,
             'Platform/Surface:BoxCollider2D.size': [width, 0.2],
             'Platform/Model:ShapeRenderer.shapes': lift_model_shapes(width),
             'Platform/Button:BoxCollider2D.size': [max(width, 0.7), 0.95],
             'End:position': r4([ex, ey, 0]),
             ':ShapeRenderer.shapes': lift_rail_shapes(ex, ey)}
        if speed is not None:
            o['Platform:QW_Lift.moveSpeed'] = speed
        if dependences:
            o['Platform:QW_Lift.dependences'] = [self.moving_part(d) for d in dependences]
        self.kinds[name] = 'lift'
        check_target(self, name, x, y - 0.34)
        check_target(self, name, x + ex, y + ey - 0.34)
        extra = {}
        if hint:
            # The hand points at the button from its right, its finger to the left.
            o['Platform:QW_Lift.tutorialObj'] = name + '/Hint'
            o['Platform:QW_Lift.tutorialPrefsKey'] = 'QW_Lift_tutorial_Puzzle%d_%s' % (
                self.number, name)
            extra['children+'] = [{'template': 'Pieces/Hints/Hand', 'name': 'Hint',
                                   'position': [0.55, -0.34, -0.05], 'rotation': [0, 0, -90]}]
        self.piece('Pieces/Mechanisms/Lift', name, x, y, overrides=o, **extra)
        return name + '/Platform/Button'

    def rope(self, name, x, y, length=1.6, kind='Rope', amplitude=None, speed=None, phase=None,
             left=False, hint=None, overrides=None, children=()):
        """A rope of ROPE_LINKS links hanging `length` down from its pivot at (x, y); `kind` is
        'Rope', 'RopeWithAnvil' (the anvil hangs at its end) or 'RopeWithCharacter' (put the
        character in `children`, its feet `length` + HANG_FEET below the pivot). `hint` is the
        swipe the tutorial hand shows, ((x0, y), (x1, y)) in world points, or None."""
        spacing = length / ROPE_LINKS
        component = ':QW_' + kind
        o = {'Touch:BoxCollider2D.size': [0.6, round(length, 4)],
             'Touch:BoxCollider2D.offset': [0, round(-length / 2, 4)]}
        for i in range(ROPE_LINKS):
            o['Link%d:position' % (i + 1)] = [0, round(-(i + 0.5) * spacing, 4), 0]
            o['Link%d:ShapeRenderer.shapes' % (i + 1)] = rope_link_shapes(i, spacing)
        if kind == 'RopeWithAnvil':
            o['Anvil:position'] = [0, round(-length - 0.2, 4), 0]
        for field, value in (('amplitude', amplitude), ('moveSpeed', speed),
                             ('curPosition', phase)):
            if value is not None:
                o[component + '.' + field] = value
        if left:
            o[component + '.isMoveLeft'] = True
        o.update(overrides or {})
        extra = {'children+': list(children)} if children else {}
        if hint:
            # The hand swipes across the rope, back and forth, until the rope is cut.
            (x0, hy), (x1, _) = hint
            o[component + '.tutorialObj'] = 'Rope Hint'
            o[component + '.tutorialPrefsKey'] = 'QW_Rope_tutorial_Puzzle%d_%s' % (self.number, name)
            self.children.append({
                'template': 'Pieces/Hints/Hand', 'name': 'Rope Hint',
                'position': r4([x0, hy - 0.4, -0.05]),
                'components+': [{'type': 'TweenPosition', 'from': r4([x0, hy - 0.4, -0.05]),
                                 'to': r4([x1, hy - 0.4, -0.05]), 'duration': 1.1,
                                 'style': 'PingPong', 'method': 'EaseInOut'}]})
        check_target(self, name, x, y - length / 2)
        return self.piece('Pieces/Mechanisms/' + kind, name, x, y, overrides=o, **extra)

    def rope_swipe(self, t, rope_x, y, reach=1.0):
        """A swipe from left to right across a rope hanging at rope_x, at height y."""
        self.swipe(t, (rope_x - reach, y), (rope_x + reach, y), duration=0.3)

    def mover(self, name, x, y, to, width=1.2, period=2.5, surface=True, belt=False):
        """A platform at (x, y) (its top is 0.1 above) that goes to `to` and back, over and
        over, `period` seconds each way, from the start of the level. With `belt` it is a
        conveyor's cart: a belt scrolls under it along its way."""
        o = {'Platform:BoxCollider2D.size': [width, 0.2],
             'Platform/Model:ShapeRenderer.shapes': mover_model_shapes(width),
             'Platform:TZ_SimpleMover.moveDuration': period,
             'Target:position': r4([to[0] - x, to[1] - y, 0]),
             ':ShapeRenderer.shapes': mover_rail_shapes(to[0] - x, to[1] - y)}
        if not surface:
            o['Platform:QW_LiftSurface.enabled'] = False
        self.piece('Pieces/Mechanisms/Mover', name, x, y, overrides=o)
        return name

    def conveyor(self, name, x, y, rider, start_x, end_x, speed=0.5, delay=0.0):
        """A belt centred at (x, y), BELT_LENGTH long, running right; `rider` (the node of a
        rope hanging from the belt) rides it from start_x to end_x at `speed`, once, from the
        start of the level (after `delay` seconds)."""
        target = rider['name'] + ' Stop'
        self.children.append({'name': target, 'position': r4([end_x, y, 0])})
        rider['position'] = r4([start_x, y, 0])
        rider.setdefault('components+', []).extend([
            {'type': 'TweenPosition', 'enabled': False, 'ignoreTimeScale': False},
            {'type': 'TZ_SimpleMover', 'tweenPos': rider['name'], 'moveTarget': target,
             'moveDuration': round(abs(end_x - start_x) / speed, 4)},
            {'type': 'Timer', 'isActivateOnStart': True, 'maxTimeValue': delay,
             'onEndTime': [{'target': rider['name'], 'component': 'TZ_SimpleMover',
                            'method': 'MoveToTarget'}]}])
        # The belt's texture runs at the rider's speed: one tile is 0.4 long.
        self.piece('Pieces/Mechanisms/Conveyor', name, x, y,
                   overrides={'Belt:MaterialMoveOffset.moveSpeed': round(speed / 0.4, 4)})

    def laser(self, name, x, y, angle=0, overrides=None):
        """A laser emitter at (x, y) whose beam leaves along `angle` degrees (0 is to the right)."""
        return self.piece('Pieces/Mechanisms/Laser', name, x, y, rotation=angle,
                          overrides=overrides)

    def mirror(self, name, x, y, length=2.0, track=0, surface=45, at=0.0, hint=False):
        """A mirror whose track of `length` is centred at (x, y) and runs along `track` degrees;
        its slider starts `at` along the track from the centre, and its surface is turned
        `surface` degrees (world) from the horizontal. Returns a function giving the world point
        `s` along the track, for the drags of the solution."""
        half = length / 2
        a = math.radians(track)
        along = lambda s: (round(x + math.cos(a) * s, 4), round(y + math.sin(a) * s, 4))
        o = {'Pos1:position': [-half, 0, 0], 'Pos2:position': [half, 0, 0],
             'Slider:position': [at, 0, 0],
             'Slider/Surface:rotation': [0, 0, surface - track],
             # The grip's arrows and the track point the way it slides, whatever the turn.
             ':ShapeRenderer.shapes': mirror_track_shapes(half),
             'Area:BoxCollider2D.size': [round(length + 1.2, 4), 1.4]}
        for s in (-half, half):
            check_target(self, name, *along(s))
        extra = {}
        if hint:
            o[':QW_Mirror.tutorialObj'] = name + '/Hint'
            o[':QW_Mirror.tutorialPrefsKey'] = 'QW_Mirror_tutorial_Puzzle%d_%s' % (self.number, name)
            extra['children+'] = [{'template': 'Pieces/Hints/Hand', 'name': 'Hint',
                                   'position': [round(at + 0.1, 4), -0.45, -0.05],
                                   'rotation': [0, 0, -track],
                                   'components+': [
                                       {'type': 'TweenPosition', 'from': [round(at + 0.1, 4), -0.45, -0.05],
                                        'to': [round(at + 0.1 + (half - at) * 0.8, 4), -0.45, -0.05],
                                        'style': 'Loop', 'duration': 1.4, 'method': 'EaseInOut',
                                        'ignoreTimeScale': True}]}]
        self.piece('Pieces/Mechanisms/Mirror', name, x, y, rotation=track, overrides=o, **extra)
        return along

    def drag(self, t, start, end, duration=0.6):
        """A drag of the finger between two world points."""
        self.drags.append((t, start, end, duration))

    def moving_part(self, name):
        return name + ('/Bar' if self.kinds[name] == 'pin' else '/Platform')

    def tap(self, t, target):
        self.taps.append((t, target))

    def swipe(self, t, start, end, duration=0.25):
        """A quick drag from world point `start` to `end` (a swipe across a rope)."""
        for x, y in (start, end):
            check_target(self, 'the swipe at %.1f s' % t, x, y)
        self.drag(t, tuple(r4(start)), tuple(r4(end)), duration)

    def write(self):
        level = {'name': self.name, 'components': [{'type': 'QW_Level'}],
                 'children': self.children}
        write_json(FOLDER + '/' + self.name + '.json', level)
        lines = [(t, {'t': t, 'tap': {'object': self.name + '/' + target}})
                 for t, target in self.taps]
        lines += [(t, {'t': t, 'drag': {'from': {'world': list(a)}, 'to': {'world': list(b)},
                                        'duration': d}})
                  for t, a, b, d in self.drags]
        write_solution(FOLDER + '/' + self.name + '.solution.jsonl',
                       [line for _, line in sorted(lines, key=lambda x: x[0])], order=self.order)


def check_target(level, name, x, y):
    if not on_field(x, y):
        raise SystemExit('%s: the tap target of %s at (%.2f, %.2f) is off the play field'
                         % (level.name, name, x, y))


def pin_bar_shapes(length):
    return [{'kind': 'box', 'size': [length, 0.17], 'radius': 0.085, 'fill': '#E9EDF3',
             'outline': OUT, 'outlineWidth': 0.035},
            {'kind': 'box', 'size': [round(length - 0.12, 4), 0.045], 'radius': 0.0225,
             'fill': '#FFFFFF', 'offset': [0, 0.035], 'castShadow': False},
            {'kind': 'box', 'size': [0.07, 0.26], 'radius': 0.03, 'fill': '#B9C2D0',
             'offset': [round(length / 2 - 0.02, 4), 0], 'outline': OUT, 'outlineWidth': 0.035}]


def lift_model_shapes(width):
    return [{'kind': 'box', 'size': [width, 0.2], 'radius': 0.07, 'fill': '#FFD166',
             'outline': OUT, 'outlineWidth': 0.035},
            {'kind': 'box', 'size': [round(width - 0.14, 4), 0.05], 'radius': 0.025,
             'fill': '#FFE9A8', 'offset': [0, 0.045], 'castShadow': False},
            {'kind': 'box', 'size': [0.16, 0.16], 'radius': 0.04, 'fill': '#3D3A5C',
             'offset': [0, -0.13], 'outline': OUT, 'outlineWidth': 0.035}]


def lift_rail_shapes(ex, ey):
    return [{'kind': 'line', 'points': [[0, -0.34], r4([ex, ey - 0.34])], 'width': 0.07,
             'fill': '#2B214530', 'castShadow': False},
            {'kind': 'circle', 'radius': 0.06, 'fill': '#2B214560', 'offset': [0, -0.34],
             'castShadow': False},
            {'kind': 'circle', 'radius': 0.06, 'fill': '#2B214560', 'offset': r4([ex, ey - 0.34]),
             'castShadow': False}]


ROPE_LINKS = 10
HANG_FEET = 0.45  # a character hanging on a rope: its feet this far below the rope's end
ROPE_A, ROPE_B = '#EFCB8C', '#D6A45C'


def rope_link_shapes(i, spacing):
    return [{'kind': 'box', 'size': [0.1, round(spacing + 0.08, 4)], 'radius': 0.05,
             'fill': ROPE_A if i % 2 == 0 else ROPE_B, 'outline': OUT, 'outlineWidth': 0.03,
             'rotation': 10 if i % 2 == 0 else -10},
            {'kind': 'line', 'points': [[-0.02, round(spacing / 2 - 0.01, 4)],
                                        [0.02, round(-spacing / 2 + 0.01, 4)]],
             'width': 0.02, 'fill': '#FFF1D2', 'castShadow': False}]


def mover_rail_shapes(ex, ey):
    return [{'kind': 'line', 'points': [[0, 0], r4([ex, ey])], 'width': 0.07,
             'fill': '#2B214530', 'castShadow': False},
            {'kind': 'circle', 'radius': 0.06, 'fill': '#2B214560', 'castShadow': False},
            {'kind': 'circle', 'radius': 0.06, 'fill': '#2B214560', 'offset': r4([ex, ey]),
             'castShadow': False}]


def mover_model_shapes(width):
    return [{'kind': 'box', 'size': [width, 0.2], 'radius': 0.07, 'fill': '#C9B6FF',
             'outline': OUT, 'outlineWidth': 0.035},
            {'kind': 'box', 'size': [round(width - 0.14, 4), 0.05], 'radius': 0.025,
             'fill': '#E6DCFF', 'offset': [0, 0.045], 'castShadow': False}]


LEVELS = level = Numbered()


# ---- pins ---------------------------------------------------------------------------------

def container(L, name, cx, y, liquid, layers=1, width=1.0, pin_name=None, pull=0):
    """A cup of `liquid` (Lava or Water) whose floor is a pin at height y, pulled to the right
    (pull 0) or to the left (pull 180). Returns the pin's handle."""
    half = width / 2
    L.wall(name + ' Left', cx - half - 0.1, y + 0.03, y + 0.25 + 0.5 * layers)
    L.wall(name + ' Right', cx + half + 0.1, y + 0.03, y + 0.25 + 0.5 * layers)
    for i in range(layers):
        L.piece('Pieces/Hazards/' + liquid, '%s %s%d' % (name, liquid, i + 1), cx, y + 0.1 + 0.5 * i)
    length = width + 0.4
    x = cx - 0.15 if pull == 0 else cx + 0.15
    return L.pin(pin_name or name + ' Pin', x, y, length=length, angle=pull, travel=length + 0.3)


def edges(L, y0=-3.0, y1=3.0):
    L.wall('Edge Left', -2.35, y0, y1)
    L.wall('Edge Right', 2.35, y0, y1)


@level
def level1(L):
    # The hero is shut in at the top; the pin is the door. Out of it the hero walks down the
    # shelves to the home. The hand shows the first tap.
    L.block('Ground', -2.5, 2.5, -3.0)
    L.wall('Low Edge', -2.35, -3.0, -1.6)
    L.shelf('Top Floor', -2.5, 0.3, 0.5)
    L.wall('Top Edge', -2.35, 0.5, 1.9)
    L.shelf('Middle Shelf', 0.55, 1.8, -1.2)
    L.wall('Middle Edge', 1.7, -1.2, -0.2)
    L.hero(-1.6, 0.55)
    L.home(-1.3, -3.0)
    L.tap(1.0, L.pin('Pin1', 0.1, 1.12, length=1.2, angle=90))


@level
def level2(L):
    # Two pins: one is the door of the hero's shelf, the other holds lava over the road home.
    L.block('Ground', -2.5, 2.5, -3.0)
    L.shelf('Hero Shelf', -2.5, -0.9, 0.6)
    L.wall('Top Edge', -2.35, 0.6, 2.0)
    edges(L, -3.0, -1.4)
    L.hero(-1.9, 0.65)
    L.home(1.6, -3.0)
    container(L, 'Lava Cup', 0.9, -0.9, 'Lava', pin_name='Lava Pin')
    L.tap(1.0, L.pin('Door', -1.15, 1.22, length=1.2, angle=90))


@level
def level3(L):
    # Lava lies in the dip on the road; water from above puts it out, then the door opens.
    L.block('Ground Left', -2.5, -0.75, -3.0)
    L.block('Dip', -0.75, 0.75, -3.25, grass=False)
    L.block('Ground Right', 0.75, 2.5, -3.0)
    edges(L, -3.0, -1.4)
    L.shelf('Hero Shelf', -2.5, -1.3, -0.4)
    L.wall('Top Edge', -2.35, -0.4, 1.0)
    L.piece('Pieces/Hazards/Lava', 'Puddle', 0, -3.25)
    L.hero(-2.0, -0.35)
    L.home(1.7, -3.0)
    water = container(L, 'Water Cup', 0, 0.9, 'Water', layers=2, pin_name='Water Pin')
    L.order = True
    L.tap(1.0, water)
    L.tap(3.5, L.pin('Door', -1.5, 0.22, length=1.2, angle=90))


@level
def level4(L):
    # A dog waits in a pit on the road; drop the weight on it first, then open the door.
    L.block('Ground Left', -2.5, -0.4, -3.0)
    L.block('Pit', -0.4, 0.4, -3.5, grass=False)
    L.block('Ground Right', 0.4, 2.5, -3.0)
    edges(L, -3.0, -1.4)
    L.shelf('Hero Shelf', -2.5, -1.2, -0.6)
    L.wall('Top Edge', -2.35, -0.6, 0.8)
    L.dog('Dog', 0, -3.45, 'Left')
    L.shelf('Weight Shelf Left', -0.9, -0.45, 1.4)
    L.shelf('Weight Shelf Right', 0.45, 0.9, 1.4)
    L.piece('Pieces/Hazards/Weight', 'Weight', 0, 1.52)
    weight = L.pin('Weight Pin', -0.05, 1.32, length=1.0, angle=0, travel=1.1)
    L.hero(-2.0, -0.55)
    L.home(1.7, -3.0)
    L.order = True
    L.tap(1.0, weight)
    L.tap(4.5, L.pin('Door', -1.4, 0.02, length=1.2, angle=90))


# ---- lifts --------------------------------------------------------------------------------

@level
def level5(L):
    # The hero paces on a lift at the bottom of a shaft; the lift takes it up to the home.
    L.block('Ground', -2.5, 2.5, -2.6)
    L.wall('Edge Left', -2.35, -2.6, 2.0)
    L.wall('Shaft Wall', -0.5, -2.6, 0.2)
    L.shelf('Ledge', -0.6, 2.5, 0.5)
    L.wall('Edge Right', 2.35, 0.5, 2.0)
    L.hero(-1.45, -2.45)
    L.home(1.4, 0.5)
    L.tap(1.5, L.lift('Lift1', -1.425, -2.6, width=1.55, travel=3.05, speed=0.35, hint=True))


@level
def level6(L):
    # The lift waits for the door: its arrow is red until the pin is out.
    L.block('Ground', -2.5, 0.0, -2.1)
    L.block('Shaft Floor', 0.0, 2.5, -3.0, grass=False)
    L.wall('Edge Left', -2.35, -2.1, -0.4)
    L.wall('Edge Right', 2.35, -3.0, 2.2)
    L.shelf('Ledge', -2.5, 0.55, 0.6)
    L.wall('Ledge Edge', -2.35, 0.6, 2.2)
    L.hero(-1.9, -2.05)
    L.home(-1.5, 0.6)
    door = L.pin('Door', -0.6, -1.48, length=1.2, angle=90, travel=0.9)
    L.order = True
    L.tap(1.0, door)
    L.tap(3.0, L.lift('Lift1', 1.175, -2.55, width=2.1, travel=3.05, speed=0.3, dependences=['Door']))


@level
def level7(L):
    # At the top of the lift a dog waits in a dip: first the weight, then the lift.
    L.block('Ground', -2.5, 2.5, -2.6)
    L.wall('Edge Left', -2.35, -2.6, 2.4)
    L.wall('Shaft Wall', -0.5, -2.6, 0.2)
    L.shelf('Ledge A', -0.6, 0.35, 0.5)
    L.shelf('Dip', 0.35, 1.1, 0.0, h=0.3)
    L.shelf('Ledge B', 1.1, 2.5, 0.5)
    L.wall('Edge Right', 2.35, 0.5, 2.4)
    L.dog('Dog', 0.72, 0.05, 'Left')
    L.shelf('Weight Shelf Left', 0.0, 0.37, 2.0)
    L.shelf('Weight Shelf Right', 1.07, 1.45, 2.0)
    L.piece('Pieces/Hazards/Weight', 'Weight', 0.72, 2.12)
    weight = L.pin('Weight Pin', 0.67, 1.92, length=1.0, angle=0, travel=1.1)
    L.hero(-1.45, -2.45)
    L.home(1.85, 0.5)
    L.order = True
    L.tap(1.0, weight)
    L.tap(8.5, L.lift('Lift1', -1.425, -2.6, width=1.55, travel=3.05, speed=0.35))


# ---- bombs --------------------------------------------------------------------------------

def bomb_cup(L, name, cx, y, pull=0):
    L.wall(name + ' Left', cx - 0.4, y + 0.03, y + 0.7)
    L.wall(name + ' Right', cx + 0.4, y + 0.03, y + 0.7)
    L.piece('Pieces/Mechanisms/Bomb', name + ' Bomb', cx, y + 0.33)
    x = cx - 0.1 if pull == 0 else cx + 0.1
    return L.pin(name + ' Pin', x, y, length=0.95, angle=pull, travel=1.2)


@level
def level8(L):
    # The dog paces by the home; drop the bomb in its way, then open the door.
    L.block('Ground', -2.5, 2.5, -3.0)
    L.wall('Edge Left', -2.35, -3.0, -1.4)
    L.wall('Edge Right', 2.35, -3.0, -1.4)
    L.shelf('Hero Shelf', -2.5, -1.25, 0.4)
    L.wall('Top Edge', -2.35, 0.4, 1.8)
    L.dog('Dog', 1.6, -2.95, 'Left', speed=0.7)
    L.hero(-2.0, 0.45)
    L.home(1.75, -3.0)
    bomb = bomb_cup(L, 'Cup', 0.6, 1.3)
    L.order = True
    L.tap(0.6, bomb)
    L.tap(5.0, L.pin('Door', -1.45, 1.02, length=1.2, angle=90))


@level
def level9(L):
    # Spikes on the road; the bomb clears them before the hero gets there.
    L.block('Ground', -2.5, 2.5, -3.0)
    L.wall('Edge Left', -2.35, -3.0, -1.4)
    L.wall('Edge Right', 2.35, -3.0, -1.4)
    for i, x in enumerate([0.5, 0.96]):
        name = 'Spikes%d' % (i + 1)
        L.piece('Pieces/Hazards/SpikeBox', name, x, -2.78, **{'components+': [
            {'type': 'QW_BombTarget', 'onBombDestroy': [
                {'target': name, 'component': 'QW_Spike_Box', 'method': 'DestroyByBomb'}]}]})
    L.hero(-2.1, -2.95)
    L.home(1.85, -3.0)
    L.tap(0.3, bomb_cup(L, 'Cup', 0.73, 1.5))


@level
def level10(L):
    # Spikes on the road again, but the bomb would stay on its shelf: the pad throws it there.
    L.block('Ground', -2.5, 2.5, -3.0)
    L.wall('Edge Left', -2.35, -3.0, -1.4)
    L.wall('Edge Right', 2.35, -3.0, 1.0)
    for i, x in enumerate([0.5, 0.96]):
        name = 'Spikes%d' % (i + 1)
        L.piece('Pieces/Hazards/SpikeBox', name, x, -2.78, **{'components+': [
            {'type': 'QW_BombTarget', 'onBombDestroy': [
                {'target': name, 'component': 'QW_Spike_Box', 'method': 'DestroyByBomb'}]}]})
    L.shelf('Pad Shelf', -1.65, -0.55, -0.6)
    L.piece('Pieces/Blocks/Jumper', 'Jumper', -1.1, -0.42, rotation=-35,
            overrides={':QW_Jumper.force': 55})
    L.hero(-2.2, -2.95)
    L.home(1.85, -3.0)
    L.tap(0.3, bomb_cup(L, 'Cup', -1.15, 0.6))


# ---- keys and chests ----------------------------------------------------------------------

def key_cup(L, name, cx, y, pull=0):
    L.wall(name + ' Left', cx - 0.45, y + 0.03, y + 0.6)
    L.wall(name + ' Right', cx + 0.45, y + 0.03, y + 0.6)
    L.piece('Pieces/Mechanisms/Key', name + ' Key', cx, y + 0.25)
    x = cx - 0.1 if pull == 0 else cx + 0.1
    return L.pin(name + ' Pin', x, y, length=1.05, angle=pull, travel=1.3)


@level
def level11(L):
    # The hero paces in front of a locked gate; the key is up in a cup.
    L.block('Ground', -2.5, 2.5, -3.0)
    L.wall('Edge Left', -2.35, -3.0, -1.4)
    L.wall('Edge Right', 2.35, -3.0, -1.4)
    L.piece('Pieces/Mechanisms/Chest', 'Chest', 0.6, -2.5)
    L.hero(-1.9, -2.95)
    L.home(1.7, -3.0)
    L.tap(1.0, key_cup(L, 'Cup', -0.9, 1.4))


@level
def level12(L):
    # The key would fall into the lava: first slide the bridge over it, then the key, then the
    # door.
    L.block('Ground Left', -2.5, -1.0, -2.4)
    L.block('Pit', -1.0, 0.2, -3.0, grass=False)
    L.block('Ground Right', 0.2, 2.5, -2.4)
    L.wall('Edge Left', -2.35, -2.4, -0.6)
    L.wall('Edge Right', 2.35, -2.4, -0.6)
    L.piece('Pieces/Hazards/Lava', 'Lava', -0.4, -3.0)
    L.piece('Pieces/Mechanisms/Chest', 'Chest', 1.45, -1.9)
    L.hero(-2.0, -2.35)
    L.home(1.9, -2.4)
    bridge = L.lift('Bridge', 0.8, -2.5, width=1.15, travel=1.2, angle=90, speed=0.6)
    key = key_cup(L, 'Cup', -0.4, 0.3)
    L.tap(1.0, bridge)
    L.tap(3.5, key)
    L.tap(6.0, L.pin('Door', -1.3, -1.78, length=1.2, angle=90))


# ---- teleports ----------------------------------------------------------------------------

@level
def level13(L):
    # Through the door, into the blue ring, out of its partner near the home.
    L.block('Ground', -2.5, 2.5, -3.0)
    L.shelf('Top Floor', -2.5, 1.0, 0.5)
    L.wall('Edge Left', -2.35, 0.5, 1.9)
    L.wall('Top Edge', 0.9, 0.5, 1.7)
    L.wall('Edge Right', 2.35, -3.0, -1.2)
    L.wall('Low Edge', -2.35, -3.0, -1.2)
    L.piece('Pieces/Mechanisms/Teleport', 'Blue A', 0.45, 0.5)
    L.piece('Pieces/Mechanisms/Teleport', 'Blue B', -1.9, -3.0)
    L.hero(-1.8, 0.55)
    L.home(1.5, -3.0)
    L.tap(1.0, L.pin('Door', -0.5, 1.12, length=1.2, angle=90))


@level
def level14(L):
    # The key drops into the ring at the top and falls out of its partner by the hero.
    L.block('Ground', -2.5, 2.5, -3.0)
    L.wall('Edge Left', -2.35, -3.0, -1.0)
    L.wall('Edge Right', 2.35, -3.0, -1.0)
    L.piece('Pieces/Mechanisms/Chest', 'Chest', 0.4, -2.5)
    L.shelf('Ring Shelf', 0.9, 2.5, 0.4)
    L.piece('Pieces/Mechanisms/TeleportViolet', 'Violet A', 1.7, 0.4)
    L.piece('Pieces/Mechanisms/TeleportViolet', 'Violet B', -1.0, -1.1, rotation=180)
    L.wall('Ring Shelf Edge', 2.35, 0.4, 1.6)
    L.hero(-1.9, -2.95)
    L.home(1.6, -3.0)
    L.tap(1.0, key_cup(L, 'Cup', 1.7, 2.0, pull=180))


@level
def level15(L):
    # A spiked disk guards the road home; the ring catches the bomb before it falls on the hero
    # and drops it on the disk. Then the lift.
    L.block('Ground', -2.5, 2.5, -2.6)
    L.wall('Edge Right', 2.35, -2.6, 2.0)
    L.wall('Shaft Wall', 0.5, -2.6, -0.2)
    L.shelf('Ledge', -2.5, 0.6, 0.1)
    L.wall('Edge Left', -2.35, 0.1, 2.0)
    L.piece('Pieces/Hazards/SpikeCircle', 'Disk', -0.75, 0.4, overrides={
        'Disk:QW_Spike_Circle.speedMove': 0.5,
        'Disk:QW_Spike_Circle.startTweenFactor': 0.5})
    L.piece('Pieces/Mechanisms/Teleport', 'Blue A', 1.43, 0.95)
    L.piece('Pieces/Mechanisms/Teleport', 'Blue B', -0.6, 2.0, rotation=180)
    L.hero(1.43, -2.45, 'Left')
    L.home(-1.8, 0.1)
    bomb = bomb_cup(L, 'Cup', 1.43, 1.75, pull=180)
    L.order = True
    L.tap(1.0, bomb)
    L.tap(7.0, L.lift('Lift1', 1.425, -2.6, width=1.55, travel=2.65, speed=0.4))


# ---- mixes --------------------------------------------------------------------------------

@level
def level16(L):
    # The fire gun shoots the first one it sees, once: send the dog down before the hero.
    L.block('Ground', -2.5, 2.5, -3.0)
    L.wall('Edge Right', 2.35, -3.0, -1.4)
    L.piece('Pieces/FireGunRight', 'Fire Gun', -2.0, -2.62, scale=[1.6, 1.6, 1])
    L.shelf('Hero Shelf', -2.5, -0.9, 0.0)
    L.wall('Top Edge', -2.35, 0.0, 1.4)
    L.hero(-2.0, 0.05)
    L.home(1.8, -3.0)
    L.wall('Kennel Left', 0.0, -0.57, 0.4)
    L.wall('Kennel Right', 1.3, -0.57, 0.4)
    L.dog('Dog', 0.65, -0.5, 'Left')
    dog = L.pin('Kennel Pin', 0.55, -0.6, length=1.5, angle=0, travel=1.8)
    L.order = True
    L.tap(1.0, dog)
    L.tap(3.5, L.pin('Door', -1.15, 0.62, length=1.2, angle=90))


# ---- lasers and mirrors -------------------------------------------------------------------

@level
def level17(L):
    # A beam falls across the road home. Slide the mirror under it: the beam goes off to the
    # side, over the hero's head. The hand shows the drag.
    L.block('Ground', -2.5, 2.5, -3.0)
    L.wall('Edge Left', -2.35, -3.0, -1.4)
    L.wall('Edge Right', 2.35, -3.0, 0.6)
    L.shelf('Ceiling', -0.8, 0.9, 2.0)
    L.laser('Laser', 0.1, 1.6, angle=-90)
    L.hero(-1.0, -2.95, 'Left')
    L.home(1.7, -3.0)
    along = L.mirror('Mirror', -0.6, -1.0, length=1.6, surface=-45, at=-0.8, hint=True)
    L.drag(1.0, along(-0.8), along(0.95))


@level
def level18(L):
    # A dog guards the road home. Slide the mirror down: the beam burns the dog. But the beam
    # now crosses the road: slide the mirror back up before opening the door.
    L.block('Ground', -2.5, 2.5, -3.0)
    L.wall('Edge Left', -2.35, -3.0, -1.4)
    L.wall('Edge Right', 2.35, -3.0, 2.0)
    L.shelf('Laser Shelf', -2.5, -1.5, 1.05)
    L.laser('Laser', -2.0, 1.4)
    L.dog('Dog', 0.6, -2.95, 'Stay')
    L.hero(-1.9, -2.95)
    L.home(1.8, -3.0)
    along = L.mirror('Mirror', 0.6, 1.9, length=1.0, track=90, surface=-45, at=0.5)
    L.drag(1.0, along(0.5), along(-0.7))
    L.drag(3.5, along(-0.5), along(0.6))
    L.tap(5.0, L.pin('Door', -1.3, -2.38, length=1.2, angle=90))


@level
def level19(L):
    # The beam reaches the dog only through the rings: down into the ring on the shelf, out of
    # its partner hanging over the dog. Then the mirror back up, then the door.
    L.block('Ground', -2.5, 2.5, -3.0)
    L.wall('Edge Left', -2.35, -3.0, -1.4)
    L.wall('Edge Right', 2.35, -3.0, 2.4)
    L.shelf('Laser Shelf', -2.5, -1.5, 1.85)
    L.laser('Laser', -2.0, 2.2)
    L.shelf('Ring Shelf', -1.1, 0.1, 0.0)
    L.piece('Pieces/Mechanisms/Teleport', 'Ring A', -0.5, 0.0,
            overrides={':QW_Teleport.target': 'Ring B'})
    L.shelf('Ring Ceiling', 0.3, 1.5, -0.55)
    L.piece('Pieces/Mechanisms/Teleport', 'Ring B', 0.9, -0.65, rotation=180,
            overrides={':QW_Teleport.target': 'Ring A'})
    L.dog('Dog', 0.9, -2.95, 'Stay')
    L.hero(-1.9, -2.95)
    L.home(1.9, -3.0)
    along = L.mirror('Mirror', -0.5, 1.7, length=1.0, track=90, surface=-45, at=-0.5)
    L.drag(1.0, along(-0.5), along(0.7))
    L.drag(3.5, along(0.5), along(-0.7))
    L.tap(5.0, L.pin('Door', -1.3, -2.38, length=1.2, angle=90))


@level
def level20(L):
    # A bomb lies on a bracket over the dog. Bring the beam down and across to it.
    L.block('Ground', -2.5, 2.5, -3.0)
    L.wall('Edge Left', -2.35, -3.0, -1.4)
    L.wall('Edge Right', 2.35, -3.0, 2.4)
    L.laser('Laser', 1.6, 2.3, angle=-90)
    L.shelf('Laser Ceiling', 1.1, 2.45, 2.6)
    L.shelf('Bracket', -1.0, -0.4, -2.15, h=0.15)
    L.piece('Pieces/Mechanisms/Bomb', 'Bomb', -0.7, -1.92)
    L.dog('Dog', -0.7, -2.95, 'Stay')
    L.hero(-1.9, -2.95)
    L.home(1.8, -3.0)
    along = L.mirror('Mirror', 1.1, -1.92, length=1.0, surface=45, at=-0.5)
    L.drag(1.0, along(-0.5), along(0.7))
    L.tap(4.0, L.pin('Door', -1.3, -2.38, length=1.2, angle=90))


@level
def level21(L):
    # Two mirrors: the first alone sends the beam down onto the home; the second turns it onto
    # the bomb over the dog.
    L.block('Ground', -2.5, 2.5, -3.0)
    L.wall('Edge Left', -2.35, -3.0, -1.4)
    L.wall('Edge Right', 2.35, -3.0, 2.6)
    L.shelf('Laser Shelf', -2.5, -1.5, 1.85)
    L.laser('Laser', -2.0, 2.2)
    L.shelf('Bracket', -1.0, -0.4, -2.15, h=0.15)
    L.piece('Pieces/Mechanisms/Bomb', 'Bomb', -0.7, -1.92)
    L.dog('Dog', -0.7, -2.95, 'Stay')
    L.hero(-1.9, -2.95)
    L.home(1.8, -3.0)
    a = L.mirror('Mirror A', 1.5, 1.7, length=1.0, track=90, surface=-45, at=-0.5)
    b = L.mirror('Mirror B', 1.0, -1.92, length=1.0, surface=45, at=-0.5)
    L.drag(1.0, a(-0.5), a(0.7))
    L.drag(2.5, b(-0.5), b(0.7))
    L.tap(4.5, L.pin('Door', -1.3, -2.38, length=1.2, angle=90))


# ---- ropes and movers -----------------------------------------------------------------------

@level
def level22(L):
    # The first rope: an anvil hangs over the dog in the pit. Cut the rope while the hero walks
    # down its shelves, and the road is free. The hand shows the swipe.
    L.block('Ground Left', -2.5, 0.45, -3.0)
    funnel_pit(L, 'Pit', 1.1, -3.0)
    L.block('Ground Right', 1.75, 2.5, -3.0)
    L.wall('Edge Left', -2.35, -3.0, -0.1)
    L.shelf('Top Shelf', -2.5, -0.2, 0.6)
    L.wall('Top Edge', -2.35, 0.6, 1.8)
    L.shelf('Middle Shelf', -1.8, 0.5, -0.6)
    L.wall('Middle Edge', 0.4, -0.6, 0.0)
    L.dog('Dog', 1.1, -3.37, 'Stay')
    L.shelf('Beam', 0.4, 1.8, 2.35, h=0.25)
    L.rope('Rope1', 1.1, 2.1, length=1.8, kind='RopeWithAnvil', amplitude=4, speed=0.4,
           hint=((0.3, 1.3), (1.9, 1.3)))
    L.hero(-1.5, 0.65)
    L.home(1.9, -3.0)
    L.rope_swipe(0.5, 1.1, 1.3, reach=0.9)


def hanging_hero(length):
    """The hero as the child of a rope `length` long, hanging from its end."""
    return {'template': 'Characters/Player', 'name': 'Hero',
            'position': [0, round(-length - HANG_FEET, 4), 0],
            'overrides': {':QW_Mover.state': 'Stay'}}


def funnel_pit(L, name, cx, top, depth=0.42, top_width=1.3, bottom_width=0.76):
    """A pit in the ground whose sides slope in, so what falls in comes to rest in the middle.
    Ground blocks are the caller's; this lays the pit's floor and its two sloping sides."""
    b, t = bottom_width / 2, top_width / 2
    L.block(name + ' Floor', cx - t, cx + t, top - depth, grass=False)
    L.slope(name + ' Left Side', [(cx - t, top - depth), (cx - b, top - depth), (cx - t, top)])
    L.slope(name + ' Right Side', [(cx + b, top - depth), (cx + t, top - depth), (cx + t, top)])


@level
def level23(L):
    # The hero hangs over spikes: slide the bridge under it first, then cut it down onto it.
    L.block('Ground Left', -2.5, -1.4, -2.4)
    L.block('Pit', -1.4, 0.4, -3.3, grass=False)
    L.block('Ground Right', 0.4, 2.5, -2.4)
    edges(L, -2.4, -1.0)
    for i, x in enumerate([-1.15, -0.7, -0.25, 0.17]):
        L.piece('Pieces/Hazards/SpikeBox', 'Spikes%d' % (i + 1), round(x, 4), -3.08)
    L.shelf('Beam', -1.2, 0.2, 2.15, h=0.25)
    L.rope('Rope1', -0.5, 1.9, length=2.2, kind='RopeWithCharacter', amplitude=9, speed=0.4,
           children=[hanging_hero(2.2)])
    L.home(1.9, -2.4)
    bridge = L.lift('Bridge', 1.3, -2.5, width=1.8, travel=1.8, angle=90, speed=0.6)
    L.order = True
    L.tap(1.0, bridge)
    L.tap(3.5, 'Rope1/Link5')


@level
def level24(L):
    # A platform rides up and down the shaft by itself: cut the hero down onto it, and it takes
    # the hero up past the ledge by the home, where the hero steps off.
    L.block('Ground', -2.5, 2.5, -3.0, grass=False)
    for i, x in enumerate([-1.98, -1.52, -1.06, -0.68]):
        L.piece('Pieces/Hazards/SpikeBox', 'Spikes%d' % (i + 1), x, -2.78)
    L.wall('Edge Left', -2.35, -3.0, 2.2)
    L.wall('Shaft Wall', -0.35, -3.0, -0.2)
    L.shelf('Ledge', -0.45, 2.5, 0.1)
    L.wall('Edge Right', 2.35, 0.1, 1.5)
    L.mover('Elevator', -1.35, -2.2, (-1.35, 0.7), width=1.8, period=3.0)
    # The hero hangs above the platform's highest point.
    L.shelf('Beam', -2.0, -0.7, 2.75, h=0.25)
    L.rope('Rope1', -1.35, 2.5, length=1.0, kind='RopeWithCharacter', amplitude=10, speed=0.4,
           children=[hanging_hero(1.0)])
    L.home(1.7, 0.1)
    L.rope_swipe(1.5, -1.35, 2.0, reach=0.8)


@level
def level25(L):
    # The conveyor carries an anvil over the road: drop it on the dog in the pit as it passes,
    # then open the door.
    L.block('Ground Left', -2.5, 0.05, -3.0)
    funnel_pit(L, 'Pit', 0.7, -3.0)
    L.block('Ground Right', 1.35, 2.5, -3.0)
    edges(L, -3.0, -1.4)
    L.dog('Dog', 0.7, -3.37, 'Stay')
    L.shelf('Hero Shelf', -2.5, -1.2, -0.6)
    L.wall('Top Edge', -2.35, -0.6, 0.8)
    L.hero(-2.0, -0.55)
    L.home(1.9, -3.0)
    rope = L.rope('Rope1', -0.6, 2.1, length=1.6, kind='RopeWithAnvil', amplitude=0)
    L.conveyor('Belt', 0, 2.1, rope, -0.6, 1.4, speed=0.5)
    L.order = True
    L.tap(2.6, 'Rope1/Link6')
    L.tap(6.0, L.pin('Door', -1.4, 0.02, length=1.2, angle=90))


@level
def level26(L):
    # The conveyor carries the swinging hero over the lava. A hero cut down turns the way the rope
    # swung: let go over the ground while it swings back toward the home, not toward the spikes.
    L.block('Basin', -2.5, 0.2, -3.3, grass=False)
    L.piece('Pieces/Hazards/Lava', 'Lava1', -1.6, -3.3)
    L.piece('Pieces/Hazards/Lava', 'Lava2', -0.6, -3.3)
    L.wall('Basin Edge', -2.35, -3.3, -2.0)
    L.block('Ground', 0.2, 2.5, -2.6)
    L.wall('Edge Right', 2.35, -2.6, -1.2)
    L.piece('Pieces/Hazards/SpikeBox', 'Spikes1', 1.98, -2.38)
    L.home(0.55, -2.6)
    rope = L.rope('Rope1', -1.6, 2.2, length=1.8, kind='RopeWithCharacter', amplitude=22,
                  speed=0.45, children=[hanging_hero(1.8)])
    L.conveyor('Belt', 0, 2.2, rope, -1.6, 1.6, speed=0.35)
    L.tap(7.0, 'Rope1/Link5')


def main(argv):
    numbers = [int(a) for a in argv] or sorted(LEVELS)
    for n in numbers:
        L = Level(n)
        LEVELS[n](L)
        L.write()
        print('wrote', L.name)


if __name__ == '__main__':
    main(sys.argv[1:])
