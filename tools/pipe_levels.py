#!/usr/bin/env python3
"""Writes the pipe boards: the pipe pieces' templates (assets/resources/Pieces/Pipes), their
materials (assets/resources/Materials/Pipe*), and the levels of the pipe mode,
assets/resources/Levels/Pipes/Level<N>.json with the solution beside each,
Level<N>.solution.jsonl.

A board is written as rows of cells, top row first, each cell a word:

    .       no pipe
    I0      a straight pipe (open up and down at direction 0), direction 0
    L1+2    a corner (open up and right at 0) that stands at direction 1 when solved and is
            turned 2 taps away from that at the start (each tap turns a quarter clockwise,
            lowering the direction by one)
    T3*     a tee (open up, right and down at 0), frozen: it cannot be turned
    X0      a cross; C2 a cap (open up only)

The water comes in from the top of the start columns and leaves from the bottom of the dog's
and the girl cat's columns; those pipes are frozen. The script plays every board as the game
does: the board must not reach either end at load, the solution's taps must reach the dog's end
only with the last tap and never reach the girl cat's end. Run it from the repository root, then
check every level with `build/inkpaw --verify-levels`:

    python3 tools/pipe_levels.py            # the pieces and every level
    python3 tools/pipe_levels.py 3 4        # the pieces and only these levels
"""

import copy
import json
import os
import sys

sys.dont_write_bytecode = True  # no cache folder beside the tools
from levelgen import (EDGE, GRASS, GRASS_LIGHT, GROUND, OUT, OUTW, RESOURCES, Numbered, box,
                      circle, line, material, on_field, r4, write_json, write_solution)

LEVELS_DIR = 'Levels/Pipes'
PIECES_DIR = 'Pieces/Pipes'
MATERIALS_DIR = 'Materials'
WATER, WATER_LIGHT = '#74C2F5', '#DDF3FF'
TILE, TILE_FROZEN, BOLT = '#F6F2FD', '#CFC6E6', '#8E84AE'
TUBE, TUBE_LIGHT = '#E9EDF3', '#FFFFFF'
EMPTY = '#D4CCE6'
BOARD_BACK = '#9C8CC6'
GLASS, GLASS_EDGE = '#DDF3FF60', '#7FA7C9'

TUBE_W = 0.44    # the tube across, in cells
WATER_W = 0.22   # its channel
SIDES = [(0, 1), (1, 0), (0, -1), (-1, 0)]  # up, right, down, left: the side order of the game
HOLES = {'I': [1, 0, 1, 0], 'L': [1, 1, 0, 0], 'T': [1, 1, 1, 0], 'X': [1, 1, 1, 1],
         'C': [1, 0, 0, 0]}
TEMPLATE = {'I': 'Straight', 'L': 'Corner', 'T': 'Tee', 'X': 'Cross', 'C': 'Cap'}

GROUND_TOP = -3.0


# ---- the pieces ------------------------------------------------------------------------------

def arm(side, width, length, fill, shadow=False):
    """A box from the cell's centre to its edge on `side`."""
    dx, dy = SIDES[side]
    size = (width, length) if dx == 0 else (length, width)
    return box(size, fill, (dx * length / 2, dy * length / 2), shadow=shadow)


def tube_shapes(holes):
    """The tube of a piece in its own orientation: a dark outline layer under the fill, so the
    arms join without inner lines; a flange at every open end."""
    sides = [i for i in range(4) if holes[i]]
    o = OUTW * 2
    shapes = [circle(TUBE_W / 2 + OUTW, OUT)]
    for i in sides:
        shapes.append(arm(i, TUBE_W + o, 0.5, OUT, shadow=True))
        dx, dy = SIDES[i]
        fl = (TUBE_W + 0.12 + o, 0.1 + o) if dx == 0 else (0.1 + o, TUBE_W + 0.12 + o)
        shapes.append(box(fl, OUT, (dx * 0.44, dy * 0.44), radius=0.03, shadow=True))
    shapes.append(circle(TUBE_W / 2, TUBE, shadow=False))
    for i in sides:
        shapes.append(arm(i, TUBE_W, 0.5 - OUTW, TUBE))
        dx, dy = SIDES[i]
        fl = (TUBE_W + 0.12, 0.1) if dx == 0 else (0.1, TUBE_W + 0.12)
        shapes.append(box(fl, TUBE_LIGHT, (dx * 0.44, dy * 0.44), radius=0.02, shadow=False))
    if len(sides) == 1:  # a cap: a round closed end
        shapes.append(circle(TUBE_W / 2 - 0.05, '#C9CFDC', shadow=False))
    return shapes


def water_shapes(holes):
    """The channel inside the tube, white: the renderer's material gives it its colour."""
    sides = [i for i in range(4) if holes[i]]
    shapes = [circle(WATER_W / 2, '#FFFFFF', shadow=False)]
    for i in sides:
        shapes.append(arm(i, WATER_W, 0.5, '#FFFFFF'))
    return shapes


def tile_shapes(frozen):
    shapes = [box((0.94, 0.94), TILE_FROZEN if frozen else TILE, radius=0.12, outline=OUT,
                  shadow=False)]
    if frozen:  # bolts in the corners: this one does not turn
        for x in (-0.33, 0.33):
            for y in (-0.33, 0.33):
                shapes.append(circle(0.05, BOLT, (x, y), outline=OUT, shadow=False))
    return shapes


def spout(side):
    dx, dy = SIDES[side]
    return {'name': 'Spout%d' % side, 'active': False, 'position': [dx * 0.5, dy * 0.5, -0.02],
            'rotation': [0, 0, [0, -90, 180, 90][side]],
            'components': [{'type': 'ParticleSystem', 'duration': 1, 'looping': True,
                            'playOnAwake': True, 'startLifetime': [0.4, 0.7],
                            'startSpeed': [1.4, 2.2], 'startSize': [0.1, 0.18],
                            'startColor': WATER + 'FF', 'endTint': '#FFFFFF40', 'endSize': 0.05,
                            'gravityModifier': 0.6, 'rateOverTime': 45, 'shape': 'Cone',
                            'angle': 18, 'radius': 0.12, 'maxParticles': 60,
                            'simulateInWorldSpace': True, 'castShadows': False,
                            'sortingOrder': 6}]}


def pipe_template(kind):
    holes = [bool(h) for h in HOLES[kind]]
    return {'name': TEMPLATE[kind], 'layer': 8,
            'components': [
                {'type': 'QW_Pipe', 'holes': holes, 'direction': 0, 'model': 'Model',
                 'tweenRot': 'Model', 'renderer': 'Model/Water', 'touchHandler': '.',
                 'particles': ['Spout0', 'Spout1', 'Spout2', 'Spout3'],
                 'isNeedParticle': [False] * 4, 'isAlwaysDisableParticle': [False] * 4},
                {'type': 'BoxCollider2D', 'size': [0.96, 0.96], 'isTrigger': True},
                {'type': 'QW_TouchHandler'},
                {'type': 'ShapeRenderer', 'castShadows': False, 'sortingOrder': 0,
                 'shapes': tile_shapes(False)}],
            'children': [
                {'name': 'Model', 'components': [
                    {'type': 'TweenRotation', 'enabled': False, 'duration': 0.16,
                     'ignoreTimeScale': False, 'method': 'EaseInOut'}],
                 'children': [
                     {'name': 'Tube', 'components': [
                         {'type': 'ShapeRenderer', 'sortingOrder': 1,
                          'shapes': tube_shapes(holes)}]},
                     {'name': 'Water', 'position': [0, 0, -0.01], 'components': [
                         {'type': 'ShapeRenderer', 'castShadows': False, 'sortingOrder': 2,
                          'material': 'Materials/PipeEmpty', 'shapes': water_shapes(holes)}]}]}]
            + [spout(i) for i in range(4)]}


def source_template():
    """The start: a tank of water above the board with a stub down to the cell's top edge."""
    return {'name': 'Source', 'components': [
        {'type': 'QW_PipeStuff_Start'},
        {'type': 'ShapeRenderer', 'sortingOrder': 1, 'shapes': [
            box((TUBE_W * 0.8 + 2 * OUTW, 0.3), OUT, (0, 0.12)),
            box((TUBE_W * 0.8, 0.3), TUBE, (0, 0.12), shadow=False),
            box((WATER_W * 0.8, 0.3), WATER, (0, 0.12), shadow=False),
            box((0.78, 0.3), WATER, (0, 0.35), radius=0.12, outline=OUT),
            box((0.6, 0.06), WATER_LIGHT, (0, 0.43), radius=0.03, shadow=False),
            box((0.14, 0.14), '#FFD166', (0.28, 0.5), radius=0.05, outline=OUT),
        ]}]}


def outlet_shapes(points, wet):
    """A pipe along `points` (the tube) or its channel (`wet`, white: the material colours it)."""
    if wet:
        return [line(points, WATER_W * 0.8, '#FFFFFF')]
    return [line(points, TUBE_W * 0.8 + 2 * OUTW, OUT, shadow=True),
            line(points, TUBE_W * 0.8, TUBE)]


def tank_template(kind):
    """An enclosure at the bottom that an end's outlet pours into: the dog's closed tank, or the
    girl cat's cage whose gate (on its left; the level moves it) opens once the dog is beaten."""
    w, h = (1.0, 0.85) if kind == 'Dog' else (1.3, 0.85)
    children = [
        {'name': 'Water', 'position': [0, 0, -0.03], 'components': [
            {'type': 'ShapeRenderer', 'castShadows': False, 'sortingOrder': 5,
             'material': 'Materials/PipeTankDry',
             'shapes': [box((w - 0.1, h - 0.08), '#FFFFFFB0', (0, h / 2 - 0.04), radius=0.06)]}]},
        {'name': 'Glass', 'components': [
            {'type': 'ShapeRenderer', 'castShadows': False, 'sortingOrder': -1,
             'shapes': [box((w, h), GLASS, (0, h / 2), radius=0.08)]}]},
        {'name': 'Outlet', 'components': [
            {'type': 'ShapeRenderer', 'sortingOrder': 1, 'shapes': []}],
         'children': [{'name': 'Water', 'position': [0, 0, -0.01], 'components': [
             {'type': 'ShapeRenderer', 'castShadows': False, 'sortingOrder': 2,
              'material': 'Materials/PipeEmpty', 'shapes': []}]}]},
        {'name': 'Splash', 'active': False, 'position': [0, h, -0.05], 'components': [
            {'type': 'ParticleSystem', 'duration': 1, 'looping': False, 'playOnAwake': True,
             'startLifetime': [0.4, 0.8], 'startSpeed': [1.0, 2.2], 'startSize': [0.08, 0.16],
             'startColor': WATER + 'FF', 'endTint': '#FFFFFF30', 'endSize': 0.06,
             'gravityModifier': 0.8, 'rateOverTime': 0,
             'bursts': [{'time': 0, 'count': 40, 'cycles': 1, 'interval': 0.1}],
             'shape': 'Cone', 'angle': 50, 'radius': 0.2, 'maxParticles': 60,
             'castShadows': False, 'sortingOrder': 7}]},
    ]
    walls = [('WallLeft', -w / 2), ('WallRight', w / 2)]
    for name, x in walls:
        if kind == 'GirlCat' and name == 'WallLeft':
            continue
        children.append({'name': name, 'position': [x, h / 2, 0], 'components': [
            {'type': 'BoxCollider2D', 'size': [0.1, h]},
            {'type': 'ShapeRenderer', 'sortingOrder': 3,
             'shapes': [box((0.1, h), GLASS_EDGE, radius=0.04, outline=OUT)]}]})
    end = {'type': 'QW_PipeStuff_End', 'wallRenderers': ['Water', 'Outlet/Water'],
           'bigParticle': 'Splash'}
    if kind == 'GirlCat':
        # The gate: a grid of bars that slides up out of the way.
        bars = [box((0.12, h), '#FF8FA3', radius=0.04, outline=OUT)]
        for y in (0.25, 0.55):
            bars.append(box((0.18, 0.06), '#C9506A', (0, y - h / 2), radius=0.03, shadow=False))
        # It sinks into the ground, behind it.
        children.append({'name': 'Gate', 'position': [-w / 2, h / 2, 0.05], 'components': [
            {'type': 'BoxCollider2D', 'size': [0.12, h]},
            {'type': 'ShapeRenderer', 'sortingOrder': 3, 'shapes': bars},
            {'type': 'TweenPosition', 'enabled': False, 'duration': 0.5,
             'ignoreTimeScale': False, 'method': 'EaseInOut',
             'from': [-w / 2, h / 2, 0.05], 'to': [-w / 2, -h / 2 - 0.05, 0.05]}]})
        end.update({'wallCollider': 'Gate', 'openTweens': ['Gate']})
    node = {'name': 'Tank' + kind, 'components': [end], 'children': children}
    return node


def button_template():
    """The button the substitute hero presses on every tap: its cap dips and comes back."""
    return {'name': 'Button', 'components': [
        {'type': 'QW_ButtonRotatePipe', 'tweenButton': 'Cap'},
        {'type': 'ShapeRenderer', 'sortingOrder': 1, 'shapes': [
            box((0.16, 0.34), '#8E84AE', (0, 0.17), radius=0.04, outline=OUT),
            box((0.5, 0.1), '#6E648E', (0, 0.05), radius=0.05, outline=OUT)]}],
        'children': [{'name': 'Cap', 'position': [0, 0.38, 0], 'components': [
            {'type': 'ShapeRenderer', 'sortingOrder': 2, 'shapes': [
                box((0.38, 0.12), '#FF6B6B', radius=0.06, outline=OUT),
                box((0.24, 0.04), '#FFB3B3', (0, 0.02), radius=0.02, shadow=False)]},
            {'type': 'TweenPosition', 'enabled': False, 'duration': 0.3,
             'ignoreTimeScale': False, 'from': [0, 0.38, 0], 'to': [0, 0.3, 0],
             'animationCurve': [[0, 0, 0, 0], [0.35, 1, 0, 0], [1, 0, 0, 0]]}]}]}


def hero_at_button_template():
    """The substitute hero: the hero's look and animator, out of play (no body, no mover)."""
    with open(os.path.join(RESOURCES, 'Characters', 'Player.json')) as f:
        player = json.load(f)
    model = copy.deepcopy(next(c for c in player['children'] if c['name'] == 'Model'))
    model['components'] = [c for c in model['components'] if c['type'] != 'TweenRotation']
    return {'name': 'HeroAtButton', 'components': [{'type': 'QW_PlayerInPipeLevel'}],
            'children': [model]}


def write_pieces():
    for kind in TEMPLATE:
        write_json(os.path.join(PIECES_DIR, TEMPLATE[kind] + '.json'), pipe_template(kind))
    write_json(os.path.join(PIECES_DIR, 'Source.json'), source_template())
    write_json(os.path.join(PIECES_DIR, 'TankDog.json'), tank_template('Dog'))
    write_json(os.path.join(PIECES_DIR, 'TankGirlCat.json'), tank_template('GirlCat'))
    write_json(os.path.join(PIECES_DIR, 'Button.json'), button_template())
    write_json(os.path.join(PIECES_DIR, 'HeroAtButton.json'), hero_at_button_template())
    hexc = lambda h, a=1.0: [round(int(h[i:i + 2], 16) / 255, 4) for i in (1, 3, 5)] + [a]
    for name, color in (('PipeEmpty', hexc(EMPTY)), ('PipeFull', hexc(WATER)),
                        ('PipeTankDry', [1, 1, 1, 0]), ('PipeTankWet', hexc(WATER))):
        write_json(os.path.join(MATERIALS_DIR, name + '.mat.json'), material(name, color))


# ---- the boards ------------------------------------------------------------------------------

GLYPHS = {'I': '│─│─', 'L': '└┘┐┌', 'T': '├┴┤┬', 'X': '┼┼┼┼', 'C': '╵╴╷╶'}


class Cell:
    def __init__(self, word, x, y):
        self.kind = word[0]
        self.frozen = word.endswith('*')
        word = word.rstrip('*')
        if '+' in word:
            word, taps = word.split('+')
            self.taps = int(taps)
        else:
            self.taps = 0
        self.solved = int(word[1:])
        self.direction = (self.solved + self.taps) % 4
        self.x, self.y = x, y
        self.name = 'P%d_%d' % (x, y)

    def open_towards(self, side, direction=None):
        d = self.direction if direction is None else direction
        return bool(HOLES[self.kind][(d + side) % 4])


def word_of(token):
    """A cell drawn as its solved glyph ('┐', '*│' frozen, '┐2' two taps away) as a word."""
    if token == '.' or token[0].isalpha():
        return token
    frozen = token.startswith('*')
    token = token.lstrip('*')
    glyph, taps = token[0], token[1:]
    for kind, glyphs in GLYPHS.items():
        if glyph in glyphs:
            word = '%s%d' % (kind, glyphs.index(glyph))
            break
    else:
        raise SystemExit('unknown pipe %r' % token)
    return word + ('+' + taps if taps else '') + ('*' if frozen else '')


class Board:
    def __init__(self, number, rows, starts, dog, girl, hint=None, mirror=False, taps=None):
        self.number = number
        self.name = 'Level%d' % number
        self.rows = len(rows)
        words = [[word_of(t) for t in r.split()] for r in rows]
        self.cols = len(words[0])
        self.cells = {}
        for r, row in enumerate(words):
            if len(row) != self.cols:
                raise SystemExit('%s: row %d has %d cells, not %d' % (self.name, r + 1, len(row),
                                                                     self.cols))
            for c, word in enumerate(row):
                if word != '.':
                    y = self.rows - 1 - r
                    self.cells[(c, y)] = Cell(word, c, y)
        self.starts, self.dog, self.girl = starts, dog, girl
        self.hint, self.mirror = hint, mirror
        self.tap_order = taps  # cell names in the order to tap; default: row by row
        for c in starts:
            self.edge_cell(c, self.rows - 1, 0, 'start')
        self.edge_cell(dog, 0, 2, "the dog's end")
        self.edge_cell(girl, 0, 2, "the girl cat's end")

    def edge_cell(self, col, y, side, what):
        cell = self.cells.get((col, y))
        if not cell or not cell.frozen or not cell.open_towards(side):
            raise SystemExit('%s: %s at column %d needs a frozen pipe open towards the edge'
                             % (self.name, what, col))
        return cell

    def neighbor(self, cell, side):
        dx, dy = SIDES[side]
        return self.cells.get((cell.x + dx, cell.y + dy))

    def flow(self, directions):
        """The cells the water fills with the pipes at `directions`, as the game computes it."""
        filled = set()

        def fill(cell):
            if cell.name in filled:
                return
            filled.add(cell.name)
            for side in range(4):
                if not cell.open_towards(side, directions[cell.name]):
                    continue
                n = self.neighbor(cell, side)
                if n and n.open_towards((side + 2) % 4, directions[n.name]):
                    fill(n)
        for c in self.starts:
            fill(self.cells[(c, self.rows - 1)])
        return filled

    def solution(self):
        if self.tap_order:
            order = []
            for name in self.tap_order:
                cell = next(c for c in self.cells.values() if c.name == name)
                order += [cell] * cell.taps
            return order
        cells = sorted(self.cells.values(), key=lambda c: (-c.y, c.x))
        return [c for c in cells for _ in range(c.taps)]

    def check(self):
        directions = {c.name: c.direction for c in self.cells.values()}
        dog = self.cells[(self.dog, 0)].name
        girl = self.cells[(self.girl, 0)].name
        taps = self.solution()
        if not taps:
            raise SystemExit('%s: the board needs no tap' % self.name)
        for i in range(len(taps) + 1):
            filled = self.flow(directions)
            if girl in filled:
                raise SystemExit('%s: the water reaches the girl cat after %d taps' % (self.name, i))
            if dog in filled and i < len(taps):
                raise SystemExit('%s: the water reaches the dog after %d of %d taps'
                                 % (self.name, i, len(taps)))
            if i < len(taps):
                if taps[i].frozen:
                    raise SystemExit('%s: %s is frozen' % (self.name, taps[i].name))
                directions[taps[i].name] = (directions[taps[i].name] - 1) % 4
        if dog not in self.flow(directions):
            raise SystemExit('%s: the solution does not reach the dog' % self.name)
        return taps

    def traps(self):
        """How many single taps, from the start or after any tap of the solution, would let the
        water reach the girl cat."""
        directions = {c.name: c.direction for c in self.cells.values()}
        girl = self.cells[(self.girl, 0)].name
        count = 0
        for tap in [None] + self.solution():
            if tap:
                directions[tap.name] = (directions[tap.name] - 1) % 4
            for cell in self.cells.values():
                if cell.frozen:
                    continue
                trial = dict(directions)
                trial[cell.name] = (trial[cell.name] - 1) % 4
                if girl in self.flow(trial):
                    count += 1
        return count

    # ---- the level's data ---------------------------------------------------------------------
    def layout(self):
        # The board and its sources stay below the top bar, its outlets above the tanks.
        self.cell = min(1.0, 4.1 / max(self.cols, self.rows))
        self.centre_y = 0.15
        self.top = self.centre_y + self.rows * self.cell / 2
        self.bottom = self.centre_y - self.rows * self.cell / 2

    def at(self, x, y):
        c = self.cell
        return ((x - (self.cols - 1) / 2) * c, self.centre_y + (y - (self.rows - 1) / 2) * c)

    def write(self):
        taps = self.check()
        self.layout()
        m = -1 if self.mirror else 1
        children = [{'name': 'Ground', 'position': [0, (GROUND_TOP - 4.6) / 2, 0], 'components': [
            {'type': 'BoxCollider2D', 'size': [2 * EDGE, 4.6 + GROUND_TOP]},
            {'type': 'ShapeRenderer', 'shapes': [
                box((2 * EDGE, 4.6 + GROUND_TOP), GROUND, radius=0.1, outline=OUT),
                box((2 * EDGE, 0.26), GRASS, (0, (4.6 + GROUND_TOP) / 2 - 0.13), radius=0.12,
                    outline=OUT),
                box((2 * EDGE - 0.2, 0.07), GRASS_LIGHT, (0, (4.6 + GROUND_TOP) / 2 - 0.07),
                    radius=0.035, shadow=False)]}]}]
        for name, x in (('Edge Left', -2.4), ('Edge Right', 2.4)):
            children.append({'name': name, 'position': [x, GROUND_TOP + 0.5, 0],
                             'components': [{'type': 'BoxCollider2D', 'size': [0.1, 1.0]}]})
        pad = 0.12
        board = {'name': 'Board', 'position': [0, 0, 0.02], 'components': [
            {'type': 'ShapeRenderer', 'castShadows': True, 'sortingOrder': -2, 'shapes': [
                box((self.cols * self.cell + 2 * pad, self.rows * self.cell + 2 * pad), BOARD_BACK,
                    (0, self.centre_y), radius=0.2, outline=OUT)]}], 'children': []}
        children.append(board)
        refs = {}
        for cell in sorted(self.cells.values(), key=lambda c: (-c.y, c.x)):
            x, y = self.at(cell.x, cell.y)
            o = {':QW_Pipe.direction': cell.direction,
                 ':QW_Pipe.level': '.',
                 ':QW_Pipe.pos': [cell.x, cell.y],
                 ':QW_Pipe.neighbors': [('Board/' + n.name) if n else None
                                        for n in (self.neighbor(cell, s) for s in range(4))],
                 'Model:rotation': [0, 0, cell.direction * 90]}
            never = [False] * 4
            if cell.y == self.rows - 1 and cell.x in self.starts:
                never[0] = True
            if cell.y == 0 and cell.x in (self.dog, self.girl):
                never[2] = True
            if any(never):
                o[':QW_Pipe.isAlwaysDisableParticle'] = never
            if cell.frozen:
                o[':QW_Pipe.isFreezeDirection'] = True
                o[':ShapeRenderer.shapes'] = tile_shapes(True)
            node = {'template': 'Pieces/Pipes/' + TEMPLATE[cell.kind], 'name': cell.name,
                    'position': r4([x, y, 0]), 'scale': [round(self.cell, 4)] * 2 + [1],
                    'overrides': o}
            if self.hint == cell.name:
                o[':QW_Pipe.tutorialObj'] = 'Board/%s/Hint' % cell.name
                o[':QW_Pipe.tutorialPrefsKey'] = 'QW_Pipe_tutorial_Pipes%d_%s' % (self.number,
                                                                                  cell.name)
                # The hand's fingertip taps the pipe's centre.
                node['children+'] = [{'template': 'Pieces/Hints/Hand', 'name': 'Hint',
                                      'position': [0.12, 0.3, -0.08], 'components+': [
                                          {'type': 'TweenPosition', 'from': [0.12, 0.34, -0.08],
                                           'to': [0.12, 0.22, -0.08], 'duration': 0.45,
                                           'style': 'PingPong', 'method': 'EaseInOut',
                                           'ignoreTimeScale': False}]}]
            board['children'].append(node)
            refs[cell.name] = 'Board/' + cell.name
            if not cell.frozen and not on_field(x, y):
                raise SystemExit('%s: %s at (%.2f, %.2f) is off the play field'
                                 % (self.name, cell.name, x, y))
        starts = []
        for i, col in enumerate(self.starts):
            x, _ = self.at(col, self.rows - 1)
            name = 'Source%d' % (i + 1)
            children.append({'template': 'Pieces/Pipes/Source', 'name': name,
                             'position': r4([x, self.top, 0.01]), 'overrides': {
                                 ':QW_PipeStuff_Start.pipe': refs[self.cells[(col, self.rows - 1)].name],
                                 ':QW_PipeStuff_Start.level': '.',
                                 ':QW_PipeStuff_Start.pos': [col, self.rows]}})
            starts.append(name)
        # The characters' strip: the dog's tank, the substitute hero at its button and the hero,
        # the girl cat's cage; mirrored, the hero walks to the left.
        dog_x, button_x, hero_x, cage_x = -1.85 * m, -1.05 * m, -0.55 * m, 1.68 * m
        cage_w = 1.3
        ends = []
        lanes = {'Dog': self.bottom - 0.18, 'GirlCat': self.bottom - 0.34}
        for kind, col, tx in (('Dog', self.dog, dog_x), ('GirlCat', self.girl, cage_x)):
            x, _ = self.at(col, 0)
            lane = lanes[kind]
            top = GROUND_TOP + 0.85
            # The outlet in the tank's own frame: down from the board, along, into the tank.
            pts = [(x - tx, self.bottom - GROUND_TOP), (x - tx, lane - GROUND_TOP),
                   (0, lane - GROUND_TOP), (0, top - GROUND_TOP - 0.1)]
            if abs(x - tx) < 0.2:
                pts = [pts[0], (x - tx, pts[3][1])]
            o = {':QW_PipeStuff_End.endType': kind,
                 ':QW_PipeStuff_End.pipe': refs[self.cells[(col, 0)].name],
                 ':QW_PipeStuff_End.level': '.',
                 ':QW_PipeStuff_End.pos': [col, -1],
                 'Outlet:ShapeRenderer.shapes': outlet_shapes(pts, False),
                 'Outlet/Water:ShapeRenderer.shapes': outlet_shapes(pts, True)}
            if kind == 'GirlCat' and self.mirror:
                # The gate faces the hero: on the cage's right side, the wall on its left.
                gx = cage_w / 2
                o['Gate:position'] = [gx, 0.425, 0.05]
                o['Gate:TweenPosition.from'] = [gx, 0.425, 0.05]
                o['Gate:TweenPosition.to'] = [gx, -0.475, 0.05]
                o['WallRight:position'] = [-gx, 0.425, 0]
            name = 'Tank' + kind
            children.append({'template': 'Pieces/Pipes/' + name, 'name': name,
                             'position': r4([tx, GROUND_TOP, 0]), 'overrides': o})
            ends.append(name)
        children.append({'template': 'Characters/Dog', 'name': 'Dog',
                         'position': r4([dog_x, GROUND_TOP + 0.05, 0]),
                         'overrides': {':QW_Mover.state': 'Stay'}})
        children.append({'template': 'Characters/GirlCat', 'name': 'GirlCat',
                         'position': r4([cage_x + 0.15 * m, GROUND_TOP + 0.05, 0])})
        children.append({'template': 'Pieces/Pipes/Button', 'name': 'Button',
                         'position': r4([button_x, GROUND_TOP, 0])})
        fake = {'template': 'Pieces/Pipes/HeroAtButton', 'name': 'HeroAtButton',
                'position': r4([hero_x, GROUND_TOP + 0.05, 0])}
        if not self.mirror:  # it faces its button
            fake['rotation'] = [0, 180, 0]
        children.append(fake)
        children.append({'template': 'Characters/Player', 'name': 'Hero', 'active': False,
                         'position': r4([hero_x, GROUND_TOP + 0.05, 0]),
                         'overrides': {':QW_Mover.state': 'MoveLeft' if self.mirror
                                       else 'MoveRight'}})
        level = {'name': self.name, 'components': [{
            'type': 'QW_LevelWithPipes', 'player': 'Hero', 'fakePlayer': 'HeroAtButton',
            'girlCat': 'GirlCat', 'dog': 'Dog', 'buttonRotatePipe': 'Button',
            'emptyPipeMaterial': 'Materials/PipeEmpty', 'fullPipeMaterial': 'Materials/PipeFull',
            'wallMaterial': 'Materials/PipeTankWet',
            'pipes': [refs[n] for n in refs], 'pipeStuffStarts': starts,
            'pipeStuffEnds': ends}], 'children': children}
        write_json(os.path.join(LEVELS_DIR, self.name + '.json'), level)
        write_solution(os.path.join(LEVELS_DIR, self.name + '.solution.jsonl'),
                       [{'t': round(1.0 + 0.6 * i, 2),
                         'tap': {'object': '%s/Board/%s' % (self.name, cell.name)}}
                        for i, cell in enumerate(taps)])
        return len(taps)


LEVELS = level = Numbered()


@level
def level1():
    # One pipe lies across the way: turn it and the water drowns the dog.
    return Board(1, ['I0*  .     C2*',
                     'I0+1 .     I0*',
                     'I0*  .     I0*'], starts=[0], dog=0, girl=2, hint='P0_1')


def draw(board, solved):
    """The board as text, top row first: `solved` shows the pipes as the solution leaves them."""
    lines = []
    for y in range(board.rows - 1, -1, -1):
        row = ''
        for x in range(board.cols):
            cell = board.cells.get((x, y))
            if not cell:
                row += ' .'
                continue
            d = cell.solved if solved else cell.direction
            row += (' ' if not cell.frozen else '*') + GLYPHS[cell.kind][d % 4]
        lines.append(row)
    return lines


@level
def level2():
    # A corner two taps away, and the water's way turns twice.
    return Board(2, ['*│  ┌   ╴',
                     ' └2 ─1  ┐1',
                     '*│  ─  *│'], starts=[0], dog=2, girl=0, mirror=True)


@level
def level3():
    # The tee turns through a side that pours down to the girl cat: turn the corner below it
    # away first.
    return Board(3, ['.   .   *│  .',
                     '┌1  ─1  ┴2  .',
                     '│1  .   ┌1  ┐',
                     '*│  .   .  *│'], starts=[2], dog=0, girl=3,
                 taps=['P2_1', 'P2_2', 'P0_2', 'P1_2', 'P0_1'])


@level
def level4():
    # A cross sends the water every way at once: close its way to the girl cat before opening
    # the pipe above it.
    return Board(4, ['.   *│  .   .',
                     '.   │1  .   .',
                     '┌1  ┼   │1  ┐',
                     '*│  ╵   .  *│'], starts=[1], dog=0, girl=3,
                 taps=['P2_1', 'P0_1', 'P1_2'])


def laid_out(number, cols, rows, start, dog, girl, seed, length, tap_range=(6, 10), traps=1,
             tees=0.25, mirror=False, extra_starts=()):
    """A board laid out from `seed`: a winding way of `length` cells from the start's column at
    the top to the dog's column at the bottom, the other cells filled with pipes that lead
    nowhere or to the girl cat, the way's pipes turned away from it. The first seed from `seed`
    on whose board the check passes and at least `traps` single taps along the solution would
    drown the girl cat is taken."""
    import random
    if (length - 1 - abs(start - dog) - (rows - 1)) % 2:
        raise SystemExit('Level%d: no way of %d cells joins those columns' % (number, length))
    for attempt in range(5000):
        rnd = random.Random(seed * 7919 + attempt)
        path = walk(rnd, cols, rows, (start, rows - 1), (dog, 0), length)
        if not path:
            continue
        grid = {}
        for i, (x, y) in enumerate(path):
            came = 0 if i == 0 else side_towards(path[i], path[i - 1])
            goes = 2 if i == len(path) - 1 else side_towards(path[i], path[i + 1])
            grid[(x, y)] = piece_for({came, goes}, rnd, tees if 0 < i < len(path) - 1 else 0)
        for x in range(cols):
            for y in range(rows):
                if (x, y) not in grid:
                    grid[(x, y)] = rnd.choice('IILLLLTC')
        words = {}
        for (x, y), kind in grid.items():
            if isinstance(kind, tuple):
                kind, d = kind
                on_path = True
            else:
                d = rnd.randrange(4)
                on_path = False
            words[(x, y)] = (kind, d, on_path)
        # The girl cat's column ends in a frozen pipe open downwards; the ends and starts too.
        words[(girl, 0)] = ('I', 0, False)
        for c in extra_starts:
            words[(c, rows - 1)] = (rnd.choice('IT'), 0, False)
        rows_text = []
        for y in range(rows - 1, -1, -1):
            row = []
            for x in range(cols):
                kind, d, on_path = words[(x, y)]
                fixed = (y == rows - 1 and x in (start,) + tuple(extra_starts)) or (
                    y == 0 and x in (dog, girl))
                taps = 0
                if on_path and not fixed and kind != 'X':
                    taps = rnd.choice([0, 1, 1, 2, 3] if kind != 'I' else [0, 1, 1])
                word = '%s%d' % (kind, d) + ('+%d' % taps if taps else '') + ('*' if fixed else '')
                row.append(word)
            rows_text.append(' '.join(row))
        try:
            board = Board(number, rows_text, starts=[start] + list(extra_starts), dog=dog,
                          girl=girl, mirror=mirror)
            board.check()
        except SystemExit:
            continue
        if tap_range[0] <= len(board.solution()) <= tap_range[1] and board.traps() >= traps:
            return board
    raise SystemExit('Level%d: no board from seed %d' % (number, seed))


def side_towards(a, b):
    return SIDES.index((b[0] - a[0], b[1] - a[1]))


def piece_for(sides, rnd, tees):
    """The piece and direction whose open sides are `sides` (two of them); sometimes a tee with
    one side more."""
    for kind in ('I', 'L'):
        for d in range(4):
            if {i for i in range(4) if HOLES[kind][(d + i) % 4]} == sides:
                if kind == 'L' and rnd.random() < tees:
                    for d2 in range(4):
                        opened = {i for i in range(4) if HOLES['T'][(d2 + i) % 4]}
                        if sides < opened and rnd.random() < 0.5:
                            return ('T', d2)
                return (kind, d)
    raise ValueError(sides)


def walk(rnd, cols, rows, first, last, length):
    """A path of exactly `length` cells from `first` to `last` that never crosses itself."""
    path = [first]
    seen = {first}
    budget = [20000]  # steps of the search before this seed gives up

    def step():
        budget[0] -= 1
        if budget[0] < 0:
            return False
        if len(path) == length:
            return path[-1] == last
        x, y = path[-1]
        remaining = length - len(path)
        if abs(x - last[0]) + abs(y - last[1]) > remaining:
            return False
        moves = list(SIDES)
        rnd.shuffle(moves)
        for dx, dy in moves:
            n = (x + dx, y + dy)
            if 0 <= n[0] < cols and 0 <= n[1] < rows and n not in seen:
                path.append(n)
                seen.add(n)
                if step():
                    return True
                path.pop()
                seen.discard(n)
        return False
    return list(path) if step() else None


@level
def level5():
    # A long way down the board and back.
    return laid_out(5, 5, 5, start=4, dog=0, girl=4, seed=5, length=13, tap_range=(7, 9), traps=2)


@level
def level6():
    # The girl cat sits right under the water: take it the long way round to the dog.
    return laid_out(6, 5, 5, start=0, dog=4, girl=0, seed=6, length=11, tap_range=(7, 10),
                    traps=3, mirror=True)


@level
def level7():
    # Two taps of water: the second one runs towards the girl cat.
    return laid_out(7, 5, 5, start=1, dog=0, girl=4, seed=7, length=12, tap_range=(7, 10),
                    traps=3, extra_starts=(3,))


@level
def level8():
    # The first six by six board.
    return laid_out(8, 6, 6, start=2, dog=0, girl=5, seed=8, length=16, tap_range=(8, 11),
                    traps=3)


@level
def level9():
    # Down the right edge, where the dog waits; the girl cat far on the left.
    return laid_out(9, 6, 6, start=5, dog=5, girl=1, seed=9, length=18, tap_range=(9, 12),
                    traps=4, mirror=True)


@level
def level10():
    # Two taps of water and a long way: every tee is a way to the girl cat.
    return laid_out(10, 6, 6, start=3, dog=0, girl=4, seed=10, length=19, tap_range=(10, 14),
                    traps=4, tees=0.4, extra_starts=(5,))


def main(argv):
    show = '--show' in argv
    argv = [a for a in argv if a != '--show']
    write_pieces()
    numbers = [int(a) for a in argv] or sorted(LEVELS)
    for n in numbers:
        board = LEVELS[n]()
        taps = board.write()
        print('wrote %s: %dx%d, %d taps' % (board.name, board.cols, board.rows, taps))
        if show:
            for a, b in zip(draw(board, False), draw(board, True)):
                print('   %s      %s' % (a, b))


if __name__ == '__main__':
    main(sys.argv[1:])
