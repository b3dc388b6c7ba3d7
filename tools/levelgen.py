"""What the level and piece generators (puzzle_levels.py, pipe_levels.py, laser_pieces.py) share:
where the resources are, the house colours and the play field, rounding, the shapes of a
ShapeRenderer, materials, numbered levels, and writing templates and solutions in the house
style (JSON indented by one, one input action a line)."""

import json
import os

RESOURCES = os.path.join(os.path.dirname(os.path.abspath(__file__)), '..', 'assets', 'resources')

OUT = '#2B2145'  # every outline
OUTW = 0.035  # its usual width
GROUND, GRASS, GRASS_LIGHT = '#B8A6DC', '#9ED9A6', '#CDEFD2'

EDGE = 2.45  # the screen's half width: ground and shelves stop at it
# Where a tap target must be: inside the screen's width with a margin, above the ad banner and
# below the top bar.
TARGET_X, TARGET_Y = (-2.2, 2.2), (-3.3, 2.5)


def on_field(x, y):
    """Whether a tap at (x, y) lands where the player can reach it."""
    return TARGET_X[0] <= x <= TARGET_X[1] and TARGET_Y[0] <= y <= TARGET_Y[1]


def r4(v):
    """A vector rounded to four places."""
    return [round(x, 4) for x in v]


# ---- shapes ----------------------------------------------------------------------------------

def box(size, fill, offset=(0, 0), radius=0.0, outline=None, rotation=0, shadow=True):
    s = {'kind': 'box', 'size': r4(size), 'radius': round(radius, 4), 'fill': fill}
    if offset != (0, 0):
        s['offset'] = r4(offset)
    if outline:
        s['outline'] = outline
        s['outlineWidth'] = OUTW
    if rotation:
        s['rotation'] = rotation
    if not shadow:
        s['castShadow'] = False
    return s


def circle(radius, fill, offset=(0, 0), outline=None, shadow=True):
    s = {'kind': 'circle', 'radius': round(radius, 4), 'fill': fill}
    if offset != (0, 0):
        s['offset'] = r4(offset)
    if outline:
        s['outline'] = outline
        s['outlineWidth'] = OUTW
    if not shadow:
        s['castShadow'] = False
    return s


def line(points, width, fill, shadow=False):
    s = {'kind': 'line', 'points': [r4(p) for p in points], 'width': round(width, 4),
         'fill': fill}
    if not shadow:
        s['castShadow'] = False
    return s


def mirror_track_shapes(half):
    """A mirror's track from -half to half along local x, a violet stop at each end."""
    return [{'kind': 'line', 'points': [[-half, 0], [half, 0]], 'width': 0.1, 'fill': '#2B214555',
             'castShadow': False},
            {'kind': 'line', 'points': [[-half, 0], [half, 0]], 'width': 0.03, 'fill': '#FFFFFF99',
             'castShadow': False},
            {'kind': 'circle', 'radius': 0.08, 'fill': '#8F6BFF', 'outline': OUT,
             'outlineWidth': 0.03, 'offset': [-half, 0], 'castShadow': False},
            {'kind': 'circle', 'radius': 0.08, 'fill': '#8F6BFF', 'outline': OUT,
             'outlineWidth': 0.03, 'offset': [half, 0], 'castShadow': False}]


def material(name, color, shader='Sprites/Default', textures=None):
    m = {'name': name, 'shader': shader, 'colors': {'_Color': color}}
    if textures:
        m['textures'] = textures
    return m


# ---- levels and files ------------------------------------------------------------------------

class Numbered(dict):
    """The level functions by number: decorating `def level7(...)` with it files it as 7."""

    def __call__(self, fn):
        self[int(fn.__name__[len('level'):])] = fn
        return fn


def write_json(path, node):
    """A template or material at `path` (under RESOURCES when relative)."""
    path = os.path.join(RESOURCES, path)
    os.makedirs(os.path.dirname(path), exist_ok=True)
    with open(path, 'w') as f:
        json.dump(node, f, indent=1, ensure_ascii=False)
        f.write('\n')


def write_solution(path, actions, order=False):
    """A level's solution: input actions (dicts) one a line, after the order mark when the
    point of the solution is the order of its taps."""
    with open(os.path.join(RESOURCES, path), 'w') as f:
        if order:
            f.write('# verify: order\n')
        for action in actions:
            f.write(json.dumps(action) + '\n')
